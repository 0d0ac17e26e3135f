#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/startup/AppInit.h"
#include "kit/startup/IosCompabilityController.h"
#include "kit/settings/SingletonMonolessSettings.h"
#include "kit/startup/SingletonMonoless.h"
#include "SpineTestSupport.h"

// Services of our own, named like the app's so that the order rules and the disabled list apply.
namespace startup {

// A local static is built on first use, so any service may write to it whatever the initialisation
// order. It keeps growing across tests until someone clears it.
std::vector<std::string>& Trace() {
    static std::vector<std::string> trace;
    return trace;
}

// Self is the derived class, so each service has its own Instance() and its own callback. Every
// line is the type name followed by the hook's name, such as "PushController.Tick", and
// StartupTest::Only depends on that form.
template <typename Self>
class Recording : public kit::SingletonMonoless<Self> {
protected:
    void Setup() override {
        // Asks for its own instance during set-up. The suffix would appear if the instance were
        // published too early, and a test below expects no such line.
        Trace().push_back(kit::SimpleTypeName<Self>() + ".Setup" + (Self::Instance() ? " sees itself" : ""));
        if (onSetup) onSetup();
    }
    void SetupSingleton() override { Trace().push_back(kit::SimpleTypeName<Self>() + ".SetupSingleton"); }
    void StartService() override { Trace().push_back(kit::SimpleTypeName<Self>() + ".StartService"); }
    void Tick() override { Trace().push_back(kit::SimpleTypeName<Self>() + ".Tick"); }
    void OnPauseChanged(bool paused) override {
        Trace().push_back(kit::SimpleTypeName<Self>() + (paused ? ".Paused" : ".Resumed"));
    }

public:
    // One per service type, being a static of a template. Tests store lambdas that capture locals
    // by reference, so a callback left from an earlier test must be cleared before services are
    // created again.
    static inline std::function<void()> onSetup;
};

class AdNetworksManager : public Recording<AdNetworksManager> {};
class FirebaseRemoteConfigController : public Recording<FirebaseRemoteConfigController> {};
class PushController : public Recording<PushController> {};
class MainThreadDispatcher : public Recording<MainThreadDispatcher> {};
class ServicesInitializer : public Recording<ServicesInitializer> {};

// Does not record its set-up, since it throws there, so it is absent from the created lists. Its
// StartService line exists only to show that the hook is never reached.
class Broken : public kit::SingletonMonoless<Broken> {
protected:
    void SetupSingleton() override { throw std::runtime_error("no luck"); }
    void StartService() override { Trace().push_back("Broken.StartService"); }
};

// Declaration order, with ServicesInitializer declared last on purpose.
std::vector<kit::ServiceEntry> Table() {
    // Broken stands in the middle, so there are services before it that must survive the failure
    // and services after it that must still be created.
    return {TX_SERVICE(AdNetworksManager), TX_SERVICE(FirebaseRemoteConfigController), TX_SERVICE(Broken),
            TX_SERVICE(PushController),    TX_SERVICE(MainThreadDispatcher),           TX_SERVICE(ServicesInitializer)};
}

} // namespace startup

namespace {

class StartupTest : public kittest::SpineTest {
protected:
    StartupTest() {
        startup::Trace().clear();
        kit::AppInit::SetServiceTable(startup::Table());
        // Clears all five callbacks, since each service type holds a separate one. Broken has
        // none, as it does not derive from Recording.
        for (auto* hook : {&startup::AdNetworksManager::onSetup, &startup::FirebaseRemoteConfigController::onSetup,
                           &startup::PushController::onSetup, &startup::MainThreadDispatcher::onSetup,
                           &startup::ServicesInitializer::onSetup})
            *hook = nullptr;
    }
    // Runs before the base destructor's Clean(), and leaves an empty table so that later tests do
    // not create these services.
    ~StartupTest() override { kit::AppInit::SetServiceTable({}); }

    // Gives the services whose line ends with the hook, in trace order: "PushController.Tick" with
    // ".Tick" gives "PushController". The end must match exactly, so ".Setup" does not pick up
    // ".SetupSingleton". A line that is nothing but the hook is skipped, because it would yield an
    // empty name.
    std::vector<std::string> Only(const std::string& hook) {
        std::vector<std::string> names;
        for (const auto& line : startup::Trace())
            if (line.size() > hook.size() && line.compare(line.size() - hook.size(), hook.size(), hook) == 0)
                names.push_back(line.substr(0, line.size() - hook.size()));
        return names;
    }
};

struct OrderCase {
    const char* name;
    const char* configs;
    std::vector<std::string> created;
};

TEST_F(StartupTest, CreationOrderHonoursTheDisabledListAndPutsServicesInitializerFirst) {
    const OrderCase cases[] = {
        {"all services",
         R"({"configScriptable":{}})",
         {"ServicesInitializer", "AdNetworksManager", "FirebaseRemoteConfigController", "PushController",
          "MainThreadDispatcher"}},
        {"PushController disabled",
         R"({"configScriptable":{"singletonMonolessSettings":{"controllersDisabled":["PushController"]}}})",
         {"ServicesInitializer", "AdNetworksManager", "FirebaseRemoteConfigController", "MainThreadDispatcher"}},
        {"names are exact and case-sensitive",
         R"({"configScriptable":{"singletonMonolessSettings":{"controllersDisabled":["pushcontroller","Push"]}}})",
         {"ServicesInitializer", "AdNetworksManager", "FirebaseRemoteConfigController", "PushController",
          "MainThreadDispatcher"}},
        {"ServicesInitializer disabled",
         R"({"configScriptable":{"singletonMonolessSettings":{"controllersDisabled":["ServicesInitializer"]}}})",
         {"AdNetworksManager", "FirebaseRemoteConfigController", "PushController", "MainThreadDispatcher"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs its own start: Clean() drops the services and settings of the previous
        // one, and the trace is cleared apart from it. The service table is not set again, so it
        // has to survive Clean().
        Clean();
        startup::Trace().clear();
        engine = std::make_unique<engine::Engine>();
        engine->GetResources().AddText("Configs", c.configs);
        engine::ScopedLogSink quiet([](engine::LogLevel, std::string_view) {}); // Broken's failure
        ASSERT_TRUE(kit::AppInit::InitializeServices());
        EXPECT_EQ(Only(".SetupSingleton"), c.created);
        // The instance must exist exactly when its name is in the expected list, so a disabled
        // service is not merely silent but was never made.
        EXPECT_EQ(startup::PushController::Instance() != nullptr,
                  std::find(c.created.begin(), c.created.end(), "PushController") != c.created.end());
    }
}

TEST_F(StartupTest, SetUpSeesOnlyEarlierServices) {
    std::vector<std::string> seen;
    // Runs in the middle of the pass, when two services are finished and PushController has not
    // been reached, hence "first", "second" and "-". ServicesInitializer counts as earlier
    // although the table lists it last.
    startup::FirebaseRemoteConfigController::onSetup = [&] {
        seen.push_back(startup::ServicesInitializer::Instance() ? "first" : "-");
        seen.push_back(startup::AdNetworksManager::Instance() ? "second" : "-");
        seen.push_back(startup::PushController::Instance() ? "fourth" : "-");
    };
    engine::ScopedLogSink quiet([](engine::LogLevel, std::string_view) {});
    ASSERT_TRUE(kit::AppInit::InitializeServices());
    EXPECT_EQ(seen, (std::vector<std::string>{"first", "second", "-"}));
    EXPECT_EQ(Only(".Setup sees itself"), std::vector<std::string>{});
    EXPECT_NE(startup::FirebaseRemoteConfigController::Instance(), nullptr);
}

TEST_F(StartupTest, StartHooksRunOneFrameLaterAndHooksFollowCreationOrder) {
    engine::ScopedLogSink quiet([](engine::LogLevel, std::string_view) {});
    ASSERT_TRUE(kit::AppInit::InitializeServices());
    EXPECT_TRUE(Only(".StartService").empty());
    const std::vector<std::string> order{"ServicesInitializer", "AdNetworksManager", "FirebaseRemoteConfigController",
                                         "PushController", "MainThreadDispatcher"};
    // One frame brings both the start hook and the first tick, each in creation order and not in
    // table order. Before it, no service has started.
    Frames(1);
    EXPECT_EQ(Only(".StartService"), order); // the failed service never starts
    EXPECT_EQ(Only(".Tick"), order);
    startup::Trace().clear();
    // The pause hooks run inside this call; no frame is stepped before they are read.
    engine->SetPaused(true);
    EXPECT_EQ(Only(".Paused"), order);
}

TEST_F(StartupTest, AThrowingServiceIsSkippedAndTheLaterOnesAreCreated) {
    std::vector<std::string> errors;
    engine::ScopedLogSink sink([&](engine::LogLevel level, std::string_view line) {
        if (level == engine::LogLevel::Error) errors.emplace_back(line);
    });
    // Start-up still reports success. The failure shows only as one error line with the service's
    // name and the exception's text.
    ASSERT_TRUE(kit::AppInit::InitializeServices());
    EXPECT_EQ(startup::Broken::Instance(), nullptr);
    EXPECT_NE(startup::MainThreadDispatcher::Instance(), nullptr);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Broken"), std::string::npos);
    EXPECT_NE(errors[0].find("no luck"), std::string::npos);
    // Start hooks fire in the first frame, so after two frames a hook left behind by the failed
    // service would have written its line.
    Frames(2); // and its hooks are gone with it
    EXPECT_TRUE(std::find(startup::Trace().begin(), startup::Trace().end(), "Broken.StartService") ==
                startup::Trace().end());
    EXPECT_TRUE(kit::AppInit::IsInited());
}

TEST_F(StartupTest, ASecondPassCreatesNothing) {
    engine::ScopedLogSink quiet([](engine::LogLevel, std::string_view) {});
    ASSERT_TRUE(kit::AppInit::InitializeServices());
    auto* first = startup::PushController::Instance();
    std::size_t count = kit::ServiceObjects::Count();
    // The second call succeeds too, but both the count and the address stay the same, so the
    // running services are neither rebuilt nor doubled.
    ASSERT_TRUE(kit::AppInit::InitializeServices());
    EXPECT_EQ(kit::ServiceObjects::Count(), count);
    EXPECT_EQ(startup::PushController::Instance(), first);
}

TEST_F(StartupTest, MissingOrBrokenSettingsStopStartUp) {
    // The cast gives both entries the type const char*; a bare nullptr has its own type, and the
    // list would not compile. Null stands for having no asset at all.
    for (const char* configs : {static_cast<const char*>(nullptr), "not json"}) {
        SCOPED_TRACE(configs ? configs : "missing");
        Clean();
        engine = std::make_unique<engine::Engine>();
        // An empty folder as root keeps the lookup from finding the real asset on disk, which
        // would make the null case succeed.
        engine->GetResources().SetRoot(kittest::SpineTest::EmptyFolder());
        if (configs) engine->GetResources().AddText("Configs", configs);
        engine::ScopedLogSink quiet([](engine::LogLevel, std::string_view) {});
        std::string error;
        EXPECT_FALSE(kit::AppInit::InitializeServices(&error));
        EXPECT_NE(error.find("Configs"), std::string::npos) << error;
        EXPECT_FALSE(kit::AppInit::IsInited());
        // Settings are checked before the first service is made, so a failure leaves nothing half
        // started to clean up.
        EXPECT_EQ(kit::ServiceObjects::Count(), 0u);
    }
}

TEST_F(StartupTest, DisposeRemovesTheHooksAndTheInstance) {
    engine::ScopedLogSink quiet([](engine::LogLevel, std::string_view) {});
    ASSERT_TRUE(kit::AppInit::InitializeServices());
    Frames(1);
    startup::PushController::Instance()->Dispose();
    // The instance is gone as soon as Dispose returns. The frame below then shows that its tick
    // hook went too and that the other services keep their order.
    EXPECT_EQ(startup::PushController::Instance(), nullptr);
    startup::Trace().clear();
    Frames(1);
    EXPECT_EQ(Only(".Tick"), (std::vector<std::string>{"ServicesInitializer", "AdNetworksManager",
                                                       "FirebaseRemoteConfigController", "MainThreadDispatcher"}));
}

TEST_F(StartupTest, TheKitsOwnServiceWithoutHooks) {
    // Replaces the fixture's table for this test alone. The entry's name drops the namespace, and
    // that short form is the one compared at the end.
    kit::AppInit::SetServiceTable({TX_SERVICE(kit::IosCompabilityController)});
    ASSERT_TRUE(kit::AppInit::InitializeServices());
    EXPECT_NE(kit::IosCompabilityController::Instance(), nullptr);
    kit::IosCompabilityController::StopAudio();
    kit::IosCompabilityController::StartAudio();
    EXPECT_EQ(kit::AppInit::ServiceTable()[0].name, "IosCompabilityController");
}

} // namespace

#include "kit/startup/SingletonSimple.h"

namespace {

// Needs no engine and no service table: the first call to Instance() builds the object.
class Formatter : public kit::SingletonSimple<Formatter> {
public:
    int setups = 0;

protected:
    void Setup() override { ++setups; }
};

TEST(SingletonSimple, MadeOnFirstAccessWithItsSetUpOnce) {
    Formatter& first = Formatter::Instance();
    EXPECT_EQ(&Formatter::Instance(), &first);
    // The instance lives as long as the process, so the count stays at 1 however often it was
    // asked for before.
    EXPECT_EQ(first.setups, 1);
}

} // namespace
