/*
 * Taps and frames drive a real drop-down and a sprite renderer on the fixture's canvas, and the
 * resulting nodes, values and draw lists are checked. The drop-down tests build one control
 * through a shared maker, find the opened list's nodes by name, tap at their computed middles and
 * compare what the change listener recorded. The sprite test works out corners and texture
 * coordinates by hand and compares them with the mesh.
 */
#include "UiFixture.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/SpriteRenderer.h"

namespace uitest {
namespace {

class DropdownTest : public UiFixture {
public:
    // A drop-down 300 × 60 with its lower-left corner at (x, y), a caption child and three options.
    Dropdown* Make(float x, float y) {
        GameObject* o = Box("Languages", nullptr, x, y, 300, 60);
        auto* d = o->AddComponent<Dropdown>();
        d->itemHeight = 50;
        // The caption starts empty, so text read from it later was put there by the drop-down.
        d->SetCaption(Node("Caption", o).Fill().Text("", 30).Get<Text>());
        d->SetOptions({"English", "Русский", "Deutsch"});
        // The listener joins after the options are set, so changes starts empty and holds only
        // what a test causes.
        d->onValueChanged.Add([this](int i) { changes.push_back(i); });
        Frame();
        return d;
    }
    void Tap(float x, float y) {
        Down(x, y);
        Up(x, y);
    }
    // Searches depth first in child order and returns the first live match, or null. A destroyed
    // node is not accepted as a match, though its children are still visited.
    GameObject* Find(const std::string& name, GameObject* root = nullptr) {
        if (!root) root = canvasObject;
        if (root->Name() == name && !root->IsDestroyed()) return root;
        for (GameObject* c : root->Children())
            if (GameObject* f = Find(name, c)) return f;
        return nullptr;
    }
    // The middle of a node in screen coordinates.
    Vector2 Middle(GameObject* o) {
        // Corners 0 and 2 are diagonal opposites, so their average is the centre.
        auto c = RectTransform::Ensure(*o).GetWorldCorners();
        return {(c[0].x + c[2].x) / 2, (c[0].y + c[2].y) / 2};
    }
    std::vector<int> changes;
};

TEST_F(DropdownTest, ATapOpensTheListAndATapOnAnOptionSelectsItAndClosesIt) {
    Dropdown* d = Make(100, 500);
    EXPECT_EQ(d->Value(), 0);
    EXPECT_EQ(d->Caption()->GetText(), "English");
    Tap(250, 530);
    ASSERT_TRUE(d->IsExpanded());
    // The list hangs under the control, one row per option, drawn over everything.
    GameObject* item2 = Find("Item 2");
    ASSERT_NE(item2, nullptr);
    EXPECT_NEAR(Middle(Find("Item 0")).y, 500 - 25, 4);
    EXPECT_NEAR(Middle(item2).x, 250, 1);
    // The last entry is drawn last and so lies on top; it must be a child of the last row.
    EXPECT_EQ(ui->BuildDrawList().back().node->Parent(), item2);
    Vector2 at = Middle(Find("Item 1"));
    Tap(at.x, at.y);
    EXPECT_FALSE(d->IsExpanded());
    EXPECT_EQ(d->Value(), 1);
    EXPECT_EQ(d->Caption()->GetText(), "Русский");
    EXPECT_EQ(changes, (std::vector<int>{1}));
    Frame();
    EXPECT_EQ(Find("Blocker"), nullptr);

    // The same option again raises nothing; a tap beside the list only closes it.
    Tap(250, 530);
    at = Middle(Find("Item 1"));
    Tap(at.x, at.y);
    Tap(250, 530);
    Tap(900, 100);
    EXPECT_FALSE(d->IsExpanded());
    EXPECT_EQ(changes, (std::vector<int>{1}));
}

// The control spans y 40 to 100, so three rows of 50 need 150 units where only 40 are free below.
// The list goes above 100, with Item 0 still its top row.
TEST_F(DropdownTest, TheListOpensAboveWhenTheCanvasEndsBelow) {
    Make(100, 40);
    Tap(250, 70);
    GameObject* item0 = Find("Item 0");
    ASSERT_NE(item0, nullptr);
    EXPECT_GT(Middle(item0).y, 100);
    EXPECT_GT(Middle(item0).y, Middle(Find("Item 2")).y);
}

TEST_F(DropdownTest, ValuesAreKeptInsideTheOptions) {
    Dropdown* d = Make(100, 500);
    // With three options the last index is 2, so 7 becomes 2 and the listener hears the clamped
    // value. The -3 below becomes 0 in silence.
    d->SetValue(7);
    EXPECT_EQ(d->Value(), 2);
    d->SetValueWithoutNotify(-3);
    EXPECT_EQ(d->Value(), 0);
    EXPECT_EQ(changes, (std::vector<int>{2}));
    d->SetValue(2);
    // Index 2 no longer exists with a single option, so the choice falls back to 0 and the caption
    // follows. No options at all gives -1.
    d->SetOptions({"one"});
    EXPECT_EQ(d->Value(), 0);
    EXPECT_EQ(d->Caption()->GetText(), "one");
    d->ClearOptions();
    EXPECT_EQ(d->Value(), -1);
    EXPECT_EQ(d->Caption()->GetText(), "");
    Tap(250, 530);
    EXPECT_FALSE(d->IsExpanded()) << "nothing to choose from";
}

TEST_F(DropdownTest, AnOpenListGoesWithTheControl) {
    Dropdown* d = Make(100, 500);
    Tap(250, 530);
    ASSERT_TRUE(d->IsExpanded());
    d->GetGameObject().SetActive(false);
    Frame();
    EXPECT_EQ(Find("Blocker"), nullptr);
}

using SpriteRendererTest = UiFixture;

TEST_F(SpriteRendererTest, DrawsTheSpriteAtItsOwnSizeOnThePivotWhateverTheRectangle) {
    auto sprite = std::make_shared<Sprite>();
    sprite->texture = "flags";
    sprite->textureWidth = 200;
    sprite->textureHeight = 100;
    sprite->region = Rect(100, 0, 100, 50);
    sprite->pixelsPerUnit = 2; // 50 × 25 units
    // The 10 × 10 rectangle differs from the sprite's own size, so a mesh built from it would miss
    // the corners expected below.
    GameObject* o = Node("Flag").Anchor({0, 0}).Pivot({0.5f, 0.5f}).Position({300, 200}).Size({10, 10});
    auto* r = o->AddComponent<SpriteRenderer>();
    Frame();
    EXPECT_TRUE(ui->BuildDrawList().empty()) << "nothing without a sprite";
    r->SetSprite(sprite);
    RectTransform::Ensure(*o).SetLocalScale({2, 2});
    Frame();
    auto items = ui->BuildDrawList();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].texture, "flags");
    const auto& v = items[0].mesh.vertices;
    ASSERT_EQ(v.size(), 4u);
    // Lower-left corner: (300 - 50, 200 - 25) on screen, 800 - 175 from the top; it shows the
    // region's lower-left texel.
    EXPECT_EQ(v[0].position, (Vector2{250, 625}));
    // Upper-right corner: the scale of 2 makes 50 × 25 into 100 × 50, giving 300 + 50 across and
    // 800 - (200 + 25) = 575 down.
    EXPECT_EQ(v[2].position, (Vector2{350, 575}));
    // The region starts at 100 of 200 texels, so u runs from 0.5 to 1. Its lower edge is at 50 of
    // 100, so v is 0.5 there and 0 at the top.
    EXPECT_EQ(v[0].uv, (Vector2{0.5f, 0.5f}));
    EXPECT_EQ(v[2].uv, (Vector2{1.0f, 0.0f}));
    EXPECT_TRUE(ui->RaycastAll({300, 200}).empty()) << "takes no pointer hits";

    // Flipping exchanges u between the left and right edges, so the lower-left vertex now takes
    // 1.0 while its v stays 0.5.
    r->flipX = true;
    Frame();
    items = ui->BuildDrawList();
    EXPECT_EQ(items[0].mesh.vertices[0].uv, (Vector2{1.0f, 0.5f}));
}

} // namespace
} // namespace uitest
