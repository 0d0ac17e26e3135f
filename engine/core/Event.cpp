/*
 * Draws callback identities from an atomic counter that starts at 1, as token 0 marks an empty
 * one.
 */
#include "engine/core/Event.h"

#include <atomic>

namespace engine {

CallbackId CallbackId::Unique() {
    static std::atomic<std::uint64_t> next{1};
    CallbackId id;
    id._token = next.fetch_add(1, std::memory_order_relaxed);
    return id;
}

} // namespace engine
