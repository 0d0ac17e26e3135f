#pragma once

// The phone's native alert dialogs, as the desktop stands in for them. A dialog has a title, a
// message, labelled buttons and a dismiss callback; the rate dialog has the three choices rate,
// decline and later and the store link that "rate" opens. A preloader (title and message) can be
// shown over everything.
//
// Dialogs stay open until they are answered through Press or Dismiss: in a window the game's
// presenter draws the open dialogs and calls these when the player clicks; headless, tests answer
// them the same way. Main thread only; every callback runs on the main thread, inside Press or
// Dismiss, after the dialog has been closed (so a callback may open the next one).

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace engine {

struct NativeDialogButton {
    std::string label;
    std::function<void()> onClick; // may be empty
};

struct NativeDialog {
    std::string title;
    std::string message;
    std::vector<NativeDialogButton> buttons;
    std::function<void()> onDismiss; // may be empty
    // The rate dialog: buttons are rate, decline and later, and "rate" also opens storeLink.
    bool isRate = false;
    std::string storeLink;
};

// What a presenter or a test sees of an open dialog.
struct NativeDialogView {
    std::uint64_t id = 0;
    std::string title;
    std::string message;
    std::vector<std::string> buttonLabels;
    bool isRate = false;
    std::string storeLink;
};

struct NativePreloaderView {
    std::string title;
    std::string message;
};

class NativeDialogs {
public:
    // Opens a dialog and returns its id.
    static std::uint64_t Show(NativeDialog dialog);
    static std::uint64_t ShowRate(std::string title, std::string message, std::string rateLabel,
                                  std::string declineLabel, std::string laterLabel, std::string storeLink,
                                  std::function<void()> onRate, std::function<void()> onDecline,
                                  std::function<void()> onLater, std::function<void()> onDismiss);

    // Open dialogs, oldest first.
    static std::vector<NativeDialogView> Open();
    static std::optional<NativeDialogView> Top(); // the newest open dialog

    // Answers an open dialog: closes it, then runs the button's (or the dismiss) callback. False when
    // no such dialog is open or the button does not exist.
    static bool Press(std::uint64_t id, std::size_t buttonIndex);
    static bool Dismiss(std::uint64_t id);

    static void ShowPreloader(std::string title, std::string message);
    static void HidePreloader();
    static std::optional<NativePreloaderView> Preloader();

    // Called after every change of the open dialogs or the preloader (the window's presenter
    // redraws). One listener; empty removes it.
    static void SetChangedListener(std::function<void()> listener);

    // Closes everything without running callbacks (between tests).
    static void Reset();
};

} // namespace engine
