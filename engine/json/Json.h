#pragma once

// The JSON mapper for plain records (on nlohmann::json).
//
//   struct AdSettings { bool enabled = true; int cap = 3; std::vector<std::string> ids; };
//   TX_JSON_RECORD(AdSettings, enabled, cap, ids)        // at namespace scope, next to the type
//
//   class Secret { ... TX_JSON_RECORD_FRIEND(Secret, _key, _count) };   // inside, for private fields
//
//   AdSettings s;                          // field initialisers are the defaults
//   JsonResult r = FromJsonOverwrite(text, s);
//
// Reading applies the members that are present over the record: a missing member keeps the field's
// current value, an unknown member is ignored, a member of the wrong type keeps the field's value
// and is reported in JsonResult::warnings. Supported fields: bool, integers, floating point, enums
// (as integers), std::string, std::vector, std::map<std::string, T>, std::optional, nlohmann::json
// and other records. Member names are the field names. No function here throws.

#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

// The deepest nesting of arrays and objects a JSON text read by the program may have. Copying,
// comparing and printing a document recurse once per level, so a deeper file or reply could
// exhaust the stack; such a text is refused before it is parsed.
inline constexpr int kJsonMaxDepth = 256;

// True when `text` nests deeper than kJsonMaxDepth (one pass, no recursion).
bool JsonNestsTooDeep(std::string_view text);
// False, with a reason naming `source`, when the text nests too deep or its brackets do not pair.
bool CheckJsonNesting(std::string_view text, std::string_view source, std::string* error);
// "<source> is <what>", or <what> alone without a source.
std::string JsonError(std::string_view source, const std::string& what);

// Parses `text` as JSON (nlohmann::json, or nlohmann::ordered_json to keep the members' order).
// Empty, with a reason naming `source` (a file or a request) in *error, when the text is not JSON
// or nests deeper than kJsonMaxDepth. Every JSON read of the program goes through here.
template <typename J = nlohmann::json>
std::optional<J> ParseJson(std::string_view text, std::string_view source, std::string* error = nullptr) {
    if (!CheckJsonNesting(text, source, error)) return std::nullopt;
    J json = J::parse(text.begin(), text.end(), nullptr, false);
    if (json.is_discarded()) {
        if (error) *error = JsonError(source, "not valid JSON");
        return std::nullopt;
    }
    return json;
}

// Both document types are compiled once, in Json.cpp: the parser is most of nlohmann::json's code,
// and every file that reads JSON would otherwise compile (and optimise) a copy of its own.
extern template std::optional<nlohmann::json> ParseJson<nlohmann::json>(std::string_view, std::string_view,
                                                                        std::string*);
extern template std::optional<nlohmann::ordered_json> ParseJson<nlohmann::ordered_json>(std::string_view,
                                                                                        std::string_view, std::string*);

struct JsonReadContext {
    std::string path;
    std::vector<std::string> warnings;
};

struct JsonResult {
    bool ok = false;
    std::string error;                 // why the text was not read at all
    std::vector<std::string> warnings; // members that were present but not applied
    explicit operator bool() const { return ok; }
};

namespace json_detail {

template <typename T>
struct IsVector : std::false_type {};
template <typename T, typename A>
struct IsVector<std::vector<T, A>> : std::true_type {};
template <typename T>
struct IsStringMap : std::false_type {};
template <typename T, typename C, typename A>
struct IsStringMap<std::map<std::string, T, C, A>> : std::true_type {};
template <typename T>
struct IsOptional : std::false_type {};
template <typename T>
struct IsOptional<std::optional<T>> : std::true_type {};

inline void Warn(JsonReadContext& ctx, const char* expected) {
    ctx.warnings.push_back((ctx.path.empty() ? std::string("(root)") : ctx.path) + ": expected " + expected);
}

template <typename T>
void ReadValue(const nlohmann::json& json, T& out, JsonReadContext& ctx);

template <typename T>
void WriteValue(nlohmann::json& json, const T& value);

template <typename T>
void ReadValue(const nlohmann::json& json, T& out, JsonReadContext& ctx) {
    if constexpr (std::is_same_v<T, nlohmann::json>) {
        out = json;
    } else if constexpr (std::is_same_v<T, bool>) {
        if (json.is_boolean())
            out = json.get<bool>();
        else
            Warn(ctx, "a boolean");
    } else if constexpr (std::is_enum_v<T>) {
        if (json.is_number_integer())
            out = static_cast<T>(json.get<std::int64_t>());
        else
            Warn(ctx, "an integer");
    } else if constexpr (std::is_integral_v<T>) {
        if (json.is_number_unsigned()) {
            auto v = json.get<std::uint64_t>();
            if (v <= static_cast<std::uint64_t>(std::numeric_limits<T>::max()))
                out = static_cast<T>(v);
            else
                Warn(ctx, "an integer in range");
        } else if (json.is_number_integer()) {
            auto v = json.get<std::int64_t>();
            if (std::is_signed_v<T> ? (v >= static_cast<std::int64_t>(std::numeric_limits<T>::min()) &&
                                       v <= static_cast<std::int64_t>(std::numeric_limits<T>::max()))
                                    : v >= 0)
                out = static_cast<T>(v);
            else
                Warn(ctx, "an integer in range");
        } else {
            Warn(ctx, "an integer");
        }
    } else if constexpr (std::is_floating_point_v<T>) {
        if (json.is_number())
            out = json.get<T>();
        else
            Warn(ctx, "a number");
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (json.is_string())
            out = json.get<std::string>();
        else
            Warn(ctx, "a string");
    } else if constexpr (IsOptional<T>::value) {
        if (json.is_null()) {
            out.reset();
        } else {
            typename T::value_type value = out.value_or(typename T::value_type{});
            ReadValue(json, value, ctx);
            out = std::move(value);
        }
    } else if constexpr (IsVector<T>::value) {
        if (!json.is_array()) {
            Warn(ctx, "an array");
            return;
        }
        T items;
        std::string base = ctx.path;
        for (std::size_t i = 0; i < json.size(); ++i) {
            ctx.path = base + "[" + std::to_string(i) + "]";
            typename T::value_type item{};
            ReadValue(json[i], item, ctx);
            items.push_back(std::move(item));
        }
        ctx.path = base;
        out = std::move(items);
    } else if constexpr (IsStringMap<T>::value) {
        if (!json.is_object()) {
            Warn(ctx, "an object");
            return;
        }
        T items;
        std::string base = ctx.path;
        for (auto it = json.begin(); it != json.end(); ++it) {
            ctx.path = base + "." + it.key();
            typename T::mapped_type item{};
            ReadValue(it.value(), item, ctx);
            items.emplace(it.key(), std::move(item));
        }
        ctx.path = base;
        out = std::move(items);
    } else {
        if (!json.is_object()) {
            Warn(ctx, "an object");
            return;
        }
        TxJsonRead(json, out, ctx); // found by argument-dependent lookup, see TX_JSON_RECORD
    }
}

template <typename T>
void ReadField(const nlohmann::json& json, const char* name, T& field, JsonReadContext& ctx) {
    auto it = json.find(name);
    if (it == json.end() || it->is_null()) return; // missing: keep the default
    std::string base = ctx.path;
    ctx.path = base.empty() ? std::string(name) : base + "." + name;
    ReadValue(*it, field, ctx);
    ctx.path = base;
}

template <typename T>
void WriteValue(nlohmann::json& json, const T& value) {
    if constexpr (std::is_same_v<T, nlohmann::json> || std::is_same_v<T, bool> || std::is_arithmetic_v<T> ||
                  std::is_same_v<T, std::string>) {
        json = value;
    } else if constexpr (std::is_enum_v<T>) {
        json = static_cast<std::int64_t>(value);
    } else if constexpr (IsOptional<T>::value) {
        if (value)
            WriteValue(json, *value);
        else
            json = nullptr;
    } else if constexpr (IsVector<T>::value) {
        json = nlohmann::json::array();
        for (const auto& item : value) {
            nlohmann::json element;
            WriteValue(element, item);
            json.push_back(std::move(element));
        }
    } else if constexpr (IsStringMap<T>::value) {
        json = nlohmann::json::object();
        for (const auto& [key, item] : value) WriteValue(json[key], item);
    } else {
        TxJsonWrite(json, value);
    }
}

} // namespace json_detail

template <typename T>
JsonResult FromJsonValue(const nlohmann::json& json, T& record) {
    JsonReadContext ctx;
    json_detail::ReadValue(json, record, ctx);
    JsonResult result;
    result.warnings = std::move(ctx.warnings);
    result.ok = true;
    return result;
}

// Applies the members of `text` over `record`. Fails (record untouched) only when the text is not
// JSON, nests too deep or is not an object; the error names `source` when one is given.
template <typename T>
JsonResult FromJsonOverwrite(std::string_view text, T& record, std::string_view source = {}) {
    JsonResult result;
    std::optional<nlohmann::json> json = ParseJson(text, source, &result.error);
    if (!json) return result;
    if (!json->is_object()) {
        result.error = (source.empty() ? std::string() : std::string(source) + " is ") + "not a JSON object";
        return result;
    }
    return FromJsonValue(*json, record);
}

// A record made from its defaults with `text` applied; empty when the text cannot be read.
template <typename T>
std::optional<T> FromJson(std::string_view text, std::string* error = nullptr, std::string_view source = {}) {
    T record{};
    JsonResult result = FromJsonOverwrite(text, record, source);
    if (!result) {
        if (error) *error = result.error;
        return std::nullopt;
    }
    return record;
}

template <typename T>
nlohmann::json ToJsonValue(const T& record) {
    nlohmann::json json;
    json_detail::WriteValue(json, record);
    return json;
}

// Text that never fails: invalid UTF-8 in strings is replaced.
template <typename T>
std::string ToJson(const T& record, bool pretty = false) {
    return ToJsonValue(record).dump(pretty ? 2 : -1, ' ', false, nlohmann::json::error_handler_t::replace);
}

} // namespace engine

#define TX_JSON_READ_FIELD_(field) ::engine::json_detail::ReadField(json_, #field, record_.field, ctx_);
#define TX_JSON_WRITE_FIELD_(field) ::engine::json_detail::WriteValue(json_[#field], record_.field);

// Maps the listed fields of a record type; place it in the type's namespace.
#define TX_JSON_RECORD(Type, ...)                                                                                      \
    inline void TxJsonRead(const nlohmann::json& json_, Type& record_, ::engine::JsonReadContext& ctx_) {              \
        (void)ctx_;                                                                                                    \
        NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(TX_JSON_READ_FIELD_, __VA_ARGS__))                                    \
    }                                                                                                                  \
    inline void TxJsonWrite(nlohmann::json& json_, const Type& record_) {                                              \
        json_ = nlohmann::json::object();                                                                              \
        NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(TX_JSON_WRITE_FIELD_, __VA_ARGS__))                                   \
    }

// The same, inside the class, for private fields.
#define TX_JSON_RECORD_FRIEND(Type, ...)                                                                               \
    friend void TxJsonRead(const nlohmann::json& json_, Type& record_, ::engine::JsonReadContext& ctx_) {              \
        (void)ctx_;                                                                                                    \
        NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(TX_JSON_READ_FIELD_, __VA_ARGS__))                                    \
    }                                                                                                                  \
    friend void TxJsonWrite(nlohmann::json& json_, const Type& record_) {                                              \
        json_ = nlohmann::json::object();                                                                              \
        NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(TX_JSON_WRITE_FIELD_, __VA_ARGS__))                                   \
    }
