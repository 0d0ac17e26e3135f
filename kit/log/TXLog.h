#pragma once

#include <string>
#include <string_view>

namespace engine {
class GameObject;
}

namespace kit {

// The platform code's console lines: "{date}-{tag}- {message}", the date in the short form of the
// current locale. The context object is accepted for the callers' sake; the console does not show it.
class TXLog {
public:
    static std::string Format(std::string_view message, std::string_view tag);
    static void Log(std::string_view message, std::string_view tag = {}, const engine::GameObject* context = nullptr);
    static void Warning(std::string_view message, std::string_view tag = {},
                        const engine::GameObject* context = nullptr);
    static void Error(std::string_view message, std::string_view tag = {}, const engine::GameObject* context = nullptr);
    static void Report(std::string_view message, const engine::GameObject* context = nullptr);
};

} // namespace kit
