/*
 * Drives the SDK's small engine components through a real engine: preference storages, variable
 * listeners, a toggle binding, event triggers, a screen view, an entry selector, an object pool
 * and a few actions. The tests make variables and events through the fixture, attach components
 * that point at them, and then change one side and look at the other: the variable, the stored
 * preference or a recorded callback. Activation order matters in several tests, because components
 * act when their object becomes active and some need their fields or listeners set before that.
 */
#include <gtest/gtest.h>

#include "studio_sdk/ui/ScreenView.h"
#include "studio_sdk/utils/Actions.h"
#include "studio_sdk/utils/ObjectPool.h"
#include "studio_sdk/variables/VariableComponents.h"
#include "tests/studio_sdk/StudioTestSupport.h"

namespace {

using engine::PlayerPrefs;

class Components : public ::testing::Test {
protected:
    Components() { studiotest::FreshStore(); }
    // Assets outlive the scene, as they do in the app: components unsubscribe from them when the
    // engine goes.
    template <typename Asset, typename... Args>
    Asset& Make(Args&&... args) {
        // The reference is taken before the pointer moves into the list. It stays valid when the
        // vector grows, since only the owning pointers are relocated and not the asset. The type
        // has to derive from GameEvent to fit the list.
        auto asset = std::make_unique<Asset>(std::forward<Args>(args)...);
        Asset& made = *asset;
        assets.push_back(std::move(asset));
        return made;
    }
    // Must stay declared above the engine. Members are destroyed in reverse order, so the engine
    // and its components go first, while the assets they unsubscribe from still exist.
    std::vector<std::unique_ptr<engine::GameEvent>> assets;
    engine::Engine engine;
};

TEST_F(Components, BoolStorageLoadsTheStoredValueThenStoresChanges) {
    struct Case {
        std::optional<int> stored;
        bool defaultValue;
        bool expected;
    };
    // A missing key falls back to the default, 5 reads as true and -1 as false, so the stored
    // integer is not simply tested for being non-zero. In the two stored cases the default is the
    // opposite of the expected value, which shows that the store won.
    for (const Case& c : {Case{std::nullopt, true, true}, Case{5, false, true}, Case{-1, true, false}}) {
        // The previous round wrote "sound", so without a new store the missing-key case would
        // depend on its place in the list.
        studiotest::FreshStore();
        if (c.stored) PlayerPrefs::SetInt("sound", *c.stored);
        auto& sound = Make<engine::BoolVariable>("sound", c.defaultValue);
        engine.CreateObject("Storage")->AddComponent<norrel::BoolVariablePrefStorage>("sound", &sound);
        EXPECT_EQ(sound.Value(), c.expected);
        sound.SetValue(!c.expected);
        // The fallback 9 is neither 0 nor 1, so a change that was never written fails here instead
        // of passing by chance.
        EXPECT_EQ(PlayerPrefs::GetInt("sound", 9), c.expected ? 0 : 1);
    }
}

TEST_F(Components, StorageWhoseValueIsAlreadyCurrentRaisesNothing) {
    PlayerPrefs::SetString("name", "Ann");
    auto& name = Make<engine::StringVariable>("name", "Ann");
    name.Initialize("Ann");
    int raised = 0;
    // Subscribed after Initialize, so the counter sees nothing but what the storage does while it
    // loads the equal value.
    name.AddCallback([&](const std::string&) { ++raised; });
    engine.CreateObject("Storage")->AddComponent<norrel::StringVariablePrefStorage>("name", &name);
    EXPECT_EQ(raised, 0);
}

TEST_F(Components, IntStorageWaitsForInitOnceWhenNotOnAwake) {
    PlayerPrefs::SetInt("level", 4);
    auto& level = Make<engine::IntVariable>("level", 1);
    auto* object = engine.CreateObject("Storage");
    // The last argument, false, postpones loading: the variable keeps 1 although 4 is stored, and
    // the change to 2 below is not written either.
    auto* storage = object->AddComponent<norrel::IntVariablePrefStorage>("level", &level, false);
    EXPECT_EQ(level.Value(), 1);
    level.SetValue(2);
    EXPECT_EQ(PlayerPrefs::GetInt("level", 0), 4);
    // With the key gone, Init has to use its argument, which is why 7 appears and not 4. The
    // second Init is ignored, so 9 never arrives.
    PlayerPrefs::DeleteKey("level");
    storage->Init(7);
    EXPECT_EQ(level.Value(), 7);
    storage->Init(9);
    EXPECT_EQ(level.Value(), 7);
    level.SetValue(8);
    EXPECT_EQ(PlayerPrefs::GetInt("level", 0), 8);
    engine.Destroy(object);
    // The step lets the destruction take effect before the next change. The store must then stay
    // at 8, which shows that the storage has unsubscribed.
    engine.Step(0.1);
    level.SetValue(3);
    EXPECT_EQ(PlayerPrefs::GetInt("level", 0), 8);
}

TEST_F(Components, BoolListenerForwardsFromCreationToDestructionTwiceOnItsFirstActivation) {
    auto& flag = Make<engine::BoolVariable>("flag", true);
    auto* object = engine.CreateObject("Listener");
    // Kept inactive while the listener is added, so that the recording callback is in place before
    // the first activation pushes a value.
    object->SetActive(false);
    auto* listener = object->AddComponent<norrel::BoolVariableListener>(&flag);
    std::vector<bool> seen;
    listener->onChanged.Add([&](const bool& v) { seen.push_back(v); });
    object->SetActive(true);
    engine.Step(0.1); // enabled, then its first frame: the same value twice
    EXPECT_EQ(seen, (std::vector<bool>{true, true}));
    listener->SetEnabled(false);
    flag.SetValue(false); // still forwarded while disabled
    EXPECT_EQ(seen, (std::vector<bool>{true, true, false}));
    listener->SetEnabled(true); // a later enabling pushes once
    engine.Step(0.1);
    EXPECT_EQ(seen, (std::vector<bool>{true, true, false, false}));
}

TEST_F(Components, TextListenerPushesDecimalTextOnlyWhileEnabled) {
    auto& score = Make<engine::IntVariable>("score", -1234);
    score.Initialize(-1234);
    auto* listener = engine.CreateObject("Label")->AddComponent<norrel::TextIntVariableUpdateListener>();
    std::vector<std::string> seen;
    listener->onUpdate.Add([&](const std::string& v) { seen.push_back(v); });
    listener->variable = &score;
    // The variable was assigned after the component had been added, so it is switched off and on
    // to get a push with the variable in place.
    listener->SetEnabled(false);
    listener->SetEnabled(true);
    EXPECT_EQ(seen, (std::vector<std::string>{"-1234"}));
    listener->SetEnabled(false);
    score.SetValue(5);
    EXPECT_EQ(seen.size(), 1u);
    // The 5 set while disabled was dropped, not queued; enabling reads the variable's current
    // value.
    listener->SetEnabled(true);
    EXPECT_EQ(seen.back(), "5");
}

TEST_F(Components, ToggleAndVariableStayInStepWithoutLooping) {
    auto& music = Make<engine::BoolVariable>("music", false);
    auto* object = engine.CreateObject("Toggle");
    auto* toggle = object->AddComponent<engine::Toggle>();
    auto* binding = object->AddComponent<norrel::BoolVariableToggle>(toggle, &music);
    int changes = 0;
    music.AddCallback([&](const bool&) { ++changes; });
    // Closes the circle: variable to toggle through the binding, toggle back to variable through
    // this callback. It ends because setting an equal value raises nothing, so the two real
    // changes, true and then false, count exactly 2.
    toggle->onValueChanged.Add([binding](bool on) { binding->OnToggle(on); });
    music.SetValue(true);
    EXPECT_TRUE(toggle->IsOn());
    toggle->SetIsOn(false);
    EXPECT_FALSE(music.Value());
    EXPECT_EQ(changes, 2);
}

TEST_F(Components, TriggersRaiseTheirEvents) {
    auto& opened = Make<engine::GameEvent>("opened");
    auto& flag = Make<engine::BoolGameEvent>("flag");
    int raised = 0;
    std::vector<bool> flags;
    opened.AddCallback([&] { ++raised; });
    flag.AddCallback([&](const bool& v) { flags.push_back(v); });
    auto* object = engine.CreateObject("Triggers");
    auto* trigger = object->AddComponent<norrel::GameEventTrigger>();
    trigger->ev = &opened;
    trigger->Raise();
    auto* boolTrigger = object->AddComponent<norrel::BoolGameEventTrigger>();
    boolTrigger->ev = &flag;
    boolTrigger->RaiseTrue();
    boolTrigger->RaiseFalse();
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(flags, (std::vector<bool>{true, false}));
}

TEST_F(Components, ScreenViewAndStyleSelector) {
    struct Screen : norrel::ScreenView {
        int shown = 0, hidden = 0;
        void OnShow() override { ++shown; }
        void OnHide() override { ++hidden; }
    };
    auto* object = engine.CreateObject("Screen");
    auto* animator = object->AddComponent<norrel::Animator>();
    auto* screen = object->AddComponent<Screen>();
    screen->animator = animator;
    // A new screen counts as hidden, so hiding it calls no hook. Showing it twice calls OnShow
    // once, because the hooks follow changes of state and not calls.
    screen->Toggle(false);
    EXPECT_EQ(screen->hidden, 0);
    screen->Toggle(true);
    screen->Toggle(true);
    EXPECT_EQ(screen->shown, 1);
    EXPECT_TRUE(animator->GetBool("active"));

    auto* selector = object->AddComponent<norrel::TestableEntrySelector>();
    auto* a = engine.CreateObject("A");
    auto* b = engine.CreateObject("B");
    auto* c = engine.CreateObject("C");
    selector->entries = {{"red", a}, {"blue", b}, {"green", c}};
    selector->Init("blue");
    EXPECT_FALSE(a->ActiveSelf());
    EXPECT_TRUE(b->ActiveSelf());
    EXPECT_FALSE(c->ActiveSelf());
    // No entry is named "purple", so the selector falls back to the first one: "red" comes on and
    // the previously chosen "blue" goes off.
    selector->Init("purple");
    EXPECT_TRUE(a->ActiveSelf());
    EXPECT_FALSE(b->ActiveSelf());
}

// Smallest poolable component: it keeps the return action that the pool hands over and counts
// resets, so a test can tell a reused chip from a newly made one.
struct Chip : engine::Component, norrel::IPoolable {
    std::function<void(norrel::IPoolable*)> giveBack;
    int resets = 0;
    void AttachPool(std::function<void(norrel::IPoolable*)> returnAction) override {
        giveBack = std::move(returnAction);
    }
    void ResetToDefaults() override { ++resets; }
    engine::GameObject& gameObject() override { return GetGameObject(); }
};

TEST_F(Components, PoolReusesTheLastReturnedAndGrowsToThePeak) {
    engine.GetTemplates().Register("Chip", [](engine::GameObject& root) { root.AddComponent<Chip>(); });
    auto* holder = engine.CreateObject("Pool");
    // Held inactive until the template name and size are set, because the pool fills itself on
    // activation. The template must be registered by then as well.
    holder->SetActive(false);
    auto* pool = holder->AddComponent<norrel::EngineObjectPool<Chip>>();
    pool->objectTemplate = "Chip";
    pool->poolSize = 3;
    holder->SetActive(true);
    ASSERT_EQ(pool->IdleCount(), 3u);
    auto* parent = engine.CreateObject("Parent");
    engine::RectTransform::Ensure(*parent).SetPosition({10, 10});
    std::vector<Chip*> taken;
    // Three chips come from the idle list and the fourth has to be made, as the pool holds only 3.
    for (int i = 0; i < 4; ++i) taken.push_back(pool->Create({1, 0}, 0, parent));
    EXPECT_EQ(taken[0]->resets, 1);
    EXPECT_EQ(taken[3]->resets, 0); // a new object comes as made
    // With the parent at (10, 10), the two kinds are placed differently: for a reused chip the
    // given 1 is relative to the parent, for a new one it is the world position.
    EXPECT_EQ(engine::RectTransform::Of(&taken[0]->GetGameObject())->LocalPosition().x, 1);
    EXPECT_EQ(engine::RectTransform::Of(&taken[3]->GetGameObject())->Position().x, 1);
    for (Chip* chip : taken) chip->giveBack(chip);
    EXPECT_EQ(pool->IdleCount(), 4u);
    EXPECT_FALSE(taken[3]->GetGameObject().ActiveSelf());
}

TEST_F(Components, SmallActions) {
    auto& flag = Make<engine::BoolVariable>("flag", false);
    auto* object = engine.CreateObject("Actions");
    auto* toggle = object->AddComponent<norrel::ActionToggleBoolVariable>();
    toggle->variable = &flag;
    toggle->Flip();
    EXPECT_TRUE(flag.Value());
    // A read-only variable ignores Flip, so the value stays true instead of returning to false.
    flag.SetReadOnly(true);
    toggle->Flip();
    EXPECT_TRUE(flag.Value());
    auto* extensions = object->AddComponent<norrel::EngineObjectExtensions>();
    extensions->SetInactive(true);
    EXPECT_FALSE(object->ActiveSelf());
    int polls = 0, done = 0;
    // The condition already holds at the first check, where polls becomes 1. The second check also
    // reports that waiting is over but must not run the completion action again.
    norrel::WaitCondition wait([&] { return ++polls > 0; }, [&] { ++done; });
    EXPECT_FALSE(wait.KeepWaiting(engine.GetClock()));
    EXPECT_FALSE(wait.KeepWaiting(engine.GetClock()));
    EXPECT_EQ(done, 1);
}

} // namespace
