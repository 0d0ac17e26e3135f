#pragma once

// The kit's plain lazy singleton for utility objects that need no hooks:
//
//   class BigNumberHandler : public kit::SingletonSimple<BigNumberHandler> {
//   protected:
//       void Setup() override;   // runs once, right after the object is made
//   };
//   BigNumberHandler::Instance()
//
// Instance() makes the object with its parameterless constructor on first access (from the main
// thread, like everything that uses it) and returns the same object afterwards.

#include <memory>

namespace kit {

template <typename T>
class SingletonSimple {
public:
    virtual ~SingletonSimple() = default;

    static T& Instance() {
        if (!_instance) {
            _instance.reset(new T());
            static_cast<SingletonSimple<T>&>(*_instance).Setup(); // after construction, so overrides run
        }
        return *_instance;
    }

protected:
    SingletonSimple() = default;
    virtual void Setup() {}

private:
    static inline std::unique_ptr<T> _instance;
};

} // namespace kit
