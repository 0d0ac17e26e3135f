#include "engine/json/Json.h"

namespace engine {
namespace {

enum class Nesting {
    Within,
    TooDeep,
    Unbalanced
};

// One pass over the text, in a loop (never recursion, whatever the input): counts the nesting of
// brackets outside strings. For valid JSON that is exactly the document's depth; text it finds
// unbalanced is not JSON either.
Nesting MeasureNesting(std::string_view text, int limit) {
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i; // the escaped character cannot end the string
            else if (c == '"')
                inString = false;
            continue;
        }
        switch (c) {
        case '"':
            inString = true;
            break;
        case '[':
        case '{':
            if (++depth > limit) return Nesting::TooDeep;
            break;
        case ']':
        case '}':
            if (--depth < 0) return Nesting::Unbalanced;
            break;
        default:
            break;
        }
    }
    return Nesting::Within;
}

} // namespace

bool JsonNestsTooDeep(std::string_view text) {
    return MeasureNesting(text, kJsonMaxDepth) == Nesting::TooDeep;
}

std::string JsonError(std::string_view source, const std::string& what) {
    return source.empty() ? what : std::string(source) + " is " + what;
}

bool CheckJsonNesting(std::string_view text, std::string_view source, std::string* error) {
    switch (MeasureNesting(text, kJsonMaxDepth)) {
    case Nesting::TooDeep:
        if (error) *error = JsonError(source, "nested deeper than " + std::to_string(kJsonMaxDepth) + " levels");
        return false;
    case Nesting::Unbalanced:
        if (error) *error = JsonError(source, "not valid JSON");
        return false;
    case Nesting::Within:
        break;
    }
    return true;
}

template std::optional<nlohmann::json> ParseJson<nlohmann::json>(std::string_view, std::string_view, std::string*);
template std::optional<nlohmann::ordered_json> ParseJson<nlohmann::ordered_json>(std::string_view, std::string_view,
                                                                                 std::string*);

} // namespace engine
