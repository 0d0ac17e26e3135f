#pragma once

#include <google/protobuf/message.h>

#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace platform {

// A value, or the reason why there is none. Conversions report through it instead of throwing.
template <typename T>
class JsonResult {
public:
    static JsonResult Success(T value) { return JsonResult(std::move(value), {}); }
    static JsonResult Failure(std::string error) { return JsonResult(std::nullopt, std::move(error)); }

    bool Ok() const { return _value.has_value(); }
    explicit operator bool() const { return Ok(); }

    // Only meaningful when Ok().
    const T& Value() const& { return *_value; }
    T& Value() & { return *_value; }
    T&& Value() && { return std::move(*_value); }

    // Empty when Ok().
    const std::string& Error() const { return _error; }

private:
    JsonResult(std::optional<T> value, std::string error) : _value(std::move(value)), _error(std::move(error)) {}

    std::optional<T> _value;
    std::string _error;
};

// Proto3 JSON with the library's default printing options: lowerCamel member names, fields at
// their default left out, int64 as strings, enums by name.
JsonResult<std::string> ToJson(const google::protobuf::Message& message);

// Parses proto3 JSON, skipping members the schema does not know. The text is parsed into a fresh
// message that replaces `target` only when the whole parse succeeds; on failure `target` is left
// as it was and `error` (when given) receives the reason. Besides the library's own checks, an
// enum member must name one of the enum's declared values, by name or by number.
bool FromJson(std::string_view text, google::protobuf::Message& target, std::string* error = nullptr);

template <typename T>
requires std::is_base_of_v<google::protobuf::Message, T> JsonResult<T> FromJson(std::string_view text) {
    T message;
    std::string error;
    if (!FromJson(text, message, &error)) {
        return JsonResult<T>::Failure(std::move(error));
    }
    return JsonResult<T>::Success(std::move(message));
}

} // namespace platform
