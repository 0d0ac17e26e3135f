/*
 * Checks who creates, finds and destroys the single instance in three base classes: SingletonMono,
 * TX_Singleton and LoadableGameobject. SingletonMono and LoadableGameobject build their object on
 * demand, from a registered template if there is one. TX_Singleton registers a component that a
 * scene or a test has placed. Destruction is deferred, so tests step a frame before they count
 * what is left. The small classes below count their hooks so that a second set-up shows.
 */
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "kit/startup/LoadableGameobject.h"
#include "kit/startup/SingletonMono.h"
#include "kit/startup/TX_Singleton.h"
#include "SpineTestSupport.h"

namespace singletons {

class Overlay : public kit::SingletonMono<Overlay> {
public:
    int setups = 0;

protected:
    void SetupSingleton() override { ++setups; }
};

// The counters are static because they have to outlive the instances they count. They also carry
// over between tests, so a test that reads them sets them to zero first.
class Dispatcher : public kit::TX_Singleton<Dispatcher> {
public:
    static inline int inits = 0;
    static inline int deinits = 0;

protected:
    void InitSingleton() override { ++inits; }
    void DeInitSingleton() override { ++deinits; }
};

// With no template, the class name becomes the object's name and, unlike Overlay's
// "Overlay/Overlay", it is also the whole template key.
class Panel : public kit::LoadableGameobject<Panel> {};

} // namespace singletons

namespace {

using kittest::SpineTest;
using singletons::Dispatcher;
using singletons::Overlay;
using singletons::Panel;

TEST_F(SpineTest, SingletonMonoIsCreatedOnceAndSurvivesSceneLoads) {
    engine->AddScene("Next", nullptr);
    Overlay* overlay = Overlay::Instance();
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->GetGameObject().Name(), "Overlay");
    EXPECT_EQ(overlay->setups, 1);
    EXPECT_EQ(Overlay::Instance(), overlay);
    engine->LoadScene("Next");
    EXPECT_EQ(Overlay::Instance(), overlay);
}

TEST_F(SpineTest, SingletonMonoFoundInTheSceneOrMadeFromItsTemplate) {
    {
        auto* existing = engine->CreateObject("placed")->AddComponent<Overlay>();
        EXPECT_EQ(Overlay::Instance(), existing);
        EXPECT_EQ(engine->FindObjectsOfType<Overlay>().size(), 1u);
    }
    // The placed Overlay would be found before the template was tried, so the second half needs a
    // clean kit and a new engine.
    Clean();
    engine = std::make_unique<engine::Engine>();
    engine->GetTemplates().Register("Overlay/Overlay", [](engine::GameObject& o) {
        o.SetName("from template");
        o.AddComponent<Overlay>();
    });
    Overlay* made = Overlay::Instance();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetGameObject().Name(), "from template");
    EXPECT_TRUE(engine->IsPersistent(&made->GetGameObject()));
}

TEST_F(SpineTest, ASecondSingletonMonoDestroysItself) {
    Overlay* first = Overlay::Instance();
    auto* copyObject = engine->CreateObject("copy");
    auto* copy = copyObject->AddComponent<Overlay>();
    // The duplicate switches its object off while it is being added and skips its set-up, but it
    // exists until the frame ends. The search below passes true to include inactive objects, so a
    // copy that was merely hidden would still be counted.
    EXPECT_FALSE(copyObject->ActiveSelf());
    EXPECT_EQ(copy->setups, 0);
    Frames(1);
    EXPECT_EQ(engine->FindObjectsOfType<Overlay>(true).size(), 1u);
    EXPECT_EQ(Overlay::Instance(), first);
}

TEST_F(SpineTest, SingletonMonoDestroyedThisFrameIsNotRebuiltUntilTheNext) {
    for (double timeScale : {1.0, 0.0}) { // a paused game clock must not change the answer
        SCOPED_TRACE(timeScale);
        Clean();
        engine = std::make_unique<engine::Engine>();
        engine->SetTimeScale(timeScale);
        Frames(2);
        Overlay* first = Overlay::Instance();
        engine->Destroy(&first->GetGameObject());
        // Starts as the old pointer, so a null afterwards proves both that the hook ran and that
        // the lookup returned nothing.
        Overlay* during = first;
        bool looked = false;
        engine->AddHook(engine::FramePhase::BeforeRender, [&] {
            // The hook fires again in the next frame. The flag keeps it from asking there, so the
            // rebuild is left to the explicit call after that frame.
            if (!looked) during = Overlay::Instance();
            looked = true;
        });
        Frames(1); // destroyed at the end of this frame; looked up right after, same frame
        EXPECT_EQ(during, nullptr);
        Frames(1);
        Overlay* next = Overlay::Instance();
        ASSERT_NE(next, nullptr);
        // The pointer must also lead to a live object: a reference to one already destroyed would
        // give null here.
        EXPECT_NE(engine::ObjectRef<Overlay>(next).Get(), nullptr);
    }
}

TEST_F(SpineTest, TxSingletonRegistersTheFirstAndRenamesIt) {
    std::vector<std::string> lines;
    engine::ScopedLogSink sink([&](engine::LogLevel, std::string_view line) { lines.emplace_back(line); });
    Dispatcher::inits = Dispatcher::deinits = 0;
    engine->AddScene("Stage", [](engine::Engine& e) { e.CreateObject("Flow")->AddComponent<Dispatcher>(); });
    engine->LoadScene("Stage");
    Dispatcher* first = Dispatcher::Instance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetGameObject().Name(), "ST_Flow");
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(
        std::regex_search(lines.back(), std::regex("^.+--Infrastructure-- ST_Flow init singletons::Dispatcher$")))
        << lines.back();

    // The copy is removed within the next frame without an init, yet its deinit still runs. That
    // is why inits stays at 1 here while deinits reaches 2 after the reload.
    auto* copy = engine->CreateObject("Flow")->AddComponent<Dispatcher>();
    (void)copy;
    Frames(1);
    EXPECT_EQ(Dispatcher::Instance(), first);
    EXPECT_EQ(engine->FindObjectsOfType<Dispatcher>().size(), 1u);
    EXPECT_EQ(Dispatcher::inits, 1);

    engine::ObjectRef<Dispatcher> firstRef(first);
    engine->LoadScene("Stage"); // not permanent: goes with its scene, a new one registers
    EXPECT_FALSE(firstRef);
    EXPECT_EQ(Dispatcher::deinits, 2); // the copy and the first
    EXPECT_NE(Dispatcher::Instance(), nullptr);
    EXPECT_EQ(Dispatcher::inits, 2);
}

TEST_F(SpineTest, PermanentTxSingletonSurvivesAndInstanceSafeFindsUnregisteredOnes) {
    engine->AddScene("Next", nullptr);
    auto* object = engine->CreateObject("Flow");
    // The object is inactive while the component is added, so the permanent flag is set before
    // activation registers it. It must be in place before the scene load, which would otherwise
    // take the object away.
    object->SetActive(false);
    object->AddComponent<Dispatcher>()->SetPermanent(true);
    object->SetActive(true);
    engine::ScopedLogSink quiet([](engine::LogLevel, std::string_view) {});
    engine->LoadScene("Next");
    ASSERT_NE(Dispatcher::Instance(), nullptr);
    EXPECT_EQ(Dispatcher::Instance()->GetGameObject().Name(), "ST_Flow");

    engine->Destroy(object);
    Frames(1);
    // After the registered one is destroyed, InstanceSafe answers null and does not make a
    // replacement.
    EXPECT_TRUE(Dispatcher::IsDestroyed());
    EXPECT_EQ(Dispatcher::InstanceSafe(), nullptr);
}

TEST_F(SpineTest, LoadableGameobjectLoadsOnceAndUsesItsTemplate) {
    Panel* first = Panel::Load(false);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Panel::Load(false), first);
    EXPECT_EQ(first->GetGameObject().Name(), "Panel");
    // Dispose needs the following frame to finish. Until the old panel is gone, Load could return
    // it and the template would not be used.
    first->Dispose();
    Frames(1);

    bool built = false;
    engine->GetTemplates().Register("Panel", [&](engine::GameObject& o) {
        built = true;
        o.SetName("anything");
        o.AddComponent<Panel>();
    });
    Panel* fromTemplate = Panel::Load(true);
    ASSERT_NE(fromTemplate, nullptr);
    EXPECT_TRUE(built);
    // Load puts the class name back over whatever the template chose, whereas SingletonMono keeps
    // the template's name. Passing true makes the object persistent across scene loads.
    EXPECT_EQ(fromTemplate->GetGameObject().Name(), "Panel");
    EXPECT_TRUE(engine->IsPersistent(&fromTemplate->GetGameObject()));
}

} // namespace
