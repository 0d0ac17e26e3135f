/*
 * Compares the compiled protobuf schema with expected tables and checks how the generated messages
 * behave. The descriptor tests read packages, imports, declarations and field numbers at run time,
 * so a change to a schema file that alters one of these fails here. The message tests cover
 * defaults, the difference between an absent and an empty wrapper, and the replacement of one
 * oneof payload by another. The last test checks the printable names that platform::EnumName gives
 * to enum values.
 */
#include "platform/schema/EnumName.h"
#include "platform/schema/Json.h"
#include "platform/schema/Schema.h"

#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/util/message_differencer.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace pb = google::protobuf;
namespace gameapi = tavrix::gameapi;

// What one schema file is expected to contain. The descriptor belongs to the protobuf library and
// lives as long as the program, so the plain pointer needs no cleanup.
struct FileCase {
    const pb::FileDescriptor* file;
    std::string package;
    std::vector<std::string> imports;
    std::string javaPackage;
    std::vector<std::string> declares; // messages in declaration order, then enums
};

// The files are the platform's contract: packages, import order and java_package must match it.
TEST(SchemaFiles, PackagesImportsAndDeclarationsAreThePlatforms) {
    const std::string wrappers = "google/protobuf/wrappers.proto";
    const std::string timestamp = "google/protobuf/timestamp.proto";
    const std::string common = "tavrix/gameapi/common.proto";
    const std::string platform = "tavrix/gameapi/platform.proto";
    // Each file is reached through a type declared in it, which also makes the test fail to
    // compile if that type disappears. The platform file declares no message, so it is reached
    // through its enum.
    const std::vector<FileCase> cases = {
        {gameapi::UserIds::descriptor()->file(),
         "tavrix.gameapi",
         {wrappers},
         "com.tavrixapps.games.common",
         {"UserIds", "Difficulty"}},
        {gameapi::ItemUnit::descriptor()->file(),
         "tavrix.gameapi",
         {wrappers},
         "com.tavrixapps.games.itemunits",
         {"ItemUnit"}},
        {gameapi::Platform_descriptor()->file(),
         "tavrix.gameapi",
         {wrappers},
         "com.tavrixapps.games.platform",
         {"Platform"}},
        {gameapi::TxEvent::descriptor()->file(),
         "tavrix.gameapi",
         {wrappers, common, platform},
         "com.tavrixapps.tx",
         {"TxEventRequest", "CollectibleDrop", "TxEvent", "TxEventStream"}},
        {gameapi::status::GameStatusResponse::descriptor()->file(),
         "tavrix.gameapi.status",
         {"google/protobuf/struct.proto", wrappers, common, timestamp, platform},
         "com.tavrixapps.games.status",
         {"FirstLaunchRequest", "ChallengeProgressTracking", "GameStatusRequest", "GameStatusResponse",
          "AccountBalance", "CollectibleDropConfig", "TxTrackedEventsConfig"}},
        {gameapi::offers::UserOffer::descriptor()->file(),
         "tavrix.gameapi.offers",
         {timestamp, common},
         "com.tavrixapps.games.offers",
         {"GetOffersRequest", "GetOffersResponse", "GetUserOfferRequest", "GetUserOfferResponse",
          "GetUserOffersRequest", "GetUserOffersResponse", "CreateUserOfferRequest", "CreateUserOfferResponse",
          "UpdateUserOfferStateRequest", "Offer", "UserOffer", "OfferType", "OfferAction"}},
        {gameapi::events::GameEvent::descriptor()->file(),
         "tavrix.gameapi.events",
         {wrappers, "google/protobuf/duration.proto", timestamp, common, "tavrix/gameapi/item-units.proto", platform},
         "com.tavrixapps.games.events",
         {"FirstLaunch", "SessionStart", "SessionEnd", "LevelStart", "LevelFail", "LevelComplete", "GameStart",
          "GameWin", "GameFail", "LinesRemoved", "FieldCleared", "LootCollected", "ScoreUpdate", "QuestComplete",
          "CoinsBoosterSessionStart", "CoinsBoosterSessionFinish", "GameEvent"}},
        {gameapi::collectibles::CollectibleDropClaimRequest::descriptor()->file(),
         "tavrix.gameapi.collectibles",
         {wrappers, common, platform},
         "com.tavrixapps.games.collectibles",
         {"CollectibleDropClaimRequest", "CollectibleDropClaimResponse"}},
    };
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.file->name());
        // The syntax matters because the defaults and open enums that other tests rely on come
        // from proto3.
        EXPECT_EQ(c.file->syntax(), pb::FileDescriptor::SYNTAX_PROTO3);
        EXPECT_EQ(c.file->package(), c.package);
        // Imports are collected in the order the file lists them, and comparing vectors also
        // checks that order and the count. A reordered, added or missing import therefore fails.
        std::vector<std::string> imports;
        for (int i = 0; i < c.file->dependency_count(); ++i) {
            imports.push_back(c.file->dependency(i)->name());
        }
        EXPECT_EQ(imports, c.imports);
        EXPECT_EQ(c.file->options().java_package(), c.javaPackage);
        std::vector<std::string> declares;
        for (int i = 0; i < c.file->message_type_count(); ++i) {
            declares.push_back(c.file->message_type(i)->name());
        }
        // Enums are appended after the messages whatever their place in the file, which is why the
        // expected lists end with them. Types nested in a message are not counted at this level.
        for (int i = 0; i < c.file->enum_type_count(); ++i) {
            declares.push_back(c.file->enum_type(i)->name());
        }
        EXPECT_EQ(declares, c.declares);
        // Services and extensions would not show up in the list of declarations, so their absence
        // is checked separately.
        EXPECT_EQ(c.file->service_count(), 0);
        EXPECT_EQ(c.file->extension_count(), 0);
    }
}

TEST(SchemaFiles, StatusReplyReservesFieldTwo) {
    const pb::Descriptor* reply = gameapi::status::GameStatusResponse::descriptor();
    // With the start at 2 and an exclusive end at 3, the range covers the number 2 alone. The
    // count is asserted first because reading range 0 of an empty list is not allowed.
    ASSERT_EQ(reply->reserved_range_count(), 1);
    EXPECT_EQ(reply->reserved_range(0)->start, 2);
    EXPECT_EQ(reply->reserved_range(0)->end, 3); // exclusive
    // A reserved number must stay without a field, since data written with an older meaning of
    // that number could otherwise be read as the new field.
    EXPECT_EQ(reply->FindFieldByNumber(2), nullptr);
}

TEST(SchemaFiles, EventPayloadOneofSpansNinetyNineToOneFourteen) {
    const pb::OneofDescriptor* payload = gameapi::events::GameEvent::descriptor()->FindOneofByName("payload");
    ASSERT_NE(payload, nullptr);
    // Sixteen fields numbered from 99 without a gap end at 99 + 15 = 114. A payload added at the
    // end means raising this count; one inserted in the middle would shift the numbers and break
    // the loop below.
    ASSERT_EQ(payload->field_count(), 16);
    for (int i = 0; i < payload->field_count(); ++i) {
        EXPECT_EQ(payload->field(i)->number(), 99 + i) << payload->field(i)->name();
        // The payload messages must be declared in the same file as the event itself, not imported
        // from another one.
        EXPECT_EQ(payload->field(i)->message_type()->file(), payload->containing_type()->file());
    }
}

TEST(SchemaMessages, ConstructionGivesProto3Defaults) {
    gameapi::events::GameEvent event;
    // An unset proto3 enum reads as its value numbered 0, so these checks also fix which name
    // holds that number in each of the two enums.
    EXPECT_EQ(event.platform(), gameapi::UNKNOWN);
    EXPECT_FALSE(event.has_user());
    EXPECT_EQ(event.payload_case(), gameapi::events::GameEvent::PAYLOAD_NOT_SET);
    gameapi::offers::UserOffer offer;
    EXPECT_EQ(offer.type(), gameapi::offers::INTERSTITIAL);
    EXPECT_FALSE(offer.has_expires_at());
}

TEST(SchemaMessages, EqualityTellsAnAbsentWrapperFromAnEmptyOne) {
    gameapi::UserIds absent;
    gameapi::UserIds empty;
    empty.mutable_idfa()->set_value("");
    EXPECT_TRUE(empty.has_idfa());
    // An absent wrapper and one holding "" both read as an empty string, so comparing the values
    // alone would call them equal. MessageDifferencer also compares presence, which the round-trip
    // tests depend on.
    EXPECT_FALSE(pb::util::MessageDifferencer::Equals(absent, empty));
}

TEST(SchemaMessages, SettingASecondPayloadReplacesTheFirst) {
    gameapi::events::GameEvent event;
    // The members of a oneof share one place. Selecting the win discards the update together with
    // its 40; nothing is merged, although both payloads have a score.
    event.mutable_score_update()->set_score(40);
    event.mutable_game_win()->set_score(120);
    EXPECT_EQ(event.payload_case(), gameapi::events::GameEvent::kGameWin);
    EXPECT_FALSE(event.has_score_update());
    // Reading a payload that is not selected gives the default instance and does not select it, so
    // the result is 0 and not the earlier 40.
    EXPECT_EQ(event.score_update().score(), 0);
    const auto json = platform::ToJson(event);
    ASSERT_TRUE(json) << json.Error();
    // The replaced payload must leave no trace in the printed text either, since two payloads in
    // one text would be refused by the parser.
    EXPECT_EQ(json.Value(), R"({"gameWin":{"score":120}})");
}

TEST(EnumName, GivesUpperCamelValueNames) {
    struct Case {
        std::string name;
        std::string expected;
    };
    // Words are split at the underscore and keep one capital each: REWARDED_VIDEO becomes
    // "RewardedVideo", and IOS becomes "Ios", not "IOS". The names are computed while the table is
    // built, and the loop below only compares them.
    const std::vector<Case> cases = {
        {platform::EnumName(gameapi::NONE), "None"},
        {platform::EnumName(gameapi::EASY), "Easy"},
        {platform::EnumName(gameapi::MEDIUM), "Medium"},
        {platform::EnumName(gameapi::HARD), "Hard"},
        {platform::EnumName(gameapi::EXPERT), "Expert"},
        {platform::EnumName(gameapi::UNKNOWN), "Unknown"},
        {platform::EnumName(gameapi::IOS), "Ios"},
        {platform::EnumName(gameapi::ANDROID), "Android"},
        {platform::EnumName(gameapi::offers::INTERSTITIAL), "Interstitial"},
        {platform::EnumName(gameapi::offers::REWARDED_VIDEO), "RewardedVideo"},
        {platform::EnumName(gameapi::offers::DISMISS), "Dismiss"},
        {platform::EnumName(gameapi::offers::CONSUME), "Consume"},
        // Proto3 enums are open: a value the enum does not declare still needs a printable name.
        {platform::EnumName(static_cast<gameapi::Difficulty>(7)), "7"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.name, c.expected);
    }
}

} // namespace
