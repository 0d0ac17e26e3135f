/*
 * Paints the card and widget art once and registers a scene that shows it in working widgets. Each
 * time the scene is built, a fresh Demo object lays out one canvas: cards, controls, scroll list,
 * effects and lastly the status line. The widgets' callbacks hold a raw pointer to that object and
 * use it to write the status text, play a clip or burst the sparks. A component on the scene's
 * root object owns it, while the art is shared and stays alive until the program exits.
 */
#include "app/DemoScene.h"

#include "engine/audio/Audio.h"
#include "engine/raster/TextureStore.h"
#include "engine/tween/UiTweens.h"
#include "engine/ui/ParticleSystem.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Ui.h"
#include "engine/ui/UiBuilder.h"
#include "game/ui/art/CardArt.h"
#include "game/ui/art/WidgetArt.h"

#include <memory>
#include <string>

namespace demo {

using namespace engine;

namespace {

struct Art {
    gameui::ArtSet cards;
    gameui::WidgetArt widgets;
};

// Painting happens on the first call; later calls return the same object, so references to it stay
// valid until static objects are destroyed at exit. The fonts and the painter are locals, so only
// the two finished sets are kept.
const Art& PaintedArt() {
    static std::unique_ptr<Art> art;
    if (!art) {
        art = std::make_unique<Art>();
        Fonts fonts;
        gameui::CardArtPainter painter(fonts);
        art->cards = painter.PaintAll(Textures());
        art->widgets = gameui::PaintWidgetArt(Textures());
    }
    return *art;
}

// The demo's widgets talk to one status line and one sound source.
struct Demo {
    // Must stay declared before the builder below, whose initializer reads it: members are
    // initialized in declaration order.
    Engine& engine;
    const Art& art;
    Text* status = nullptr;
    AudioSource sound = Audio::Default().CreateSource();
    ParticleSystem* sparks = nullptr;
    UiBuilder ui{engine};

    void Say(const std::string& line) {
        if (status) status->SetText(line);
    }
    void Play(const std::string& clip) {
        sound.SetClip(Audio::Default().Clip(clip));
        sound.Play();
    }

    void Build();
    void BuildCards(GameObject* canvas);
    void BuildControls(GameObject* canvas);
    void BuildScrollList(GameObject* canvas);
    void BuildEffects(GameObject* canvas);
};

constexpr const char* kBold = "DejaVuSans-Bold";
constexpr const char* kRegular = "DejaVuSans";

void Demo::Build() {
    GameObject* canvasObject = engine.CreateObject("Canvas");
    canvasObject->AddComponent<Canvas>();
    auto* scaler = canvasObject->AddComponent<CanvasScaler>();
    // Positions and sizes in this scene are in units of a 1080 by 1920 portrait screen; 0.5 weighs
    // the width and the height equally when the canvas is fitted to another shape.
    scaler->referenceResolution = {1080, 1920};
    scaler->matchWidthOrHeight = 0.5f;

    // Made first so that the later nodes lie over it, and without raycasts so that it takes no
    // pointer input.
    ui.Node("Table", canvasObject).Fill().Image(art.cards.backgroundPortrait[0]).NoRaycast();
    ui.Node("Title", canvasObject)
        .Anchors({0, 1}, {1, 1})
        .Pivot({0.5f, 1})
        .Position({0, -40})
        .Size({0, 90})
        .Text("Klondike: engine demo", 60)
        .Font(kBold);
    BuildCards(canvasObject);
    BuildControls(canvasObject);
    BuildScrollList(canvasObject);
    BuildEffects(canvasObject);
    // The anchors stretch across the canvas, so the width is relative to it: -80 leaves 40 units
    // free on each side, or 1000 of 1080.
    NodeBuilder statusBar = ui.Node("Status", canvasObject)
                                .Anchors({0, 0}, {1, 0})
                                .Pivot({0.5f, 0})
                                .Position({0, 30})
                                .Size({-80, 80})
                                .Image(art.widgets.panel, Color(0, 0, 0, 0.45f))
                                .Sliced()
                                .NoRaycast();
    status = statusBar.Child("StatusText")
                 .Fill()
                 .Text("Tap a button, the toggle or the field", 34)
                 .Font(kRegular)
                 .Get<Text>();
}

void Demo::BuildCards(GameObject* canvas) {
    // A row of painted cards in a horizontal layout group; the last shows a back.
    NodeBuilder row = ui.Node("Cards", canvas)
                          .Anchor({0.5f, 1})
                          .Pivot({0.5f, 1})
                          .Position({0, -160})
                          .Size({1000, 250})
                          .Row(20)
                          .ChildAlignment(TextAnchor::MiddleCenter);
    const auto& classic = art.cards.cardFaceGroups[0];
    const auto& large = art.cards.cardFaceGroups[1];
    // Faces lie in blocks of 13, so the index is block * 13 + place: 3 * 13 + 0 = 39 and 1 * 13 +
    // 12 = 25. Five cards 180 wide with four gaps of 20 take 980 of the row's 1000 units.
    const SpritePtr sprites[] = {classic.faces[3 * 13 + 0], classic.faces[1 * 13 + 12], classic.faces[2 * 13 + 11],
                                 large.faces[0 * 13 + 9], art.cards.cardbackHiResolurion[0]};
    int i = 0;
    for (const SpritePtr& sprite : sprites) row.Child("Card" + std::to_string(i++)).Preferred(180, 250).Image(sprite);

    // A card that keeps moving: a yoyo of rotation and scale on the game clock.
    RectTransform& rt = ui.Node("Dancer", canvas)
                            .Anchor({0.5f, 1})
                            .Position({-380, -600})
                            .Size({180, 250})
                            .Image(classic.faces[1 * 13 + 0])
                            .Rect();
    // The tween starts from the current angle, so -8 is set first and the card swings between -8
    // and 8. A swing there and back takes 2.4 seconds, in which the 0.6 second scale tween
    // completes two full pulses.
    rt.SetLocalRotation(-8);
    TweenRotation(rt, 8, 1.2)->SetEase(Ease::OutCubic).SetLoops(-1, LoopType::Yoyo);
    TweenScale(rt, {1.08f, 1.08f}, 0.6)->SetLoops(-1, LoopType::Yoyo);
    // A back that slides in and out.
    NodeBuilder slider = ui.Node("Slider", canvas)
                             .Anchor({0.5f, 1})
                             .Position({-380, -900})
                             .Size({180, 250})
                             .Image(art.cards.cardbackHiResolurion[1]);
    TweenAnchoredPosition(slider.Rect(), {-160, -900}, 1.5)->SetEase(Ease::InCubic).SetLoops(-1, LoopType::Yoyo);
}

// Width 520 less 30 of padding on each side leaves 460, the preferred width of each row in the
// panel. The status line and the sparks do not exist yet when this runs, so the callbacks look
// them up through the Demo object when they fire and check for null.
void Demo::BuildControls(GameObject* canvas) {
    // A 9-slice panel with a vertical layout of a button, a toggle, a text field and a progress bar.
    NodeBuilder panel = ui.Node("Controls", canvas)
                            .Anchor({0.5f, 1})
                            .Pivot({0, 1})
                            .Position({-180, -460})
                            .Size({520, 560})
                            .Image(art.widgets.panel, Color(1, 1, 1, 0.92f))
                            .Sliced()
                            .Column(24)
                            .Padding(RectOffset{30, 30, 30, 30})
                            .ExpandChildren(true, false);

    NodeBuilder button = panel.Child("Button")
                             .Preferred(460, 110)
                             .Image(art.widgets.button, Color(0.2f, 0.55f, 0.95f))
                             .Sliced()
                             .Button([this] {
                                 Say("Button clicked");
                                 Play("buttonClick");
                                 if (sparks) sparks->Burst(40);
                             });
    button.Child("Label").Fill().Text("New game", 44).Font(kBold);

    NodeBuilder toggleRow = panel.Child("Toggle").Preferred(460, 80);
    NodeBuilder box = toggleRow.Child("Box")
                          .Anchor({0, 0.5f})
                          .Pivot({0, 0.5f})
                          .Size({72, 72})
                          .Image(art.widgets.panel, Color(0.85f, 0.85f, 0.88f))
                          .Sliced();
    NodeBuilder check = box.Child("Check").Size({56, 56}).Image(art.widgets.check, Color(0.1f, 0.6f, 0.25f));
    toggleRow.Child("Label")
        .Fill()
        .Pivot({0, 0.5f})
        .Position({100, 0})
        .Size({-100, 0})
        .Text("Sound", 40, Color(0.15f, 0.15f, 0.2f))
        .Align(TextAnchor::MiddleLeft)
        .Font(kBold);
    auto* toggle = toggleRow.Add<Toggle>().Get<Toggle>();
    toggle->SetTargetGraphic(box.Get<Image>());
    toggle->SetGraphic(check.Get<Image>());
    // The starting state is set before the listener is added, so building the scene neither
    // changes the status line nor plays a clip.
    toggle->SetIsOnWithoutNotify(true);
    toggle->onValueChanged.Add([this](bool on) {
        Say(on ? "Sound on" : "Sound off");
        Play(on ? "up_1" : "down_1");
    });

    NodeBuilder field =
        panel.Child("Field").Preferred(460, 90).Image(art.widgets.panel, Color(0.93f, 0.93f, 0.96f)).Sliced();
    Text* typed = field.Child("Text")
                      .Fill()
                      .Size({-40, -20})
                      .Text("", 38, Color(0.1f, 0.1f, 0.15f))
                      .Align(TextAnchor::MiddleLeft)
                      .Font(kRegular)
                      .Get<Text>();
    Text* hint = field.Child("Placeholder")
                     .Fill()
                     .Size({-40, -20})
                     .Text("Your name", 38, Color(0.5f, 0.5f, 0.55f))
                     .Align(TextAnchor::MiddleLeft)
                     .Font(kRegular)
                     .Get<Text>();
    auto* input = field.Add<InputField>().Get<InputField>();
    input->SetTargetGraphic(field.Get<Image>());
    input->SetTextComponent(typed);
    input->SetPlaceholder(hint);
    input->characterLimit = 16;
    input->onEndEdit.Add(
        [this](const std::string& text) { Say("Hello, " + (text.empty() ? std::string("nobody") : text)); });

    NodeBuilder bar =
        panel.Child("Progress").Preferred(460, 56).Image(art.widgets.bar, Color(0.75f, 0.75f, 0.8f)).Sliced();
    Image* fillImage = bar.Child("Fill").Fill().Image(nullptr, Color(0.95f, 0.7f, 0.15f)).Get<Image>();
    fillImage->SetType(ImageType::Filled);
    // The amount and the 65 % label below are separate constants; a change to one needs the same
    // change to the other.
    fillImage->SetFillAmount(0.65f);
    bar.Child("Percent").Fill().Text("65 %", 32, Color(0.15f, 0.1f, 0.05f)).Font(kBold);

    // Medals in a grid.
    NodeBuilder medals = panel.Child("Medals").Preferred(460, 100).Add<GridLayoutGroup>();
    auto* grid = medals.Get<GridLayoutGroup>();
    grid->cellSize = {96, 96};
    grid->spacing = {20, 0};
    // A single row makes the medals run sideways: four cells take 4 * 96 + 3 * 20 = 444 of the 460
    // units, and five would need 560.
    grid->constraint = GridLayoutGroup::Constraint::FixedRowCount;
    grid->constraintCount = 1;
    grid->childAlignment = TextAnchor::MiddleCenter;
    for (std::size_t m = 0; m < art.cards.medal.size(); ++m)
        medals.Child("Medal" + std::to_string(m)).Anchor({0, 1}).Size({96, 96}).Image(art.cards.medal[m]);
}

// The viewport is 24 units smaller than the panel each way, so 496 by 306. Twelve rows of 64 with
// 11 gaps of 6 make 834, which leaves 528 units to scroll.
void Demo::BuildScrollList(GameObject* canvas) {
    // A scroll view: a clipping viewport over a taller column of rows.
    NodeBuilder view = ui.Node("Scroll", canvas)
                           .Anchor({0.5f, 1})
                           .Pivot({0, 1})
                           .Position({-180, -1060})
                           .Size({520, 330})
                           .Image(art.widgets.panel, Color(0.05f, 0.1f, 0.2f, 0.8f))
                           .Sliced();
    // The clear image catches the drags over the gaps.
    NodeBuilder viewport =
        view.Child("Viewport").Fill().Size({-24, -24}).Add<RectMask2D>().Image(nullptr, Color(1, 1, 1, 0.0f));
    NodeBuilder content = viewport.Child("Content")
                              .Anchors({0, 1}, {1, 1})
                              .Pivot({0.5f, 1})
                              .Size({0, 0})
                              .Column(6)
                              .ExpandChildren(true, false)
                              .Add<ContentSizeFitter>();
    // The content is created with height 0 and takes its height from the rows through this fit;
    // without it there would be nothing to scroll.
    content.Get<ContentSizeFitter>()->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
    for (int i = 1; i <= 12; ++i) {
        NodeBuilder row = content.Child("Row" + std::to_string(i))
                              .Preferred(496, 64)
                              .Image(nullptr, i % 2 ? Color(1, 1, 1, 0.12f) : Color(1, 1, 1, 0.05f));
        row.Child("Text").Fill().Text("Scroll row " + std::to_string(i), 34, Color(0.9f, 0.95f, 1)).Font(kRegular);
    }
    auto* scroll = view.Add<ScrollRect>().Get<ScrollRect>();
    scroll->horizontal = false;
    scroll->SetViewport(&viewport.Rect());
    scroll->SetContent(&content.Rect());
}

void Demo::BuildEffects(GameObject* canvas) {
    // An alpha group at half strength over a colour block.
    NodeBuilder faded = ui.Node("Faded", canvas)
                            .Anchor({0.5f, 0})
                            .Pivot({0.5f, 0})
                            .Position({-200, 140})
                            .Size({600, 120})
                            .Add<CanvasGroup>()
                            .Image(art.widgets.panel, Color(0.8f, 0.2f, 0.3f))
                            .Sliced();
    faded.Get<CanvasGroup>()->alpha = 0.5f;
    faded.Child("Text").Fill().Text("Alpha group at 0.5", 40).Font(kBold);
    // Sparks rising from the lower right; the button bursts more.
    sparks = ui.Node("Sparks", canvas)
                 .Anchor({1, 0})
                 .Position({-170, 260})
                 .Size({10, 10})
                 .Add<ParticleSystem>()
                 .Get<ParticleSystem>();
    sparks->SetSprite(art.widgets.spark);
    // The settings are in place before Play and Burst so that the first sparks use them. Gravity
    // works against the launch: a spark shot straight up at 250 turns after 250 / 500 = 0.5
    // seconds and one at 600 after 1.2, if it lives that long. The end colour has zero alpha, so
    // sparks fade out as they shrink.
    auto& s = sparks->Emitter().Settings();
    s.direction = 90;
    s.spread = 70;
    s.speedMin = 250;
    s.speedMax = 600;
    s.gravity = {0, -500};
    s.startSize = 44;
    s.endSize = 8;
    s.startColor = Color(1.0f, 0.85f, 0.3f);
    s.endColor = Color(1.0f, 0.35f, 0.1f, 0.0f);
    s.rate = 25;
    sparks->Play();
    sparks->Burst(20);
}

} // namespace

int AddDemoScene(Engine& engine) {
    const Art& art = PaintedArt();
    // Capturing the reference by reference binds to the static art object itself, so the lambda
    // stays valid after this function returns and each time the scene is built.
    return engine.AddScene(kDemoScene, [&art](Engine& e) {
        // The demo object lives as long as the scene: its state sits in a component.
        struct Holder : Component {
            // Goes away with the scene's root object; the widgets' callbacks point at it and must
            // not run afterwards.
            std::unique_ptr<Demo> demo;
        };
        GameObject* root = e.CreateObject("Demo");
        auto* holder = root->AddComponent<Holder>();
        // The object reaches its final place on the heap before Build runs, because the callbacks
        // made there keep its address.
        holder->demo = std::make_unique<Demo>(Demo{e, art});
        holder->demo->Build();
    });
}

} // namespace demo
