/*
 * Turns the state held by NativeDialogs into UI objects. Each change notification runs Rebuild,
 * which discards the previous canvas and builds a new one from the newest dialog or, with no
 * dialog open, from the preloader. Clicks travel back by dialog id to NativeDialogs, whose next
 * notification redraws the view, so nothing here has to be kept in step with the open dialogs by
 * hand.
 */
#include "engine/device/NativeDialogPresenter.h"

#include "engine/device/NativeDialogs.h"
#include "engine/ui/Ui.h"
#include "engine/ui/UiBuilder.h"

#include <string>

namespace engine {
namespace {

constexpr float kBoxWidth = 860;
constexpr float kButtonHeight = 120;

const Color kInk{0.1f, 0.1f, 0.1f, 1};

// A backdrop tap that is not on the box dismisses the dialog.
class Backdrop : public Component, public IPointerClickHandler {
public:
    // Ids handed out by NativeDialogs start at 1, so the initial 0 matches no dialog until Rebuild
    // sets the real one.
    std::uint64_t dialogId = 0;
    void OnPointerClick(PointerEventData&) override { NativeDialogs::Dismiss(dialogId); }
};

} // namespace

NativeDialogPresenter::NativeDialogPresenter(Engine& engine) : _engine(engine) {
    NativeDialogs::SetChangedListener([this] { Rebuild(); });
    // Setting the listener does not call it, so this first build draws whatever was opened before
    // the presenter existed.
    Rebuild();
}

NativeDialogPresenter::~NativeDialogPresenter() {
    // The listener captures this, so it must be gone before the object is; a later dialog change
    // would otherwise call into a destroyed presenter.
    NativeDialogs::SetChangedListener({});
    if (GameObject* root = _root.Get()) _engine.Destroy(root);
}

void NativeDialogPresenter::Rebuild() {
    // The old view goes at the end of the frame (it may be the one whose button is being pressed).
    if (GameObject* old = _root.Get()) {
        // Hidden at once because destruction waits for the end of the frame; without this the old
        // and new views would both be active until then.
        old->SetActive(false);
        _engine.Destroy(old);
    }
    _root.Reset();
    const auto dialog = NativeDialogs::Top();
    const auto preloader = NativeDialogs::Preloader();
    // With nothing to show, _root stays empty and Root() gives nullptr.
    if (!dialog && !preloader) return;

    GameObject* root = _engine.CreateObject("NativeDialogs");
    _engine.DontDestroyOnLoad(root);
    auto* canvas = root->AddComponent<Canvas>();
    canvas->sortingOrder = 30000; // over the game and its own popups
    auto* scaler = root->AddComponent<CanvasScaler>();
    scaler->referenceResolution = {1080, 1920};
    scaler->matchWidthOrHeight = 0.5f;
    _root = ObjectRef<GameObject>(root);

    UiBuilder ui(_engine, root);
    NodeBuilder dim = ui.Node("Backdrop").Fill().Image(nullptr, {0, 0, 0, 0.6f});

    // A dialog takes precedence over a preloader. The click handler is added only in this branch,
    // so tapping the dimmed area behind a preloader dismisses nothing.
    if (dialog) {
        dim.Add<Backdrop>().Get<Backdrop>()->dialogId = dialog->id;
        const std::size_t count = dialog->buttonLabels.size();
        // Up to two buttons share a row; more stand one under the other.
        const std::size_t rows = count > 2 ? count : 1;
        // One or two buttons need a single row of 120; three need 3 * 120 + 2 * 10 = 380, the 10
        // matching the column spacing below.
        const float buttonsHeight = static_cast<float>(rows) * kButtonHeight + static_cast<float>(rows - 1) * 10;
        const float height = 520 + (count > 2 ? kButtonHeight : 0);
        NodeBuilder box = ui.Node("Dialog").Size({kBoxWidth, height}).Image(nullptr, {0.97f, 0.97f, 0.97f, 1});
        box.Child("Title").Position({0, height / 2 - 70}).Size({kBoxWidth - 60, 90}).Text(dialog->title, 52, kInk);
        box.Child("Message")
            .Position({0, 20})
            .Size({kBoxWidth - 80, height - 320})
            .Text(dialog->message, 38, kInk)
            .Wrap();

        NodeBuilder buttons = box.Child("Buttons").Anchors({0, 0}, {1, 0}).Pivot({0.5f, 0}).Position({0, 40});
        buttons.Size({-60, buttonsHeight});
        if (count > 2)
            buttons.Column(10).ExpandChildren(true, false);
        else
            buttons.Row(20).ExpandChildren(true, true);
        for (std::size_t i = 0; i < count; ++i) {
            // The handler captures the id and index by value, since it outlives the local dialog
            // copy. Pressing closes the dialog and so runs Rebuild while this button's click is
            // still being handled.
            NodeBuilder button = buttons.Child("Button" + std::to_string(i))
                                     .Preferred(0, kButtonHeight)
                                     .Image(nullptr, {0.16f, 0.45f, 0.85f, 1})
                                     .Button([id = dialog->id, i] { NativeDialogs::Press(id, i); });
            button.Child("Label").Fill().Text(dialog->buttonLabels[i], 40, {1, 1, 1, 1});
        }
    } else if (preloader) {
        NodeBuilder box = ui.Node("Preloader").Size({700, 300}).Image(nullptr, {0.97f, 0.97f, 0.97f, 1});
        box.Child("Title").Position({0, 60}).Size({640, 80}).Text(preloader->title, 48, kInk);
        box.Child("Message").Position({0, -40}).Size({640, 120}).Text(preloader->message, 36, kInk);
    }
}

} // namespace engine
