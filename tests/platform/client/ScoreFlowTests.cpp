// The score sender's waits and the handshake's failures, the tracker's challenge limit and the
// identifiers, in runs against the sandbox.

#include "tests/platform/client/PlatformRun.h"

#include "engine/device/WallClock.h"

using namespace platformtest;
using sandbox::AsText;

TEST_F(PlatformRun, AFailedKeyRegistrationIsRetriedAndScoresWaitForIt) {
    server->GetFaults().Add({"post/game-key", "status", 500, 0});
    StartRun();
    Sender().SubmitData(std::nullopt, 4, std::nullopt, std::nullopt, 0);
    // The kit's five attempts fail, then the registration waits its pause and tries again.
    ASSERT_TRUE(
        StepUntil([&] { return Count("SELECT COUNT(*) FROM requests WHERE path = '/post/game-key'") >= 6; }, 0.25));
    EXPECT_EQ(Sender().Encryption()->Status(), platform::HandshakeStatus::IN_PROGRESS);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM scores"), 0);
    EXPECT_EQ(Sender().Waiting(), 1u) << "the score is kept, not dropped";
    server->GetFaults().Clear();
    ASSERT_TRUE(StepUntil([&] { return Count("SELECT COUNT(*) FROM scores WHERE accepted = 1") == 1; }, 0.25));
    EXPECT_TRUE(Sender().Encryption()->IsKeySended());
}

TEST_F(PlatformRun, QuittingWaitsForTheKeyWorker) {
    StartRun();
    ASSERT_TRUE(StepUntil([&] { return Sender().Encryption() != nullptr; }));
    // The worker has just begun a 2048-bit key; the quit hook returns only once it has ended, so
    // nothing of the cryptography library runs while the program tears it down.
    engine->Quit();
    EXPECT_TRUE(Sender().Encryption()->IsKeyMade());
}

TEST_F(PlatformRun, TheKeyTravelsEscapedTwiceAndEachRunRegistersItsOwn) {
    StartRun();
    ASSERT_TRUE(StepUntil([&] { return Count("SELECT COUNT(*) FROM requests WHERE path = '/post/game-key'") == 1; }));
    const std::string first = Sender().Encryption()->EncodedPublic();
    EXPECT_EQ(first.size(), 392u);
    const std::string query =
        server->Db().QueryText("SELECT raw_query FROM requests WHERE path = '/post/game-key'").value();
    std::size_t plus = 0, slash = 0;
    for (char c : first) {
        plus += c == '+';
        slash += c == '/';
    }
    const std::string sent = query.substr(query.find("publicKey=") + 10);
    EXPECT_EQ(sent.size(), 392u + 4 * (plus + slash));
    EXPECT_EQ(sent.find('+'), std::string::npos);
    EXPECT_EQ(sent.find("%252B") != std::string::npos, plus > 0);
    EXPECT_EQ(sent.find("%252F") != std::string::npos, slash > 0);
    EXPECT_NE(query.find("gaid="), std::string::npos);

    // The next run makes and registers a key of its own; without the platform firm's consent the
    // advertising id is left out.
    consent.tavrix = false;
    StartRun();
    // The request is recorded once it has been answered, after its key is stored.
    ASSERT_TRUE(StepUntil([&] { return Count("SELECT COUNT(*) FROM requests WHERE path = '/post/game-key'") == 2; }));
    EXPECT_NE(Sender().Encryption()->EncodedPublic(), first);
    const std::string second =
        server->Db().QueryText("SELECT raw_query FROM requests WHERE path = '/post/game-key' ORDER BY id DESC").value();
    EXPECT_EQ(second.find("gaid="), std::string::npos);
}

TEST_F(PlatformRun, WaitingScoresAreBoundedAndTheOldestDropped) {
    consent.set = false; // nothing becomes ready
    StartRun();
    const auto max = static_cast<int>(platform::NetworkStatsSender::kMaxWaiting);
    for (int i = 0; i < max + 3; ++i) Sender().SubmitData(std::nullopt, i, std::nullopt, std::nullopt, 0);
    EXPECT_EQ(Sender().Waiting(), platform::NetworkStatsSender::kMaxWaiting);
    consent.set = true;
    ASSERT_TRUE(StepUntil([&] { return Count("SELECT COUNT(*) FROM scores") >= 1; }, 0.6));
    // The three oldest went; the first sent is the fourth given.
    EXPECT_EQ(Count("SELECT amount FROM scores ORDER BY id LIMIT 1"), 3);
}

TEST_F(PlatformRun, AHungScoreReplyHoldsOnlyTheScoresBehindIt) {
    StartRun();
    ASSERT_TRUE(StepUntil([&] { return Api().IsStatusComplete() && Sender().Encryption()->IsKeySended(); }));
    int failed = 0;
    Sender().StatSendMessageFailed().Add([&] { ++failed; });
    server->GetFaults().Add({"webhooks/game-score", "hang", 0, 1});
    Sender().SubmitData(std::nullopt, 1, std::nullopt, std::nullopt, 0);
    Sender().SubmitData(std::nullopt, 2, std::nullopt, std::nullopt, 0);
    ASSERT_TRUE(StepUntil([&] { return server->GetFaults().List().empty(); }));
    // Events still go out meanwhile; the second score waits behind the first.
    platform::TavrixEventTracker::GameStart(platform::Difficulty::None);
    ASSERT_TRUE(StepUntil([&] { return Count("SELECT COUNT(*) FROM events WHERE kind = 'game_start'") == 1; }));
    EXPECT_EQ(Sender().Waiting(), 1u);
    // Released, the hung reply fails; the next score goes out and is accepted.
    server->GetFaults().Clear();
    ASSERT_TRUE(StepUntil([&] { return Count("SELECT COUNT(*) FROM scores WHERE accepted = 1") == 1; }));
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(Count("SELECT amount FROM scores WHERE accepted = 1"), 2);
}

TEST_F(PlatformRun, AnEqualScoreInTheSameSecondWaitsForTheNextSecond) {
    // The requests' timestamp counts whole seconds: hold the wall clock inside one.
    struct FixedClock {
        FixedClock() {
            engine::WallClock::SetFixedNow(std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now()));
        }
        ~FixedClock() { engine::WallClock::SetFixedNow(std::nullopt); }
    } clock;
    StartRun();
    ASSERT_TRUE(StepUntil([&] { return Api().IsStatusComplete() && Sender().Encryption()->IsKeySended(); }));
    // A card home, taken back, and another one home: the same amount twice, then the next.
    for (int amount : {5, 5, 6}) Sender().SubmitData(std::nullopt, amount, std::nullopt, std::nullopt, 0);
    ASSERT_TRUE(StepUntil([&] { return Count("SELECT COUNT(*) FROM scores") == 1; }));
    for (int frame = 0; frame < 40; ++frame) engine->Step(0.05); // four throttle intervals of frame time
    EXPECT_EQ(Count("SELECT COUNT(*) FROM scores"), 1) << "an equal request in the same second is a replay";
    EXPECT_EQ(Sender().Waiting(), 2u) << "the next record keeps its place behind it";
    engine::WallClock::Advance(std::chrono::seconds(1));
    ASSERT_TRUE(StepUntil([&] { return Count("SELECT COUNT(*) FROM scores") == 3; }));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM scores WHERE accepted = 1"), 3)
        << server->Db().QueryText("SELECT group_concat(reason) FROM scores WHERE accepted = 0").value_or("");
    auto amounts = server->Db().Query("SELECT amount FROM scores ORDER BY id");
    ASSERT_TRUE(amounts);
    std::vector<std::int64_t> sent;
    for (const auto& row : *amounts) sent.push_back(sandbox::AsInt(row[0]));
    EXPECT_EQ(sent, (std::vector<std::int64_t>{5, 5, 6}));
}

TEST_F(PlatformRun, ChallengeLimitSendsTheFirstScoreThatReachesIt) {
    server->Db().Exec("INSERT INTO sandbox_settings (key, value) VALUES ('challenge_limit', '500')");
    StartRun();
    ASSERT_TRUE(StepUntil([&] { return Count("SELECT COUNT(*) FROM events") == 2 && Api().IsStatusComplete(); }));
    std::vector<std::string> sent;
    for (int score : {480, 510, 520, 490, 505}) {
        platform::TavrixEventTracker::ReportScore(score, false);
        ASSERT_TRUE(StepUntilIdle());
    }
    auto rows = server->Db().Query("SELECT body FROM events WHERE kind = 'score_update' ORDER BY id");
    ASSERT_TRUE(rows);
    for (const auto& r : *rows) sent.push_back(AsText(r[0]));
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_NE(sent[0].find(R"("score":510)"), std::string::npos);
    EXPECT_NE(sent[1].find(R"("score":505)"), std::string::npos);
}

TEST_F(PlatformRun, AnalyticsSwitchedOffSendsNoEvents) {
    StartRun(R"(, "tx_analytics_enabled": false)");
    ASSERT_TRUE(StepUntil([&] { return Api().IsStatusComplete(); }));
    platform::TavrixEventTracker::GameStart(platform::Difficulty::None);
    ASSERT_TRUE(StepUntilIdle());
    EXPECT_EQ(Count("SELECT COUNT(*) FROM events"), 0);
    EXPECT_FALSE(engine::PlayerPrefs::HasKey("TX_STATS_TOTAL_SESSIONS_PLAYED"));
}

TEST_F(PlatformRun, IdentifiersAreKeptPerInstallAndGatedByConsent) {
    StartRun();
    auto& ids = *platform::UserIdController::Instance();
    ASSERT_TRUE(StepUntil([&] { return ids.IsGettersDone(); }));
    const std::string appSet = ids.AppSetId();
    EXPECT_TRUE(platform::UserIdController::IsIdValid(appSet));
    EXPECT_EQ(ids.UserId(), kPlayer);
    consent.tavrix = false;
    EXPECT_EQ(ids.Gaid(), "");
    EXPECT_TRUE(ids.IsHasAnyValidId());
    consent.tavrix = true;
    const std::string gaid = ids.Gaid();
    EXPECT_TRUE(platform::UserIdController::IsIdValid(gaid));
    auto params = ids.GetIdentifiers(true, true);
    ASSERT_EQ(params.size(), 3u);
    EXPECT_EQ(params[0], (std::pair<std::string, std::string>{"googleAdId", gaid}));
    EXPECT_EQ(params[1], (std::pair<std::string, std::string>{"user_id", kPlayer}));
    EXPECT_EQ(params[2], (std::pair<std::string, std::string>{"idfv", appSet}));

    // A second run on the same install has the same ids; without the platform app the cached
    // companion id stands in; an id with capitals is refused.
    engine::IdentifierPlugin::SetPlatformUserId(std::string("Bad-Id"));
    StartRun();
    auto& again = *platform::UserIdController::Instance();
    ASSERT_TRUE(StepUntil([&] { return again.IsGettersDone(); }));
    EXPECT_EQ(again.AppSetId(), appSet);
    EXPECT_EQ(again.Gaid(), gaid);
    EXPECT_EQ(again.GetIdentifiers(false, false)[1].second, kPlayer);
}
