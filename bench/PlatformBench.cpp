// The platform client's per-score cost and the frames around the run's key generation:
// - BM_SignedScoreRequest: one score's whole request: its query in order, signed with the run's
//   RSA-2048 key (PKCS#1 v1.5, SHA-256), the Base64 signature appended, the HTTP request with its
//   credentials built (goal: under 2 ms);
// - BM_FramesWhileKeyIsMade: Engine::Step of a scene with routines while the key is made on the
//   worker thread; reports the longest frame (goal: none over 16 ms).

#include "engine/core/Engine.h"
#include "engine/net/HttpClient.h"
#include "engine/net/Url.h"
#include "kit/settings/DeploymentSecrets.h"
#include "kit/startup/AppInit.h"
#include "platform/client/ScoreEncryption.h"
#include "platform/client/TavrixApi.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace {

struct Run {
    Run() {
        engine.GetResources().AddText("Configs", R"({"configScriptable":{}})");
        platform::TavrixApi::InitializeService();
    }
    ~Run() { kit::AppInit::Reset(); }
    engine::Engine engine;
};

void BM_SignedScoreRequest(benchmark::State& state) {
    Run run;
    platform::TavrixApi& api = *platform::TavrixApi::Instance();
    api.Init("", "52005d8e-beb0-40f7-846d-161050e4cba7", "tx-test-player");
    platform::ScoreEncryption encryption;
    while (!encryption.IsKeyMade()) std::this_thread::yield();
    platform::SignatureDelegate encoder = [&encryption](const std::string& text) {
        return encryption.GetSignature(text);
    };
    int amount = 0;
    for (auto _ : state) {
        platform::WebRequestHelper helper(api.ApiBaseUrl(), "dXNlcjpwYXNz");
        helper.WithSignature(encoder, "signature");
        engine::HttpRequest request;
        request.url = helper.BuildRequest("webhooks/game-score",
                                          api.ScoreQuery(std::nullopt, ++amount % 52, std::nullopt, std::nullopt, 3));
        if (engine::MaySendCredentials(request.url))
            request.headers.emplace_back("Authorization", "Basic dXNlcjpwYXNz");
        benchmark::DoNotOptimize(request);
    }
}
BENCHMARK(BM_SignedScoreRequest)->Unit(benchmark::kMicrosecond);

engine::Routine Ticking(int* counter) {
    for (;;) {
        co_await engine::NextFrame();
        ++*counter;
    }
}

void BM_FramesWhileKeyIsMade(benchmark::State& state) {
    Run run;
    int counter = 0;
    for (int i = 0; i < 50; ++i) {
        run.engine.CreateObject("ticker" + std::to_string(i));
    }
    run.engine.StartRoutine(Ticking(&counter));
    double longest = 0;
    long frames = 0;
    for (auto _ : state) {
        platform::ScoreEncryption encryption;
        while (!encryption.IsKeyMade()) {
            const auto start = std::chrono::steady_clock::now();
            run.engine.Step(1.0 / 60);
            const double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            longest = std::max(longest, ms);
            ++frames;
        }
    }
    state.counters["longest_frame_ms"] = longest;
    state.counters["frames_per_key"] = static_cast<double>(frames) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_FramesWhileKeyIsMade)->Iterations(10)->Unit(benchmark::kMillisecond);

} // namespace

// The program keeps its files (preferences, secrets) in a temporary data folder, never the user's.
int main(int argc, char** argv) {
    std::string dir = (std::filesystem::temp_directory_path() / "platform-bench-XXXXXX").string();
    if (!mkdtemp(dir.data())) return 2;
    setenv("TX_DATA_DIR", dir.c_str(), 1);
    kit::DeploymentSecrets::SetCurrent(kit::DeploymentSecrets::Generate());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return 0;
}
