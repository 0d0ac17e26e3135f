#pragma once

// Scales the drag threshold of every input event system with the screen density, once each.
// Main thread only.

#include "engine/core/Engine.h"
#include "engine/ui/EventSystem.h"
#include "kit/startup/SingletonMonoless.h"

#include <vector>

namespace kit {

class DragTresholdFixer : public SingletonMonoless<DragTresholdFixer> {
public:
    std::size_t FixedCount() const { return _listFixed.size(); }

protected:
    void Setup() override;
    void StartService() override;
    void OnDispose() override;

private:
    void FixAll();
    std::vector<engine::ObjectRef<engine::EventSystem>> _listFixed;
    engine::Engine* _engine = nullptr;
    engine::CallbackId _loaded;
};

} // namespace kit
