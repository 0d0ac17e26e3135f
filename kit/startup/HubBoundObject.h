#pragma once

// A plain object (not an engine object) that follows the hub's start, frame, focus, pause and quit
// events through virtual hooks, empty by default.
//
//   class Ticker : public kit::HubBoundObject {
//   protected:
//       void OnFrame() override { ++frames; }
//   };
//   auto ticker = kit::HubBoundObject::Make<Ticker>();   // bound; OnStart at once if the hub started
//   ticker->Dispose();                                   // or let it go: the destructor unbinds
//
// Objects are made through Make so the hooks are bound once the derived object exists: a hook
// called from the base constructor would reach the empty base version.

#include <memory>
#include <utility>

namespace kit {

class HubBoundObject {
public:
    template <typename T, typename... Args>
    static std::unique_ptr<T> Make(Args&&... args) {
        auto object = std::make_unique<T>(std::forward<Args>(args)...);
        static_cast<HubBoundObject*>(object.get())->Bind();
        return object;
    }

    HubBoundObject(const HubBoundObject&) = delete;
    HubBoundObject& operator=(const HubBoundObject&) = delete;
    virtual ~HubBoundObject() { Dispose(); }

    // Removes the subscriptions; a second call does nothing.
    void Dispose();
    bool IsBound() const { return _bound; }

protected:
    HubBoundObject() = default;

    virtual void OnStart() {}
    virtual void OnFrame() {}
    virtual void OnFocus(bool /*hasFocus*/) {}
    virtual void OnPause(bool /*isPaused*/) {}
    virtual void OnQuit() {}

private:
    void Bind();
    void HandleStart() { OnStart(); }
    void HandleFrame() { OnFrame(); }
    void HandleFocus(bool hasFocus) { OnFocus(hasFocus); }
    void HandlePause(bool isPaused) { OnPause(isPaused); }
    void HandleQuit() { OnQuit(); }

    bool _bound = false;
};

} // namespace kit
