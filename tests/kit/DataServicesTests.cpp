#include "KitTestSupport.h"
#include "SpineTestSupport.h"

#include "engine/net/Reachability.h"
#include "kit/startup/AppInit.h"
#include "kit/remote/FirebaseInitializer.h"
#include "kit/remote/FirebaseMessagingController.h"
#include "kit/remote/FirebaseRemoteCachedValue.h"
#include "kit/remote/FirebaseRemoteConfigController.h"
#include "kit/startup/MainThreadDispatcher.h"
#include "kit/prefs/PlayerPrefsManager.h"
#include "sdk/firebase/StandIn.h"

#include <fstream>

namespace {

// The data services created by start-up, in their places of the creation order.
class DataServicesTest : public kittest::SpineTest {
protected:
    DataServicesTest() {
        kittest::FreshStore();
        engine::SetNetworkReachability(engine::NetworkReachability::ReachableViaLocalAreaNetwork);
        // These two keep static state that outlives a test, so it is cleared before new services
        // are created.
        kit::FirebaseInitializer::Reset();
        kit::FirebaseRemoteConfigController::Reset();
        // The file says 9 while the test's built-in default is 5, so the value read shows which
        // source answered.
        std::ofstream(kittest::TestFolder() / "remote.json") << R"({"HintsMax": 9})";
        sdk::firebase::StandInSettings settings;
        settings.remoteConfigFile = kittest::TestFolder() / "remote.json";
        settings.fetchDelaySeconds = 0.5;
        settings.dataFolder = kittest::TestFolder();
        sdk::firebase::Firebase::Install(std::make_unique<sdk::firebase::StandIn>(settings));
        kit::AppInit::SetServiceTable({TX_SERVICE(kit::FirebaseRemoteConfigController),
                                       TX_SERVICE(kit::MainThreadDispatcher), TX_SERVICE(kit::FirebaseInitializer),
                                       TX_SERVICE(kit::FirebaseMessagingController)});
    }
    ~DataServicesTest() override {
        kit::AppInit::SetServiceTable({});
        Clean();
        sdk::firebase::Firebase::Install(nullptr);
    }
};

TEST_F(DataServicesTest, StartUpFetchesRemoteConfigurationAndDrainsTheQueueEveryFrame) {
    ASSERT_TRUE(kit::AppInit::InitializeServices());
    ASSERT_NE(kit::MainThreadDispatcher::Instance(), nullptr);
    kit::FirebaseRemoteCachedValue<int> hints("HintsMax", 5);
    kit::PlayerPrefsManager::SetInt("queued", 1);
    Frames(1);
    // Reads the engine's own store under the prefixed name, so a write still waiting in the queue
    // would not pass.
    EXPECT_EQ(engine::PlayerPrefs::GetInt("__queued"), 1) << "drained by the service's frame hook";
    // One frame is too early for the fetch, which is delayed by 0.5 seconds, so the default still
    // answers.
    EXPECT_EQ(hints.Value(), 5);
    Frames(10);
    EXPECT_TRUE(kit::FirebaseInitializer::IsFirebaseInitialized());
    EXPECT_TRUE(kit::FirebaseRemoteConfigController::IsUpdated());
    // The same object gave 5 before, so it has to pick up the fetched value without being rebuilt.
    EXPECT_EQ(hints.Value(), 9);
    EXPECT_FALSE(kit::FirebaseMessagingController::Instance()->Token().empty());
}

TEST_F(DataServicesTest, QueuedWritesAreSavedOnPauseFocusLossAndQuit) {
    ASSERT_TRUE(kit::AppInit::InitializeServices());
    Frames(1);
    struct Case {
        const char* name;
        std::function<void(engine::Engine&)> leave;
    };
    const Case cases[] = {
        {"pause", [](engine::Engine& e) { e.SetPaused(true); }},
        {"focus loss", [](engine::Engine& e) { e.SetFocus(false); }},
        {"quit", [](engine::Engine& e) { e.Quit(); }},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string key = std::string("written before ") + c.name;
        // Key and number differ per case (1, 2, 3), so neither the default 0 nor an earlier case's
        // write can pass. No frame runs before leaving, so the per-frame drain can't do the
        // saving.
        kit::PlayerPrefsManager::SetInt(key, ++n);
        c.leave(*engine);
        kittest::ReopenStore(); // what a kill right after would leave
        EXPECT_EQ(kit::PlayerPrefsManager::GetInt(key, 0), n);
        // Restores pause and focus for the next case. Quit is not undone here, which is why it
        // stands last in the table.
        engine->SetPaused(false);
        engine->SetFocus(true);
    }
}

} // namespace
