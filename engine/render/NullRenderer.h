#pragma once
// The headless backend: draws nothing. The UI keeps its fixed text metrics, so layout results
// are the same on every machine. It counts frames and draw items, which is what tests look at.

#include "engine/core/Engine.h"

#include <cstddef>

namespace engine {

class NullRenderer : public RenderBackend {
public:
    void Render(Engine& engine) override;
    long FramesRendered() const { return _frames; }
    std::size_t LastItemCount() const { return _items; }

private:
    long _frames = 0;
    std::size_t _items = 0;
};

} // namespace engine
