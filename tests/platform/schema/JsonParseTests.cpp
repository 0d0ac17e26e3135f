/*
 * Feeds JSON texts to platform::FromJson and checks either the protobuf message that comes out or
 * the error that is reported. Two forms of the call are used: one returns a result holding a
 * message or an error text, the other fills a target and an error string supplied by the caller.
 * Accepted texts are checked field by field or against a plainly written equivalent. Refused texts
 * are parsed into targets filled beforehand, so that a parser writing as it goes would be noticed.
 * The tests share no state and can run in any order.
 */
#include "platform/schema/Json.h"
#include "platform/schema/Schema.h"

#include <google/protobuf/util/message_differencer.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace pb = google::protobuf;
namespace gameapi = tavrix::gameapi;
namespace events = tavrix::gameapi::events;
namespace status = tavrix::gameapi::status;

// A failed parse is recorded with EXPECT, because ASSERT cannot be used in a function that returns
// a value. The caller then gets a default message, so its own checks still run and fail without
// reading a value that is not there.
status::GameStatusResponse ParseReply(const std::string& text) {
    auto reply = platform::FromJson<status::GameStatusResponse>(text);
    EXPECT_TRUE(reply) << reply.Error();
    // A failure has to carry some text; an empty error would leave a refused reply unexplained.
    EXPECT_TRUE(reply.Ok() || reply.Error().size() > 0);
    return reply.Ok() ? std::move(reply).Value() : status::GameStatusResponse();
}

TEST(JsonParse, StatusReplyWithEveryMemberTheClientReads) {
    // The adjacent raw strings join into one JSON object. The limit is written as a bare 1500
    // although the field is a wrapper message, and the 64-bit endTimestamp is written as a string.
    const auto reply = ParseReply(R"({"userId":"u1","lft":"l","adVariant":"b","isHt":true,)"
                                  R"("progressTracking":{"limit":1500},)"
                                  R"("gameVariables":{"hint_free":true,"bonus":2.5,"theme":"dark","list":[1]},)"
                                  R"("collectibleDropConfig":{"eventId":"e","endTimestamp":"1800000000"}})");
    EXPECT_EQ(reply.user_id(), "u1");
    EXPECT_EQ(reply.lft(), "l");
    EXPECT_EQ(reply.ad_variant(), "b");
    EXPECT_TRUE(reply.is_ht());
    ASSERT_TRUE(reply.progress_tracking().has_limit());
    EXPECT_EQ(reply.progress_tracking().limit().value(), 1500);
    const auto& variables = reply.game_variables().fields();
    // A wrong count stops the test here, before the at() calls, which abort the process when a key
    // is missing.
    ASSERT_EQ(variables.size(), 4u);
    EXPECT_TRUE(variables.at("hint_free").bool_value());
    EXPECT_DOUBLE_EQ(variables.at("bonus").number_value(), 2.5);
    EXPECT_EQ(variables.at("theme").string_value(), "dark");
    EXPECT_EQ(variables.at("list").list_value().values_size(), 1);
    EXPECT_EQ(reply.collectible_drop_config().end_timestamp(), 1800000000);
}

// Three states are told apart: an empty object makes the message present, the wrapper inside it
// stays absent, and a member that is not in the text leaves its message absent too.
TEST(JsonParse, EmptyProgressTrackingIsPresentWithoutALimit) {
    const auto reply = ParseReply(R"({"userId":"u1","progressTracking":{}})");
    EXPECT_TRUE(reply.has_progress_tracking());
    EXPECT_FALSE(reply.progress_tracking().has_limit());
    EXPECT_FALSE(reply.has_game_variables());
}

TEST(JsonParse, UnknownMembersAreSkippedAtAnyDepth) {
    const auto plain = ParseReply(R"({"userId":"u1","progressTracking":{"limit":7}})");
    // The unknown members sit beside known ones, inside a known message, and ahead of the known
    // ones with nested arrays and objects, so skipping must consume a whole value and then go on
    // reading. The last text also has an unknown member with an enum-like value, which must not be
    // checked as an enum.
    const std::vector<std::string> withUnknowns = {
        R"({"userId":"u1","walletTier":"gold","progressTracking":{"limit":7}})",
        R"({"userId":"u1","progressTracking":{"limit":7,"window":{"days":[1,2],"x":null}}})",
        R"({"legacy":[{"a":{"b":[true,"c"]}}],"userId":"u1","progressTracking":{"limit":7},"difficulty":"LEGENDARY"})",
    };
    for (const std::string& text : withUnknowns) {
        SCOPED_TRACE(text);
        EXPECT_TRUE(pb::util::MessageDifferencer::Equals(ParseReply(text), plain));
    }
}

// Lower camel case is the usual JSON spelling; the snake case field names of the schema must reach
// the same fields, including that of a nested message.
TEST(JsonParse, MembersMayUseSchemaNames) {
    const auto reply = ParseReply(R"({"user_id":"u1","ad_variant":"c","progress_tracking":{"limit":3}})");
    EXPECT_EQ(reply.user_id(), "u1");
    EXPECT_EQ(reply.ad_variant(), "c");
    EXPECT_EQ(reply.progress_tracking().limit().value(), 3);
}

TEST(JsonParse, Int64AcceptsStringsAndNumbers) {
    for (const std::string text : {R"({"coinsBalance":"12"})", R"({"coinsBalance":12})"}) {
        const auto balance = platform::FromJson<status::AccountBalance>(text);
        ASSERT_TRUE(balance) << balance.Error();
        EXPECT_EQ(balance.Value().coins_balance(), 12);
    }
    // 9007199254740993 is 2^53 + 1, which a double cannot hold: read through one it would become
    // 9007199254740992. The exact match shows that the digits are not passed through floating
    // point.
    const auto config = platform::FromJson<status::CollectibleDropConfig>(R"({"endTimestamp":9007199254740993})");
    ASSERT_TRUE(config) << config.Error();
    EXPECT_EQ(config.Value().end_timestamp(), 9007199254740993);
}

TEST(JsonParse, EnumsByNameOrNumberAndNullLeavesDefaults) {
    // Platform is given by number and difficulty by name. The null members must be accepted
    // without setting anything, so user ends up absent and not present but empty.
    const auto event = platform::FromJson<events::GameEvent>(
        R"({"platform":2,"sessionId":null,"user":null,"gameStart":{"difficulty":"EXPERT","totalGamesPlayed":"4"}})");
    ASSERT_TRUE(event) << event.Error();
    EXPECT_EQ(event.Value().platform(), gameapi::ANDROID);
    EXPECT_FALSE(event.Value().has_user());
    EXPECT_EQ(event.Value().game_start().difficulty(), gameapi::EXPERT);
    EXPECT_EQ(event.Value().game_start().total_games_played(), 4);
}

TEST(JsonParse, WellKnownTypesFromTheirJsonForms) {
    // A duration is text ending in "s": "95.5s" splits into 95 seconds and 500000000 nanoseconds.
    // The hintsUsed wrapper is a plain number.
    const auto event = platform::FromJson<events::GameEvent>(R"({"gameWin":{"timeSpent":"95.5s","hintsUsed":2}})");
    ASSERT_TRUE(event) << event.Error();
    EXPECT_EQ(event.Value().game_win().time_spent().seconds(), 95);
    EXPECT_EQ(event.Value().game_win().time_spent().nanos(), 500000000);
    EXPECT_EQ(event.Value().game_win().hints_used().value(), 2);

    // The trailing Z marks UTC, so the expected count of seconds since 1970 does not depend on the
    // time zone of the machine.
    const auto offer = platform::FromJson<gameapi::offers::UserOffer>(R"({"expiresAt":"2024-01-02T03:04:05Z"})");
    ASSERT_TRUE(offer) << offer.Error();
    EXPECT_EQ(offer.Value().expires_at().seconds(), 1704164645);
}

// Every refused text leaves the target exactly as it was: nothing of the text is kept.
TEST(JsonParse, RefusedTextsGiveAnErrorAndNoPartialMessage) {
    struct Case {
        const char* why;
        std::string text;
    };
    // Most of these texts hold a valid userId ahead of the bad part, so a parser that stored
    // members as it read them would replace "kept" with "u2". The overflow case uses 2^32, which
    // would turn into 0 if it were merely cut to 32 bits.
    const std::vector<Case> cases = {
        {"empty text", ""},
        {"not JSON", "userId=u2"},
        {"cut short", R"({"userId":"u2","progressTracking":{"limit":5)"},
        {"text after the object", R"({"userId":"u2"} {"userId":"u3"})"},
        {"array at the root", R"([{"userId":"u2"}])"},
        {"array as bool", R"({"userId":"u2","isHt":[true]})"},
        {"number as bool", R"({"userId":"u2","isHt":1})"},
        {"object as string", R"({"userId":"u2","lft":{"a":1}})"},
        {"number as message", R"({"userId":"u2","progressTracking":3})"},
        {"wrapper of the wrong kind", R"({"userId":"u2","progressTracking":{"limit":"many"}})"},
        {"int32 overflow", R"({"userId":"u2","txTrackedConfig":{"pollingPeriodInSec":4294967296}})"},
        {"fraction for an integer", R"({"userId":"u2","accountBalance":{"coinsBalance":1.5}})"},
        {"bad timestamp", R"({"userId":"u2","accountBalance":{"nextCashout":"yesterday"}})"},
        {"array for a struct", R"({"userId":"u2","gameVariables":[1,2]})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        status::GameStatusResponse target;
        // One plain field and one nested wrapper are set, so the comparison below notices both an
        // overwritten value and a cleared submessage.
        target.set_user_id("kept");
        target.mutable_progress_tracking()->mutable_limit()->set_value(9);
        const status::GameStatusResponse before = target;

        std::string error;
        EXPECT_FALSE(platform::FromJson(c.text, target, &error));
        EXPECT_FALSE(error.empty());
        EXPECT_TRUE(pb::util::MessageDifferencer::Equals(target, before));

        // The same text goes through the form that returns a result, which must refuse it as well
        // and explain why.
        const auto result = platform::FromJson<status::GameStatusResponse>(c.text);
        EXPECT_FALSE(result);
        EXPECT_FALSE(result.Error().empty());
    }
}

TEST(JsonParse, RepliesNestedTooDeepAreRefusedWithoutCrashing) {
    // The reply and its struct member take two levels; the rest nests lists in the struct.
    auto reply = [](std::size_t depth) {
        // For a depth of 40 this writes 38 opening brackets, the 1 and 38 closing brackets inside
        // the two objects, which makes 40 levels. The depth must be at least 2, because the
        // subtraction is unsigned and would wrap around.
        return R"({"userId":"u2","gameVariables":{"deep":)" + std::string(depth - 2, '[') + "1" +
               std::string(depth - 2, ']') + "}}";
    };
    struct Case {
        const char* why;
        std::size_t depth;
        bool accepted;
    };
    // The 256 and 257 cases sit on either side of the general limit and are both refused, so an
    // error is expected whichever check stops the text. The last case would need very deep
    // recursion if nesting were not bounded.
    const Case cases[] = {
        {"shallow struct", 40, true},
        {"within the general limit, past the library's own lower one", 256, false},
        {"one past the limit", 257, false},
        {"150,000 levels", 150000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        status::GameStatusResponse target;
        std::string error;
        EXPECT_EQ(platform::FromJson(reply(c.depth), target, &error), c.accepted) << error;
        // The error text must agree with the outcome in both directions: empty after success,
        // filled after a refusal.
        EXPECT_EQ(error.empty(), c.accepted) << error;
    }
}

// The library alone would turn an unknown enum name into the default and keep an undeclared number;
// both are refused like any other value of the wrong kind.
TEST(JsonParse, EnumValuesOutsideTheEnumAreRefused) {
    // The second member is a path that the error has to contain, so that the bad value can be
    // found in a large text.
    struct Case {
        std::string text;
        std::string errorMentions;
    };
    // Names are matched with their case, so "android" is refused although ANDROID exists. The path
    // repeats the spelling used in the text: game_fail stays in snake case in the error.
    const std::vector<Case> cases = {
        {R"({"platform":"WINDOWS"})", "platform"},
        {R"({"platform":"android"})", "platform"},
        {R"({"platform":7})", "platform"},
        {R"({"platform":"7"})", "platform"},
        {R"({"platform":-1})", "platform"},
        {R"({"platform":2.5})", "platform"},
        {R"({"gameStart":{"difficulty":"LEGENDARY","totalGamesPlayed":2}})", "gameStart.difficulty"},
        {R"({"game_fail":{"difficulty":5}})", "game_fail.difficulty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        events::GameEvent target;
        target.set_session_id("kept");
        std::string error;
        EXPECT_FALSE(platform::FromJson(c.text, target, &error));
        EXPECT_NE(error.find(c.errorMentions), std::string::npos) << error;
        EXPECT_EQ(target.session_id(), "kept");
        // For the nested cases this also shows that the payload was not selected before its bad
        // enum value was found.
        EXPECT_EQ(target.payload_case(), events::GameEvent::PAYLOAD_NOT_SET);
    }

    // Declared values pass, also as numbers and numbers in strings, and in repeated messages.
    for (const std::string text : {R"({"platform":"IOS"})", R"({"platform":1})", R"({"platform":"1"})"}) {
        const auto event = platform::FromJson<events::GameEvent>(text);
        ASSERT_TRUE(event) << text << ": " << event.Error();
        EXPECT_EQ(event.Value().platform(), gameapi::IOS);
    }
    // The first offer is valid and the second is not, so the path must count from zero and name
    // offers[1]. One bad element refuses the whole response.
    const auto offers = platform::FromJson<gameapi::offers::GetOffersResponse>(
        R"({"offers":[{"type":"REWARDED_VIDEO"},{"type":"SPIN"}]})");
    ASSERT_FALSE(offers);
    EXPECT_NE(offers.Error().find("offers[1].type"), std::string::npos) << offers.Error();
}

TEST(JsonParse, TwoPayloadsInOneEventAreRefused) {
    // Both members belong to the same oneof. Setting them one after the other in code would keep
    // the last, but a text naming two is refused, even though both objects are empty.
    const auto event = platform::FromJson<events::GameEvent>(R"({"gameStart":{},"gameWin":{}})");
    EXPECT_FALSE(event);
    EXPECT_FALSE(event.Error().empty());
}

} // namespace
