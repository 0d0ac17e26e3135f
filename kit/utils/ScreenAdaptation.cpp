/*
 * Adapts interface objects to the device through several small components. ScreenInfo::Current
 * gathers size, orientation, safe area and model; SafeAreaAdjust and SafeZoneMover turn that
 * snapshot into positions, using the static functions GetOffsets and ComputeZone, which touch no
 * object. DragTresholdFixer listens for loaded scenes and adjusts the event systems it has not met
 * yet. UIRotate works per frame, PlatformObjectSwitcher once on awake. The bridge functions log
 * requests, and pass an incoming answer to a pending callback if one is set.
 */
#include "kit/utils/ScreenAdaptation.h"

#include "engine/core/Log.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiSystem.h"
#include "kit/startup/Coroutines.h"
#include "kit/log/ZeoLogger.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace kit {
namespace {

std::mutex g_bannerMutex;
std::function<float()> g_bannerHeight;

bool IsWholeNumber(const std::string& text, int& value) {
    if (text.empty() || text.size() > 9) return false;
    std::size_t i = 0;
    if (text[0] == '-' || text[0] == '+') i = 1;
    if (i == text.size()) return false;
    for (std::size_t k = i; k < text.size(); ++k)
        if (text[k] < '0' || text[k] > '9') return false;
    value = std::stoi(text);
    return true;
}

engine::Vector2 SizeOf(const engine::RectTransform* rect) {
    if (!rect) return {};
    const engine::Rect r = rect->GetRect();
    return {r.width, r.height};
}

} // namespace

ScreenInfo ScreenInfo::Current() {
    ScreenInfo info;
    // Without a running engine the size stays 0 x 0, which ApplySafeArea treats as a screen not
    // laid out yet.
    if (engine::Engine* engine = engine::Engine::Current()) {
        const engine::Input& input = engine::UiSystem::Of(*engine).GetInput();
        info.width = input.ScreenWidth();
        info.height = input.ScreenHeight();
        info.orientation = input.Orientation();
    }
    // The safe area is asked for with the size just read, so this has to follow the block above.
    info.safeArea = engine::DeviceScreen::SafeArea(info.width, info.height);
    info.deviceModel = engine::DeviceScreen::DeviceModel();
    return info;
}

// ---- SafeAreaAdjust ----

void SafeAreaAdjust::SetBannerHeightSource(std::function<float()> source) {
    std::lock_guard lock(g_bannerMutex);
    g_bannerHeight = std::move(source);
}

float SafeAreaAdjust::BannerHeight() {
    std::function<float()> source;
    {
        std::lock_guard lock(g_bannerMutex);
        // Only the copy is made under the lock; calling the source inside it would deadlock if the
        // source replaced itself through SetBannerHeightSource.
        source = g_bannerHeight;
    }
    return source ? source() : 0.0f;
}

// Guesses a top inset in pixels from the screen's shape, in either orientation: 3200 x 1440 is
// longer than 1.778 to 1 and gives 0.04 * 3200 = 128.
float SafeAreaAdjust::GetOffsetEstimated(int screenWidth, int screenHeight) {
    const float longSide = static_cast<float>(std::max(screenWidth, screenHeight));
    const float shortSide = static_cast<float>(std::min(screenWidth, screenHeight));
    if (shortSide <= 0) return 0;
    return longSide / shortSide > ASPECT_ANDROID_EST ? EST_SCREEN_PART_SAFE * longSide : 0;
}

float SafeAreaAdjust::GetFixedTopOffset(float inset, const std::string& deviceModel) {
    std::string model = deviceModel;
    // Leaves the part before the comma to be read as a number: "iPhone14,7" gives "14". A name
    // such as "Pixel 7" fails that check and keeps its inset.
    for (std::size_t at; (at = model.find("iPhone")) != std::string::npos;) model.erase(at, 6);
    const std::string number = model.substr(0, model.find(','));
    int value = 0;
    if (IsWholeNumber(number, value)) return value < 15 ? inset : inset * 1.25f;
    if (deviceModel == "iPhone15,1" || deviceModel == "iPhone15,4" || deviceModel == "iPhone15,2") return inset * 1.2f;
    return inset;
}

SafeAreaAdjust::SafeOffsets SafeAreaAdjust::GetOffsets(const ScreenInfo& screen, engine::Vector2 parentSize,
                                                       float bannerHeight) {
    const float w = static_cast<float>(screen.width);
    const float h = static_cast<float>(screen.height);
    // The two axes scale separately, and a screen side of zero gives scale 0 instead of a division
    // by zero.
    const float sx = w > 0 ? parentSize.x / w : 0;
    const float sy = h > 0 ? parentSize.y / h : 0;
    const engine::ScreenRect& safe = screen.safeArea;
    SafeOffsets offsets;
    offsets.left = safe.x * sx;
    offsets.right = -(w - (safe.x + safe.width)) * sx;
    float topInset = h - (safe.y + safe.height);
    // A safe area that reaches the top edge is taken as no inset reported, so a 1080 x 2400 screen
    // gets the estimated 96 pixels before the model's factor.
    if (topInset < 0.01f) topInset = GetOffsetEstimated(screen.width, screen.height);
    offsets.top = -GetFixedTopOffset(topInset, screen.deviceModel) * sy;
    offsets.bottom = std::max(safe.y, bannerHeight) * sy;
    return offsets;
}

void SafeAreaAdjust::Start() {
    if (!isDoNotAdjustSelf) {
        if (!parentRect) {
            engine::GameObject* parent = GetGameObject().Parent();
            auto* scaler = parent ? parent->GetComponentInParent<engine::CanvasScaler>() : nullptr;
            if (!scaler) return;
            parentRect = engine::RectTransform::Of(&scaler->GetGameObject());
        }
        ApplySafeArea();
    }
    if (isTriggerOthers) TriggerOthers(false);
}

void SafeAreaAdjust::ApplySafeArea(bool isForced) {
    if (isForced) isSafeAreaApplied = false;
    if (isSafeAreaApplied) return;
    const ScreenInfo screen = ScreenInfo::Current();
    if (screen.width < 100 || screen.height < 100) {
        // Not laid out yet: try again on the next frame.
        engine::ObjectRef<SafeAreaAdjust> self(this);
        // Each retry reads the screen afresh and queues another while a side is below 100; the
        // ObjectRef keeps the callback from touching a component destroyed meanwhile.
        Coroutines::ActionDelayed([self] {
            if (SafeAreaAdjust* adjust = self.Get()) adjust->ApplySafeArea();
        });
        return;
    }
    engine::RectTransform* rect = engine::RectTransform::Of(&GetGameObject());
    if (!rect) {
        ZeoLogger::Log("Can't adjust canvas on " + GetGameObject().Name());
        return;
    }
    engine::RectTransform* parent = parentRect ? parentRect : rect->Parent();
    const SafeOffsets offsets = GetOffsets(screen, SizeOf(parent), BannerHeight());
    // The anchors stretch the rectangle over its parent first; the offsets then pull the edges in
    // from there.
    rect->SetAnchors({0, 0}, {1, 1});
    rect->SetAnchoredPosition({0, 0});
    rect->SetOffsetMin({offsets.left, offsets.bottom});
    rect->SetOffsetMax({offsets.right, offsets.top});
    isSafeAreaApplied = true;
}

void SafeAreaAdjust::TriggerOthers(bool isForced) {
    engine::Engine* engine = engine::Engine::Current();
    if (!engine) return;
    for (SafeAreaAdjust* adjust : engine->FindObjectsOfType<SafeAreaAdjust>(true)) adjust->ApplySafeArea(isForced);
}

// ---- SafeZoneMover ----

SafeZoneMover::Zone SafeZoneMover::ComputeZone(const ScreenInfo& screen, engine::Vector2 canvasSize) {
    using engine::ScreenOrientation;
    const float w = static_cast<float>(screen.width);
    const float h = static_cast<float>(screen.height);
    const float s = h > 0 ? canvasSize.y / h : 0;
    const int longSide = std::max(screen.width, screen.height);
    const int shortSide = std::min(screen.width, screen.height);
    const float estimate = shortSide > 0 && longSide / shortSide >= 2 ? 0.0352f * static_cast<float>(longSide) : 0;
    const engine::ScreenRect& safe = screen.safeArea;
    const bool portrait = screen.orientation == ScreenOrientation::Portrait ||
                          screen.orientation == ScreenOrientation::PortraitUpsideDown;
    const bool landscape = screen.orientation == ScreenOrientation::LandscapeLeft ||
                           screen.orientation == ScreenOrientation::LandscapeRight;
    Zone z;
    z.height = safe.height * s;
    if (std::fabs(safe.height - h) < 0.00001f && portrait) z.height -= estimate * s;
    z.width = safe.width * s;
    // In landscape a full-width safe area loses the estimate in width instead: 2400 x 1080 at s =
    // 0.5 gives 1200 - 42.24 = 1157.76.
    if (std::fabs(safe.width - w) < 0.00001f && landscape) z.width -= estimate * s;
    z.offsetBot = safe.y * s;
    z.offsetLeft = safe.x * s;
    // Top and right are what the size and the opposite offset leave over, so they have to be
    // worked out before fill replaces a zero bottom or left.
    z.offsetTop = canvasSize.y - z.height - z.offsetBot;
    z.offsetRight = canvasSize.x - z.width - z.offsetLeft;
    auto fill = [&](float& value, ScreenOrientation upOrientation) {
        if (std::fabs(value) < 0.00000001f) value = screen.orientation == upOrientation ? estimate : 0;
    };
    fill(z.offsetBot, ScreenOrientation::PortraitUpsideDown);
    fill(z.offsetLeft, ScreenOrientation::LandscapeLeft);
    fill(z.offsetTop, ScreenOrientation::Portrait);
    fill(z.offsetRight, ScreenOrientation::LandscapeRight);
    return z;
}

void SafeZoneMover::Awake() {
    r = engine::RectTransform::Of(&GetGameObject());
    if (engine::Canvas* canvas = engine::Canvas::RootCanvasOf(&GetGameObject()))
        canv = engine::RectTransform::Of(&canvas->GetGameObject());
    if (r) startOffsetTop = r->AnchoredPosition().y;
}

void SafeZoneMover::Start() {
    Align();
    engine::ObjectRef<SafeZoneMover> self(this);
    // A top bar that got a zero offset in the first pass can still move in these; once moved, it
    // no longer stands at startOffsetTop and stays put.
    for (double delay : {1.0, 3.0})
        Coroutines::ActionDelayed(
            [self] {
                if (SafeZoneMover* mover = self.Get()) mover->Align();
            },
            delay);
}

void SafeZoneMover::Align() {
    if (!r) return;
    const Zone z = ComputeZone(ScreenInfo::Current(), SizeOf(canv));
    if (r->AnchorMin().y == 1 && r->AnchorMax().y == 1) {
        // A top bar moves once, and only while no other code has moved it.
        if (std::fabs(r->AnchoredPosition().y - startOffsetTop) < 0.0001f)
            r->SetAnchoredPosition({r->AnchoredPosition().x, startOffsetTop - z.offsetTop});
        return;
    }
    // With anchors and pivot at the lower left, the position is the panel's lower-left corner and
    // the size delta its full size.
    r->SetAnchors({0, 0}, {0, 0});
    r->SetPivot({0, 0});
    r->SetAnchoredPosition({z.offsetLeft, z.offsetBot});
    r->SetSizeDelta({z.width, z.height});
}

void SafeZoneMover::SetOffset(float offset) {
    if (!r) return;
    // Moves by the difference from the last offset, so repeating a value changes nothing and 0
    // undoes the shift.
    r->SetAnchoredPosition({r->AnchoredPosition().x, r->AnchoredPosition().y - (offset - currOffset)});
    currOffset = offset;
}

// ---- DragTresholdFixer ----

void DragTresholdFixer::Setup() {
    _engine = engine::Engine::Current();
    // The callback captures this, so OnDispose has to remove it by the stored id before the object
    // goes.
    if (_engine) _loaded = _engine->SceneLoaded.Add([this](const std::string&, int) { FixAll(); });
}

void DragTresholdFixer::StartService() {
    FixAll();
}

void DragTresholdFixer::OnDispose() {
    // The stored pointer is compared before use: if another engine, or none, is current, it is not
    // dereferenced.
    if (_engine && _engine == engine::Engine::Current()) _engine->SceneLoaded.Remove(_loaded);
    _engine = nullptr;
}

void DragTresholdFixer::FixAll() {
    engine::Engine* engine = engine::Engine::Current();
    if (!engine) return;
    std::erase_if(_listFixed, [](const auto& ref) { return !ref; });
    const float dpi = engine::UiSystem::Of(*engine).GetInput().Dpi();
    for (engine::EventSystem* system : engine->FindObjectsOfType<engine::EventSystem>(true)) {
        // The new threshold is computed from the old one, so a second pass over the same system
        // would feed in an already adjusted value.
        if (std::any_of(_listFixed.begin(), _listFixed.end(), [&](const auto& ref) { return ref.Get() == system; }))
            continue;
        system->pixelDragThreshold = engine::DragThresholdForDpi(system->pixelDragThreshold, dpi);
        _listFixed.emplace_back(system);
    }
}

// ---- UIRotate, PlatformObjectSwitcher ----

void UIRotate::Awake() {
    if (!rect) rect = engine::RectTransform::Of(&GetGameObject());
}

void UIRotate::Update() {
    if (!rect) return;
    // Unscaled time keeps the spin independent of the game's time scale; at speed -20, a frame of
    // 0.05 seconds turns it by -1 degree.
    const double dt = GetEngine().GetClock().UnscaledDeltaTime();
    rect->SetLocalRotation(rect->LocalRotation() + speed * static_cast<float>(dt));
}

void PlatformObjectSwitcher::Awake() {
    if (objAndroid) objAndroid->SetActive(true);
    if (objIos) objIos->SetActive(false);
}

// ---- TavrixNativeServicesBridging ----

namespace {
std::function<void(bool)> g_pendingOpenUrl;
std::function<void(int, const LocationInfo&)> g_pendingLocation;
} // namespace

void TavrixNativeServicesBridging::OpenUrl(const std::string&, std::function<void(bool)>) {
    engine::Log::Info("URL can be opened only on a real iOS device");
}

void TavrixNativeServicesBridging::RequestLocation(std::function<void(int, const LocationInfo&)>) {
    engine::Log::Info("Location can be requested only in iOS");
}

void TavrixNativeServicesBridging::OpenGameSettings() {
    engine::Log::Info("Game settings can only be opened on a real device.");
}

void TavrixNativeServicesBridging::ShowSettingsAlert(const std::string&, const std::string&, const std::string&,
                                                     const std::string&) {
    engine::Log::Info("Settings alert can only be opened on a real device.");
}

void TavrixNativeServicesBridging::OnOpenUrlReceived(bool success) {
    // The slot is emptied before the call, so a callback that leads to another answer is not run
    // twice. A moved-from std::function has unspecified content, hence the explicit null.
    auto callback = std::move(g_pendingOpenUrl);
    g_pendingOpenUrl = nullptr;
    if (callback) callback(success);
}

void TavrixNativeServicesBridging::OnLocationReceived(int status, const LocationInfo& info) {
    auto callback = std::move(g_pendingLocation);
    g_pendingLocation = nullptr;
    if (callback) callback(status, info);
}

// Status 2 for a spoofed place gives a text that starts with "Status: 2, Info:" and ends with
// "Spoofed: True".
std::string TavrixNativeServicesBridging::Describe(int status, const LocationInfo& info) {
    return "Status: " + std::to_string(status) + ", Info: " + "🌍 " + info.isoCountry + ", 📍 " + info.address +
           ", 🧿 Spoofed: " + (info.isSpoofed ? "True" : "False");
}

} // namespace kit
