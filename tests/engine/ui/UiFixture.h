#pragma once
// A small UI scene for the tests: an engine, its UI system and a root canvas covering a
// 1000 × 800 screen at scale 1.

#include "engine/core/Engine.h"
#include "engine/ui/Ui.h"
#include "engine/ui/UiBuilder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace uitest {

using namespace engine;

class UiFixture : public ::testing::Test {
public:
    void SetUp() override {
        ui = &UiSystem::Of(engine);
        ui->GetInput().PushResize(1000, 800);
        canvasObject = engine.CreateObject("Canvas");
        canvas = canvasObject->AddComponent<Canvas>();
        Frame();
    }

    void Frame() { engine.Step(1.0 / 60); }

    // Destroys every object but the UI system and builds the canvas again.
    void Rebuild() {
        for (GameObject* root : engine.RootObjects())
            if (root->Name() != "UiSystem") engine.Destroy(root);
        Frame();
        SetUp();
    }

    // A node with a rect transform under parent (the canvas when null).
    NodeBuilder Node(const std::string& name, GameObject* parent = nullptr) {
        return UiBuilder(engine, canvasObject).Node(name, parent);
    }

    // An image filling the rectangle [x, x + w] × [y, y + h] of its parent, measured from the
    // parent's lower-left corner.
    GameObject* Box(const std::string& name, GameObject* parent, float x, float y, float w, float h) {
        return Node(name, parent).Anchor({0, 0}).Pivot({0, 0}).Position({x, y}).Size({w, h}).Image();
    }

    // Pointer events at screen coordinates (y up); the input takes window coordinates (y down).
    void Down(float x, float y, int id = 0) {
        ui->GetInput().PushPointerDown(id, x, 800 - y);
        Frame();
    }
    void Move(float x, float y, int id = 0) {
        ui->GetInput().PushPointerMove(id, x, 800 - y);
        Frame();
    }
    void Up(float x, float y, int id = 0) {
        ui->GetInput().PushPointerUp(id, x, 800 - y);
        Frame();
    }

    Engine engine;
    UiSystem* ui = nullptr;
    GameObject* canvasObject = nullptr;
    Canvas* canvas = nullptr;
};

// Records every pointer event it receives as "<event>:<object name>".
class Recorder : public Component,
                 public IPointerDownHandler,
                 public IPointerUpHandler,
                 public IPointerClickHandler,
                 public IBeginDragHandler,
                 public IDragHandler,
                 public IEndDragHandler {
public:
    explicit Recorder(std::vector<std::string>* log) : _log(log) {}
    void OnPointerDown(PointerEventData&) override { Add("down"); }
    void OnPointerUp(PointerEventData&) override { Add("up"); }
    void OnPointerClick(PointerEventData&) override { Add("click"); }
    void OnBeginDrag(PointerEventData&) override { Add("begin"); }
    void OnDrag(PointerEventData& e) override {
        Add("drag");
        lastDragPosition = e.position;
    }
    void OnEndDrag(PointerEventData&) override { Add("end"); }
    Vector2 lastDragPosition;

private:
    void Add(const char* what) { _log->push_back(std::string(what) + ":" + GetGameObject().Name()); }
    std::vector<std::string>* _log;
};

} // namespace uitest
