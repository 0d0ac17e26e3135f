#pragma once

// The table under the board: the background picture the settings choose, in its portrait or
// landscape form by the screen. It follows a change of either at once (checked every frame).

#include "engine/core/Object.h"

namespace gameui {
struct ArtSet;
}

namespace session {

class BackGround : public engine::Component {
public:
    // The pictures (none: a plain green table).
    void Setup(const gameui::ArtSet* art);
    // Shows the chosen background again for the current orientation.
    void SetBackGround(int position);
    int Shown() const { return _shown; }

protected:
    void Update() override;

private:
    const gameui::ArtSet* _art = nullptr;
    int _shown = -1;    // the picture shown
    int _position = -1; // the choice it was shown for
    bool _isVertical = true;
};

} // namespace session
