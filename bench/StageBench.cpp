// CPU time per frame of the game scene "Stage" headless during the fastest solution replay: the
// automated play of a library deal (one action every tenth frame, the fastest flights), the board,
// the controller, the resume writes and the UI's canvas updates, with the null renderer. Each game is
// played from its deal to the win; the game restarts whenever it ends. The last line gives the
// median, the 99th percentile and the worst frame over every frame timed.

#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/render/NullRenderer.h"
#include "engine/ui/UiSystem.h"
#include "game/session/GameProgress.h"
#include "game/session/ResumeRecords.h"
#include "game/session/StageScene.h"

namespace {

std::vector<double> g_frames; // microseconds of CPU time per frame

double CpuMicros() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec * 1e6 + now.tv_nsec / 1e3;
}

// One game scene, played by automated play from its deal.
struct Scene {
    engine::Engine engine;
    engine::NullRenderer renderer;
    session::StageObjects stage;

    explicit Scene(int deal) {
        engine.GetResources().SetRoot(std::string(TX_SOURCE_DIR) + "/assets");
        engine.AddRenderBackend(&renderer);
        session::StageOptions options;
        options.game.isOneCardSet = true;
        options.game.dealIndex = deal;
        options.game.seed = 1;
        options.autoplay = {true, -1};
        options.paintArt = false;
        options.out = [](const std::string&) {};
        engine.AddScene(session::kStageScene,
                        [this, options](engine::Engine& e) { stage = session::BuildStage(e, options); });
        engine.LoadScene(session::kStageScene);
    }
    ~Scene() { engine.RemoveRenderBackend(&renderer); }
    bool Playing() const { return stage.autoplay && !stage.autoplay->Finished(); }
};

void BM_StageFrameDuringReplay(benchmark::State& state) {
    int deal = 0;
    auto scene = std::make_unique<Scene>(deal);
    // The deal and its animation are not the replay: they run before timing starts.
    while (!scene->stage.controller->IsReady()) scene->engine.Step(1.0 / 60);
    for (auto _ : state) {
        if (!scene->Playing()) {
            state.PauseTiming();
            session::ResumeStore::Clear();
            scene = std::make_unique<Scene>(++deal % 50);
            while (!scene->stage.controller->IsReady()) scene->engine.Step(1.0 / 60);
            state.ResumeTiming();
        }
        double start = CpuMicros();
        scene->engine.Step(1.0 / 60);
        g_frames.push_back(CpuMicros() - start);
    }
}
BENCHMARK(BM_StageFrameDuringReplay)->Iterations(20000);

} // namespace

int main(int argc, char** argv) {
    // A data folder of the bench's own, never the user's.
    std::filesystem::path data = std::filesystem::temp_directory_path() / "klondike-stage-bench";
    std::filesystem::remove_all(data);
    std::filesystem::create_directories(data);
    setenv("TX_DATA_DIR", data.c_str(), 1);
    engine::PlayerPrefs::Reopen(data / "prefs.db");
    session::GameProgress::InitAll();

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(data);
    if (g_frames.empty()) return 0;
    std::sort(g_frames.begin(), g_frames.end());
    auto at = [](double q) {
        return g_frames[std::min(g_frames.size() - 1, static_cast<size_t>(q * g_frames.size()))];
    };
    std::printf("frame cpu: median %.0f us, p99 %.0f us, worst %.0f us\n", at(0.5), at(0.99), g_frames.back());
    return 0;
}
