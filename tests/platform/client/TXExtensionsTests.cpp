/*
 * Checks the conversions between seconds and milliseconds at their edges, and the helper that
 * switches an object on or off. A small component counts its OnEnable calls, which shows whether
 * the helper touched the object or left it as it was.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/Engine.h"
#include "platform/client/TXExtensions.h"

namespace {

using platform::TXExtensions;

struct MsCase {
    float seconds;
    int ms;
};

TEST(TXExtensions, ConvertsSecondsAndMillisecondsAndSwitchesObjects) {
    // Fractions are cut towards zero: 1.9 ms gives 1 and -1.9 ms gives -1, so flooring would fail.
    // Values beyond int stop at its limits and NaN gives 0, cases where a plain cast is undefined
    // behaviour.
    const MsCase cases[] = {{1.5f, 1500},
                            {0.0019f, 1},
                            {-0.0019f, -1},
                            {2.0f, 2000},
                            {0, 0},
                            {1e12f, std::numeric_limits<int>::max()},
                            {-1e12f, std::numeric_limits<int>::min()},
                            {std::nanf(""), 0}};
    for (const auto& c : cases) EXPECT_EQ(TXExtensions::ToMilliseconds(c.seconds), c.ms) << c.seconds;
    EXPECT_FLOAT_EQ(TXExtensions::ToSeconds(1500), 1.5f);
    EXPECT_FLOAT_EQ(TXExtensions::ToSeconds(-20), -0.02f);

    engine::Engine engine;
    engine::GameObject* view = engine.CreateObject("view");
    int enables = 0;
    struct Counter : engine::Component {
        int* count = nullptr;
        void OnEnable() override {
            // An OnEnable that runs inside AddComponent finds no counter yet and goes uncounted.
            if (count) ++*count;
        }
    };
    view->AddComponent<Counter>()->count = &enables;
    EXPECT_EQ(TXExtensions::AssureEnable(view, true), view);
    EXPECT_EQ(enables, 0) << "already on: untouched";
    TXExtensions::AssureEnable(view, false);
    EXPECT_FALSE(view->ActiveSelf());
    TXExtensions::AssureEnable(view, true);
    EXPECT_EQ(enables, 1);
    EXPECT_EQ(TXExtensions::AssureEnable(nullptr, true), nullptr);
}

} // namespace
