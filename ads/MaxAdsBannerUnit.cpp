/*
 * Keeps one banner in step with the SDK's load events and draws a dark strip behind it.
 * MaxAdsBannerUnit remembers in _isShow that the banner is wanted, so a Show that comes too early
 * is finished later by the Loaded handler. Status decides what each call may do: Show reaches the
 * SDK from LOADED, and Hide goes back to LOADED so that the banner can return without another
 * load. The strip is a lazily made single object that builds itself from a routine once the ad
 * networks are up, apart from the unit's own lifetime.
 */
#include "ads/MaxAdsBannerUnit.h"

#include "ads/AdNetworksManager.h"
#include "ads/AdsEnvironment.h"
#include "ads/AdsUtils.h"
#include "engine/core/Engine.h"
#include "engine/ui/Ui.h"
#include "kit/startup/Coroutines.h"
#include "kit/startup/EngineEventHub.h"

namespace ads {

using sdk::mediation::MediationSdk;

namespace {
std::unique_ptr<BannerOverlay>& OverlaySlot() {
    static std::unique_ptr<BannerOverlay> overlay;
    return overlay;
}
} // namespace

// Creates the overlay on first use. The constructor is private, so the slot is filled with a plain
// new and then owns the object until ResetInstance; Exists lets a caller look without creating it.
BannerOverlay& BannerOverlay::instance() {
    if (!OverlaySlot()) OverlaySlot().reset(new BannerOverlay());
    return *OverlaySlot();
}

bool BannerOverlay::Exists() {
    return OverlaySlot() != nullptr;
}
void BannerOverlay::ResetInstance() {
    OverlaySlot().reset();
}

BannerOverlay::BannerOverlay() {
    _routine = kit::Coroutines::StartRoutine(Creation());
}

// The creation routine works on this object, so it is stopped before the members go. The root is
// looked up through its reference, which may be empty if Build has not run.
BannerOverlay::~BannerOverlay() {
    if (_routine) kit::Coroutines::StopRoutine(_routine);
    if (engine::GameObject* root = _root.Get()) engine::Destroy(root);
}

// The SDK's height scaled by the screen density: a height of 50 at density 3 gives a strip of 150.
float BannerOverlay::BannerHeightRaw() {
    auto& sdk = MediationSdk::Get();
    return sdk.GetAdaptiveBannerHeight(320) * sdk.GetScreenDensity();
}

// Build reads the banner position from the manager's settings, so it has to wait until the manager
// is initialised. Until then the panel reference is empty: SetState has no effect and IsVisible
// answers false.
engine::Routine BannerOverlay::Creation() {
    co_await engine::NextFrame();
    co_await engine::NextFrame();
    while (!AdNetworksManager::IsInitialized()) co_await engine::NextFrame();
    Build();
}

void BannerOverlay::Build() {
    engine::Engine* current = engine::Engine::Current();
    if (!current) return;
    int position = static_cast<int>(AdNetworksManager::Settings().banner.position);
    // Position values 6, 7 and 8 put the strip at the bottom; any other value puts it at the top.
    _atBottom = position == 6 || position == 7 || position == 8;
    engine::GameObject* root = current->CreateObject("[_] BannerOverlay");
    current->DontDestroyOnLoad(root);
    engine::GameObject* canvasObject = current->CreateObject("BannerOverlayCanvas", root);
    auto* canvas = canvasObject->AddComponent<engine::Canvas>();
    canvas->sortingOrder = 30125;
    engine::GameObject* image = current->CreateObject("ImageBannerOverlay", canvasObject);
    image->AddComponent<engine::Image>()->SetColor({0, 0, 0, 0.7f});
    auto& rect = engine::RectTransform::Ensure(*image);
    // One number serves as anchor and pivot. At the bottom y is 0, so the strip grows upwards from
    // the lower edge; at the top y is 1 and it hangs from the upper edge. The anchors span x from
    // 0 to 1, which gives the full width.
    float y = _atBottom ? 0.0f : 1.0f;
    rect.SetAnchors({0, y}, {1, y});
    rect.SetPivot({0.5f, y});
    rect.SetOffsetMin({0, 0});
    rect.SetOffsetMax({0, BannerHeightRaw()});
    // Set after the offsets, because for the top edge they alone would place the strip above the
    // screen; position 0 puts its pivot back on the edge.
    rect.SetAnchoredPosition({0, 0});
    _root = engine::ObjectRef<engine::GameObject>(root);
    _panel = engine::ObjectRef<engine::GameObject>(canvasObject);
}

void BannerOverlay::SetState(bool isShow) {
    if (engine::GameObject* panel = _panel.Get()) panel->SetActive(isShow);
}

bool BannerOverlay::IsVisible() const {
    engine::GameObject* panel = _panel.Get();
    return panel && panel->ActiveSelf();
}

MaxAdsBannerUnit::MaxAdsBannerUnit(SettingsBanner settings, AdUnitServices services)
    : AdUnit(std::move(settings), std::move(services), AdUnitType::banner) {}

MaxAdsBannerUnit::~MaxAdsBannerUnit() {
    Dispose();
}

void MaxAdsBannerUnit::Initialize() {
    AdUnit::Initialize();
    if (!isIdentifierValid()) return;
    Log("Initialize banner");
    auto& events = MediationSdk::Get().Events().Banner;
    auto loaded = events.Loaded.Add([this](const std::string& id, const sdk::mediation::AdInfo&) {
        if (!IsMine(id)) return;
        Log("Banner Loaded");
        // Must come before Show, which goes on from LOADED but returns at once from SHOWING. A
        // banner that reloads while on screen therefore passes through LOADED and is shown again.
        status = AdStatus::LOADED;
        if (!IsAllowedByDailyCap()) {
            Hide();
        } else if (_isShow) {
            counterShow.Add();
            Show();
        }
    });
    auto failed = events.LoadFailed.Add([this](const std::string& id, const sdk::mediation::ErrorInfo&) {
        if (!IsMine(id)) return;
        Log("Load failed");
        status = AdStatus::NOT_LOADED;
    });
    auto clicked = events.Clicked.Add([this](const std::string& id, const sdk::mediation::AdInfo&) {
        if (!IsMine(id)) return;
        Log("Clicked");
        counterClick.Add();
    });
    auto expanded = events.Expanded.Add([this](const std::string& id, const sdk::mediation::AdInfo&) {
        if (IsMine(id)) Log("Banner expanded");
    });
    auto collapsed = events.Collapsed.Add([this](const std::string& id, const sdk::mediation::AdInfo&) {
        if (IsMine(id)) Log("Banner collapsed");
    });
    // The handlers capture this, so each one has a remover here for Dispose to run. The removers
    // hold ids alone and fetch the event lists again when called.
    _unsubscribe = {[loaded] { MediationSdk::Get().Events().Banner.Loaded.Remove(loaded); },
                    [failed] { MediationSdk::Get().Events().Banner.LoadFailed.Remove(failed); },
                    [clicked] { MediationSdk::Get().Events().Banner.Clicked.Remove(clicked); },
                    [expanded] { MediationSdk::Get().Events().Banner.Expanded.Remove(expanded); },
                    [collapsed] { MediationSdk::Get().Events().Banner.Collapsed.Remove(collapsed); }};
    _pauseId = kit::EngineEventHub::OnPauseEvent.Add([](bool) {});
    _services.loader->CreateBanner(Identifier(), _settings.position);
    status = AdStatus::LOADING;
    if (_settings.isShowBannerOverlay || _settings.isShowBannerOverlayAlways) BannerOverlay::instance().SetState(true);
    if (_settings.isShowOnInit) Show();
}

void MaxAdsBannerUnit::Show() {
    if (!AdsUtils::AdsEnabled()) return;
    Log("Show banner");
    if (env::IsFraudBlocked()) {
        Log("Banner not shown - fraud is blocked");
        _isShow = false;
        return;
    }
    if (status == AdStatus::SHOWING) return;
    if (!IsAllowedByDailyCap()) return Log("Not allowed to show by daily limit!");
    // Recorded before the load test: a Show made while LOADING stops at the next line, and the
    // Loaded handler then sees the wish and calls Show again.
    _isShow = true;
    if (status != AdStatus::LOADED) return;
    Log("Show banner: " + Identifier());
    if (_settings.isShowBannerOverlay) BannerOverlay::instance().SetState(true);
    Log("SHOWING banner");
    status = AdStatus::SHOWING;
    MediationSdk::Get().ShowBanner(Identifier());
}

void MaxAdsBannerUnit::Hide() {
    if (status == AdStatus::NOT_INITIALIZED) return;
    Log("Hide");
    _isShow = false;
    MediationSdk::Get().HideBanner(Identifier());
    status = AdStatus::LOADED;
    BannerOverlay::instance().SetState(false);
}

// May run twice, once by the owner and once from the destructor. The emptied id and list, and the
// NOT_INITIALIZED status, make the second run do nothing.
void MaxAdsBannerUnit::Dispose() {
    if (!_pauseId.IsEmpty()) kit::EngineEventHub::OnPauseEvent.Remove(_pauseId);
    _pauseId = {};
    for (auto& unsubscribe : _unsubscribe) unsubscribe();
    _unsubscribe.clear();
    if (status == AdStatus::NOT_INITIALIZED) return;
    Log("Dispose");
    MediationSdk::Get().DestroyBanner(Identifier());
    status = AdStatus::NOT_INITIALIZED;
}

} // namespace ads
