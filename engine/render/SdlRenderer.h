#pragma once
// The SDL2 backend: draws the UI's draw list (particle systems included) into a window,
// or into an offscreen software surface that needs no display, and saves frames as PNG. In a
// window it also delivers the window's input to the UI (the mouse as touch, keys, text, wheel,
// resizes as orientation changes) and focus, pause and quit to the engine.

#include "engine/core/Engine.h"
#include "engine/core/Math.h"
#include "engine/render/Fonts.h"
#include "engine/raster/Surface.h"
#include "engine/raster/TextureStore.h"

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct SDL_Surface;
struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Vertex;

namespace engine {

struct UiDrawItem;
struct UiMesh;

class SdlRenderer : public RenderBackend, public InputBackend {
public:
    struct Options {
        std::string title = "Klondike";
        int width = 540;
        int height = 960;
        bool offscreen = false; // a software surface instead of a window
        bool vsync = true;
    };

    // Null with the reason in *error when SDL cannot make the window or the surface.
    static std::unique_ptr<SdlRenderer> Create(const Options& options, TextureStore& textures = Textures(),
                                               std::string* error = nullptr);
    ~SdlRenderer() override;
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    // Plugs in as the engine's render and input backend, installs the real font metrics in the
    // UI and tells it the screen size. Detach undoes it (also done on destruction).
    void Attach(Engine& engine);
    void Detach();

    void Render(Engine& engine) override;
    void PollInput(Engine& engine) override;

    // The last frame drawn, as an RGBA surface (null when it cannot be read). A window's frame is
    // read before it is presented, so keep frames first (KeepFrames) when a window is captured.
    SurfacePtr Capture();
    void KeepFrames(bool keep) { _keepFrames = keep; }
    bool SaveScreenshot(const std::filesystem::path& file);

    bool IsOffscreen() const { return _offscreen != nullptr; }
    int Width() const { return _width; }
    int Height() const { return _height; }
    Fonts& GetFonts() { return _fonts; }
    Color clearColor{0.0f, 0.0f, 0.0f, 1.0f};
    // Number of text textures kept (for tests of the cache).
    std::size_t CachedTextCount() const { return _texts.size(); }
    // Number of sprite textures kept (for tests of the cache).
    std::size_t CachedTextureCount() const { return _textures.size(); }

private:
    explicit SdlRenderer(TextureStore& textures);
    void DrawItem(const UiDrawItem& item);
    void DrawMesh(const UiMesh& mesh, SDL_Texture* texture, bool useItemColor, const Color& color);
    SDL_Texture* TextureFor(const std::string& name);
    SDL_Texture* TextTexture(const UiDrawItem& item);
    SDL_Texture* UploadTexture(Surface& pixels);
    void DropUnusedTexts();
    void DropStaleTextures();

    TextureStore& _store;
    Fonts _fonts;
    Engine* _engine = nullptr;
    SDL_Window* _window = nullptr;
    SDL_Renderer* _renderer = nullptr;
    SurfacePtr _offscreen;                 // the pixels of an offscreen renderer
    SDL_Surface* _offscreenView = nullptr; // SDL's view of them, which it draws into
    bool _videoInit = false;
    bool _textInputOn = false;
    bool _keepFrames = false;
    SurfacePtr _lastFrame; // a window's last frame, when frames are kept
    int _width = 0;
    int _height = 0;
    long _frame = 0;

    struct CachedTexture {
        SDL_Texture* texture = nullptr;
        std::uint64_t version = 0;
    };
    std::map<std::string, CachedTexture, std::less<>> _textures;
    std::uint64_t _storeGeneration = 0; // of the store when stale textures were last dropped
    struct CachedText {
        SDL_Texture* texture = nullptr;
        long lastUsed = 0;
    };
    std::map<std::string, CachedText, std::less<>> _texts;
    std::map<std::string, bool, std::less<>> _reportedMissing;
    std::vector<SDL_Vertex> _vertices; // reused by every mesh, so drawing does not allocate
};

} // namespace engine
