/*
 * Draws the UI's draw list with SDL, either into a window or into a CPU surface, and in the window
 * case feeds SDL events to the engine's input. Create builds the SDL objects and Attach connects
 * them to an engine, whose UI then measures text with this renderer's fonts. During Render, each
 * item fetches its texture from one of two caches: named pictures, checked by store version, and
 * rendered texts, checked by age. Both caches belong to the SDL renderer and must be emptied
 * before it is destroyed.
 */
#include "engine/render/SdlRenderer.h"

#include "engine/core/Log.h"
#include "engine/ui/UiSystem.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <vector>

namespace engine {

namespace {

// Text textures not drawn for this many frames are dropped, so changing texts do not pile up.
constexpr long kTextKeepFrames = 120;

// Clamped first because a value outside 0..1 would wrap in eight bits. 0.5 gives 127.5, rounded to
// 128.
Uint8 Channel(float v) {
    return Uint8(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

// Keys without a mapping give None, which PollInput drops. Both Enter keys become Return, and the
// Android back key acts as Escape.
KeyCode KeyOf(SDL_Keycode key) {
    switch (key) {
    case SDLK_ESCAPE:
    case SDLK_AC_BACK:
        return KeyCode::Escape;
    case SDLK_BACKSPACE:
        return KeyCode::Backspace;
    case SDLK_DELETE:
        return KeyCode::Delete;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return KeyCode::Return;
    case SDLK_LEFT:
        return KeyCode::Left;
    case SDLK_RIGHT:
        return KeyCode::Right;
    case SDLK_HOME:
        return KeyCode::Home;
    case SDLK_END:
        return KeyCode::End;
    case SDLK_TAB:
        return KeyCode::Tab;
    default:
        return KeyCode::None;
    }
}

// An SDL surface over the pixels of an engine surface (no copy); free it before the surface.
SDL_Surface* ViewOf(Surface& surface) {
    SDL_Surface* view = SDL_CreateRGBSurfaceWithFormatFrom(surface.Pixels(), surface.Width(), surface.Height(), 32,
                                                           surface.Pitch(), SDL_PIXELFORMAT_RGBA32);
    if (view) SDL_SetSurfaceBlendMode(view, SDL_BLENDMODE_BLEND);
    return view;
}

} // namespace

// Each failure returns null after filling *error. The half-built object is then destroyed, and its
// destructor releases just what had been made so far, so no step needs its own cleanup.
std::unique_ptr<SdlRenderer> SdlRenderer::Create(const Options& options, TextureStore& textures, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return std::unique_ptr<SdlRenderer>();
    };
    if (options.width <= 0 || options.height <= 0) return fail("the size must be positive");
    std::unique_ptr<SdlRenderer> self(new SdlRenderer(textures));
    self->_width = options.width;
    self->_height = options.height;
    // Smooth scaling of the painted art and the stretched backgrounds.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    if (options.offscreen) {
        // A software renderer on a plain surface: no video driver, no display.
        self->_offscreen = CreateSurface(options.width, options.height);
        if (self->_offscreen) self->_offscreenView = ViewOf(*self->_offscreen);
        if (!self->_offscreenView) return fail(std::string("no offscreen surface: ") + SDL_GetError());
        self->_renderer = SDL_CreateSoftwareRenderer(self->_offscreenView);
        if (!self->_renderer) return fail(std::string("no software renderer: ") + SDL_GetError());
    } else {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail(std::string("no video: ") + SDL_GetError());
        // Set only after the init succeeded, so the destructor gives back the video subsystem
        // exactly when this object holds it.
        self->_videoInit = true;
        self->_window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                         options.width, options.height, SDL_WINDOW_RESIZABLE);
        if (!self->_window) return fail(std::string("no window: ") + SDL_GetError());
        Uint32 flags = SDL_RENDERER_ACCELERATED | (options.vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
        self->_renderer = SDL_CreateRenderer(self->_window, -1, flags);
        // Machines without a usable accelerated driver still get a window, drawn by the CPU.
        if (!self->_renderer) self->_renderer = SDL_CreateRenderer(self->_window, -1, SDL_RENDERER_SOFTWARE);
        if (!self->_renderer) return fail(std::string("no renderer: ") + SDL_GetError());
        // From here on the size is that of the renderer's output in pixels, which may differ from
        // the size asked for.
        SDL_GetRendererOutputSize(self->_renderer, &self->_width, &self->_height);
        // SDL can start with text input on; PollInput turns it on when a text field wants it.
        SDL_StopTextInput();
    }
    // Meshes without a texture take their blend mode from the renderer, so translucent plain items
    // depend on this. Textures get their own mode in UploadTexture.
    SDL_SetRenderDrawBlendMode(self->_renderer, SDL_BLENDMODE_BLEND);
    return self;
}

SdlRenderer::SdlRenderer(TextureStore& textures) : _store(textures) {}

// The order matters. Detach comes first so the engine and its UI no longer hold pointers to this
// object or its fonts. Textures go before the renderer that owns them, and the renderer before the
// surface or window it draws to. The view is freed here while the pixels of _offscreen, a member,
// still exist.
SdlRenderer::~SdlRenderer() {
    Detach();
    for (auto& [name, cached] : _textures)
        if (cached.texture) SDL_DestroyTexture(cached.texture);
    for (auto& [key, cached] : _texts)
        if (cached.texture) SDL_DestroyTexture(cached.texture);
    if (_renderer) SDL_DestroyRenderer(_renderer);
    if (_offscreenView) SDL_FreeSurface(_offscreenView);
    if (_window) SDL_DestroyWindow(_window);
    if (_videoInit) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void SdlRenderer::Attach(Engine& engine) {
    // Attaching again, even to the same engine, first removes the old registration, so the
    // renderer is not registered twice.
    if (_engine) Detach();
    _engine = &engine;
    engine.AddRenderBackend(this);
    engine.AddInputBackend(this);
    UiSystem& ui = UiSystem::Of(engine);
    ui.SetTextMeasurer(&_fonts);
    // Tells the UI the size at once, since no resize event need arrive before the first frame.
    ui.GetInput().PushResize(_width, _height);
    if (_window) {
        float ddpi = 0, hdpi = 0, vdpi = 0;
        if (SDL_GetDisplayDPI(SDL_GetWindowDisplayIndex(_window), &ddpi, &hdpi, &vdpi) == 0 && ddpi > 0)
            ui.GetInput().SetDpi(ddpi);
    }
}

// Does nothing when not attached, so the destructor can call it after an explicit Detach.
void SdlRenderer::Detach() {
    if (!_engine) return;
    _engine->RemoveRenderBackend(this);
    _engine->RemoveInputBackend(this);
    // The UI system may be gone already when the engine is shutting down.
    if (UiSystem* ui = _engine->FindObjectOfType<UiSystem>(true)) ui->SetTextMeasurer(nullptr);
    _engine = nullptr;
}

void SdlRenderer::PollInput(Engine& engine) {
    // An offscreen renderer leaves SDL's event queue untouched; its input has to be pushed by
    // other code.
    if (!_window) return;
    UiSystem& ui = UiSystem::Of(engine);
    Input& input = ui.GetInput();
    // Typed text (and an on-screen keyboard where there is one) only while a text field is selected.
    if (bool wants = ui.GetEventSystem().WantsTextInput(); wants != _textInputOn) {
        // Called on a change only, not every frame.
        wants ? SDL_StartTextInput() : SDL_StopTextInput();
        _textInputOn = wants;
    }
    SDL_Event e;
    // Empties the whole queue each time, so events do not lag behind by frames.
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_QUIT:
            engine.Quit();
            break;
        case SDL_MOUSEBUTTONDOWN:
            // The mouse is pointer 0, and the left button is its touch. Moves are passed on
            // whether or not the button is down.
            if (e.button.button == SDL_BUTTON_LEFT) input.PushPointerDown(0, float(e.button.x), float(e.button.y));
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.button == SDL_BUTTON_LEFT) input.PushPointerUp(0, float(e.button.x), float(e.button.y));
            break;
        case SDL_MOUSEMOTION:
            input.PushPointerMove(0, float(e.motion.x), float(e.motion.y));
            break;
        case SDL_MOUSEWHEEL:
            input.PushScroll(float(e.wheel.x), float(e.wheel.y));
            break;
        case SDL_KEYDOWN:
            // A held key is pushed once: SDL's repeats are dropped here. Characters do not come
            // this way but through SDL_TEXTINPUT.
            if (KeyCode k = KeyOf(e.key.keysym.sym); k != KeyCode::None && !e.key.repeat) input.PushKeyDown(k);
            break;
        case SDL_KEYUP:
            if (KeyCode k = KeyOf(e.key.keysym.sym); k != KeyCode::None) input.PushKeyUp(k);
            break;
        case SDL_TEXTINPUT:
            input.PushText(e.text.text);
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
            case SDL_WINDOWEVENT_SIZE_CHANGED:
                // The size is asked from the renderer, as in Create, because the event carries
                // window units and drawing uses output pixels.
                SDL_GetRendererOutputSize(_renderer, &_width, &_height);
                input.PushResize(_width, _height);
                break;
            case SDL_WINDOWEVENT_FOCUS_GAINED:
                engine.SetFocus(true);
                break;
            case SDL_WINDOWEVENT_FOCUS_LOST:
                engine.SetFocus(false);
                break;
            case SDL_WINDOWEVENT_MINIMIZED:
                engine.SetPaused(true);
                break;
            case SDL_WINDOWEVENT_RESTORED:
                engine.SetPaused(false);
                break;
            default:
                break;
            }
            break;
        default:
            break;
        }
    }
}

// Returns the GPU copy of a stored picture, uploading it when there is none or the version
// differs. Say the cache holds version 3 and the store now says 7: the old texture is destroyed
// and the new picture uploaded. The cache keeps ownership, so callers must not destroy the result.
SDL_Texture* SdlRenderer::TextureFor(const std::string& name) {
    std::uint64_t version = _store.Version(name);
    auto it = _textures.find(name);
    if (it != _textures.end() && it->second.version == version) return it->second.texture;
    if (it != _textures.end()) {
        if (it->second.texture) SDL_DestroyTexture(it->second.texture);
        _textures.erase(it);
    }
    SurfacePtr surface = _store.Find(name);
    if (!surface) {
        if (!_reportedMissing[name]) {
            _reportedMissing[name] = true;
            std::cerr << "[Render] unknown texture " << name << "\n";
        }
        return nullptr;
    }
    SDL_Texture* texture = UploadTexture(*surface);
    // A failed upload is stored as null with its version, so it is not tried again until the
    // picture is replaced. DrawItem skips an item whose texture is null.
    _textures[name] = {texture, version};
    return texture;
}

SDL_Texture* SdlRenderer::TextTexture(const UiDrawItem& item) {
    // Only the key is compared on a hit, so whatever changes the picture, such as text, font, size
    // or scale, must change the key. The color need not: the glyphs are white and tinted when
    // drawn.
    if (auto it = _texts.find(item.textKey); it != _texts.end()) {
        it->second.lastUsed = _frame;
        return it->second.texture;
    }
    const float scale = item.pixelScale > 0 ? item.pixelScale : 1.0f;
    // Rounded up so that a fraction of a pixel is not cut off, and at least 1 so the surface is
    // not empty. A box 100.2 wide at scale 1.5 needs 150.3 and gets 151.
    int w = std::max(1, int(std::ceil(item.textBoxSize.x * scale)));
    int h = std::max(1, int(std::ceil(item.textBoxSize.y * scale)));
    // Very large boxes are clamped: a text never needs more than a few screens of pixels.
    w = std::min(w, 8192);
    h = std::min(h, 8192);
    Surface canvas(w, h);
    // Glyphs are rendered at their final size instead of being stretched later, which keeps them
    // sharp: font size 14 at scale 1.5 is rendered at 21.
    const int pixelSize = std::max(1, int(std::lround(float(item.fontSize) * scale)));
    for (const TextLine& line : item.textLayout.lines) {
        SurfacePtr glyphs = _fonts.RenderText(item.font, pixelSize, line.text);
        // The glyphs keep their own alpha.
        if (glyphs) canvas.CopyFrom(*glyphs, int(std::lround(line.x * scale)), int(std::lround(line.top * scale)));
    }
    // The upload copies the pixels, so the canvas may end with this call.
    SDL_Texture* texture = UploadTexture(canvas);
    _texts[item.textKey] = {texture, _frame};
    return texture;
}

// The view only borrows the pixels and is freed right after SDL has copied them. The texture
// belongs to the caller, which here means one of the two caches. Null on failure.
SDL_Texture* SdlRenderer::UploadTexture(Surface& pixels) {
    SDL_Surface* view = ViewOf(pixels);
    if (!view) return nullptr;
    SDL_Texture* texture = SDL_CreateTextureFromSurface(_renderer, view);
    SDL_FreeSurface(view);
    if (texture) SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    return texture;
}

void SdlRenderer::DropUnusedTexts() {
    for (auto it = _texts.begin(); it != _texts.end();) {
        // A text last drawn in frame 10 survives frame 130, where the difference is 120, and goes
        // in frame 131.
        if (_frame - it->second.lastUsed > kTextKeepFrames) {
            if (it->second.texture) SDL_DestroyTexture(it->second.texture);
            it = _texts.erase(it);
        } else {
            ++it;
        }
    }
}

void SdlRenderer::DropStaleTextures() {
    // Only after the store changed: textures removed from it or replaced are given back at once,
    // not when (or if) their name is drawn again.
    if (_store.Generation() == _storeGeneration) return;
    _storeGeneration = _store.Generation();
    for (auto it = _textures.begin(); it != _textures.end();) {
        // A removed name has version 0, which no cached entry carries, so removal and replacement
        // are caught by the same test.
        if (_store.Version(it->first) != it->second.version) {
            if (it->second.texture) SDL_DestroyTexture(it->second.texture);
            it = _textures.erase(it);
        } else {
            ++it;
        }
    }
}

// Converts the engine's vertices to SDL's, with the color of either the item or the vertex.
// Positions are passed on unchanged and so must already be in output pixels.
void SdlRenderer::DrawMesh(const UiMesh& mesh, SDL_Texture* texture, bool useItemColor, const Color& color) {
    if (mesh.Empty()) return;
    // The buffer is a member, so its memory is reused from mesh to mesh.
    _vertices.clear();
    for (const UiVertex& v : mesh.vertices) {
        const Color& c = useItemColor ? color : v.color;
        _vertices.push_back(
            {{v.position.x, v.position.y}, {Channel(c.r), Channel(c.g), Channel(c.b), Channel(c.a)}, {v.uv.x, v.uv.y}});
    }
    SDL_RenderGeometry(_renderer, texture, _vertices.data(), int(_vertices.size()), mesh.indices.data(),
                       int(mesh.indices.size()));
}

void SdlRenderer::DrawItem(const UiDrawItem& item) {
    if (item.clipped) {
        // Rounded outward so that partly covered pixels are kept. From x = 10.4 to 20.2 the clip
        // starts at 10 and is 21 - 10 = 11 wide.
        SDL_Rect clip{int(std::floor(item.clipRect.x)), int(std::floor(item.clipRect.y)),
                      int(std::ceil(item.clipRect.XMax())) - int(std::floor(item.clipRect.x)),
                      int(std::ceil(item.clipRect.YMax())) - int(std::floor(item.clipRect.y))};
        // Leaves before the clip is set, so there is nothing to reset.
        if (clip.w <= 0 || clip.h <= 0) return;
        SDL_RenderSetClipRect(_renderer, &clip);
    }
    if (item.kind == UiDrawItem::Kind::Text) {
        // Text takes the item's color for all vertices; the other kinds use the colors in the
        // mesh.
        if (SDL_Texture* texture = TextTexture(item)) DrawMesh(item.mesh, texture, true, item.color);
    } else if (item.texture.empty()) {
        DrawMesh(item.mesh, nullptr, false, item.color);
    } else if (SDL_Texture* texture = TextureFor(item.texture)) {
        DrawMesh(item.mesh, texture, false, item.color);
    }
    // The clip stays in the renderer until changed, so without this the next unclipped item would
    // be cut too.
    if (item.clipped) SDL_RenderSetClipRect(_renderer, nullptr);
}

void SdlRenderer::Render(Engine& engine) {
    // Counted before drawing, because TextTexture stamps each text it uses with this number.
    ++_frame;
    DropStaleTextures();
    SDL_SetRenderDrawColor(_renderer, Channel(clearColor.r), Channel(clearColor.g), Channel(clearColor.b),
                           Channel(clearColor.a));
    SDL_RenderClear(_renderer);
    // Items are drawn in list order, later ones over earlier ones.
    for (const UiDrawItem& item : UiSystem::Of(engine).BuildDrawList()) DrawItem(item);
    if (_offscreen) {
        // SDL may batch its draw calls; the flush makes them reach the pixels of the surface.
        SDL_RenderFlush(_renderer);
    } else {
        if (_keepFrames) {
            if (!_lastFrame || _lastFrame->Width() != _width || _lastFrame->Height() != _height)
                _lastFrame = CreateSurface(_width, _height);
            // Must come before the present, after which the back buffer's content is undefined. A
            // failed read drops the frame, so Capture gives null instead of an older picture.
            if (_lastFrame && SDL_RenderReadPixels(_renderer, nullptr, SDL_PIXELFORMAT_RGBA32, _lastFrame->Pixels(),
                                                   _lastFrame->Pitch()) != 0)
                _lastFrame.reset();
        }
        SDL_RenderPresent(_renderer);
    }
    // Comes after drawing, so texts used in this frame already carry its number and stay.
    DropUnusedTexts();
}

// Offscreen this is a copy that later frames do not touch. With a window it is the shared last
// kept frame, or null when none was kept.
SurfacePtr SdlRenderer::Capture() {
    if (_offscreen) {
        SDL_RenderFlush(_renderer);
        return CopySurface(*_offscreen);
    }
    return _lastFrame;
}

bool SdlRenderer::SaveScreenshot(const std::filesystem::path& file) {
    SurfacePtr shot = Capture();
    return shot && SavePng(*shot, file);
}

} // namespace engine
