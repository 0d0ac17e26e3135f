#pragma once

// A fresh engine and a clean kit spine per test (the spine's state is static, like the app's).

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "kit/startup/AppInit.h"
#include "kit/settings/ConfigScriptable.h"
#include "kit/startup/EngineEventHub.h"

namespace kittest {

class SpineTest : public ::testing::Test {
protected:
    SpineTest() {
        Clean();
        engine = std::make_unique<engine::Engine>();
        engine->GetResources().AddText("Configs", R"({"configScriptable":{}})");
    }
    ~SpineTest() override {
        Clean();
        engine.reset();
    }
    static void Clean() {
        kit::AppInit::Reset();
        kit::EngineEventHub::ResetStatics();
        kit::ConfigScriptable::ResetLoadedConfig();
    }
    // A folder with no assets in it.
    static std::filesystem::path EmptyFolder() {
        auto dir = std::filesystem::path(std::getenv("TX_DATA_DIR")) / "no-assets";
        std::filesystem::create_directories(dir);
        return dir;
    }
    void Frames(int count, double dt = 0.1) {
        for (int i = 0; i < count; ++i) engine->Step(dt);
    }

    std::unique_ptr<engine::Engine> engine;
};

} // namespace kittest
