/*
 * Draws uniform integers from a replaceable source or a per-thread generator.
 */
#include "studio_sdk/utils/Collections.h"

#include <mutex>
#include <random>

namespace norrel {

namespace {
std::mutex& SourceLock() {
    static std::mutex lock;
    return lock;
}
Random::Source& CustomSource() {
    static Random::Source source;
    return source;
}
} // namespace

int Random::Range(int from, int toExclusive) {
    // An empty or reversed range returns its start without a draw: Range(5, 5) is 5.
    if (toExclusive <= from) return from;
    // Copied under the lock but called outside it, so a source may itself call Range or SetSource
    // without deadlock.
    Source custom;
    {
        std::lock_guard lock(SourceLock());
        custom = CustomSource();
    }
    if (custom) return custom(from, toExclusive);
    static thread_local std::mt19937 generator{std::random_device{}()};
    // The distribution includes both ends, hence the minus 1.
    return std::uniform_int_distribution<int>(from, toExclusive - 1)(generator);
}

void Random::SetSource(Source source) {
    std::lock_guard lock(SourceLock());
    CustomSource() = std::move(source);
}

} // namespace norrel
