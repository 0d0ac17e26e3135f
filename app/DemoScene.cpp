#include "app/DemoScene.h"

#include "engine/audio/Audio.h"
#include "engine/ui/ParticleSystem.h"
#include "engine/raster/TextureStore.h"
#include "engine/tween/UiTweens.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Ui.h"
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
    Engine& engine;
    const Art& art;
    Text* status = nullptr;
    AudioSource sound = Audio::Default().CreateSource();
    ParticleSystem* sparks = nullptr;

    void Say(const std::string& line) {
        if (status) status->SetText(line);
    }
    void Play(const std::string& clip) {
        sound.SetClip(Audio::Default().Clip(clip));
        sound.Play();
    }

    GameObject* Node(const std::string& name, GameObject* parent, Vector2 anchorMin, Vector2 anchorMax, Vector2 pivot,
                     Vector2 position, Vector2 size) {
        GameObject* o = engine.CreateObject(name, parent);
        RectTransform& rt = RectTransform::Ensure(*o);
        rt.SetAnchors(anchorMin, anchorMax);
        rt.SetPivot(pivot);
        rt.SetAnchoredPosition(position);
        rt.SetSizeDelta(size);
        return o;
    }
    // A node that fills its parent.
    GameObject* Fill(const std::string& name, GameObject* parent) {
        return Node(name, parent, {0, 0}, {1, 1}, {0.5f, 0.5f}, {}, {});
    }
    // A node laid out by its parent's layout group.
    GameObject* Item(const std::string& name, GameObject* parent, float preferredWidth, float preferredHeight) {
        GameObject* o = Node(name, parent, {0, 1}, {0, 1}, {0.5f, 0.5f}, {}, {preferredWidth, preferredHeight});
        auto* le = o->AddComponent<LayoutElement>();
        le->preferredWidth = preferredWidth;
        le->preferredHeight = preferredHeight;
        return o;
    }
    Image* Picture(GameObject* o, const SpritePtr& sprite, Color color = Color::White(), bool sliced = false) {
        auto* image = o->AddComponent<Image>();
        image->SetSprite(sprite);
        image->SetColor(color);
        if (sliced) image->SetType(ImageType::Sliced);
        return image;
    }
    Text* Label(GameObject* o, const std::string& text, int size, Color color,
                TextAnchor alignment = TextAnchor::MiddleCenter, const std::string& font = "DejaVuSans-Bold") {
        auto* label = o->AddComponent<Text>();
        label->SetText(text);
        label->SetFont(font);
        label->SetFontSize(size);
        label->SetColor(color);
        label->SetAlignment(alignment);
        label->raycastTarget = false;
        return label;
    }

    void Build();
    void BuildCards(GameObject* canvas);
    void BuildControls(GameObject* canvas);
    void BuildScrollList(GameObject* canvas);
    void BuildEffects(GameObject* canvas);
};

void Demo::Build() {
    GameObject* canvasObject = engine.CreateObject("Canvas");
    canvasObject->AddComponent<Canvas>();
    auto* scaler = canvasObject->AddComponent<CanvasScaler>();
    scaler->referenceResolution = {1080, 1920};
    scaler->matchWidthOrHeight = 0.5f;

    Picture(Fill("Table", canvasObject), art.cards.backgroundPortrait[0])->raycastTarget = false;
    Label(Node("Title", canvasObject, {0, 1}, {1, 1}, {0.5f, 1}, {0, -40}, {0, 90}), "Klondike: engine demo", 60,
          Color(1, 1, 1));
    BuildCards(canvasObject);
    BuildControls(canvasObject);
    BuildScrollList(canvasObject);
    BuildEffects(canvasObject);
    GameObject* statusBar = Node("Status", canvasObject, {0, 0}, {1, 0}, {0.5f, 0}, {0, 30}, {-80, 80});
    Picture(statusBar, art.widgets.panel, Color(0, 0, 0, 0.45f), true)->raycastTarget = false;
    status = Label(Fill("StatusText", statusBar), "Tap a button, the toggle or the field", 34, Color(1, 1, 1),
                   TextAnchor::MiddleCenter, "DejaVuSans");
}

void Demo::BuildCards(GameObject* canvas) {
    // A row of painted cards in a horizontal layout group; the last shows a back.
    GameObject* row = Node("Cards", canvas, {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -160}, {1000, 250});
    auto* layout = row->AddComponent<HorizontalLayoutGroup>();
    layout->spacing = 20;
    layout->childAlignment = TextAnchor::MiddleCenter;
    layout->childForceExpandWidth = false;
    layout->childForceExpandHeight = false;
    const auto& classic = art.cards.cardFaceGroups[0];
    const auto& large = art.cards.cardFaceGroups[1];
    const SpritePtr sprites[] = {classic.faces[3 * 13 + 0], classic.faces[1 * 13 + 12], classic.faces[2 * 13 + 11],
                                 large.faces[0 * 13 + 9], art.cards.cardbackHiResolurion[0]};
    int i = 0;
    for (const SpritePtr& sprite : sprites) Picture(Item("Card" + std::to_string(i++), row, 180, 250), sprite);

    // A card that keeps moving: a yoyo of rotation and scale on the game clock.
    GameObject* dancer = Node("Dancer", canvas, {0.5f, 1}, {0.5f, 1}, {0.5f, 0.5f}, {-380, -600}, {180, 250});
    Picture(dancer, classic.faces[1 * 13 + 0]);
    RectTransform& rt = RectTransform::Ensure(*dancer);
    rt.SetLocalRotation(-8);
    TweenRotation(rt, 8, 1.2)->SetEase(Ease::OutCubic).SetLoops(-1, LoopType::Yoyo);
    TweenScale(rt, {1.08f, 1.08f}, 0.6)->SetLoops(-1, LoopType::Yoyo);
    // A back that slides in and out.
    GameObject* slider = Node("Slider", canvas, {0.5f, 1}, {0.5f, 1}, {0.5f, 0.5f}, {-380, -900}, {180, 250});
    Picture(slider, art.cards.cardbackHiResolurion[1]);
    TweenAnchoredPosition(RectTransform::Ensure(*slider), {-160, -900}, 1.5)
        ->SetEase(Ease::InCubic)
        .SetLoops(-1, LoopType::Yoyo);
}

void Demo::BuildControls(GameObject* canvas) {
    // A 9-slice panel with a vertical layout of a button, a toggle, a text field and a progress bar.
    GameObject* panel = Node("Controls", canvas, {0.5f, 1}, {0.5f, 1}, {0, 1}, {-180, -460}, {520, 560});
    Picture(panel, art.widgets.panel, Color(1, 1, 1, 0.92f), true);
    auto* column = panel->AddComponent<VerticalLayoutGroup>();
    column->padding = RectOffset{30, 30, 30, 30};
    column->spacing = 24;
    column->childForceExpandHeight = false;

    GameObject* button = Item("Button", panel, 460, 110);
    Image* buttonImage = Picture(button, art.widgets.button, Color(0.2f, 0.55f, 0.95f), true);
    auto* click = button->AddComponent<Button>();
    click->SetTargetGraphic(buttonImage);
    Label(Fill("Label", button), "New game", 44, Color(1, 1, 1));
    click->onClick.Add([this] {
        Say("Button clicked");
        Play("buttonClick");
        if (sparks) sparks->Burst(40);
    });

    GameObject* toggleRow = Item("Toggle", panel, 460, 80);
    GameObject* box = Node("Box", toggleRow, {0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {0, 0}, {72, 72});
    Image* boxImage = Picture(box, art.widgets.panel, Color(0.85f, 0.85f, 0.88f), true);
    GameObject* check = Node("Check", box, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {56, 56});
    Image* checkImage = Picture(check, art.widgets.check, Color(0.1f, 0.6f, 0.25f));
    Label(Node("Label", toggleRow, {0, 0}, {1, 1}, {0, 0.5f}, {100, 0}, {-100, 0}), "Sound", 40,
          Color(0.15f, 0.15f, 0.2f), TextAnchor::MiddleLeft);
    auto* toggle = toggleRow->AddComponent<Toggle>();
    toggle->SetTargetGraphic(boxImage);
    toggle->SetGraphic(checkImage);
    toggle->SetIsOnWithoutNotify(true);
    toggle->onValueChanged.Add([this](bool on) {
        Say(on ? "Sound on" : "Sound off");
        Play(on ? "up_1" : "down_1");
    });

    GameObject* field = Item("Field", panel, 460, 90);
    Image* fieldImage = Picture(field, art.widgets.panel, Color(0.93f, 0.93f, 0.96f), true);
    GameObject* fieldText = Node("Text", field, {0, 0}, {1, 1}, {0.5f, 0.5f}, {}, {-40, -20});
    Text* typed = Label(fieldText, "", 38, Color(0.1f, 0.1f, 0.15f), TextAnchor::MiddleLeft, "DejaVuSans");
    Text* hint = Label(Node("Placeholder", field, {0, 0}, {1, 1}, {0.5f, 0.5f}, {}, {-40, -20}), "Your name", 38,
                       Color(0.5f, 0.5f, 0.55f), TextAnchor::MiddleLeft, "DejaVuSans");
    auto* input = field->AddComponent<InputField>();
    input->SetTargetGraphic(fieldImage);
    input->SetTextComponent(typed);
    input->SetPlaceholder(hint);
    input->characterLimit = 16;
    input->onEndEdit.Add(
        [this](const std::string& text) { Say("Hello, " + (text.empty() ? std::string("nobody") : text)); });

    GameObject* bar = Item("Progress", panel, 460, 56);
    Picture(bar, art.widgets.bar, Color(0.75f, 0.75f, 0.8f), true);
    GameObject* fill = Fill("Fill", bar);
    Image* fillImage = Picture(fill, nullptr, Color(0.95f, 0.7f, 0.15f));
    fillImage->SetType(ImageType::Filled);
    fillImage->SetFillAmount(0.65f);
    Label(Fill("Percent", bar), "65 %", 32, Color(0.15f, 0.1f, 0.05f));

    // Medals in a grid.
    GameObject* medals = Item("Medals", panel, 460, 100);
    auto* grid = medals->AddComponent<GridLayoutGroup>();
    grid->cellSize = {96, 96};
    grid->spacing = {20, 0};
    grid->constraint = GridLayoutGroup::Constraint::FixedRowCount;
    grid->constraintCount = 1;
    grid->childAlignment = TextAnchor::MiddleCenter;
    for (std::size_t m = 0; m < art.cards.medal.size(); ++m) {
        GameObject* medal = Node("Medal" + std::to_string(m), medals, {0, 1}, {0, 1}, {0.5f, 0.5f}, {}, {96, 96});
        Picture(medal, art.cards.medal[m]);
    }
}

void Demo::BuildScrollList(GameObject* canvas) {
    // A scroll view: a clipping viewport over a taller column of rows.
    GameObject* view = Node("Scroll", canvas, {0.5f, 1}, {0.5f, 1}, {0, 1}, {-180, -1060}, {520, 330});
    Picture(view, art.widgets.panel, Color(0.05f, 0.1f, 0.2f, 0.8f), true);
    GameObject* viewport = Node("Viewport", view, {0, 0}, {1, 1}, {0.5f, 0.5f}, {}, {-24, -24});
    viewport->AddComponent<RectMask2D>();
    Picture(viewport, nullptr, Color(1, 1, 1, 0.0f)); // catches the drags over the gaps
    viewport->GetComponent<Image>()->raycastTarget = true;
    GameObject* content = Node("Content", viewport, {0, 1}, {1, 1}, {0.5f, 1}, {}, {0, 0});
    auto* column = content->AddComponent<VerticalLayoutGroup>();
    column->spacing = 6;
    column->childForceExpandHeight = false;
    auto* fitter = content->AddComponent<ContentSizeFitter>();
    fitter->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
    for (int i = 1; i <= 12; ++i) {
        GameObject* row = Item("Row" + std::to_string(i), content, 496, 64);
        Picture(row, nullptr, i % 2 ? Color(1, 1, 1, 0.12f) : Color(1, 1, 1, 0.05f));
        Label(Fill("Text", row), "Scroll row " + std::to_string(i), 34, Color(0.9f, 0.95f, 1), TextAnchor::MiddleCenter,
              "DejaVuSans");
    }
    auto* scroll = view->AddComponent<ScrollRect>();
    scroll->horizontal = false;
    scroll->SetViewport(&RectTransform::Ensure(*viewport));
    scroll->SetContent(&RectTransform::Ensure(*content));
}

void Demo::BuildEffects(GameObject* canvas) {
    // An alpha group at half strength over a colour block.
    GameObject* faded = Node("Faded", canvas, {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {-200, 140}, {600, 120});
    faded->AddComponent<CanvasGroup>()->alpha = 0.5f;
    Picture(faded, art.widgets.panel, Color(0.8f, 0.2f, 0.3f), true);
    Label(Fill("Text", faded), "Alpha group at 0.5", 40, Color(1, 1, 1));
    // Sparks rising from the lower right; the button bursts more.
    GameObject* emitter = Node("Sparks", canvas, {1, 0}, {1, 0}, {0.5f, 0.5f}, {-170, 260}, {10, 10});
    sparks = emitter->AddComponent<ParticleSystem>();
    sparks->SetSprite(art.widgets.spark);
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
    return engine.AddScene(kDemoScene, [&art](Engine& e) {
        // The demo object lives as long as the scene: its state sits in a component.
        struct Holder : Component {
            std::unique_ptr<Demo> demo;
        };
        GameObject* root = e.CreateObject("Demo");
        auto* holder = root->AddComponent<Holder>();
        holder->demo = std::make_unique<Demo>(Demo{e, art});
        holder->demo->Build();
    });
}

} // namespace demo
