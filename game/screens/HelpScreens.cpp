/*
 * Builds the manual and the rules window once, both hidden, and later opens them through the
 * shared window stack. Build must run first, because showing, closing and the windows' own buttons
 * all use what it stores. The rules are reached from a button in the manual, and each back button
 * closes whatever window is on top of the stack.
 */
#include "game/screens/HelpScreens.h"

#include "engine/raster/TextureStore.h"
#include "engine/ui/Ui.h"
#include "engine/ui/UiBuilder.h"
#include "game/screens/Widgets.h"
#include "game/ui/art/HelpArt.h"
#include "kit/localization/ImageLocalizator.h"

namespace screens {

using namespace engine;

void HelpScreens::Build(Engine& engine, PopUpManager& windows) {
    // Stored before any window is made: MakeScreen reads both pointers.
    _engine = &engine;
    _windows = &windows;
    _manual = MakeScreen("ManualScreen", "txt_how_to_play", "txt_manual_text", "ButtonManualBack");
    // The banner is a picture of the scene in the player's language.
    UiBuilder ui(engine);
    NodeBuilder banner = ui.Node("Banner", _manual).Anchor({0.5f, 1}).Position({0, -220}).Size({640, 140});
    banner.Add<SpriteRenderer>().Add<kit::SpriteLocalizator>();
    banner.Get<kit::SpriteLocalizator>()->SetKey("img_help_banner");
    BottomButton(engine, "ButtonRules", _manual, "txt_rules", 1, 200, [this] { ShowRule(); });
    _rules = MakeScreen("RulesScreen", "txt_rules", "txt_rules_text", "ButtonRulesBack");
}

GameObject* HelpScreens::MakeScreen(const std::string& name, const std::string& headerKey, const std::string& textKey,
                                    const std::string& backName) {
    NodeBuilder window = ScreenWindow(*_engine, name, _windows->Holder(), headerKey);
    // The text is 780 units shorter than the window and moved down by 60, which leaves room for
    // the header and the bottom buttons.
    NodeBuilder text = window.Child("Text").Anchors({0, 0}, {1, 1}).Position({0, -60}).Size({-120, -780});
    KeyText(text, textKey, 34, "DejaVuSans");
    text.Align(TextAnchor::UpperLeft).Wrap();
    BottomButton(*_engine, backName, window, "txt_back", 2, 70, [this] { OnBack(); });
    window.Object()->SetActive(false);
    return window;
}

void HelpScreens::ShowManual() {
    if (!_bannersPainted) {
        // Drawn on first use, so a game that never opens the manual never paints them.
        _bannersPainted = true;
        Fonts fonts;
        // The banner has had its key since Build, but its pictures are painted only now, before
        // the window slides in.
        gameui::PaintHelpBanners(Textures(), fonts);
    }
    _windows->Show(_manual, Direction::FromRight);
}

void HelpScreens::ShowRule() {
    _windows->Show(_rules, Direction::FromRight);
}

} // namespace screens
