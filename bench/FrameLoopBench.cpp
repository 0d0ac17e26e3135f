// Per-frame cost of the engine's own frame loop, without UI or drawing: ~300 objects in trees
// 5 levels deep, ~600 components with Update / LateUpdate, a few routines waiting on time or a
// condition, and a handful of subtrees switched on and off every frame.

#include "engine/core/Engine.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

using namespace engine;

class Mover : public Component {
public:
    void Update() override { _x += 1.0f; }
    void LateUpdate() override { _y = _x * 0.5f; }
    float _x = 0, _y = 0;
};

class Watcher : public Component {
public:
    void Update() override { ++_frames; }
    long _frames = 0;
};

// Carries no per-frame work, as most components of a real scene.
class Marker : public Component {};

Routine WaitLoop(Engine& engine, int* flag) {
    for (;;) {
        co_await WaitSeconds(0.5);
        co_await WaitUntil([flag] { return *flag != 0; });
        co_await NextFrame();
        (void)engine;
    }
}

struct Scene {
    Engine engine;
    std::vector<GameObject*> toggled;
    int flag = 0;

    Scene() {
        // 6 roots, each a tree 5 levels deep: 1 + 2 + 4 + 8 + 8*4 ... trimmed to ~50 objects a root.
        for (int r = 0; r < 6; ++r) {
            GameObject* root = engine.CreateObject("Root" + std::to_string(r));
            root->AddComponent<Marker>();
            std::vector<GameObject*> level{root};
            int made = 1;
            for (int depth = 1; depth < 5 && made < 50; ++depth) {
                std::vector<GameObject*> next;
                for (GameObject* parent : level)
                    for (int c = 0; c < 3 && made < 50; ++c, ++made) {
                        GameObject* o = engine.CreateObject("Node", parent);
                        o->AddComponent<Mover>();
                        o->AddComponent<Watcher>();
                        if (made % 4 == 0) o->AddComponent<Marker>();
                        next.push_back(o);
                    }
                level = std::move(next);
            }
            // Switch a few mid-level subtrees every frame.
            GameObject* child = root->Children().front();
            toggled.push_back(child->Children().front());
            toggled.push_back(level.back());
        }
        for (int i = 0; i < 4; ++i) engine.StartRoutine(WaitLoop(engine, &flag));
        engine.Step(1.0 / 60); // Awake/Start out of the way
    }
};

void BM_FrameLoop(benchmark::State& state) {
    Scene scene;
    benchmark::DoNotOptimize(scene.engine.ObjectCount());
    std::size_t frame = 0;
    for (auto _ : state) {
        for (GameObject* o : scene.toggled) o->SetActive(((frame + o->Id()) & 1) != 0);
        scene.flag = static_cast<int>(frame & 7) == 0;
        scene.engine.Step(1.0 / 60);
        ++frame;
    }
    state.counters["objects"] = static_cast<double>(scene.engine.ObjectCount());
}
BENCHMARK(BM_FrameLoop)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
