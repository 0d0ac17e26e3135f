/*
 * Builds protobuf messages, prints them with platform::ToJson and compares the result with the
 * exact expected text. Small helpers make the identifiers and the event envelope that several
 * tests start from, and the expected texts reuse the printed envelope. A round-trip test then
 * sends filled messages through ToJson and FromJson and compares them with the originals. The last
 * test covers a value that cannot be printed. Much of the checking turns on presence: a wrapper or
 * submessage that is set is printed even when its content is a default, while a plain field at its
 * default is left out.
 */
#include "platform/schema/Json.h"
#include "platform/schema/Schema.h"

#include <google/protobuf/util/message_differencer.h>
#include <google/protobuf/util/time_util.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

namespace pb = google::protobuf;
namespace gameapi = tavrix::gameapi;
namespace events = tavrix::gameapi::events;
namespace status = tavrix::gameapi::status;

// Takes the base class, so one helper serves messages of different types. After a failure it
// returns an empty string, which matches none of the expected texts, so the caller's comparison
// fails as well.
std::string Print(const pb::Message& message) {
    const auto json = platform::ToJson(message);
    EXPECT_TRUE(json) << json.Error();
    return json.Ok() ? json.Value() : std::string();
}

// A null pointer leaves the wrapper absent, while an empty string creates a wrapper with an empty
// value. The two print differently: no member at all, or a member holding "".
gameapi::UserIds Ids(const char* idfv, const char* idfa, const char* userId) {
    gameapi::UserIds ids;
    if (idfv != nullptr) ids.mutable_idfv()->set_value(idfv);
    if (idfa != nullptr) ids.mutable_idfa()->set_value(idfa);
    if (userId != nullptr) ids.mutable_user_id()->set_value(userId);
    return ids;
}

// An event envelope as the tracker fills it.
events::GameEvent Envelope() {
    events::GameEvent event;
    event.set_package_id("com.tavrix.klondike");
    event.set_game_version("1.4.0");
    *event.mutable_user() = Ids("vendor-1", "ad-1", "user-1");
    event.set_session_id("session-9");
    event.set_platform(gameapi::ANDROID);
    return event;
}

// The printed form of Envelope() without its closing brace, so that a test can append a comma, a
// payload and the brace. It must be changed together with Envelope().
const std::string kEnvelopeJson = R"({"packageId":"com.tavrix.klondike","gameVersion":"1.4.0",)"
                                  R"("user":{"idfv":"vendor-1","idfa":"ad-1","userId":"user-1"},)"
                                  R"("sessionId":"session-9","platform":"ANDROID")";

TEST(JsonPrint, UserIdsPrintOnlyThePresentIdentifiers) {
    EXPECT_EQ(Print(Ids(nullptr, nullptr, nullptr)), "{}");
    EXPECT_EQ(Print(Ids(nullptr, "", nullptr)), R"({"idfa":""})");
    EXPECT_EQ(Print(Ids("v", "a", "u")), R"({"idfv":"v","idfa":"a","userId":"u"})");
}

TEST(JsonPrint, StatusRequestKeepsAnEmptyAdvertisingIdAndDropsAnAbsentOne) {
    status::GameStatusRequest request;
    request.set_package_id("com.tavrix.klondike");
    request.set_game_version("1.4.0");
    *request.mutable_user() = Ids("vendor-1", "", "user-1");
    request.set_platform(gameapi::ANDROID);
    EXPECT_EQ(Print(request), R"({"packageId":"com.tavrix.klondike","gameVersion":"1.4.0",)"
                              R"("user":{"idfv":"vendor-1","idfa":"","userId":"user-1"},"platform":"ANDROID"})");

    // Clearing removes the wrapper itself. Setting its value to "" would keep the member in the
    // output, as the first half of this test shows.
    request.mutable_user()->clear_idfa();
    EXPECT_EQ(Print(request), R"({"packageId":"com.tavrix.klondike","gameVersion":"1.4.0",)"
                              R"("user":{"idfv":"vendor-1","userId":"user-1"},"platform":"ANDROID"})");
}

TEST(JsonPrint, FirstLaunchRequestLeavesOutDefaults) {
    status::FirstLaunchRequest request;
    EXPECT_EQ(Print(request), "{}");
    request.set_package_id("p");
    // Calling the mutable accessor is enough to make the submessage present, so it prints as {}
    // although nothing in it is set.
    request.mutable_user();
    EXPECT_EQ(Print(request), R"({"packageId":"p","user":{}})");
}

TEST(JsonPrint, EventPayloads) {
    // Each case pairs an event with the JSON of its payload alone; the envelope part is common to
    // the cases and is added in the loop at the end.
    struct Case {
        const char* name;
        events::GameEvent event;
        std::string payloadJson;
    };
    std::vector<Case> cases;

    cases.push_back({"first launch", Envelope(), R"("firstLaunch":{})"});
    // The payload has no content to set, but the accessor selects it in the oneof, and that
    // selection is what gets printed. The cases below follow the same pattern: push a fresh
    // envelope, then fill the payload of the element just added.
    cases.back().event.mutable_first_launch();

    cases.push_back({"session start", Envelope(), R"("sessionStart":{})"});
    cases.back().event.mutable_session_start();

    cases.push_back({"session end", Envelope(), R"("sessionEnd":{"length":"95s"})"});
    cases.back().event.mutable_session_end()->mutable_length()->set_seconds(95);

    // 95500 milliseconds become 95 seconds and 500000000 nanoseconds. The fraction is printed with
    // three digits, hence "95.500s" and not "95.5s", while the whole 95 seconds above has no
    // fraction at all.
    cases.push_back({"fractional session end", Envelope(), R"("sessionEnd":{"length":"95.500s"})"});
    *cases.back().event.mutable_session_end()->mutable_length() = pb::util::TimeUtil::MillisecondsToDuration(95500);

    // Difficulty NONE is the enum's default and is left out.
    cases.push_back({"game start at NONE", Envelope(), R"("gameStart":{"totalGamesPlayed":3})"});
    cases.back().event.mutable_game_start()->set_total_games_played(3);

    cases.push_back({"game start", Envelope(), R"("gameStart":{"difficulty":"EASY","totalGamesPlayed":1})"});
    // The second call to the accessor returns the payload made by the first, so the two fields end
    // up in one message.
    cases.back().event.mutable_game_start()->set_difficulty(gameapi::EASY);
    cases.back().event.mutable_game_start()->set_total_games_played(1);

    cases.push_back({"game win", Envelope(),
                     R"("gameWin":{"score":815,"isHighscore":true,"totalGamesCompleted":4,"difficulty":"HARD"})"});
    {
        // The pointer leads into the last element of the vector. A later push_back may move the
        // elements, so the block keeps the pointer from being used after that.
        events::GameWin* win = cases.back().event.mutable_game_win();
        win->set_score(815);
        win->set_is_highscore(true);
        win->set_total_games_completed(4);
        win->set_difficulty(gameapi::HARD);
    }

    cases.push_back({"game fail", Envelope(), R"("gameFail":{"score":-20,"totalGamesCompleted":2})"});
    // A negative score differs from the default 0 and is therefore printed.
    cases.back().event.mutable_game_fail()->set_score(-20);
    cases.back().event.mutable_game_fail()->set_total_games_completed(2);

    cases.push_back({"score update", Envelope(), R"("scoreUpdate":{"score":250})"});
    cases.back().event.mutable_score_update()->set_score(250);

    // A wrapper holding 0 is present and printed.
    cases.push_back({"level fail", Envelope(), R"("levelFail":{"index":2,"score":0,"isBoss":true})"});
    cases.back().event.mutable_level_fail()->set_index(2);
    cases.back().event.mutable_level_fail()->mutable_score()->set_value(0);
    cases.back().event.mutable_level_fail()->set_is_boss(true);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The text is compared as a whole, so the order of members, the absence of white space and
        // any unexpected extra member count too.
        EXPECT_EQ(Print(c.event), kEnvelopeJson + "," + c.payloadJson + "}");
    }
}

TEST(JsonPrint, GameStartEventAsTheTrackerSendsItWithAbsentIdentifiersLeftOut) {
    events::GameEvent event = Envelope();
    // Removing one identifier must leave the other two in place and in order, without an empty
    // "idfa" member.
    event.mutable_user()->clear_idfa();
    event.mutable_game_start()->set_total_games_played(3);
    EXPECT_EQ(Print(event), R"({"packageId":"com.tavrix.klondike","gameVersion":"1.4.0",)"
                            R"("user":{"idfv":"vendor-1","userId":"user-1"},)"
                            R"("sessionId":"session-9","platform":"ANDROID","gameStart":{"totalGamesPlayed":3}})");
}

TEST(JsonPrint, Int64AsStringsAndTimestampsInUtc) {
    status::AccountBalance balance;
    balance.set_coins_balance(12);
    *balance.mutable_next_cashout() = pb::util::TimeUtil::SecondsToTimestamp(1704164645); // 2024-01-02 03:04:05
    // The 64-bit balance is printed in quotes, since many JSON readers hold numbers as doubles and
    // would lose digits of large values.
    EXPECT_EQ(Print(balance), R"({"coinsBalance":"12","nextCashout":"2024-01-02T03:04:05Z"})");

    status::CollectibleDropConfig config;
    // This value is above 2147483647, so it would not survive a passage through a signed 32-bit
    // integer.
    config.set_end_timestamp(4102444800);
    EXPECT_EQ(Print(config), R"({"endTimestamp":"4102444800"})");
}

TEST(JsonPrint, OffersAndEventStreamDefaults) {
    // INTERSTITIAL is the default offer type, so an offer without a type prints nothing for it.
    // REWARDED_VIDEO below is not the default and is printed by name.
    EXPECT_EQ(Print(gameapi::offers::UserOffer()), "{}");
    gameapi::offers::UserOffer offer;
    offer.set_type(gameapi::offers::REWARDED_VIDEO);
    offer.set_coins_to_earn(30);
    EXPECT_EQ(Print(offer), R"({"type":"REWARDED_VIDEO","coinsToEarn":30})");

    gameapi::TxEvent event;
    EXPECT_EQ(Print(event), "{}");
    // As in the event payloads, selecting the member without filling it is enough for it to
    // appear.
    event.mutable_collectible_drop();
    EXPECT_EQ(Print(event), R"({"collectibleDrop":{}})");
}

// One filled message of each schema file goes to JSON and back unchanged.
TEST(JsonRoundTrip, OneMessageOfEachFile) {
    // Held through the base class, so that messages of different types can go through one loop at
    // the end. The vector owns them.
    std::vector<std::unique_ptr<pb::Message>> messages;

    // Holds an empty identifier and an absent one, so the round trip must keep that difference.
    auto ids = std::make_unique<gameapi::UserIds>(Ids("v", "", "u"));
    messages.push_back(std::move(ids));

    auto unit = std::make_unique<gameapi::ItemUnit>();
    unit->set_type_id("gem");
    unit->set_num(-3);
    messages.push_back(std::move(unit));

    // platform.proto declares only the enum; a status request carries it.
    auto request = std::make_unique<status::GameStatusRequest>();
    request->set_package_id("p");
    request->set_platform(gameapi::IOS);
    messages.push_back(std::move(request));

    auto stream = std::make_unique<gameapi::TxEventStream>();
    // The first event stays empty on purpose of position: it must come back as an element of its
    // own, or the list would be one shorter and the drop would move to index 0.
    stream->add_events();
    gameapi::CollectibleDrop* drop = stream->add_events()->mutable_collectible_drop();
    drop->set_event_id("e1");
    drop->set_drop_id("d1");
    drop->set_image_url("https://cdn.example/d1.png");
    // The text has quotes and a newline, which JSON must escape, and the two bytes of an accented
    // letter in UTF-8, which must come back as the same bytes.
    drop->set_text("A \"quoted\" \xc3\xa9 text\n");
    messages.push_back(std::move(stream));

    auto reply = std::make_unique<status::GameStatusResponse>();
    reply->set_user_id("u1");
    reply->set_lft("lft");
    reply->set_ad_variant("b");
    reply->set_in_game_balance_notifications_enabled(true);
    reply->mutable_progress_tracking()->mutable_limit()->set_value(5000);
    // The map gets a boolean, a number and a string, so that each value has to return with its own
    // kind.
    auto& variables = *reply->mutable_game_variables()->mutable_fields();
    variables["flag"].set_bool_value(true);
    variables["rate"].set_number_value(2.5);
    variables["name"].set_string_value("x");
    reply->set_is_ht(true);
    reply->mutable_account_balance()->set_coins_balance(9007199254740993); // beyond a double's precision
    *reply->mutable_account_balance()->mutable_next_cashout() = pb::util::TimeUtil::SecondsToTimestamp(1700000000);
    reply->mutable_collectible_drop_config()->set_event_id("ev");
    reply->mutable_collectible_drop_config()->set_end_timestamp(1800000000);
    reply->mutable_tx_tracked_config()->set_polling_period_in_sec(30);
    messages.push_back(std::move(reply));

    // The expiry set below ends in 123 milliseconds, so the fraction of the timestamp has to
    // survive as well as its whole seconds.
    auto offer = std::make_unique<gameapi::offers::UserOffer>();
    offer->set_id(1);
    offer->set_type(gameapi::offers::REWARDED_VIDEO);
    offer->set_offer_id(2);
    *offer->mutable_expires_at() = pb::util::TimeUtil::MillisecondsToTimestamp(1700000000123);
    messages.push_back(std::move(offer));

    auto event = std::make_unique<events::GameEvent>(Envelope());
    event->mutable_game_win()->set_difficulty(gameapi::EXPERT);
    event->mutable_game_win()->mutable_time_spent()->set_seconds(61);
    // A wrapper holding 0 must come back as present; if it were dropped in printing, the parsed
    // event would differ from the original.
    event->mutable_game_win()->mutable_hints_used()->set_value(0);
    messages.push_back(std::move(event));

    auto claim = std::make_unique<gameapi::collectibles::CollectibleDropClaimRequest>();
    claim->set_drop_id("d");
    claim->mutable_user()->mutable_user_id()->set_value("u");
    claim->set_platform(gameapi::ANDROID);
    messages.push_back(std::move(claim));

    for (const auto& original : messages) {
        SCOPED_TRACE(original->GetTypeName());
        const auto json = platform::ToJson(*original);
        ASSERT_TRUE(json) << json.Error();
        // New() makes an empty message of the same concrete type as the original, although only
        // the base class is known here. The caller owns it, so it goes straight into a unique_ptr.
        std::unique_ptr<pb::Message> parsed(original->New());
        std::string error;
        // A failure here ends the whole test, so messages later in the list are not tried; the
        // trace gives the type that failed.
        ASSERT_TRUE(platform::FromJson(json.Value(), *parsed, &error)) << error << "\n" << json.Value();
        EXPECT_TRUE(pb::util::MessageDifferencer::Equals(*original, *parsed)) << json.Value();
    }
}

TEST(JsonPrint, ValuesWithoutAJsonFormAreReportedNotThrown) {
    // A duration beyond the JSON range has no text form; the printer's refusal comes back as an error.
    events::SessionEnd end;
    // A protobuf duration is limited to about 10000 years, or 315576000000 seconds. The field
    // itself is a 64-bit integer and takes 400000000000 without complaint, so the problem shows up
    // only when the message is printed.
    end.mutable_length()->set_seconds(400000000000);
    const auto json = platform::ToJson(end);
    EXPECT_FALSE(json);
    EXPECT_FALSE(json.Error().empty());
}

} // namespace
