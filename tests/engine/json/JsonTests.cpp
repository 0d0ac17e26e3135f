/*
 * Checks the mapping between JSON text and C++ records declared with the TX_JSON_RECORD macros.
 * Reading overlays the members found in the text on a record that already holds values; a member
 * of the wrong type becomes a warning, while text that is no object, or nests too deep, fails as a
 * whole. The records below carry defaults that differ from zero where it matters, so a kept
 * default can be told from a cleared member. The depth tests at the end build their texts with a
 * small generator.
 */
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/json/Json.h"

namespace demo {

// The values have a gap, so the tests can tell the number 3 in JSON from a position in the list.
enum class Mode {
    Off = 0,
    Draw1 = 1,
    Draw3 = 3
};

struct Limits {
    int min = 1;
    int max = 9;
};
TX_JSON_RECORD(Limits, min, max)

struct Settings {
    bool enabled = true;
    int count = 3;
    // Narrow on purpose: 300 is a valid JSON integer but does not fit, since the largest value
    // here is 255.
    std::uint8_t small = 7;
    float ratio = 0.5f;
    std::string title = "default";
    Mode mode = Mode::Draw1;
    std::vector<std::string> names{"x"};
    std::map<std::string, int> caps;
    std::optional<int> maybe;
    Limits limits;
    std::vector<Limits> ranges;
};
TX_JSON_RECORD(Settings, enabled, count, small, ratio, title, mode, names, caps, maybe, limits, ranges)

class Hidden {
public:
    int Key() const { return _key; }

private:
    int _key = 4;
    // Placed inside the class, which gives the mapper access to the private member. The JSON name
    // is the member name, underscore included.
    TX_JSON_RECORD_FRIEND(Hidden, _key)
};

} // namespace demo

namespace {

// One text to read over a default Settings; check inspects the record afterwards, and warnings is
// the exact number of reports expected.
struct ReadCase {
    const char* name;
    const char* json;
    std::function<void(const demo::Settings&)> check;
    std::size_t warnings;
};

TEST(JsonMapper, AppliesPresentMembersOverDefaults) {
    const ReadCase cases[] = {
        {"empty object keeps every default", "{}",
         [](const demo::Settings& s) {
             EXPECT_TRUE(s.enabled);
             EXPECT_EQ(s.count, 3);
             EXPECT_EQ(s.title, "default");
             EXPECT_EQ(s.names, std::vector<std::string>{"x"});
             EXPECT_EQ(s.limits.max, 9);
         },
         0},
        {"present members are applied, unknown ones ignored",
         R"({"count": 5, "title": "t", "mode": 3, "names": [], "caps": {"a": 2}, "maybe": 8, "extra": {"x": 1}})",
         [](const demo::Settings& s) {
             EXPECT_EQ(s.count, 5);
             EXPECT_EQ(s.title, "t");
             EXPECT_EQ(s.mode, demo::Mode::Draw3);
             EXPECT_TRUE(s.names.empty());
             EXPECT_EQ(s.caps.at("a"), 2);
             EXPECT_EQ(s.maybe, 8);
             // Not in the text, so the default survives; the unknown "extra" adds no warning
             // either.
             EXPECT_TRUE(s.enabled);
         },
         0},
        {"a nested record keeps its own missing members", R"({"limits": {"max": 20}, "ranges": [{"min": 2}, {}]})",
         [](const demo::Settings& s) {
             // The nested record is overlaid in place too: only max was given, so min stays 1.
             EXPECT_EQ(s.limits.min, 1);
             EXPECT_EQ(s.limits.max, 20);
             ASSERT_EQ(s.ranges.size(), 2u);
             // New list elements start from the defaults of Limits, so {"min": 2} has max 9 and {}
             // has min 1.
             EXPECT_EQ(s.ranges[0].min, 2);
             EXPECT_EQ(s.ranges[0].max, 9);
             EXPECT_EQ(s.ranges[1].min, 1);
         },
         0},
        {"wrong types keep the defaults and are reported",
         R"({"enabled": "yes", "count": 1.5, "title": 3, "names": "a", "limits": 4, "small": 300, "ratio": 2})",
         [](const demo::Settings& s) {
             EXPECT_TRUE(s.enabled);
             // 1.5 is rejected, not cut to 1. Together with enabled, title, names, limits and
             // small that makes the six warnings.
             EXPECT_EQ(s.count, 3);
             EXPECT_EQ(s.title, "default");
             EXPECT_EQ(s.names, std::vector<std::string>{"x"});
             EXPECT_EQ(s.limits.max, 9);
             EXPECT_EQ(s.small, 7);
             // An integer is accepted for a float member, so ratio is applied and not reported.
             EXPECT_FLOAT_EQ(s.ratio, 2.0f);
         },
         6},
        {"null keeps the default", R"({"count": null, "title": null})",
         [](const demo::Settings& s) {
             // A null counts as a missing member: the default stays and nothing is reported.
             EXPECT_EQ(s.count, 3);
             EXPECT_EQ(s.title, "default");
         },
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        demo::Settings settings;
        auto result = engine::FromJsonOverwrite(c.json, settings);
        // Wrong member types alone do not fail the read; this holds for the case with six warnings
        // as well.
        ASSERT_TRUE(result) << result.error;
        c.check(settings);
        EXPECT_EQ(result.warnings.size(), c.warnings);
    }
}

TEST(JsonMapper, TextThatIsNotAnObjectLeavesTheRecordAlone) {
    // The last three texts are valid JSON, but their top level is an array, a number or a string.
    for (const char* text : {"", "{", "[1,2]", "42", "\"s\""}) {
        SCOPED_TRACE(text);
        demo::Settings settings;
        // Differs from the default 3, so the check below would notice a record that was reset as
        // well as one that was overwritten.
        settings.count = 11;
        auto result = engine::FromJsonOverwrite(text, settings);
        EXPECT_FALSE(result);
        EXPECT_FALSE(result.error.empty());
        EXPECT_EQ(settings.count, 11);
        std::string error;
        EXPECT_FALSE(engine::FromJson<demo::Settings>(text, &error));
        EXPECT_FALSE(error.empty());
    }
}

TEST(JsonMapper, RoundTripsEveryFieldKindAndPrivateFields) {
    // Values are chosen to differ from the defaults, so a member lost on the way out or back would
    // return as its default and be noticed.
    demo::Settings settings;
    settings.enabled = false;
    settings.mode = demo::Mode::Draw3;
    settings.names = {"a", "b"};
    settings.caps = {{"c", 1}};
    settings.maybe = 2;
    settings.limits.max = 12;
    settings.ranges = {{3, 4}};
    auto back = engine::FromJson<demo::Settings>(engine::ToJson(settings));
    ASSERT_TRUE(back);
    EXPECT_FALSE(back->enabled);
    EXPECT_EQ(back->mode, demo::Mode::Draw3);
    EXPECT_EQ(back->names, settings.names);
    EXPECT_EQ(back->caps, settings.caps);
    EXPECT_EQ(back->maybe, 2);
    EXPECT_EQ(back->limits.max, 12);
    EXPECT_EQ(back->ranges[0].max, 4);
    EXPECT_EQ(engine::ToJsonValue(settings)["maybe"], 2);

    demo::Hidden hidden;
    ASSERT_TRUE(engine::FromJsonOverwrite(R"({"_key": 9})", hidden));
    EXPECT_EQ(hidden.Key(), 9);
    EXPECT_EQ(engine::ToJson(hidden), R"({"_key":9})");
}

} // namespace

namespace depth {

// payload accepts JSON of any shape. It starts as null, which the depth test uses to see that
// nothing was stored.
struct Holder {
    nlohmann::json payload;
};
TX_JSON_RECORD(Holder, payload)

// An object whose "payload" member nests `levels` arrays (or objects), so the whole text nests
// levels + 1 deep.
std::string Nested(std::size_t levels, bool objects = false) {
    // The enclosing object adds one level: Nested(2) gives {"payload":[[1]]}, which is three deep.
    std::string text = "{\"payload\":";
    for (std::size_t i = 0; i < levels; ++i) text += objects ? "{\"k\":" : "[";
    text += "1";
    for (std::size_t i = 0; i < levels; ++i) text += objects ? "}" : "]";
    return text + "}";
}

} // namespace depth

TEST(JsonDepth, DocumentsPastTheLimitAreRefusedBeforeAnythingCopiesThem) {
    // nlohmann::json copies and prints by recursion, one level of calls per level of nesting, so a
    // deep enough document would exhaust the stack.
    const auto limit = static_cast<std::size_t>(engine::kJsonMaxDepth);
    struct Case {
        const char* name;
        std::string text;
        bool accepted;
    };
    // Nested adds one level of its own, so limit - 1 lands exactly on the limit and limit goes one
    // past it.
    const Case cases[] = {
        {"at the limit", depth::Nested(limit - 1), true},
        {"objects at the limit", depth::Nested(limit - 1, true), true},
        {"one past the limit", depth::Nested(limit), false},
        {"objects past the limit", depth::Nested(limit, true), false},
        {"150,000 levels", depth::Nested(150000), false},
        {"a million levels", depth::Nested(1000000, true), false},
        // Brackets inside strings are text, not nesting; escaped quotes do not end the string.
        {"brackets in strings", "{\"payload\":\"" + std::string(100000, '[') + "\\\"" + std::string(1000, '{') + "\"}",
         true},
        // Unbalanced closers cannot hide openers that follow.
        {"closers first", "{\"payload\":" + std::string(5000, ']') + depth::Nested(limit) + "}", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        depth::Holder holder;
        engine::JsonResult result = engine::FromJsonOverwrite(c.text, holder, "settings.json");
        EXPECT_EQ(result.ok, c.accepted) << result.error;
        if (c.accepted) continue;
        EXPECT_TRUE(holder.payload.is_null()) << "the record is left alone";
        // That text is also malformed because of its stray closers, so its message need not be the
        // one about depth.
        if (std::string(c.name) != "closers first") {
            EXPECT_NE(result.error.find("deeper than " + std::to_string(limit)), std::string::npos) << result.error;
        }
        // The name given by the caller must appear in the message, so that a log shows which
        // document was refused.
        EXPECT_NE(result.error.find("settings.json"), std::string::npos) << result.error;

        std::string error;
        // Parsing without a record must apply the same limit and name its source as well.
        EXPECT_FALSE(engine::ParseJson(c.text, "the reply of https://api.example.com/v1/score", &error));
        EXPECT_NE(error.find("the reply of https://api.example.com/v1/score"), std::string::npos) << error;
    }
    // At the limit a document can be copied and printed as usual.
    std::optional<nlohmann::json> deepest = engine::ParseJson(depth::Nested(limit - 1), "test");
    ASSERT_TRUE(deepest);
    nlohmann::json copy = *deepest;
    // Can be compared as text because Nested writes no spaces and dump() prints none by default.
    EXPECT_EQ(copy.dump(), depth::Nested(limit - 1));
}
