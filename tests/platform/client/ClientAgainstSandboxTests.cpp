/*
 * Runs the platform client against a local sandbox server and checks both what the client reports
 * and what the server stored. A test first prepares server rows, faults or secrets, since the run
 * started by StartRun has to meet them, then submits work through Api(), Sender() or the static
 * event tracker. Nothing advances by itself: StepUntil and StepUntilIdle drive the engine until a
 * condition holds or the work is done. The assertions then count rows in tables such as requests,
 * scores and events, which keep their rows across runs within a test unless the test deletes them.
 */
#include "tests/platform/client/PlatformRun.h"

#include "engine/crypto/Crypto.h"
#include "kit/net/UrlBuilder.h"
#include "kit/settings/DeploymentSecrets.h"

#include <httplib.h>

using namespace platformtest;
using sandbox::AsInt;
using sandbox::AsText;

namespace {

// HTTP Basic authentication joins user and password with a colon before encoding, so the user name
// itself must not contain a colon.
std::string BasicHeader(const sandbox::Credentials& c) {
    return "Basic " + engine::Base64Encode(engine::AsBytes(c.user + ":" + c.password));
}

} // namespace

TEST_F(PlatformRun, FirstLaunchOncePerInstallThenStatusWithItsRemoteVariables) {
    // Values are stored as JSON text: the string carries its own quotes and is read back below as
    // red without them, while true, 3 and 2.5 stand bare. The rows must exist before StartRun so
    // that the status reply can include them.
    server->Db().Exec("INSERT INTO game_variables (name, value) VALUES ('boost', 'true'), ('level', '3'), "
                      "('ratio', '2.5'), ('skin', '\"red\"')");
    server->Db().Exec("INSERT INTO sandbox_settings (key, value) VALUES ('challenge_limit', '500')");
    StartRun();
    ASSERT_TRUE(StepUntil([&] { return Api().IsStatusComplete(); }));
    EXPECT_TRUE(Api().IsInited());
    EXPECT_EQ(Api().UserId(), kPlayer);
    ASSERT_TRUE(Api().GetStatusResponse());
    EXPECT_EQ(Api().GetStatusResponse()->adVariant, "A");
    auto& vars = *platform::TavrixRemoteConfig::Instance();
    EXPECT_TRUE(vars.IsInitialised());
    EXPECT_TRUE(vars.GetValue<bool>("boost", false));
    EXPECT_EQ(vars.GetValue<int>("level", 0), 3);
    // 2.5 has an exact binary form, so comparing floats for equality is sound here.
    EXPECT_EQ(vars.GetValue<float>("ratio", 0), 2.5f);
    EXPECT_EQ(vars.GetValue<std::string>("skin", ""), "red");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM first_launches WHERE user_id = ?", {std::string(kPlayer)}), 1);
    // The first launch goes before the status.
    auto order = server->Db().Query("SELECT path FROM requests WHERE path LIKE '/android/%' ORDER BY id");
    // The null check comes first, and a failed ASSERT leaves the test, so the indexing below only
    // runs with two rows present.
    ASSERT_TRUE(order && order->size() == 2);
    EXPECT_EQ(AsText((*order)[0][0]), "/android/first-launch");
    EXPECT_EQ(AsText((*order)[1][0]), "/android/status/v2");

    // The second launch of the same install reports no first launch.
    StartRun();
    ASSERT_TRUE(StepUntil([&] { return Api().IsStatusComplete(); }));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM first_launches"), 1);
    // The requests table was not cleared between the runs, so the count covers both: one status
    // request each.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM requests WHERE path = '/android/status/v2'"), 2);
}

TEST_F(PlatformRun, StatusFailuresEndInTheEmptySummaryOrRecover) {
    struct Case {
        const char* name;
        // A fault holds a path, a kind, an HTTP status and how many times it applies. With 503
        // applied 4 times, the fifth attempt gets the real answer, hence 5 requests and a
        // recovery; applied 5 times, it uses up all the attempts.
        sandbox::Fault fault;
        bool recovers;
        int statusRequests;
    } cases[] = {
        {"503 four times, then an answer", {"android/status/v2", "status", 503, 4}, true, 5},
        {"500 on all five attempts", {"android/status/v2", "status", 500, 5}, false, 5},
        {"a reply that is not JSON ends at once", {"android/status/v2", "malformed", 0, 1}, false, 1},
    };
    for (const auto& c : cases) {
        // Rows and faults left from the previous case would distort this one's request count, so
        // both are cleared before the new run starts.
        server->Db().Exec("DELETE FROM requests");
        server->GetFaults().Clear();
        server->GetFaults().Add(c.fault);
        StartRun();
        ASSERT_TRUE(StepUntil([&] { return Api().IsStatusComplete(); }, 0.25)) << c.name;
        // A failed status still completes and leaves a response object; its empty userId is what
        // tells it from a real answer.
        ASSERT_TRUE(Api().GetStatusResponse()) << c.name;
        EXPECT_EQ(Api().GetStatusResponse()->userId, c.recovers ? kPlayer : "") << c.name;
        EXPECT_FALSE(Api().IsHighlyTrustedUser()) << c.name;
        // The ids given at start stay when the status fails.
        EXPECT_EQ(Api().UserId(), kPlayer) << c.name;
        EXPECT_EQ(Count("SELECT COUNT(*) FROM requests WHERE path = '/android/status/v2'"), c.statusRequests) << c.name;
    }
}

TEST_F(PlatformRun, AnEmptyUserIdInTheStatusReplyKeepsTheKnownOne) {
    server->GetFaults().Add({"android/status/v2", "empty-user-id", 0, 1});
    StartRun();
    ASSERT_TRUE(StepUntil([&] { return Api().IsStatusComplete(); }));
    // The response keeps the empty id exactly as it was received, while UserId() still returns the
    // id known from the start.
    EXPECT_EQ(Api().GetStatusResponse()->userId, "");
    EXPECT_EQ(Api().UserId(), kPlayer);
}

TEST_F(PlatformRun, SignedScoresAreAcceptedInOrderAndCreditCoins) {
    StartRun();
    // Records given before anything is ready wait for the key and the ids; none is dropped.
    Sender().SubmitData(std::nullopt, 1, std::nullopt, std::nullopt, 0);
    Sender().SubmitData(std::nullopt, 2, std::nullopt, std::nullopt, 0);
    Sender().SubmitData(std::nullopt, 208, std::nullopt, std::nullopt, 1);
    ASSERT_TRUE(StepUntil([&] { return Count("SELECT COUNT(*) FROM scores") == 3; }));
    // A score row proves that the server stored the request, not that the client has finished with
    // the reply, so the run is stepped on until idle.
    ASSERT_TRUE(StepUntilIdle());
    // Three scores share one registered key; a second row would mean that the key was registered
    // again for a later record.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM game_keys WHERE user_id = ?", {std::string(kPlayer)}), 1);
    auto rows = server->Db().Query("SELECT amount, accepted, reason, raw_query FROM scores ORDER BY id");
    ASSERT_TRUE(rows);
    std::vector<std::int64_t> amounts;
    for (const auto& r : *rows) {
        amounts.push_back(AsInt(r[0]));
        EXPECT_EQ(AsInt(r[1]), 1) << AsText(r[2]);
        // The query of the game's records, in the order of the score request.
        EXPECT_EQ(AsText(r[3]).rfind("game_id=", 0), 0u);
        // The timestamp follows apiLevel directly. The test for forged scores cuts its text at
        // these markers, so a change of field order affects both tests.
        EXPECT_NE(AsText(r[3]).find("&apiLevel=2&timestamp="), std::string::npos);
        EXPECT_EQ(AsText(r[3]).find("score="), std::string::npos);
    }
    EXPECT_EQ(amounts, (std::vector<std::int64_t>{1, 2, 208}));
    // 1 + 2 + 208 = 211, so each score was credited exactly once.
    EXPECT_EQ(Count("SELECT balance FROM players WHERE user_id = ?", {std::string(kPlayer)}), 211);
}

TEST_F(PlatformRun, ForgedReplayedStaleAndUnknownScoresAreRefused) {
    StartRun();
    Sender().SubmitData(std::nullopt, 5, std::nullopt, std::nullopt, 0);
    ASSERT_TRUE(StepUntil([&] { return Count("SELECT COUNT(*) FROM scores WHERE accepted = 1") == 1; }));
    // One genuine request serves as the template for all the cases below. The signature is its
    // last field, so the text before it is what was signed.
    const std::string accepted = server->Db().QueryText("SELECT raw_query FROM scores").value();
    const std::string signedPart = accepted.substr(0, accepted.rfind("&signature="));
    // Signs with the client's own key, so a case built with it has a valid signature and can only
    // be refused for the field that was changed.
    auto sign = [&](const std::string& query) {
        return query + "&signature=" + Sender().Encryption()->GetSignature(query);
    };
    // Changes the first match only. The searched text must be present: otherwise find returns npos
    // and std::string::replace throws.
    auto replace = [](std::string text, const std::string& from, const std::string& to) {
        return text.replace(text.find(from), from.size(), to);
    };
    // 10 is the length of "timestamp=". The rest of the string is taken as the value, which relies
    // on the timestamp being the last signed field.
    const std::string ts = signedPart.substr(signedPart.find("timestamp=") + 10);
    // Another second: the same query signed again would be the same signature (a replay).
    const std::string later = std::to_string(std::stoll(ts) + 1);
    // A well-formed key pair that was never registered for this player, so its signature is
    // correct in form but does not match the stored key.
    auto other = engine::RsaKeyPair::Generate(2048);
    ASSERT_TRUE(other);
    struct Case {
        const char* name;
        std::string query;
        // A replay gives 409, a signature or id that does not match gives 403, and a stale or
        // incomplete query gives 400. The valid case comes last and shows that the refusals before
        // it do not block a good score.
        int status;
    } cases[] = {
        {"replayed as it was", accepted, 409},
        {"amount changed after signing", replace(accepted, "amount=5", "amount=500"), 403},
        {"signed by another key",
         signedPart + "&signature=" + engine::Base64Encode(*other->SignSha256(engine::AsBytes(signedPart))), 403},
        {"stale timestamp", sign(replace(signedPart, "timestamp=" + ts, "timestamp=1000")), 400},
        {"unknown app-set id", sign(replace(signedPart, "idfv=", "idfv=x")), 403},
        {"no signature", signedPart, 400},
        {"fresh and valid", sign(replace(signedPart, "timestamp=" + ts, "timestamp=" + later)), 200},
    };
    httplib::Client client("127.0.0.1", server->Port());
    // The query must reach the server byte for byte, because the signature covers its exact text;
    // encoding it again could change characters such as those of the Base64 signature.
    client.set_url_encode(false);
    // With the right credentials, a refusal comes from the score itself and not from the login.
    const httplib::Headers auth{{"Authorization", BasicHeader(server->GetCredentials())}};
    for (const auto& c : cases) {
        auto res = client.Get("/webhooks/game-score?" + c.query, auth);
        ASSERT_TRUE(res) << c.name;
        EXPECT_EQ(res->status, c.status) << c.name << ": " << res->body;
    }
    // 5 from the client's own score plus 5 from the fresh one; the refused requests credited
    // nothing, not even the one asking for 500.
    EXPECT_EQ(Count("SELECT balance FROM players WHERE user_id = ?", {std::string(kPlayer)}), 10);
}

TEST_F(PlatformRun, AsyncScoreIsPolledUntilItsCommandReportsTheBalance) {
    std::vector<int> balances;
    // The event is static and outlives this test, while the handler refers to a local vector, so
    // it is removed by its id further down.
    auto id = platform::NetworkStatsSender::OnBalanceUpdated().Add([&](int b) { balances.push_back(b); });
    // The extra settings start with a comma because they continue a list of JSON members.
    StartRun(R"(, "score_send_async": true)");
    int successes = 0;
    Sender().StatSendMessageSuccess().Add([&] {
        ++successes;
        // The balance is known before the success is raised.
        EXPECT_FALSE(balances.empty());
    });
    Sender().SubmitData(std::nullopt, 12, std::nullopt, std::nullopt, 0);
    Sender().SubmitData(std::nullopt, 30, std::nullopt, std::nullopt, 0);
    ASSERT_TRUE(StepUntil([&] { return successes == 2; }));
    platform::NetworkStatsSender::OnBalanceUpdated().Remove(id);
    // The values reported are running balances, not amounts: 12, then 12 + 30 = 42.
    EXPECT_EQ(balances, (std::vector<int>{12, 42}));
    EXPECT_EQ(platform::NetworkStatsSender::Balance(), 42);
    // Each command was pending at its first poll and done at its second; the ids were sent as one
    // encoded path segment.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM commands WHERE polls = 2"), 2);
    // 425 is the reply to a poll of a pending command; two scores with one such poll each give 2.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM requests WHERE path LIKE '/commands/cmd%2F%' AND status = 425"), 2);
}

TEST_F(PlatformRun, CommandsEndAtOnceOn404AndAfterFiveChecksOnOtherErrors) {
    StartRun();
    ASSERT_TRUE(StepUntil([&] { return Api().IsStatusComplete(); }));
    struct Case {
        const char* name;
        std::string id;
        // In this table a count of 0 means that the fault never runs out. The path "-" matches
        // none of the command requests, so the first case gets the server's own 404.
        sandbox::Fault fault;
        int checks;
    } cases[] = {
        {"unknown command: 404 on the first check", "cmd/none", {"-", "status", 500, 0}, 1},
        {"503 on every check: five checks", "cmd/none", {"commands", "status", 503, 0}, 5},
        {"400: one check", "cmd/none", {"commands", "status", 400, 0}, 1},
    };
    for (const auto& c : cases) {
        server->GetFaults().Clear();
        server->GetFaults().Add(c.fault);
        server->Db().Exec("DELETE FROM requests");
        int failed = 0, done = 0;
        Api().ExecuteCommand<platform::CommandScoreResult>(
            c.id, [&](const platform::CommandScoreResult&) { ++done; }, [&] { ++failed; });
        // Waits for either callback, so an unexpected success ends the wait at once and then fails
        // the check on failed.
        ASSERT_TRUE(StepUntil([&] { return failed + done > 0; }, 0.25)) << c.name;
        // Stepping on until idle would expose a second failure callback or further checks made
        // after the command had already ended.
        ASSERT_TRUE(StepUntilIdle());
        EXPECT_EQ(failed, 1) << c.name;
        EXPECT_EQ(Count("SELECT COUNT(*) FROM requests WHERE path LIKE '/commands/%'"), c.checks) << c.name;
    }
    // A blank id is never sent and fails after five checks.
    int failed = 0;
    Api().ExecuteCommand<platform::CommandScoreResult>(
        "  ", [](const platform::CommandScoreResult&) {}, [&] { ++failed; });
    ASSERT_TRUE(StepUntil([&] { return failed == 1; }, 0.25));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM requests WHERE path LIKE '/commands/%20%'"), 0);
}

TEST_F(PlatformRun, EventsGoInOrderAndScoreUpdatesWaitForTheCooldown) {
    StartRun();
    // A first run sends session_start and first_launch by itself; waiting for both fixes their
    // place ahead of the game events.
    ASSERT_TRUE(StepUntil([&] { return Count("SELECT COUNT(*) FROM events") == 2; }));
    platform::TavrixEventTracker::GameStart(platform::Difficulty::None);
    platform::TavrixEventTracker::ReportScore(10, false);
    platform::TavrixEventTracker::ReportScore(25, false);
    ASSERT_TRUE(StepUntilIdle());
    // The client counts as idle while the update is still held back, so zero rows here show the
    // cooldown at work and not a slow send.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM events WHERE kind = 'score_update'"), 0);
    // The update goes out once 30 s have passed since the last send, with the last score.
    ASSERT_TRUE(StepUntil([&] { return Count("SELECT COUNT(*) FROM events WHERE kind = 'score_update'") == 1; }, 1));
    platform::TavrixEventTracker::GameComplete(25, false, platform::Difficulty::None);
    ASSERT_TRUE(StepUntilIdle());
    auto rows = server->Db().Query("SELECT kind, body FROM events ORDER BY id");
    ASSERT_TRUE(rows);
    std::vector<std::string> kinds;
    for (const auto& r : *rows) kinds.push_back(AsText(r[0]));
    EXPECT_EQ(kinds,
              (std::vector<std::string>{"session_start", "first_launch", "game_start", "score_update", "game_win"}));
    // Rows are in order of arrival, so index 3 is score_update and index 4 is game_win. Reports of
    // 10 and 25 were merged into one update that carries 25.
    EXPECT_NE(AsText((*rows)[3][1]).find(R"("score":25)"), std::string::npos);
    EXPECT_NE(AsText((*rows)[4][1]).find(R"("totalGamesCompleted":1)"), std::string::npos);

    // The next run reports the end of this session under its id, and no first launch.
    const std::string firstSession = server->Db().QueryText("SELECT session_id FROM events LIMIT 1").value();
    StartRun();
    ASSERT_TRUE(StepUntil([&] { return Count("SELECT COUNT(*) FROM events") == 7; }));
    // The first run left five events, so ids above 5 belong to the second run: 7 - 5 = 2 rows.
    auto next = server->Db().Query("SELECT kind, session_id FROM events WHERE id > 5 ORDER BY id");
    ASSERT_TRUE(next && next->size() == 2);
    EXPECT_EQ(AsText((*next)[0][0]), "session_end");
    EXPECT_EQ(AsText((*next)[0][1]), firstSession);
    EXPECT_EQ(AsText((*next)[1][0]), "session_start");
}

TEST_F(PlatformRun, FraudBlockDropsScoresAndEvents) {
    StartRun();
    ASSERT_TRUE(StepUntil([&] { return Count("SELECT COUNT(*) FROM events") == 2; }));
    // The block is on only while the score and the event are submitted and is lifted before any
    // stepping. Items merely held back would then be sent, so the zero below proves that they were
    // dropped.
    fraud.blocked = true;
    Sender().SubmitData(std::nullopt, 3, std::nullopt, std::nullopt, 0);
    platform::TavrixEventTracker::GameStart(platform::Difficulty::None);
    fraud.blocked = false;
    // 100 steps of 0.1 s give the client ten seconds in which a queued item could still go out.
    for (int i = 0; i < 100; ++i) engine->Step(0.1);
    ASSERT_TRUE(StepUntilIdle());
    EXPECT_EQ(Count("SELECT COUNT(*) FROM scores"), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM events"), 2);
}

TEST_F(PlatformRun, IdentityMetaAndWebAppRequestsAreAnswered) {
    StartRun();
    ASSERT_TRUE(StepUntil([&] { return Api().IsStatusComplete(); }));
    int answered = 0, failed = 0;
    // Takes any arguments, so one handler fits requests with different reply types where only the
    // fact of an answer matters.
    auto ok = [&](auto&&...) { ++answered; };
    auto bad = [&](const platform::RequestError&) { ++failed; };
    // Starts as the opposite of the expected value, so the check at the end proves that the
    // callback wrote it.
    bool shouldUse = true;
    Api().CheckUnifiedIdStatus(
        [&](const platform::UnifiedIdStatusResponse& r) {
            shouldUse = r.shouldUseUnifiedId;
            ++answered;
        },
        bad);
    std::string token;
    Api().UpdateUnifiedIdToken(
        [&](const platform::UnifiedIdTokenResponse& r) {
            token = r.advertisingToken;
            ++answered;
        },
        bad);
    Api().RefreshUnifiedIdToken(ok, bad);
    Api().CheckLiveRampStatus(ok, bad);
    std::string sha;
    Api().UpdateLiveRampHashedEmail(
        [&](const platform::LiveRampEmailHashResponse& r) {
            sha = r.SHA256;
            ++answered;
        },
        bad);
    std::string configuration;
    Api().GetMetaConfig(
        "android/coins-booster-configuration",
        [&](const platform::MetaResponce& r) {
            configuration = r.configurationId;
            ++answered;
        },
        bad);
    std::string webUser;
    Api().WebAppGetUserId(
        [&](const platform::GetUserIdResponse& r) {
            webUser = r.userId;
            ++answered;
        },
        bad);
    Api().WebAppUserStatus(std::nullopt, ok, bad);
    Api().WebAppRegisterUser(true, "token", std::string(kPlayer), ok, bad);
    Api().WebAppSubmitUserData(std::nullopt, {}, ok, bad);
    Api().WebAppLocationVerificationReport(std::nullopt, "DE", true, false, "session-1", ok, bad);
    Api().Handshake(Sender().Encryption() ? "not-a-key" : "", ok, bad);
    std::string missing;
    // This error goes to its own handler and is not added to failed, so it stays out of the total
    // of 12: eleven answers and the refused handshake.
    Api().WebAppRegisterUser(true, "token", std::string(), ok,
                             [&](const platform::RequestError& e) { missing = e.message; });
    ASSERT_TRUE(StepUntil([&] { return answered + failed == 12; }));
    EXPECT_EQ(answered, 11);
    EXPECT_EQ(failed, 1); // the handshake with a text that is no key
    EXPECT_EQ(missing, "adjustUserId is empty");
    EXPECT_FALSE(shouldUse);
    // rfind with position 0 can only match at the start of the text, so this is a prefix check.
    EXPECT_EQ(token.rfind("sandbox-", 0), 0u);
    // A SHA-256 hash has 32 bytes, written as 64 hexadecimal digits.
    EXPECT_EQ(sha.size(), 64u);
    EXPECT_EQ(configuration, "sandbox-booster");
    EXPECT_EQ(webUser, kPlayer);
}

TEST_F(PlatformRun, NoCredentialsNoAnswer) {
    // A client with other credentials than the sandbox's is refused everywhere.
    struct OtherSecrets {
        OtherSecrets() { kit::DeploymentSecrets::SetCurrent(kit::DeploymentSecrets::Generate()); }
        // The current secrets are shared state beyond this test. Resetting them in a destructor
        // also covers the case where an ASSERT returns early.
        ~OtherSecrets() { kit::DeploymentSecrets::SetCurrent(std::nullopt); }
    } other;
    StartRun();
    ASSERT_TRUE(StepUntil([&] { return Api().IsStatusComplete(); }, 0.25));
    EXPECT_EQ(Api().GetStatusResponse()->userId, "");
    // The lower bound keeps the next comparison from passing as 0 equal to 0 when no request was
    // sent at all.
    EXPECT_GE(Count("SELECT COUNT(*) FROM requests WHERE path LIKE '/android/%'"), 6);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM requests WHERE path LIKE '/android/%' AND status = 401"),
              Count("SELECT COUNT(*) FROM requests WHERE path LIKE '/android/%'"));
}
