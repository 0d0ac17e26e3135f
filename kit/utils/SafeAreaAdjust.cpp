/*
 * Insets a stretched rectangle so that it clears the screen's unsafe edges and the banner. Start
 * finds the canvas rectangle that sets the scale, ApplySafeArea reads the screen and the banner
 * height, GetOffsets turns both from pixels into canvas margins, and the result goes to the
 * component's own rectangle. isSafeAreaApplied makes this happen once unless a call is forced. The
 * banner height source is shared by all instances behind a mutex.
 */
#include "kit/utils/SafeAreaAdjust.h"

#include "engine/core/Engine.h"
#include "engine/ui/Canvas.h"
#include "kit/log/ZeoLogger.h"
#include "kit/startup/Coroutines.h"

#include <algorithm>
#include <mutex>

namespace kit {
namespace {

std::mutex g_bannerMutex;
std::function<float()> g_bannerHeight;

bool IsWholeNumber(const std::string& text, int& value) {
    // Nine characters at most keep the value inside int, so std::stoi cannot throw for range.
    if (text.empty() || text.size() > 9) return false;
    std::size_t i = 0;
    if (text[0] == '-' || text[0] == '+') i = 1;
    if (i == text.size()) return false;
    for (std::size_t k = i; k < text.size(); ++k)
        if (text[k] < '0' || text[k] > '9') return false;
    value = std::stoi(text);
    return true;
}

} // namespace

void SafeAreaAdjust::SetBannerHeightSource(std::function<float()> source) {
    std::lock_guard lock(g_bannerMutex);
    g_bannerHeight = std::move(source);
}

float SafeAreaAdjust::BannerHeight() {
    std::function<float()> source;
    {
        std::lock_guard lock(g_bannerMutex);
        // The source is copied under the lock and called after it, so a source that calls
        // SetBannerHeightSource does not block itself.
        source = g_bannerHeight;
    }
    return source ? source() : 0.0f;
}

float SafeAreaAdjust::GetOffsetEstimated(int screenWidth, int screenHeight) {
    const float longSide = static_cast<float>(std::max(screenWidth, screenHeight));
    const float shortSide = static_cast<float>(std::min(screenWidth, screenHeight));
    if (shortSide <= 0) return 0;
    // 2400 x 1080 has ratio 2.22 and gives 0.04 * 2400 = 96 pixels; 1920 x 1080 is 1.7778, just
    // under the limit, and gives 0.
    return longSide / shortSide > ASPECT_ANDROID_EST ? EST_SCREEN_PART_SAFE * longSide : 0;
}

float SafeAreaAdjust::GetFixedTopOffset(float inset, const std::string& deviceModel) {
    std::string model = deviceModel;
    for (std::size_t at; (at = model.find("iPhone")) != std::string::npos;) model.erase(at, 6);
    const std::string number = model.substr(0, model.find(','));
    int value = 0;
    // "iPhone14,5" is reduced to 14 and keeps its inset; "iPhone16,1" is reduced to 16, so an
    // inset of 100 becomes 125.
    if (IsWholeNumber(number, value)) return value < 15 ? inset : inset * 1.25f;
    if (deviceModel == "iPhone15,1" || deviceModel == "iPhone15,4" || deviceModel == "iPhone15,2") return inset * 1.2f;
    return inset;
}

SafeAreaAdjust::SafeOffsets SafeAreaAdjust::GetOffsets(const ScreenInfo& screen, engine::Vector2 parentSize,
                                                       float bannerHeight) {
    const float w = static_cast<float>(screen.width);
    const float h = static_cast<float>(screen.height);
    const float sx = w > 0 ? parentSize.x / w : 0;
    const float sy = h > 0 ? parentSize.y / h : 0;
    const engine::ScreenRect& safe = screen.safeArea;
    SafeOffsets offsets;
    offsets.left = safe.x * sx;
    offsets.right = -(w - (safe.x + safe.width)) * sx;
    float topInset = h - (safe.y + safe.height);
    if (topInset < 0.01f) topInset = GetOffsetEstimated(screen.width, screen.height);
    offsets.top = -GetFixedTopOffset(topInset, screen.deviceModel) * sy;
    // The banner overlaps the bottom inset instead of adding to it: with safe.y 60, a banner of
    // 150 and sy 0.5 the margin is 75.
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
        // The retry is unforced yet still applies, because the flag is false at this point;
        // self.Get() is checked since the component may be gone by then.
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
    const SafeOffsets offsets =
        GetOffsets(screen, parent ? parent->GetRect().Size() : engine::Vector2(), BannerHeight());
    rect->SetAnchors({0, 0}, {1, 1});
    rect->SetAnchoredPosition({0, 0});
    rect->SetOffsetMin({offsets.left, offsets.bottom});
    rect->SetOffsetMax({offsets.right, offsets.top});
    // Set only once the margins are written, so the early returns above leave a later call free to
    // try again.
    isSafeAreaApplied = true;
}

void SafeAreaAdjust::TriggerOthers(bool isForced) {
    engine::Engine* engine = engine::Engine::Current();
    if (!engine) return;
    for (SafeAreaAdjust* adjust : engine->FindObjectsOfType<SafeAreaAdjust>(true)) adjust->ApplySafeArea(isForced);
}

} // namespace kit
