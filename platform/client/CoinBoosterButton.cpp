/*
 * Decides frame by frame whether the booster icon is shown and what its timer reads, lets the
 * player drag it, and counts started games. Update polls WantsToOpen, which asks the handler for
 * IsOn and then runs the registered conditions; the icon's own condition and the holder's
 * game-count condition meet in that one list. A tap runs the subscribed actions, and the icon's
 * own action opens the offer through TavrixMeta. The holder registers its condition in Start and
 * removes it in OnDestroy, while its game-start callback and the icon's own entries follow enable
 * and disable.
 */
#include "platform/client/CoinBoosterButton.h"

#include "engine/prefs/PlayerPrefs.h"
#include "kit/startup/Coroutines.h"
#include "platform/client/MetaAds.h"
#include "platform/client/TavrixMeta.h"

#include <algorithm>

namespace platform {

// --- dragging -----------------------------------------------------------------------------------

void Draggable::Init() {
    if (!canvas) canvas = engine::Canvas::RootCanvasOf(&GetGameObject());
    if (!rectTransform) rectTransform = GetGameObject().GetComponent<engine::RectTransform>();
    if (!canvas) engine::Log::Error("Draggable must be a child of a Canvas.");
    engine::GameObject* parent = GetGameObject().Parent();
    // An object "Icon" under "SafeArea" gets "Icon_Position_SafeArea", to which "_X" and "_Y" are
    // appended. Renaming either object loses the stored place, and two siblings of the same name
    // share one.
    _saveKey = GetGameObject().Name() + "_Position_" + (parent ? parent->Name() : std::string());
    LoadPosition();
}

void Draggable::LoadPosition() {
    if (!rectTransform) return;
    const std::string x = _saveKey + "_X", y = _saveKey + "_Y";
    // Both halves must be stored; otherwise the position from the layout stays.
    if (!engine::PlayerPrefs::HasKey(x) || !engine::PlayerPrefs::HasKey(y)) return;
    rectTransform->SetAnchoredPosition({engine::PlayerPrefs::GetFloat(x), engine::PlayerPrefs::GetFloat(y)});
    // The place may have been stored with another screen size or safe area, so it is clamped
    // again.
    ClampToScreen();
}

void Draggable::SavePosition() {
    if (!rectTransform) return;
    const auto p = rectTransform->AnchoredPosition();
    engine::PlayerPrefs::SetFloat(_saveKey + "_X", p.x);
    engine::PlayerPrefs::SetFloat(_saveKey + "_Y", p.y);
    engine::PlayerPrefs::Save();
}

void Draggable::OnBeginDrag(engine::PointerEventData&) {
    if (rectTransform) _originalPosition = rectTransform->AnchoredPosition();
}

void Draggable::OnDrag(engine::PointerEventData& e) {
    MoveBy(e.delta);
}

void Draggable::MoveBy(engine::Vector2 screenDelta) {
    if (!canvas || !rectTransform) return;
    // The pointer moves in pixels, the anchored position in canvas units: at scale 2 a drag of 10
    // pixels moves the icon by 5 units. A scale of 0 or less counts as 1, which avoids dividing by
    // zero.
    const float scale = canvas->ScaleFactor() > 0 ? canvas->ScaleFactor() : 1.0f;
    const auto p = rectTransform->AnchoredPosition();
    rectTransform->SetAnchoredPosition({p.x + screenDelta.x / scale, p.y + screenDelta.y / scale});
    ClampToScreen();
}

void Draggable::OnEndDrag(engine::PointerEventData&) {
    ClampToScreen();
    // Saved after the clamp and only when the drag ends, so the store gets the final place and is
    // not written on each drag step.
    SavePosition();
}

void Draggable::ClampToScreen() {
    if (!canvas || !rectTransform || !safeAreaRectTransform) return;
    const auto safe = safeAreaRectTransform->GetWorldCorners();
    const auto own = rectTransform->GetWorldCorners();
    const float scale = canvas->ScaleFactor() > 0 ? canvas->ScaleFactor() : 1.0f;
    // low and high are the anchored positions at which the icon's edges touch the safe area's.
    // With p.x at 100, the icon's left edge at pixel 50, the safe area's at 80 and a scale of 2,
    // low.x is 100 + 30 / 2 = 115, so the icon moves 15 units right.
    auto p = rectTransform->AnchoredPosition();
    // Corners are in screen pixels, the anchored position in canvas units.
    const engine::Vector2 low{p.x + (safe[0].x - own[0].x) / scale, p.y + (safe[0].y - own[0].y) / scale};
    const engine::Vector2 high{p.x + (safe[2].x - own[2].x) / scale, p.y + (safe[2].y - own[2].y) / scale};
    p.x = low.x > p.x ? low.x : (p.x > high.x ? high.x : p.x);
    p.y = low.y > p.y ? low.y : (p.y > high.y ? high.y : p.y);
    rectTransform->SetAnchoredPosition(p);
}

// --- icon ---------------------------------------------------------------------------------------

void CoinBoosterButton::Awake() {
    auto* drag = GetGameObject().GetComponent<Draggable>();
    if (drag && !dragable) drag->SetEnabled(false);
    if (!drag && dragable) {
        drag = GetGameObject().AddComponent<Draggable>();
        // Only the rectangle is handed over here; Init finds the canvas, builds the save key and
        // loads the stored place.
        drag->rectTransform = mainView;
    }
}

void CoinBoosterButton::OnEnable() {
    RegisterOpenCondition(_ownCondition, [this] { return CanBeOpened(); });
    SubscribeOnClick(_ownClick, [] {
        if (TavrixMeta* meta = TavrixMeta::Instance()) meta->ShowBoosterPopup();
    });
    if (button) _buttonClick = button->onClick.Add([this] { OnClick(); });
}

void CoinBoosterButton::OnDisable() {
    DeRegisterOpenCondition(_ownCondition);
    UnsubscribeOnClick(_ownClick);
    if (button && !_buttonClick.IsEmpty()) button->onClick.Remove(_buttonClick);
    _buttonClick = {};
}

void CoinBoosterButton::RegisterOpenCondition(engine::CallbackId id, Condition condition) {
    // The first registration of an id wins: a second one is dropped, condition and all, until the
    // id is deregistered.
    for (const auto& entry : _openConditions)
        if (entry.first == id) return;
    _openConditions.emplace_back(id, std::move(condition));
}

void CoinBoosterButton::DeRegisterOpenCondition(engine::CallbackId id) {
    std::erase_if(_openConditions, [&](const auto& entry) { return entry.first == id; });
}

void CoinBoosterButton::SubscribeOnClick(engine::CallbackId id, std::function<void()> action) {
    for (const auto& entry : _onClick)
        if (entry.first == id) return;
    _onClick.emplace_back(id, std::move(action));
}

void CoinBoosterButton::UnsubscribeOnClick(engine::CallbackId id) {
    std::erase_if(_onClick, [&](const auto& entry) { return entry.first == id; });
}

bool CoinBoosterButton::CanBeOpened() const {
    if (muteTxBooster && muteTxBooster->Value()) return false;
    if (CoinBoosterConfirmationPopup::IsActive || CoinBoosterPopup::IsActive) return false;
    IMetaAds* ads = MetaAds::Get();
    TavrixMeta* meta = TavrixMeta::Instance();
    // An offer needs a loaded ad to pay for it, but a running booster keeps the icon open without
    // one so that its countdown stays visible.
    return (ads && ads->RewardedVideoLoaded()) || (meta && meta->CoinBoosterHandler().HasBooster());
}

bool CoinBoosterButton::WantsToOpen() const {
    TavrixMeta* meta = TavrixMeta::Instance();
    if (!meta || !meta->CoinBoosterHandler().IsOn()) return false;
    for (const auto& entry : _openConditions)
        if (!entry.second()) return false;
    return true;
}

void CoinBoosterButton::Show() {
    _visible = true;
    if (mainView) mainView->GetGameObject().SetActive(true);
    if (animator) animator->Play("Show");
}

void CoinBoosterButton::Hide() {
    // mainView is not switched off here, or the Hide state could not be seen; MetaAnimator
    // deactivates its window when a closing state ends.
    _visible = false;
    if (animator) animator->Play("Hide");
}

void CoinBoosterButton::OnClick() {
    // Iterates over a copy, so an action may subscribe or unsubscribe without breaking the loop.
    // An action removed during the loop still runs this once.
    const auto actions = _onClick;
    for (const auto& entry : actions) entry.second();
}

void CoinBoosterButton::PlaceAt(engine::RectTransform& rectTransform, bool overrideHierarchy) {
    auto& own = engine::RectTransform::Ensure(GetGameObject());
    if (overrideHierarchy) own.SetParent(&rectTransform, true);
    const engine::Vector2 at = rectTransform.Position();
    own.SetPosition({at.x, at.y - 20});
}

void CoinBoosterButton::SelfDestoy(double delay) {
    if (delay <= 0) {
        engine::Destroy(&GetGameObject());
        return;
    }
    // The object may be destroyed by other code during the delay, so the action holds a reference
    // it can test instead of a raw pointer.
    engine::ObjectRef<engine::GameObject> self(&GetGameObject());
    kit::Coroutines::ActionDelayed(
        [self] {
            if (engine::GameObject* object = self.Get()) engine::Destroy(object);
        },
        delay);
}

void CoinBoosterButton::SetTimer(const std::string& text) {
    // Update calls this each frame while the icon is visible; the text object is touched only when
    // the text changes.
    if (_timer == text) return;
    _timer = text;
    if (timerText) timerText->SetText(text);
}

void CoinBoosterButton::Update() {
    const bool wants = WantsToOpen();
    if (wants && !_visible) Show();
    if (!wants && _visible) Hide();
    if (!_visible) return;
    // Not null here: the two tests above have made _visible equal to wants, and WantsToOpen is
    // false without an instance.
    TavrixMeta* meta = TavrixMeta::Instance();
    const auto& data = meta->CoinBoosterHandler().BoosterData();
    if (!data) {
        SetTimer(DEFAULT_TIMER_TEXT);
        // _blinks is still set when the booster was removed before the expiry branch below saw it.
        // Clearing it lets the next booster pulse again.
        if (_blinks) {
            _blinks = false;
            if (arrow) arrow->SetActive(false);
        }
        return;
    }
    if (arrow && !arrow->ActiveSelf()) arrow->SetActive(true);
    // The ad's time is not yet in the compensation, so Elapsed would count it; the timer keeps its
    // last text until the ad is hidden.
    if (meta->CoinBoosterHandler().IsPausedForAds()) return;
    const double now = MetaNow();
    if (data->IsExpired(now)) {
        _blinks = false;
        if (animator) animator->Play("Explode");
        SetTimer(DEFAULT_TIMER_TEXT);
        if (arrow) arrow->SetActive(false);
        return;
    }
    // A booster of 60 s starts to pulse at 50 s elapsed. _blinks limits this to one Play, since
    // each Play restarts the state from its beginning.
    if (data->Elapsed(now) >= data->Duration() - CoinBoosterData::ExpiringPeriod && !_blinks) {
        _blinks = true;
        if (animator) animator->Play("Pulse");
    }
    SetTimer(CoinBoosterConfirmationPopup::TimerText(data->TimeToExpire(now)));
}

// --- holder -------------------------------------------------------------------------------------

namespace {
int ValueOf(const engine::IntVariable* variable) {
    return variable ? variable->Value() : 0;
}
} // namespace

void TavrixBoosterHolder::Awake() {
    _gamesPlayed = engine::PlayerPrefs::GetInt(kGamesPlayedKey, 0);
}

void TavrixBoosterHolder::OnEnable() {
    if (gameStarted) gameStarted->AddCallback(this, &TavrixBoosterHolder::OnGameStarted);
}

void TavrixBoosterHolder::OnDisable() {
    if (gameStarted) gameStarted->RemoveCallback(this, &TavrixBoosterHolder::OnGameStarted);
}

void TavrixBoosterHolder::Start() {
    for (CoinBoosterButton* icon : coinBoosterButtons)
        if (icon) icon->RegisterOpenCondition(_conditionId, [this] { return IsIconVisible(); });
}

void TavrixBoosterHolder::OnDestroy() {
    for (CoinBoosterButton* icon : coinBoosterButtons)
        if (icon) icon->DeRegisterOpenCondition(_conditionId);
}

bool TavrixBoosterHolder::IsIconVisible() const {
    // The comparison is strict: with a threshold of 3 the icon appears in the fourth game, with 0
    // in the first. A missing isGameState counts as being in the game.
    return _gamesPlayed > ValueOf(minGamesToPlayUnlock) && (!isGameState || isGameState());
}

void TavrixBoosterHolder::OnGameStarted() {
    ++_gamesPlayed;
    engine::PlayerPrefs::SetInt(kGamesPlayedKey, _gamesPlayed);
    engine::PlayerPrefs::Save();
    // Runs after the increment, so the game just started already counts towards the threshold.
    ValidateAutoPopup();
}

void TavrixBoosterHolder::ValidateAutoPopup() {
    TavrixMeta* meta = TavrixMeta::Instance();
    if (!meta || !meta->CoinBoosterHandler().IsOn() || meta->CoinBoosterHandler().HasBooster()) return;
    if (_gamesPlayed > ValueOf(minGamesToAutoOpenPopup) && !_boosterPopupAutoShowSuspended &&
        (!isGameState || isGameState())) {
        // Keeps the offer from opening by itself at every further game start. The flag is not
        // stored, so a new run of the app begins with it cleared.
        _boosterPopupAutoShowSuspended = true;
        meta->ShowBoosterPopup();
    }
}

void TavrixBoosterHolder::ValidateState() {
    TavrixMeta* meta = TavrixMeta::Instance();
    // FixedUpdate calls this, so a running booster lifts the suspension; once that booster is
    // gone, the next game start may open the offer by itself again.
    if (meta && meta->CoinBoosterHandler().HasBooster()) _boosterPopupAutoShowSuspended = false;
}

} // namespace platform
