#pragma once

// Draws the open native dialogs and the preloader in the game's window with the UI toolkit: the
// newest dialog as a box over everything (title, message, one button per choice) on a dimmed
// backdrop; a tap on the backdrop dismisses it, as tapping outside an alert does on a phone. The
// buttons answer through NativeDialogs::Press, so the window and a headless test go through the same
// calls. One presenter per engine; it removes its listener and its objects when destroyed.

#include "engine/core/Engine.h"

#include <cstdint>

namespace engine {

class NativeDialogPresenter {
public:
    explicit NativeDialogPresenter(Engine& engine);
    ~NativeDialogPresenter();
    NativeDialogPresenter(const NativeDialogPresenter&) = delete;
    NativeDialogPresenter& operator=(const NativeDialogPresenter&) = delete;

    // The canvas that holds the drawn dialog (nullptr while nothing is open).
    GameObject* Root() const { return _root.Get(); }

private:
    void Rebuild();

    Engine& _engine;
    ObjectRef<GameObject> _root;
};

} // namespace engine
