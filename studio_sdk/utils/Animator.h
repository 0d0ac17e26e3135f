#pragma once

// The parameters an animation controller reads: named flags and one-shot triggers, and the
// notice that the controller left a state. Animation clips themselves are scene data; whatever
// plays them reads these parameters and reports state exits here.

#include <map>
#include <set>
#include <string>

#include "engine/core/Engine.h"

namespace norrel {

class Animator : public engine::Component {
public:
    void SetBool(const std::string& name, bool value) { _bools[name] = value; }
    bool GetBool(const std::string& name) const {
        auto it = _bools.find(name);
        return it != _bools.end() && it->second;
    }
    void SetTrigger(const std::string& name) { _triggers.insert(name); }
    bool IsTriggerSet(const std::string& name) const { return _triggers.count(name) > 0; }
    // The controller takes a trigger when it acts on it; false when it was not set.
    bool ConsumeTrigger(const std::string& name) { return _triggers.erase(name) > 0; }

    // The controller left the named state.
    void ExitState(const std::string& state) { StateExited.Raise(state); }
    engine::Event<const std::string&> StateExited{"Animator.StateExited"};

private:
    std::map<std::string, bool> _bools;
    std::set<std::string> _triggers;
};

} // namespace norrel
