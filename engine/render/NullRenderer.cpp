/*
 * Builds the draw list each frame only to count its items.
 */
#include "engine/render/NullRenderer.h"

#include "engine/ui/UiSystem.h"

namespace engine {

void NullRenderer::Render(Engine& engine) {
    ++_frames;
    _items = UiSystem::Of(engine).BuildDrawList().size();
}

} // namespace engine
