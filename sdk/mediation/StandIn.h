#pragma once

// The desktop stand-in of the mediation SDK. Ads are test ads: a load answers after a latency with
// a fill or a no-fill (by the fill rate, or by a script per ad-unit id), a shown full-screen ad is a
// placeholder with a countdown and a close button, a banner a strip at the bottom. Every answer
// comes from Update(), never inside the call, and all timing follows the clock it is given, so tests
// drive it by stepping that clock. Random fill draws use a fixed seed.

#include "sdk/mediation/Mediation.h"

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace sdk::mediation {

// What one load of an ad unit does.
enum class LoadOutcome {
    Fill,         // loaded
    NoFill,       // load failed, code 204
    Timeout,      // load failed, code -1000 "timeout"
    NeverAnswers, // no callback at all
};

// What a show of a loaded full-screen ad does.
enum class ShowOutcome {
    Display,      // displayed; hidden when closed
    DisplayFails, // display failed
    NeverAnswers, // no callback at all
};

struct AdUnitScript {
    // Outcomes of the next loads, in order; once used up, the fill rate decides again.
    std::vector<LoadOutcome> loads;
    ShowOutcome show = ShowOutcome::Display;
    double latencySeconds = -1; // < 0: the settings' latency
};

// Something that draws the shown ads; the stand-in works without one (headless).
class IAdPresenter {
public:
    virtual ~IAdPresenter() = default;
    // A full-screen ad is up; the close button works once secondsLeft is 0.
    virtual void ShowFullScreen(const std::string& adUnitId, AdFormat format, double secondsLeft) = 0;
    virtual void UpdateFullScreen(double secondsLeft) = 0;
    virtual void HideFullScreen() = 0;
    virtual void ShowBanner(const std::string& adUnitId, float heightPixels) = 0;
    virtual void HideBanner() = 0;
};

struct StandInSettings {
    double initDelaySeconds = 0.5;
    double fillRate = 1.0;       // 0..1
    double latencySeconds = 1.0; // from a load to its answer
    unsigned seed = 1;
    double adSeconds = 5.0;             // countdown of a shown full-screen ad
    double bannerRefreshSeconds = 30.0; // a shown banner loads a new ad this often; 0: never
    double revenuePerImpression = 0.002;
    bool closeWhenCountdownEnds = false; // headless runs: nobody presses the close button
    std::map<std::string, AdUnitScript> scripts;
    // Seconds of the app's clock. Empty: the engine's real time.
    std::function<double()> clock;
    // Whether the device has a network. Empty: what the engine reports. Offline loads fail.
    std::function<bool()> isNetworkReachable;
};

// Reads the settings from a JSON file:
//   {"fillRate": 0.8, "latencySeconds": 1.5, "adSeconds": 5, "bannerRefreshSeconds": 30,
//    "closeWhenCountdownEnds": false, "seed": 1,
//    "scripts": {"<ad unit id>": {"loads": ["fill", "nofill", "timeout", "never"], "show": "fails",
//                                 "latencySeconds": 2}}}
// A missing file gives the defaults; an unreadable one too, with the reason in *error.
StandInSettings LoadStandInSettings(const std::filesystem::path& file, std::string* error = nullptr);

class StandIn final : public IMediationSdk {
public:
    explicit StandIn(StandInSettings settings = {});
    ~StandIn() override;

    void SetSdkKey(const std::string& key) override;
    void SetHasUserConsent(bool consent) override;
    void SetDoNotSell(bool doNotSell) override;
    void SetUserId(const std::string& userId) override;
    void SetVerboseLogging(bool enabled) override;
    void SetExtraParameter(const std::string& key, const std::string& value) override;
    void SetAudienceDataProcessingOptions(const std::vector<std::string>& options, int country, int state) override;
    void SetLiftoffLastSevenDaysSpend(double usd) override;
    void InitializeSdk(const std::vector<std::string>& adUnitIds) override;
    bool IsInitialized() const override;
    void SetInterstitialExtraParameter(const std::string& adUnitId, const std::string& key,
                                       const std::string& value) override;
    void SetLocalExtraParameter(AdFormat format, const std::string& adUnitId, const std::string& key,
                                std::shared_ptr<const void> value) override;
    void LoadInterstitial(const std::string& adUnitId) override;
    bool IsInterstitialReady(const std::string& adUnitId) const override;
    void ShowInterstitial(const std::string& adUnitId, const std::string& placement,
                          const std::string& customData) override;
    void LoadRewardedAd(const std::string& adUnitId) override;
    bool IsRewardedAdReady(const std::string& adUnitId) const override;
    void ShowRewardedAd(const std::string& adUnitId, const std::string& placement,
                        const std::string& customData) override;
    void CreateBanner(const std::string& adUnitId, BannerPosition position) override;
    void SetBannerBackgroundColor(const std::string& adUnitId, float r, float g, float b, float a) override;
    void SetBannerWidth(const std::string& adUnitId, float width) override;
    void ShowBanner(const std::string& adUnitId) override;
    void HideBanner(const std::string& adUnitId) override;
    void DestroyBanner(const std::string& adUnitId) override;
    float GetAdaptiveBannerHeight(float width) const override;
    float GetScreenDensity() const override;
    void ShowMediationDebugger() override;
    Callbacks& Events() override;
    void Update() override;

    // The user's side of a shown ad.
    bool IsShowingFullScreen() const;
    std::string ShowingAdUnit() const;
    double SecondsLeft() const;
    bool CanClose() const;  // the countdown has ended
    bool CloseFullScreen(); // the close button; false while it is not offered
    void ClickFullScreen(); // a tap on the ad
    void ClickBanner();
    bool IsBannerVisible() const;
    // A loaded ad that expires before it is shown (as ads do after a while).
    void ExpireAd(AdFormat format, const std::string& adUnitId);

    // What the app handed over (for tests and the debugger).
    void SetScript(const std::string& adUnitId, AdUnitScript script);
    void SetPresenter(IAdPresenter* presenter);
    int LoadRequests(AdFormat format, const std::string& adUnitId) const;
    std::vector<std::string> InitializedAdUnits() const;
    std::string ExtraParameter(const std::string& key) const;
    std::string InterstitialExtraParameter(const std::string& adUnitId, const std::string& key) const;
    std::shared_ptr<const void> LocalExtraParameter(AdFormat format, const std::string& adUnitId,
                                                    const std::string& key) const;
    std::optional<double> LiftoffSpend() const;
    std::optional<bool> HasUserConsent() const;
    std::optional<bool> DoNotSell() const;
    const std::string& UserId() const;
    std::vector<std::string> AudienceDataProcessingOptions() const;
    bool IsSdkKeySet() const;
    const StandInSettings& Settings() const;
    int MediationDebuggerShows() const;

    struct Impl;

private:
    std::unique_ptr<Impl> _impl;
};

} // namespace sdk::mediation
