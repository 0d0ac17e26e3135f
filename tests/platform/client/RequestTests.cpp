/*
 * Checks parts of the platform client with no sandbox or engine running: how a request address is
 * built from base, path and query records, how remote variables get their type and are read back,
 * and the rules for timestamps and player ids. Each test feeds fixed values to the code and
 * compares the results, and the table-driven ones add the failing case to the message. The tests
 * share no state, so their order does not matter.
 */
#include "platform/client/ScoreSenderUtils.h"
#include "platform/client/TavrixRemoteConfig.h"
#include "platform/client/UserIdController.h"
#include "platform/client/WebRequestHelper.h"

#include <google/protobuf/struct.pb.h>
#include <google/protobuf/util/json_util.h>
#include <gtest/gtest.h>

using namespace platform;

TEST(WebRequestHelperUrl, QueryRecordsInOrderEncodedAndSigned) {
    struct Case {
        const char* name;
        QueryRecord query;
        // The trailing underscore is needed because signed is a C++ keyword.
        bool signed_;
        std::string expected;
    } cases[] = {
        {"no fields", {}, false, "http://h/p?"},
        {"every field empty",
         {Text("a", ""), Number("n", std::nullopt), Flag("f", std::nullopt)},
         false,
         "http://h/p?"},
        {"numbers and flags",
         {Number("n", -7), Flag("t", true), Flag("f", false), Text("s", "x")},
         false,
         "http://h/p?n=-7&t=True&f=False&s=x"},
        {"reserved characters", {Text("a b", "1 +/=~.-_")}, false, "http://h/p?a%20b=1%20%2B%2F%3D~.-_"},
        {"utf-8", {Text("k", "\xC3\xA9")}, false, "http://h/p?k=%C3%A9"},
        {"signed: the signer sees the encoded query, its result goes verbatim",
         {Text("a", "1 2"), Text("b", "")},
         true,
         "http://h/p?a=1%202&signature=<a=1%202>+/="},
    };
    for (const auto& c : cases) {
        WebRequestHelper helper("http://h", "");
        // This signer echoes its input between angle brackets, so the expected address shows what
        // it was given: a=1%202, already encoded and without the empty b. The raw +/= at the end
        // would turn into %2B%2F%3D if the result were encoded again.
        if (c.signed_) helper.WithSignature([](const std::string& q) { return "<" + q + ">+/="; }, "signature");
        EXPECT_EQ(helper.BuildRequest("p", c.query), c.expected) << c.name;
    }
}

// The number counts attempts in total, not repeats after the first, so 0 is raised to 1 and 5
// stays 5.
TEST(WebRequestHelperUrl, RetriesBelowTwoMeanOneAttempt) {
    WebRequestHelper helper("http://h", "");
    EXPECT_EQ(helper.WithRetries(0).Retries(), 1);
    EXPECT_EQ(helper.WithRetries(1).Retries(), 1);
    EXPECT_EQ(helper.WithRetries(5).Retries(), 5);
}

// A protobuf Struct holds every number as a double, so int or float has to be decided from the
// value itself: 3 and -3.0 become ints, 2.5 and 2.001 floats. Asking for the other type gives the
// caller's default, not a conversion.
TEST(RemoteVariables, ConvertedByKindAndReadOnlyAsTheirType) {
    google::protobuf::Struct vars;
    ASSERT_TRUE(google::protobuf::util::JsonStringToMessage(
                    R"({"flag": true, "three": 3, "half": 2.5, "text": "hi", "none": null, "near": 2.0000000001,
                        "far": 2.001, "negHalf": -3.5, "negInt": -3.0, "huge": 1e12, "list": [1]})",
                    &vars)
                    .ok());
    std::vector<TavrixRemoteVariable> list;
    for (const auto& [key, value] : vars.fields()) list.push_back(TavrixRemoteVariable::FromProto(key, value));
    // An object of the test's own, filled through Init directly instead of by a fetch.
    struct Config : TavrixRemoteConfig {
    } config;
    config.Init(list);
    EXPECT_TRUE(config.IsInitialised());
    EXPECT_TRUE(config.GetValue<bool>("flag", false));
    EXPECT_EQ(config.GetValue<int>("three", 0), 3);
    EXPECT_EQ(config.GetValue<float>("three", -1.0f), -1.0f); // an int is not a float
    EXPECT_EQ(config.GetValue<float>("half", 0), 2.5f);
    EXPECT_EQ(config.GetValue<int>("half", 7), 7);
    EXPECT_EQ(config.GetValue<std::string>("text", ""), "hi");
    // A null still counts as a present key, but reading it as an int gives the default.
    EXPECT_TRUE(config.HasValue("none"));
    EXPECT_EQ(config.GetValue<int>("none", 7), 7);
    // A distance of 1e-10 from a whole number is dropped and the value is an int; one of 1e-3, as
    // in "far", keeps it a float.
    EXPECT_EQ(config.GetValue<int>("near", 0), 2);
    EXPECT_EQ(config.GetValue<float>("far", 0), 2.001f);
    EXPECT_EQ(config.GetValue<float>("negHalf", 0), -3.5f);
    EXPECT_EQ(config.GetValue<int>("negInt", 0), -3);
    // 1e12 lies beyond the int range and is held at the largest int instead of wrapping.
    EXPECT_EQ(config.GetValue<int>("huge", 0), 2147483647);
    EXPECT_TRUE(config.HasValue("list"));
    EXPECT_FALSE(config.HasValue("absent"));

    // A second list replaces its own keys and keeps the others.
    config.Init({{"three", 4}});
    EXPECT_EQ(config.GetValue<int>("three", 0), 4);
    EXPECT_EQ(config.GetValue<std::string>("text", ""), "hi");
}

TEST(ScoreSenderUtilsTest, TimestampsAre64BitWholeSecondsAndAddReplaces) {
    using namespace std::chrono;
    // 59900 ms is 59.9 s and gives 59: the fraction is cut, not rounded. The later value,
    // 4102444800, is above 2147483647, so a signed 32-bit step in either direction would break it.
    EXPECT_EQ(ScoreSenderUtils::DatetimeToTimestamp(system_clock::time_point(milliseconds(59900))), 59);
    const auto after2038 = system_clock::time_point(seconds(4102444800LL)); // 2100-01-01
    EXPECT_EQ(ScoreSenderUtils::DatetimeToTimestamp(after2038), 4102444800LL);
    EXPECT_EQ(ScoreSenderUtils::TimestampToDatetime(4102444800LL), after2038);
    std::map<std::string, std::string> d{{"a", "1"}, {"b", "2"}};
    // Both maps have b, and the added 3 wins over the 2 already there; std::map::insert would have
    // kept the 2.
    ScoreSenderUtils::Add(d, {{"b", "3"}, {"c", "4"}});
    EXPECT_EQ(d, (std::map<std::string, std::string>{{"a", "1"}, {"b", "3"}, {"c", "4"}}));
}

// Among these cases " - 0", with nothing but a zero, a dash and spaces, is refused, while the
// letter in "0a" is enough to pass. The reader's rule is a separate one: capitals and an
// underscore are valid in an id but not for the reader.
TEST(PlayerIds, ValidityRules) {
    struct Case {
        const char* id;
        bool valid, validForReader;
    } cases[] = {
        {"", false, false},
        {"00000000-0000-0000-0000-000000000000", false, true},
        {" - 0", false, false},
        {"0a", true, true},
        {"tx-test-player", true, true},
        {"Tx-Player", true, false},
        {"a_b", true, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UserIdController::IsIdValid(c.id), c.valid) << c.id;
        EXPECT_EQ(ContentReaderUserid::IsValidForReader(c.id), c.validForReader) << c.id;
    }
}
