#pragma once
// Points the URL opener at the recording stand-in and reads back what it was started with.

#include "engine/device/DeviceFiles.h"
#include "engine/device/UrlLauncher.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

class RecordingOpener {
public:
    RecordingOpener() {
        // One file per test: ctest runs the tests of this binary side by side in one data folder.
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        _file = engine::DeviceDataFolder() /
                (std::string("opener-") + info->test_suite_name() + "." + info->name() + ".txt");
        std::filesystem::remove(_file);
        setenv("TX_RECORD_FILE", _file.c_str(), 1);
        engine::UrlLauncher::SetOpener({TX_RECORD_ARGS, "--new-window"});
        engine::UrlLauncher::ClearHistory();
    }
    ~RecordingOpener() { engine::UrlLauncher::SetOpener({}); }

    // One entry per start of the opener: the arguments it received.
    std::vector<std::vector<std::string>> Starts() const {
        engine::UrlLauncher::WaitForOpeners();
        std::vector<std::vector<std::string>> starts;
        std::ifstream in(_file);
        std::vector<std::string> current;
        for (std::string line; std::getline(in, line);) {
            if (line == "--") {
                starts.push_back(current);
                current.clear();
            } else {
                current.push_back(line);
            }
        }
        return starts;
    }

private:
    std::filesystem::path _file;
};
