/*
 * Trees of UI nodes are turned into draw lists, and the tests check which nodes appear, in what
 * order, and with what colour, texture, mesh and text. A test builds its nodes, calls Frame() and
 * then reads BuildDrawList(), and does both again after a change. Nodes are placed with y up from
 * the bottom of the screen while meshes come out in window pixels with y down, so an expected y is
 * 800 minus the height on screen. WideMeasurer and Dots plug in text metrics and a graphic of the
 * tests' own.
 */
#include "UiFixture.h"

namespace uitest {
namespace {

using DrawListTest = UiFixture;

// Keeps the order of the list, so one comparison covers both which nodes are drawn and when.
std::vector<std::string> Names(const std::vector<UiDrawItem>& items) {
    std::vector<std::string> out;
    for (const auto& i : items) out.push_back(i.node->Name());
    return out;
}

TEST_F(DrawListTest, HierarchyOrderGroupsAndCanvases) {
    GameObject* back = Box("Back", nullptr, 0, 0, 1000, 800);
    GameObject* panel = Box("Panel", nullptr, 100, 100, 300, 300);
    GameObject* child = Box("Child", panel, 10, 10, 50, 50);
    GameObject* hidden = Box("Hidden", panel, 10, 10, 50, 50);
    // Inactive under an active parent, so it must be missing from the list although Panel and
    // Child are in it.
    hidden->SetActive(false);
    // The group's alpha multiplies into its own node and those below: Panel gets 1 * 0.5 = 0.5 and
    // Child 0.8 * 0.5 = 0.4.
    panel->AddComponent<CanvasGroup>()->alpha = 0.5f;
    child->GetComponent<Image>()->SetColor({1, 0, 0, 0.8f});
    GameObject* overlay = engine.CreateObject("Overlay");
    // Puts this canvas after the fixture's, so Top stays last whatever the order of the nodes in
    // the other one.
    overlay->AddComponent<Canvas>()->sortingOrder = 1;
    Box("Top", overlay, 0, 0, 10, 10);
    GameObject* gone = Box("Gone", nullptr, 0, 0, 10, 10);
    gone->GetComponent<Image>()->SetColor(Color::Clear()); // invisible: not drawn
    (void)back;
    Frame();

    auto items = ui->BuildDrawList();
    EXPECT_EQ(Names(items), (std::vector<std::string>{"Back", "Panel", "Child", "Top"}));
    EXPECT_FLOAT_EQ(items[1].color.a, 0.5f);
    EXPECT_FLOAT_EQ(items[2].color.a, 0.4f);
    EXPECT_FLOAT_EQ(items[2].mesh.vertices[0].color.r, 1);
    // Window pixels: the child's lower-left corner (110, 110) is 690 from the top.
    EXPECT_EQ(items[2].mesh.vertices[0].position, (Vector2{110, 690}));
    EXPECT_TRUE(items[2].texture.empty());

    // Sibling order is draw order.
    RectTransform::Of(panel)->SetAsFirstSibling();
    Frame();
    // A subtree moves as a whole: Child goes with Panel, and both now lie under Back.
    EXPECT_EQ(Names(ui->BuildDrawList()), (std::vector<std::string>{"Panel", "Child", "Back", "Top"}));
}

TEST_F(DrawListTest, SpritesAndScaleReachTheMesh) {
    auto* scaler = canvasObject->AddComponent<CanvasScaler>();
    scaler->referenceResolution = {500, 400}; // canvas units are 2 pixels
    GameObject* pic = Box("Pic", nullptr, 10, 10, 100, 50);
    auto sprite = std::make_shared<Sprite>();
    sprite->texture = "cards";
    sprite->textureWidth = 100;
    sprite->textureHeight = 100;
    sprite->region = {0, 0, 100, 100};
    pic->GetComponent<Image>()->SetSprite(sprite);
    Frame();
    const auto items = ui->BuildDrawList();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].texture, "cards");
    // The lower-left corner (10, 10) doubles to (20, 20), and 800 - 20 = 780. The opposite corner
    // (110, 60) doubles to (220, 120), which gives y = 680.
    EXPECT_EQ(items[0].mesh.vertices[0].position, (Vector2{20, 780}));
    EXPECT_EQ(items[0].mesh.vertices[2].position, (Vector2{220, 680}));
}

TEST_F(DrawListTest, TextCarriesItsLinesAndACacheKey) {
    // The box is 60 wide: "hello world" fits on a line of size 10, and "foo" has to wrap.
    GameObject* label = Node("Label").Anchor({0, 0}).Pivot({0, 0}).Position({100, 100}).Size({60, 100});
    auto* text = label->AddComponent<Text>();
    text->SetFont("DejaVuSans");
    text->SetFontSize(10);
    text->SetText("hello world foo");
    text->SetColor({0, 0, 1, 1});
    Frame();
    auto items = ui->BuildDrawList();
    ASSERT_EQ(items.size(), 1u);
    const UiDrawItem& item = items[0];
    EXPECT_EQ(item.kind, UiDrawItem::Kind::Text);
    ASSERT_EQ(item.textLayout.lines.size(), 2u);
    EXPECT_EQ(item.textLayout.lines[1].text, "foo");
    EXPECT_EQ(item.font, "DejaVuSans");
    EXPECT_EQ(item.textBoxSize, (Vector2{60, 100}));
    EXPECT_EQ(item.mesh.vertices[1].position, (Vector2{100, 800 - 200})); // top-left of the box

    // A copy to compare later lists with. The key must change with the text, or the old texture
    // would go on being shown, but not with the colour, or each tint would need a texture of its
    // own.
    const std::string key = item.textKey;
    const auto version = text->LayoutVersion();
    text->SetColor({1, 1, 1, 1}); // colour is a tint: same texture
    Frame();
    EXPECT_EQ(ui->BuildDrawList()[0].textKey, key);
    EXPECT_EQ(text->LayoutVersion(), version);
    text->SetText("hello");
    Frame();
    EXPECT_NE(ui->BuildDrawList()[0].textKey, key);
    EXPECT_NE(text->LayoutVersion(), version);
    // An empty text gives no item at all, rather than one with an empty layout.
    text->SetText("");
    Frame();
    EXPECT_TRUE(ui->BuildDrawList().empty());
}

// A measurer with other metrics changes the layout: the renderer's fonts take effect.
class WideMeasurer : public TextMeasurer {
public:
    // Each counted character is as wide as the font size, so "abcdefgh" at size 10 measures 80.
    float MeasureWidth(const std::string&, int size, std::string_view s) const override {
        return static_cast<float>(Utf8Length(s) * static_cast<std::size_t>(size));
    }
    float LineHeight(const std::string&, int size) const override { return static_cast<float>(size); }
};

TEST_F(DrawListTest, InstalledMeasurerIsUsed) {
    GameObject* label = Node("Label").Anchor({0, 0}).Pivot({0, 0}).Size({60, 100});
    auto* text = label->AddComponent<Text>();
    text->SetFontSize(10);
    text->SetText("abcdefgh");
    // No Frame() is called in this test: Layout() itself has to notice that the measurer has
    // changed.
    EXPECT_EQ(text->Layout().lines.size(), 1u);
    WideMeasurer wide;
    ui->SetTextMeasurer(&wide);
    // 80 does not fit into 60, and with no space to wrap at, the word itself is broken.
    EXPECT_EQ(text->Layout().lines.size(), 2u);
    // Null brings back the default metrics. It also takes out the pointer to wide, a local that is
    // gone when the test ends.
    ui->SetTextMeasurer(nullptr);
    EXPECT_EQ(text->Layout().lines.size(), 1u);
}

} // namespace
} // namespace uitest

namespace uitest {
namespace {

// A graphic of its own kind (as a particle emitter drawn in the UI would be).
class Dots : public Graphic {
public:
    bool PopulateMesh(UiMesh& mesh, std::string& texture, const Color& color) const override {
        texture = "dot";
        // Corners are in the node's own space; the draw list carries them to window pixels.
        mesh.AddQuad({0, 0}, {4, 4}, {0, 1}, {1, 0}, color);
        mesh.AddQuad({10, 0}, {14, 4}, {0, 1}, {1, 0}, color);
        return true;
    }
};

TEST_F(DrawListTest, CustomGraphicsDrawInHierarchyOrder) {
    GameObject* a = Box("A", nullptr, 0, 0, 10, 10);
    GameObject* fx = Node("Fx").Anchor({0, 0}).Pivot({0, 0}).Position({100, 100}).Size({10, 10});
    fx->AddComponent<Dots>()->raycastTarget = false;
    (void)a;
    Frame();
    const auto items = ui->BuildDrawList();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[1].texture, "dot");
    // Both quads share one item: two triangles each, so 2 * 6 indices.
    EXPECT_EQ(items[1].mesh.indices.size(), 12u);
    // Vertex 4 is the first of the second quad: (10, 0) plus the node's (100, 100) is (110, 100),
    // and 800 - 100 = 700.
    EXPECT_EQ(items[1].mesh.vertices[4].position, (Vector2{110, 700}));
    // The point lies inside Fx, which has raycastTarget off, and outside A, which ends at 10.
    EXPECT_EQ(ui->RaycastAll({101, 101}).size(), 0u);
}

} // namespace
} // namespace uitest
