// The coin booster in the running program, against the sandbox: after the configured games the
// offer opens by itself on the game scene, a tap on its accept button plays a rewarded ad whose
// reward starts the booster, the icon counts down and is dragged to another place (kept in the
// preferences store), and at the end the expiry notice shows with its haptic pattern. Then a
// midgame interstitial comes after the ad-break countdown that the game's settings ask for.
// Everything goes through the app's own wiring; the test only taps and drags as a player would.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "ads/AdNetworksManager.h"
#include "ads/LoadingScreenPopup.h"
#include "ads/ShowGates.h"
#include "app/App.h"
#include "engine/core/Paths.h"
#include "engine/device/IdentifierPlugin.h"
#include "engine/device/NativeDialogs.h"
#include "engine/device/Vibrator.h"
#include "engine/device/WallClock.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/render/NullRenderer.h"
#include "engine/ui/UiSystem.h"
#include "sdk/fraud/BehaviourSdk.h"
#include "sdk/consent/ConsentManagement.h"
#include "kit/settings/ConfigScriptable.h"
#include "kit/startup/AppInit.h"
#include "kit/startup/EngineEventHub.h"
#include "platform/client/CoinBoosterButton.h"
#include "platform/client/MetaPopups.h"
#include "platform/client/TavrixMeta.h"
#include "sdk/consent/StandIn.h"
#include "sdk/firebase/StandIn.h"
#include "sdk/fraud/StandIn.h"
#include "sdk/mediation/StandIn.h"
#include "tests/support/SandboxAssets.h"
#include "tests/support/SandboxHarness.h"

namespace {

using platform::CoinBoosterConfirmationPopup;
using platform::CoinBoosterPopup;
using platform::TavrixMeta;

// TX_DATA_DIR must be set, because a path cannot be made from a null pointer.
std::filesystem::path DataDir() {
    return std::getenv("TX_DATA_DIR");
}

// The centre of an object's rectangle in window coordinates (y down), where a tap lands on it.
engine::Vector2 WindowCentre(engine::Engine& engine, engine::GameObject& object) {
    // Corners 0 and 2 lie diagonally opposite, so their average is the centre.
    const auto corners = engine::RectTransform::Ensure(object).GetWorldCorners();
    const float x = (corners[0].x + corners[2].x) / 2, y = (corners[0].y + corners[2].y) / 2;
    // World y grows upwards and window y downwards: on a screen 1920 high, a centre at world y 500
    // is tapped at 1420.
    return {x, static_cast<float>(engine::UiSystem::Of(engine).GetInput().ScreenHeight()) - y};
}

// A player: each frame it looks at the screen and does the next thing once it is possible.
class Player : public app::AppBackend {
public:
    // Declared ahead so that the constructor can take a reference to it before its definition
    // below.
    struct Seen;
    // Only connects the player to the engine. The plan is still empty at this point, and Frame
    // does nothing until Start has filled it.
    Player(engine::Engine& engine, Seen& seen) : seen(seen), _engine(engine) {
        _engine.AddRenderBackend(&_renderer);
        _hook = _engine.AddHook(engine::FramePhase::Update, [this] { Frame(); });
        // The device's calendar clock moves with the run's time, as on a phone in real time.
        _clock = _engine.AddHook(engine::FramePhase::Input, [this] {
            // The calendar is worked out afresh from the start time on each call, not added to, so
            // no rounding builds up: 90 seconds into the run it reads _start plus 90 seconds.
            engine::WallClock::SetFixedNow(_start + std::chrono::duration_cast<std::chrono::system_clock::duration>(
                                                        std::chrono::duration<double>(_engine.RealTime())));
        });
    }
    // Both hooks capture this object and the engine holds the address of its renderer member, so
    // all three have to be removed before the object goes.
    ~Player() override {
        _engine.RemoveHook(engine::FramePhase::Input, _clock);
        _engine.RemoveHook(engine::FramePhase::Update, _hook);
        _engine.RemoveRenderBackend(&_renderer);
    }

    // What the steps observed, filled during the run and checked after it. A flag is set only by
    // the step that saw the event, so a run that stops early leaves the later ones false.
    struct Seen {
        bool offerOpenedByItself = false, rewardedShown = false, boosterStarted = false, confirmationShown = false;
        std::vector<std::string> timerTexts;
        engine::Vector2 iconBefore, iconAfter;
        bool positionStored = false;
        bool noticeShown = false;
        std::string noticeTitle;
        bool noticeVibrated = false;
        std::vector<int> adBreakCounts;
        bool midgameShownAfterBreak = false;
        // Name of the step whose time ran out; it stays empty if the plan was completed.
        std::string stoppedAt;
        std::string stateAtStop;
    };
    Seen& seen; // outlives the player, which ends with the run

private:
    using Step = std::function<bool()>; // true: done, go on to the next

    platform::CoinBoosterButton* Icon() { return _engine.FindObjectOfType<platform::CoinBoosterButton>(); }
    TavrixMeta* Meta() { return TavrixMeta::Instance(); }
    sdk::mediation::StandIn* Max() {
        return dynamic_cast<sdk::mediation::StandIn*>(&sdk::mediation::MediationSdk::Get());
    }
    // Down and up are queued together at the same point, so the pointer does not travel between
    // them and this is a tap, not a drag.
    void Tap(engine::Vector2 at) {
        auto& input = engine::UiSystem::Of(_engine).GetInput();
        input.PushPointerDown(0, at.x, at.y);
        input.PushPointerUp(0, at.x, at.y);
    }

    // Tries the current step once per frame. A step that returns false is tried again on the next
    // frame, and one that returns true lets the next step begin a frame later, so the program gets
    // a frame to react to each tap.
    void Frame() {
        const double now = _engine.RealTime();
        // Quit may not stop the frame loop at once; this keeps a later call from indexing past the
        // last step.
        if (_step >= _steps.size()) return;
        // The time limit is checked before the step, so a step that has run out of time gets no
        // last try. The run then ends with the step's name and a snapshot of the state for the
        // failure message.
        if (now > _deadline) {
            seen.stoppedAt = _names[_step];
            seen.stateAtStop = State();
            _engine.Quit();
            return;
        }
        if (_steps[_step]()) {
            ++_step;
            // The limit counts from the end of the previous step and replaces the old one: a step
            // finished at 50 seconds gives the next until 170, although the first limit was 300.
            _deadline = now + 120;
            if (_step == _steps.size()) _engine.Quit();
        }
    }

    // A one-line snapshot for the failure message. It may be taken before the platform object
    // exists, so the booster queries are guarded against a null meta. A games count of -1 means
    // that the key is not stored.
    std::string State() {
        std::ostringstream out;
        TavrixMeta* meta = Meta();
        out << "ads initialised " << ads::AdNetworksManager::IsInitialized() << ", rewarded loaded "
            << ads::AdNetworksManager::RewardedVideoLoaded() << ", offer open " << CoinBoosterPopup::IsActive
            << ", booster ready " << (meta && meta->CoinBoosterHandler().IsReady()) << ", on "
            << (meta && meta->CoinBoosterHandler().IsOn()) << ", games "
            << engine::PlayerPrefs::GetInt(platform::TavrixBoosterHolder::kGamesPlayedKey, -1)
            << ", interstitial loaded " << ads::AdNetworksManager::IsInterstitialLoaded() << ", allowed "
            << ads::AdNetworksManager::IsAdsAllowed() << ", midgame ready "
            << ads::AdNetworksManager::IsInterstitialReady("midgame") << ", since the last ad "
            << ads::AdsIntervals::secondsAfterLastAds() << ", since the last rewarded "
            << ads::AdsIntervals::secondsAfterRewarded() << ", dialogs " << engine::NativeDialogs::Open().size()
            << ", menu " << (_engine.Find("MenuRandom") != nullptr) << ", full-screen ad "
            << Max()->IsShowingFullScreen();
        return out.str();
    }

    // Names and steps are added together so that one index, _step, serves both lists.
    void Add(const char* name, Step step) {
        _names.push_back(name);
        _steps.push_back(std::move(step));
    }

    // Lists the steps in the order they must happen. Each is polled, so it must return quickly and
    // keep anything it needs across frames in members.
    void Plan() {
        // The first game of the run may start before the platform has answered the booster's
        // configuration; the next game then opens the offer.
        Add("another game starts (unless the offer is open already)", [this] {
            // The assignment is also the result: it records that no new game is needed and ends
            // the step. The menu step then passes at once because of the same flag.
            if (CoinBoosterPopup::IsActive) return _offerAtFirstGame = true;
            engine::GameObject* button = _engine.Find("ButtonNew");
            // All of this has to hold in the same frame: the booster is switched on, the button
            // exists, and no full-screen ad is up to take the tap.
            if (!Meta() || !Meta()->CoinBoosterHandler().IsOn() || !button || Max()->IsShowingFullScreen())
                return false;
            Tap(WindowCentre(_engine, *button));
            return true;
        });
        Add("the new-game menu offers a random deal", [this] {
            if (_offerAtFirstGame) return true;
            engine::GameObject* entry = _engine.Find("MenuRandom");
            if (!entry) return false;
            Tap(WindowCentre(_engine, *entry));
            return true;
        });
        Add("the offer opens by itself once the rewarded ad is loaded", [this] {
            // Accepting plays a rewarded ad, so an open offer is not enough: the ad must be loaded
            // too.
            if (!CoinBoosterPopup::IsActive || !ads::AdNetworksManager::RewardedVideoLoaded() ||
                Max()->IsShowingFullScreen())
                return false;
            auto* popup = Meta()->CoinBoosterPopup();
            // While the opening animation runs the window may still move or grow; the button's
            // centre is taken only after it has finished.
            if (popup->animator && popup->animator->NormalizedTime() < 1) return false;
            seen.offerOpenedByItself = true;
            engine::GameObject* accept = popup->GetGameObject().FindChild("Window")->FindChild("Accept");
            Tap(WindowCentre(_engine, *accept));
            return true;
        });
        Add("the rewarded ad plays", [this] {
            if (!Max()->IsShowingFullScreen()) return false;
            seen.rewardedShown = true;
            return true;
        });
        Add("its reward starts the booster", [this] {
            if (!Meta()->CoinBoosterHandler().HasBooster()) return false;
            seen.boosterStarted = true;
            // Read in the same frame in which the booster is first seen, without waiting, so the
            // confirmation must already be open by then.
            seen.confirmationShown = CoinBoosterConfirmationPopup::IsActive;
            return true;
        });
        Add("the icon counts down once the confirmation is gone", [this] {
            platform::CoinBoosterButton* icon = Icon();
            if (CoinBoosterConfirmationPopup::IsActive || !icon || !icon->Visible()) return false;
            // Polled many times a second, so a text is stored only when it differs from the last
            // one. Three entries mean that the timer has changed at least twice.
            if (seen.timerTexts.empty() || seen.timerTexts.back() != icon->TimerText())
                seen.timerTexts.push_back(icon->TimerText());
            return seen.timerTexts.size() >= 3;
        });
        Add("the icon is dragged", [this] {
            auto& rect = engine::RectTransform::Ensure(Icon()->GetGameObject());
            // Taken before the pointer goes down, so it is the resting place that the later
            // position is compared with.
            seen.iconBefore = rect.AnchoredPosition();
            const engine::Vector2 from = WindowCentre(_engine, Icon()->GetGameObject());
            auto& input = engine::UiSystem::Of(_engine).GetInput();
            // There is no matching up here: pointer 0 stays down across frames until the next step
            // releases it.
            input.PushPointerDown(0, from.x, from.y);
            _dragFrames = 0;
            _dragFrom = from;
            return true;
        });
        Add("the drag goes on for a few frames", [this] {
            auto& input = engine::UiSystem::Of(_engine).GetInput();
            ++_dragFrames;
            // The offset grows with the frame count. Frames 1 to 5 move the pointer from (-60,
            // -40) to (-300, -200) relative to the press, and frame 6 releases it at (-360, -240).
            // Window y points down, so the drag goes left and up.
            const engine::Vector2 at{_dragFrom.x - 60.0f * static_cast<float>(_dragFrames),
                                     _dragFrom.y - 40.0f * static_cast<float>(_dragFrames)};
            if (_dragFrames <= 5) {
                input.PushPointerMove(0, at.x, at.y);
                return false;
            }
            input.PushPointerUp(0, at.x, at.y);
            return true;
        });
        // Runs one frame after the release, so the icon must have settled and stored its place by
        // then.
        Add("the dragged place is kept", [this] {
            platform::CoinBoosterButton* icon = Icon();
            seen.iconAfter = engine::RectTransform::Ensure(icon->GetGameObject()).AnchoredPosition();
            const std::string key = icon->GetGameObject().GetComponent<platform::Draggable>()->SaveKey();
            // Exact comparison of floats is intended: the stored numbers must be the very position
            // the icon now has, not one close to it.
            seen.positionStored = engine::PlayerPrefs::HasKey(key + "_X") &&
                                  engine::PlayerPrefs::GetFloat(key + "_X") == seen.iconAfter.x &&
                                  engine::PlayerPrefs::GetFloat(key + "_Y") == seen.iconAfter.y;
            // Drops earlier vibrations, so a pattern found in the next step was played after the
            // drag.
            engine::Vibrator::ClearRecord();
            return true;
        });
        Add("the booster ends and its notice shows", [this] {
            platform::NotificationsPopup* notice = Meta()->NotificationsPopup();
            if (!notice->IsShowing()) return false;
            seen.noticeShown = true;
            seen.noticeTitle = notice->Title();
            // Other vibrations may have been recorded as well; one record whose whole timing list
            // matches is enough.
            for (const auto& record : engine::Vibrator::Recorded())
                if (record.effect.timings == std::vector<std::int64_t>{0, 20, 60, 40}) seen.noticeVibrated = true;
            return true;
        });
        Add("a midgame interstitial is allowed again", [this] {
            // Loaded is not enough: the ad must also be ready for the midgame placement, and the
            // step waits until both hold.
            if (!ads::AdNetworksManager::IsInterstitialLoadedAndReady("midgame") || Max()->IsShowingFullScreen())
                return false;
            ads::AdNetworksManager::ShowInterstitialMidgame();
            return true;
        });
        Add("the ad-break counts down, then the interstitial shows", [this] {
            auto& popup = ads::LoadingScreenPopup::instance();
            // Keeps a number only when it changes, so frames showing 3, 3, 2, 2 leave 3, 2 in the
            // list.
            if (popup.State() && (seen.adBreakCounts.empty() || seen.adBreakCounts.back() != popup.ShownCount()))
                seen.adBreakCounts.push_back(popup.ShownCount());
            if (!Max()->IsShowingFullScreen()) return false;
            // The count is sampled above before the ad is looked for, so this is true only if a
            // countdown was seen no later than the ad itself.
            seen.midgameShownAfterBreak = !seen.adBreakCounts.empty();
            return true;
        });
    }

    engine::Engine& _engine;
    engine::NullRenderer _renderer;
    engine::CallbackId _hook, _clock;
    // Read when the player is made, from the clock that the test fixed before the run, so the
    // calendar carries on from that moment.
    const engine::WallClock::TimePoint _start = engine::WallClock::UtcNow();
    std::vector<Step> _steps;
    std::vector<const char*> _names;
    std::size_t _step = 0;
    double _deadline = 300; // the start-up, the games, the ads
    int _dragFrames = 0;
    bool _offerAtFirstGame = false;
    engine::Vector2 _dragFrom;

public:
    // Must be called before the run goes on: with an empty plan Frame returns at once and never
    // quits.
    void Start() { Plan(); }
};

class BoosterWindow : public ::testing::Test {
protected:
    void SetUp() override { Clean(); }
    void TearDown() override {
        Clean();
        engine::Paths::SetAssetsDir({});
        sdk::firebase::Firebase::Install(nullptr);
        gates::cmp::ConsentManagement::Install(nullptr);
        gates::behaviour::BehaviourSdk::Install(nullptr);
        engine::IdentifierPlugin::Reset();
        engine::Vibrator::Reset();
        engine::WallClock::SetFixedNow(std::nullopt);
    }
    static void Clean() {
        kit::AppInit::Reset();
        kit::EngineEventHub::ResetStatics();
        kit::ConfigScriptable::ResetLoadedConfig();
        // A flag left true would make the first step believe that the offer is already open and
        // skip starting a game.
        CoinBoosterPopup::IsActive = false;
        CoinBoosterConfirmationPopup::IsActive = false;
        ads::LoadingScreenPopup::ResetInstance();
        ads::AdNetworksManager::ResetStatics();
        ads::AdsIntervals::Reset();
        ads::IntervalsSettings::isShowedOnce = false;
        engine::NativeDialogs::Reset();
    }
};

TEST_F(BoosterWindow, OfferRewardCountdownDragExpiryAndAnAdBreak) {
    // Declared first and so destroyed last: the server has to answer until the run is over.
    sandboxtest::InProcessSandbox server;
    ASSERT_TRUE(server.Started());
    // A short booster, so that its end comes within the run.
    server->Db().Exec("INSERT OR REPLACE INTO sandbox_settings (key, value) VALUES ('booster_parameters', ?)",
                      {"1,20"});
    const auto remote = DataDir() / "booster-remote.json";
    // The raw literals supply the quotes around the address, which makes the file a JSON object
    // with one key that points the platform's API at the sandbox.
    std::ofstream(remote) << R"({"tx_api_base_url": ")" << server.BaseUrl() << R"("})";
    sdk::firebase::StandInSettings firebase;
    firebase.remoteConfigFile = remote;
    sdk::firebase::Firebase::Install(std::make_unique<sdk::firebase::StandIn>(firebase));
    sdk::consent::StandInSettings consent;
    consent.autoAnswer = sdk::consent::AutoAnswer::AcceptAll;
    gates::cmp::ConsentManagement::Install(std::make_unique<sdk::consent::StandIn>(consent));
    gates::behaviour::BehaviourSdk::Install(std::make_unique<sdk::fraud::StandIn>());
    engine::IdentifierPlugin::SetPlatformUserId(std::string("tx-test-player"));
    // Three games were played in earlier runs: the next one opens the offer (the game's thresholds
    // show the icon after two games and open the offer after three).
    engine::PlayerPrefs::SetInt(platform::TavrixBoosterHolder::kGamesPlayedKey, 3);
    // The icon starts at its own place, not where an earlier run of this test left it.
    for (const char* axis : {"_X", "_Y"})
        engine::PlayerPrefs::DeleteKey(std::string("CoinBoosterButton_Position_BoosterLayer") + axis);
    engine::PlayerPrefs::Save();
    // Fixes the clock at the present moment; from then on the player's hook moves it with the run.
    engine::WallClock::SetFixedNow(engine::WallClock::UtcNow());

    app::AppOptions options;
    options.headless = true;
    options.assetsDir = sandboxtest::AssetsPointingAt(DataDir() / "booster-assets", server.BaseUrl()).string();
    Player::Seen seen;
    std::ostringstream err;
    const int code = app::Run(
        options,
        [&seen](engine::Engine& e, std::string*) {
            auto player = std::make_unique<Player>(e, seen);
            player->Start();
            return player;
        },
        err);
    ASSERT_EQ(code, 0) << err.str();
    // A missed deadline ends the run through the same Quit as a finished plan, so this text is
    // what tells the two apart.
    EXPECT_EQ(seen.stoppedAt, "") << "the run stopped waiting for: " << seen.stoppedAt << " (" << seen.stateAtStop
                                  << ")";
    EXPECT_TRUE(seen.offerOpenedByItself);
    EXPECT_TRUE(seen.rewardedShown);
    EXPECT_TRUE(seen.boosterStarted);
    EXPECT_TRUE(seen.confirmationShown);
    // Stops the test if there are too few texts, because front and back below need a list that is
    // not empty.
    ASSERT_GE(seen.timerTexts.size(), 3u);
    // This compares strings, which agrees with the time order while the texts have the same
    // length: "0:17" sorts before "0:19".
    EXPECT_LT(seen.timerTexts.back(), seen.timerTexts.front()) << "counting down";
    EXPECT_EQ(seen.timerTexts.front().rfind("0:1", 0), 0u) << seen.timerTexts.front();
    EXPECT_LT(seen.iconAfter.x, seen.iconBefore.x) << "dragged to the left";
    EXPECT_TRUE(seen.positionStored);
    EXPECT_TRUE(seen.noticeShown);
    EXPECT_EQ(seen.noticeTitle, "Booster Expired!");
    EXPECT_TRUE(seen.noticeVibrated);
    EXPECT_FALSE(seen.adBreakCounts.empty());
    EXPECT_EQ(seen.adBreakCounts.back(), 0) << "the count ends at 0";
    EXPECT_TRUE(seen.midgameShownAfterBreak);
}

} // namespace
