#pragma once

// A fresh preferences store per test, so tests running side by side never share a file.

#include "engine/prefs/PlayerPrefs.h"
#include "kit/startup/MainThreadDispatcher.h"
#include "kit/prefs/PlayerPrefsManager.h"
#include "kit/prefs/PrefsPending.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace kittest {

inline std::filesystem::path TestFolder() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    auto dir =
        std::filesystem::path(std::getenv("TX_DATA_DIR")) / (std::string(info->test_suite_name()) + "." + info->name());
    return dir;
}

inline void FreshStore() {
    kit::MainThreadDispatcher::Drain();
    kit::PrefsPending::Instance().Reset();
    kit::PlayerPrefsManagerCached::ClearCache();
    auto dir = TestFolder();
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    engine::PlayerPrefs::Reopen(dir / "prefs.db");
}

// Drops the store without saving (as a crash would) and opens the file again.
inline void ReopenStore() {
    engine::PlayerPrefs::Reopen(TestFolder() / "prefs.db");
}

} // namespace kittest
