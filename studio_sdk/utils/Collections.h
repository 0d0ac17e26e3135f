#pragma once

// Searching, sampling and shuffling of lists, reading an enumeration value from text, and destroying
// the objects of a list of components. Absent lists are null pointers; "nothing found" is nullptr.

#include <charconv>
#include <cstddef>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Engine.h"

namespace norrel {

// The studio's random source: a uniform integer in [from, to). Tests may replace it.
class Random {
public:
    using Source = std::function<int(int from, int toExclusive)>;
    static int Range(int from, int toExclusive);
    // An empty source restores the default generator.
    static void SetSource(Source source);
};

template <typename T, typename Match>
const T* FindOrNull(const std::vector<T>* items, Match&& match) {
    if (!items) return nullptr;
    for (const T& item : *items)
        if (match(item)) return &item;
    return nullptr;
}

template <typename T, typename Match>
const T* FindOrLast(const std::vector<T>* items, Match&& match) {
    if (!items || items->empty()) return nullptr;
    if (const T* found = FindOrNull(items, std::forward<Match>(match))) return found;
    return &items->back();
}

template <typename T>
const T* PickRandomOrNull(const std::vector<T>* items) {
    if (!items || items->empty()) return nullptr;
    return &(*items)[static_cast<std::size_t>(Random::Range(0, static_cast<int>(items->size())))];
}

template <typename T>
bool IsEmpty(const std::vector<T>* items) {
    return !items || items->empty();
}

template <typename T>
bool NotEmpty(const std::vector<T>* items) {
    return items && !items->empty();
}

// For each index i, one draw j in [i, count) and a swap of i and j (the last index included).
template <typename T>
void Shuffle(std::vector<T>* items) {
    if (!items || items->size() < 2) return;
    const int count = static_cast<int>(items->size());
    for (int i = 0; i < count; ++i) {
        int j = Random::Range(i, count);
        std::swap((*items)[static_cast<std::size_t>(i)], (*items)[static_cast<std::size_t>(j)]);
    }
}

// The declared members of an enumeration, by name: C++ has no reflection, so each enumeration that is
// read from text lists them once.
template <typename E>
struct EnumMember {
    std::string_view name;
    E value;
};

// The member named by `name` (case-sensitive), or by its number when that number is a declared
// member; otherwise the default.
template <typename E, std::size_t N>
E GetEnumValueOrDefault(std::string_view name, E defaultValue, const EnumMember<E> (&members)[N]) {
    for (const auto& member : members)
        if (member.name == name) return member.value;
    long long number = 0;
    const char* end = name.data() + name.size();
    std::string_view digits = name;
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    auto [ptr, ec] = std::from_chars(digits.data(), end, number);
    if (ec == std::errc() && ptr == end && !digits.empty())
        for (const auto& member : members)
            if (static_cast<long long>(member.value) == number) return member.value;
    return defaultValue;
}

// Destroys the engine object of every component still alive in the list, then empties it.
template <typename T>
void DestroyEngineObjectsInListAndClear(std::vector<engine::ObjectRef<T>>& list) {
    for (auto& ref : list)
        if (T* component = ref.Get())
            if (!component->GetGameObject().IsDestroyed()) engine::Destroy(&component->GetGameObject());
    list.clear();
}

} // namespace norrel
