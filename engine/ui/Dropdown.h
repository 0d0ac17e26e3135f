#pragma once
// A drop-down list: a caption shows the selected option; a tap opens the list of every option over
// the rest of the canvas, a tap on an option selects it and closes the list, a tap beside the list
// closes it. The list lives only while it is open: a full-canvas "Blocker" under the root canvas,
// drawn over everything, holding "Dropdown List" with one button "Item <i>" per option, each with
// a child "Label". Main thread only.

#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"

#include <string>
#include <vector>

namespace engine {

class Dropdown : public Selectable, public IPointerClickHandler {
public:
    // Raised with the new index when the selection changes through a tap or SetValue.
    Event<int> onValueChanged{"Dropdown.onValueChanged"};

    // Looks of the list.
    float itemHeight = 90;
    int fontSize = 36;
    std::string font = "DejaVuSans-Bold";
    Color listColor{0.12f, 0.14f, 0.2f, 0.98f};
    Color itemColor{0.2f, 0.24f, 0.34f, 1};
    Color selectedColor{0.2f, 0.45f, 0.85f, 1};
    Color textColor = Color::White();

    const std::vector<std::string>& Options() const { return _options; }
    // Replaces the options; the selection is kept when still in range, else it becomes 0 (-1 for
    // no options), without raising the event.
    void SetOptions(std::vector<std::string> options);
    void AddOptions(const std::vector<std::string>& options);
    void ClearOptions() { SetOptions({}); }

    // The selected index, -1 without options.
    int Value() const { return _value; }
    // Clamped to the options; raises onValueChanged when the index changes.
    void SetValue(int index) { Set(index, true); }
    void SetValueWithoutNotify(int index) { Set(index, false); }

    // The label that shows the selected option.
    void SetCaption(Text* caption);
    Text* Caption() const { return _caption.Get(); }

    bool IsExpanded() const { return _blocker.Get() != nullptr; }
    void Show();
    void Hide();

    void OnPointerClick(PointerEventData& e) override;

protected:
    void OnDisable() override;
    void OnDestroy() override;

private:
    void Set(int index, bool notify);
    void RefreshShownValue();

    std::vector<std::string> _options;
    int _value = -1;
    ObjectRef<Text> _caption;
    ObjectRef<GameObject> _blocker;
};

} // namespace engine
