/*
 * Keeps the open dialogs in a list, oldest first, plus at most one preloader, and tells a single
 * listener when either changes. An answer follows a fixed order: the entry is taken out of the
 * list, the listener is told, and only then does the dialog's own callback run. Callbacks
 * therefore see the dialog already closed and can open another. Readers get view copies without
 * the callbacks, so answering has to go through the id.
 */
#include "engine/device/NativeDialogs.h"

#include "engine/device/UrlLauncher.h"

#include <utility>

namespace engine {
namespace {

struct Entry {
    std::uint64_t id = 0;
    NativeDialog dialog;
};

struct State {
    std::vector<Entry> open;
    // Ids only count up and are not reused after a dialog closes, so a late answer to a closed
    // dialog finds nothing.
    std::uint64_t nextId = 1;
    std::optional<NativePreloaderView> preloader;
    std::function<void()> listener;
};

State& S() {
    static State state;
    return state;
}

void Changed() {
    // Calls a copy, so a listener that replaces or clears itself does not destroy the function
    // that is still running.
    if (auto listener = S().listener) listener();
}

NativeDialogView ViewOf(const Entry& entry) {
    NativeDialogView view;
    view.id = entry.id;
    view.title = entry.dialog.title;
    view.message = entry.dialog.message;
    for (const auto& button : entry.dialog.buttons) view.buttonLabels.push_back(button.label);
    view.isRate = entry.dialog.isRate;
    view.storeLink = entry.dialog.storeLink;
    return view;
}

// Removes the dialog and hands it back, so its callbacks can run after it is gone.
std::optional<NativeDialog> Take(std::uint64_t id) {
    auto& open = S().open;
    for (auto it = open.begin(); it != open.end(); ++it) {
        if (it->id == id) {
            // Moved out before erase, which destroys the entry and invalidates the iterator.
            NativeDialog dialog = std::move(it->dialog);
            open.erase(it);
            return dialog;
        }
    }
    return std::nullopt;
}

} // namespace

std::uint64_t NativeDialogs::Show(NativeDialog dialog) {
    const std::uint64_t id = S().nextId++;
    S().open.push_back(Entry{id, std::move(dialog)});
    // The listener runs before the caller has the id; it must find the new dialog through Top or
    // Open.
    Changed();
    return id;
}

std::uint64_t NativeDialogs::ShowRate(std::string title, std::string message, std::string rateLabel,
                                      std::string declineLabel, std::string laterLabel, std::string storeLink,
                                      std::function<void()> onRate, std::function<void()> onDecline,
                                      std::function<void()> onLater, std::function<void()> onDismiss) {
    NativeDialog dialog;
    dialog.title = std::move(title);
    dialog.message = std::move(message);
    dialog.isRate = true;
    dialog.storeLink = std::move(storeLink);
    // The order matters: Press treats button 0 of a rate dialog as the one that opens the store
    // link.
    dialog.buttons.push_back({std::move(rateLabel), std::move(onRate)});
    dialog.buttons.push_back({std::move(declineLabel), std::move(onDecline)});
    dialog.buttons.push_back({std::move(laterLabel), std::move(onLater)});
    dialog.onDismiss = std::move(onDismiss);
    return Show(std::move(dialog));
}

std::vector<NativeDialogView> NativeDialogs::Open() {
    std::vector<NativeDialogView> views;
    for (const auto& entry : S().open) views.push_back(ViewOf(entry));
    return views;
}

std::optional<NativeDialogView> NativeDialogs::Top() {
    if (S().open.empty()) return std::nullopt;
    return ViewOf(S().open.back());
}

bool NativeDialogs::Press(std::uint64_t id, std::size_t buttonIndex) {
    for (const auto& entry : S().open) {
        if (entry.id != id) continue;
        // Checked before Take, so an index out of range leaves the dialog open with its callbacks
        // unused.
        if (buttonIndex >= entry.dialog.buttons.size()) return false;
        // Take erases from the list being looped over, which invalidates entry; that is fine only
        // because every path from here returns without continuing the loop. The dialog is now a
        // local, so callbacks may change the list freely.
        NativeDialog dialog = *Take(id);
        Changed();
        // The link opens before the button's callback, and the callback runs whether or not the
        // launch succeeded.
        if (dialog.isRate && buttonIndex == 0 && !dialog.storeLink.empty()) UrlLauncher::Open(dialog.storeLink);
        if (auto& action = dialog.buttons[buttonIndex].onClick) action();
        return true;
    }
    return false;
}

bool NativeDialogs::Dismiss(std::uint64_t id) {
    auto dialog = Take(id);
    if (!dialog) return false;
    Changed();
    if (dialog->onDismiss) dialog->onDismiss();
    return true;
}

void NativeDialogs::ShowPreloader(std::string title, std::string message) {
    // A second call replaces the texts; calls do not nest, so one HidePreloader ends them all.
    S().preloader = NativePreloaderView{std::move(title), std::move(message)};
    Changed();
}

void NativeDialogs::HidePreloader() {
    // Hiding when none is shown is no change, so the listener is not called.
    if (!S().preloader) return;
    S().preloader.reset();
    Changed();
}

std::optional<NativePreloaderView> NativeDialogs::Preloader() {
    return S().preloader;
}

void NativeDialogs::SetChangedListener(std::function<void()> listener) {
    S().listener = std::move(listener);
}

// The listener stays set and is not called. The id counter also goes on, so ids from before the
// reset cannot match later dialogs.
void NativeDialogs::Reset() {
    S().open.clear();
    S().preloader.reset();
}

} // namespace engine
