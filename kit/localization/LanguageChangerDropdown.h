#pragma once

// A drop-down list of the enabled languages, in their own names: choosing one makes it the
// selected language. Sits on the object of an engine drop-down.

#include "engine/core/Object.h"
#include "engine/ui/Dropdown.h"

namespace kit {

class LanguageChangerDropdown : public engine::Component {
public:
    engine::Dropdown* Dropdown() const { return _d.Get(); }

protected:
    void Awake() override;
    void Start() override;

private:
    void OnValueChanged(int index);

    engine::ObjectRef<engine::Dropdown> _d;
};

} // namespace kit
