// klondike: the game. Without options it opens a window; --headless runs without one.

#include <CLI/CLI.hpp>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <memory>

#include "app/App.h"
#include "engine/core/Paths.h"
#include "engine/audio/Audio.h"
#include "engine/audio/SdlAudio.h"
#include "engine/render/NullRenderer.h"
#include "engine/render/SdlRenderer.h"
#include "sdk/consent/StandIn.h"
#include "sdk/firebase/StandIn.h"
#include "sdk/fraud/StandIn.h"

namespace {

// Registers its renderer with the engine by address. The destructor body runs before the members
// are destroyed, so the engine lets go of the renderer while it still exists; the engine itself
// must outlive this object.
class HeadlessBackend : public app::AppBackend {
public:
    explicit HeadlessBackend(engine::Engine& engine) : _engine(engine) { _engine.AddRenderBackend(&_renderer); }
    ~HeadlessBackend() override { _engine.RemoveRenderBackend(&_renderer); }

private:
    engine::Engine& _engine;
    engine::NullRenderer _renderer;
};

// A window (or, headless with a screenshot, an offscreen surface) and, in a window, the sound device.
class WindowBackend : public app::AppBackend {
public:
    explicit WindowBackend(std::unique_ptr<engine::SdlRenderer> renderer, engine::Engine& engine, bool keepFrames)
        : _renderer(std::move(renderer)) {
        _renderer->KeepFrames(keepFrames);
        _renderer->Attach(engine);
        // An offscreen run stops here and never opens a sound device, so _ownsAudio stays false
        // and the destructor leaves the default audio alone.
        if (_renderer->IsOffscreen()) return;
        auto sound = std::make_unique<engine::SdlAudio>();
        if (sound->Open()) { // else the game plays through the null backend
            engine::Audio::SetDefault(
                std::make_unique<engine::Audio>(std::move(sound), engine::Audio::DefaultClipFolder()));
            _ownsAudio = true;
        }
    }
    ~WindowBackend() override {
        // Only audio installed by this object is taken down, and before the renderer detaches; if
        // Open failed, the default was never replaced.
        if (_ownsAudio) engine::Audio::SetDefault(nullptr);
        _renderer->Detach();
    }
    bool SaveScreenshot(const std::string& file) override { return _renderer->SaveScreenshot(file); }

private:
    std::unique_ptr<engine::SdlRenderer> _renderer;
    bool _ownsAudio = false;
};

// A frame count: a whole number from 0 that fits a 64-bit count (the text is checked before it is
// converted, so a huge value is refused instead of saturating).
const CLI::Validator FrameCount(
    [](const std::string& text) -> std::string {
        std::int64_t value = 0;
        // Reading stops at the first character that does not fit: "12x" yields 12 with end on the
        // x, which the end check below refuses. Empty text, a leading space or a plus sign gives
        // an error code.
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        // Tested before the general error check, which would otherwise call 9223372036854775808
        // "not a whole number".
        if (ec == std::errc::result_out_of_range) return text + " is beyond a 64-bit count";
        if (ec != std::errc() || end != text.data() + text.size()) return text + " is not a whole number";
        if (value < 0) return text + " is below 0";
        return {};
    },
    "FRAMES");

const CLI::Validator FramesPerSecond(
    [](const std::string& text) -> std::string {
        double value = 0;
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        // The parser accepts "inf" and "nan", hence the isfinite test; nan would slip past value
        // <= 0, since comparisons with it are false.
        if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value) || value <= 0)
            return text + " is not a finite number above 0";
        return {};
    },
    "FPS");

} // namespace

int main(int argc, char** argv) {
    engine::Paths::MakeDataDirAbsolute();
    app::AppOptions options;
    CLI::App cli{"Klondike solitaire"};
    cli.add_flag("--headless", options.headless, "Run without a window");
    cli.add_option("--frames", options.frames, "Stop after this many frames")->check(FrameCount);
    cli.add_option("--assets", options.assetsDir, "The assets folder (default: the source tree's assets/)");
    cli.add_option("--fps", options.fps, "Frames per second")->check(FramesPerSecond);
    cli.add_flag("--demo", options.demo, "Show the demonstration scene of the presentation layer");
    cli.add_option("--screenshot", options.screenshot,
                   "Save the last frame as a PNG file (with --headless: drawn offscreen, no display needed)");
    cli.add_flag("--offline", options.offline, "The device reports no network (requests that wait for it hold)");
    cli.add_option("--draw", options.draw, "The draw mode of the next new game (1 or 3)")->check(CLI::IsMember({1, 3}));
    cli.add_option("--deal", options.deal, "The library deal of the next new game (0 is the first)")
        ->check(CLI::NonNegativeNumber);
    cli.add_flag("--autoplay", options.autoplay,
                 "Play the game to its end through the deal's solution, then exit (0 won, 3 not won)");
    // RegisterScenes counts 0 or more as an automated game, so a K of 0 still turns autoplay on
    // and holds at the first position.
    cli.add_option("--autoplay-steps", options.autoplaySteps,
                   "Play the first K steps of the deal's solution, then hold")
        ->check(CLI::NonNegativeNumber);
    sdk::firebase::StandInSettings firebase;
    cli.add_option("--remote-config", firebase.remoteConfigFile,
                   "The remote-configuration values of the Firebase stand-in (default: assets/remote_config.json)");
    std::string consentAnswer;
    cli.add_option("--consent", consentAnswer, "Answer every consent dialog at once (for a headless run)")
        ->check(CLI::IsMember({"accept-all", "deny-all"}));
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // --help answers with code 0; any value that makes no sense is a usage error.
        const int code = cli.exit(e);
        // Folds the library's various error codes into 2, which keeps usage errors apart from the
        // 0 and 3 that --autoplay reports.
        return code == 0 ? 0 : 2;
    }
    sdk::firebase::Firebase::Install(std::make_unique<sdk::firebase::StandIn>(firebase));
    sdk::consent::StandInSettings consent;
    consent.autoAnswer = sdk::consent::ParseAutoAnswer(consentAnswer).value_or(sdk::consent::AutoAnswer::None);
    gates::cmp::ConsentManagement::Install(std::make_unique<sdk::consent::StandIn>(consent));
    gates::behaviour::BehaviourSdk::Install(std::make_unique<sdk::fraud::StandIn>());

    // Captures options by reference, which holds because app::Run returns before main's locals
    // end.
    app::BackendFactory backends = [&options](engine::Engine& engine,
                                              std::string* error) -> std::unique_ptr<app::AppBackend> {
        const bool screenshot = !options.screenshot.empty();
        // Headless alone gets the null renderer. Headless with a screenshot goes on to an
        // offscreen SDL surface, and without --headless a real window opens; frames are kept only
        // when a screenshot was asked for.
        if (options.headless && !screenshot) return std::make_unique<HeadlessBackend>(engine);
        engine::SdlRenderer::Options window;
        window.offscreen = options.headless;
        auto renderer = engine::SdlRenderer::Create(window, engine::Textures(), error);
        if (!renderer) {
            // Create was given the same string, so its own reason is wrapped in the longer message
            // instead of being lost. The caller may pass null, and the null result reports the
            // failure either way.
            if (error) *error = "cannot open the window: " + *error + " (try --headless)";
            return nullptr;
        }
        return std::make_unique<WindowBackend>(std::move(renderer), engine, screenshot);
    };
    return app::Run(options, backends, std::cerr);
}
