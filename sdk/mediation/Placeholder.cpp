/*
 * Builds placeholder ads out of engine UI objects and routes taps on them back to the ad SDK
 * object. The presenter registers itself with that object on construction; from then on the SDK
 * calls it to show, update and hide ads, and taps travel the other way through lambdas that call
 * its click and close methods. Scene objects are held through ObjectRef, and each use checks that
 * Get still returns something. At most one full-screen ad and one banner are tracked, because each
 * show call first hides the previous one.
 */
#include "sdk/mediation/Placeholder.h"

#include <cmath>

#include "engine/ui/Ui.h"

namespace sdk::mediation {

namespace {

// Ensure hands back the object's RectTransform by reference, so a caller can go on adjusting it.
// With equal anchors the size is the box itself; with stretched anchors it is added to the
// stretched area.
engine::RectTransform& Place(engine::GameObject& object, engine::Vector2 anchorMin, engine::Vector2 anchorMax,
                             engine::Vector2 position, engine::Vector2 size) {
    auto& rect = engine::RectTransform::Ensure(object);
    rect.SetAnchors(anchorMin, anchorMax);
    rect.SetAnchoredPosition(position);
    rect.SetSizeDelta(size);
    return rect;
}

engine::Text* Label(engine::Engine& engine, engine::GameObject* parent, const std::string& text, int size,
                    engine::Vector2 position, engine::Vector2 box) {
    auto* object = engine.CreateObject("Label", parent);
    Place(*object, {0.5f, 0.5f}, {0.5f, 0.5f}, position, box);
    auto* label = object->AddComponent<engine::Text>();
    label->SetText(text);
    label->SetFontSize(size);
    label->SetAlignment(engine::TextAnchor::MiddleCenter);
    // Labels stay out of hit testing, so a tap on the text lands on the ad surface or the close
    // button beneath it.
    label->raycastTarget = false;
    return label;
}

// A tap on the ad itself.
class AdSurface : public engine::Component, public engine::IPointerClickHandler {
public:
    std::function<void()> onClick;
    void OnPointerClick(engine::PointerEventData&) override {
        if (onClick) onClick();
    }
};

// Makes a root object that survives scene changes, so the owner must destroy it explicitly. Sizes
// placed under it are in units of a 1080 by 1920 reference layout, not in screen pixels.
engine::GameObject* Canvas(engine::Engine& engine, const char* name, int order) {
    engine::GameObject* root = engine.CreateObject(name);
    engine.DontDestroyOnLoad(root);
    root->AddComponent<engine::Canvas>()->sortingOrder = order;
    auto* scaler = root->AddComponent<engine::CanvasScaler>();
    scaler->referenceResolution = {1080, 1920};
    scaler->matchWidthOrHeight = 0.5f;
    return root;
}

const char* FormatWord(AdFormat format) {
    return format == AdFormat::Rewarded ? "Rewarded video" : format == AdFormat::Banner ? "Banner" : "Interstitial";
}

} // namespace

WindowPresenter::WindowPresenter(engine::Engine& engine, StandIn& sdk) : _engine(engine), _sdk(sdk) {
    _sdk.SetPresenter(this);
}

// Unhooks first so that the SDK cannot call a half-destroyed presenter, then removes the objects
// whose lambdas hold this pointer. The SDK object must outlive the presenter, since the destructor
// still uses it.
WindowPresenter::~WindowPresenter() {
    _sdk.SetPresenter(nullptr);
    HideFullScreen();
    HideBanner();
}

FullScreenPlaceholder::FullScreenPlaceholder(engine::Engine& engine, const std::string& title,
                                             const std::string& adUnitId, std::function<void()> onClick,
                                             std::function<void()> onClose)
    : _engine(engine) {
    // Over the game and its popups: a full-screen ad covers everything.
    engine::GameObject* root = Canvas(_engine, "TestAd", 32000);
    engine::GameObject* panel = _engine.CreateObject("Ad", root);
    // Anchors from corner to corner with zero extra size make the panel fill the whole canvas.
    Place(*panel, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    panel->AddComponent<engine::Image>()->SetColor({0.12f, 0.16f, 0.3f, 1});
    panel->AddComponent<AdSurface>()->onClick = std::move(onClick);
    Label(_engine, panel, title, 64, {0, 300}, {1000, 120});
    Label(_engine, panel, adUnitId, 40, {0, 180}, {1000, 80});
    _countdown = engine::ObjectRef<engine::Text>(Label(_engine, panel, "", 120, {0, -20}, {600, 200}));

    engine::GameObject* close = _engine.CreateObject("Close", panel);
    // Anchored to the top right corner; the negative offsets move the button inwards from both
    // edges.
    Place(*close, {1, 1}, {1, 1}, {-90, -90}, {120, 120});
    close->AddComponent<engine::Image>()->SetColor({0.9f, 0.9f, 0.9f, 1});
    close->AddComponent<engine::Button>()->onClick.Add(std::move(onClose));
    Label(_engine, close, "X", 64, {0, 0}, {120, 120})->SetColor({0.1f, 0.1f, 0.1f, 1});
    // Hidden until Update sees the countdown at zero.
    close->SetActive(false);

    _root = engine::ObjectRef<engine::GameObject>(root);
    _close = engine::ObjectRef<engine::GameObject>(close);
}

FullScreenPlaceholder::~FullScreenPlaceholder() {
    if (engine::GameObject* root = _root.Get()) {
        // Deactivating takes the ad off the screen at once, while the object itself goes at the
        // end of the frame. That matters when the close button's own handler led here.
        root->SetActive(false);
        _engine.Destroy(root);
    }
}

void FullScreenPlaceholder::Update(double secondsLeft) {
    if (engine::Text* text = _countdown.Get()) {
        // Rounds up, so 4.2 seconds shows as 5 and 0.3 as 1; a zero is not displayed, the text
        // just becomes empty when time is up.
        std::string shown = secondsLeft > 0 ? std::to_string(static_cast<int>(std::ceil(secondsLeft))) : "";
        // Called again on each countdown update, so the text is set only when the displayed second
        // changes.
        if (text->GetText() != shown) text->SetText(shown);
    }
    if (engine::GameObject* close = _close.Get()) {
        bool offered = secondsLeft <= 0;
        if (close->ActiveSelf() != offered) close->SetActive(offered);
    }
}

std::string FullScreenPlaceholder::CountdownText() const {
    engine::Text* text = _countdown.Get();
    return text ? text->GetText() : std::string();
}

bool FullScreenPlaceholder::IsCloseOffered() const {
    engine::GameObject* close = _close.Get();
    return close && close->ActiveSelf();
}

void WindowPresenter::ShowFullScreen(const std::string& adUnitId, AdFormat format, double secondsLeft) {
    HideFullScreen();
    _fullScreen = std::make_unique<FullScreenPlaceholder>(
        _engine, std::string("Test ad: ") + FormatWord(format), adUnitId, [this] { _sdk.ClickFullScreen(); },
        [this] { _sdk.CloseFullScreen(); });
    // Applies the starting time at once, so the first frame already has a number, or the close
    // button if the duration is zero.
    _fullScreen->Update(secondsLeft);
}

void WindowPresenter::UpdateFullScreen(double secondsLeft) {
    if (_fullScreen) _fullScreen->Update(secondsLeft);
}

void WindowPresenter::HideFullScreen() {
    _fullScreen.reset();
}

void WindowPresenter::ShowBanner(const std::string& adUnitId, float heightPixels) {
    HideBanner();
    engine::GameObject* root = Canvas(_engine, "TestBanner", 30200);
    engine::GameObject* strip = _engine.CreateObject("Banner", root);
    auto& rect = engine::RectTransform::Ensure(*strip);
    rect.SetAnchors({0, 0}, {1, 0});
    rect.SetPivot({0.5f, 0});
    rect.SetAnchoredPosition({0, 0});
    // The canvas is scaled; the strip keeps the banner's height in screen pixels.
    auto* canvas = root->GetComponent<engine::Canvas>();
    // Converts screen pixels to canvas units: 50 pixels at a scale factor of 2 become 25 units. A
    // missing canvas or a factor that is not positive counts as 1, which avoids dividing by zero.
    float scale = canvas && canvas->ScaleFactor() > 0 ? canvas->ScaleFactor() : 1.0f;
    rect.SetSizeDelta({0, heightPixels / scale});
    strip->AddComponent<engine::Image>()->SetColor({0.95f, 0.85f, 0.3f, 1});
    strip->AddComponent<AdSurface>()->onClick = [this] { _sdk.ClickBanner(); };
    auto* label = Label(_engine, strip, "Test banner  " + adUnitId, 28, {0, 0}, {900, heightPixels / scale});
    label->SetColor({0.1f, 0.1f, 0.1f, 1});
    _banner = engine::ObjectRef<engine::GameObject>(root);
}

void WindowPresenter::HideBanner() {
    if (engine::GameObject* root = _banner.Get()) {
        root->SetActive(false);
        _engine.Destroy(root);
    }
    _banner.Reset();
}

std::string WindowPresenter::CountdownText() const {
    return _fullScreen ? _fullScreen->CountdownText() : std::string();
}

bool WindowPresenter::IsCloseOffered() const {
    return _fullScreen && _fullScreen->IsCloseOffered();
}

} // namespace sdk::mediation
