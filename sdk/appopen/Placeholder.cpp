#include "sdk/appopen/Placeholder.h"

#include "sdk/mediation/Placeholder.h"

namespace sdk::appopen {

WindowPresenter::WindowPresenter(engine::Engine& engine, StandIn& sdk) : _engine(engine), _sdk(sdk) {
    _sdk.SetPresenter(this);
}

WindowPresenter::~WindowPresenter() {
    _sdk.SetPresenter(nullptr);
    HideFullScreen();
}

void WindowPresenter::ShowFullScreen(const std::string& adUnitId, double secondsLeft) {
    _fullScreen = std::make_unique<sdk::mediation::FullScreenPlaceholder>(
        _engine, "Test ad: App open", adUnitId, [this] { _sdk.Click(); }, [this] { _sdk.Close(); });
    _fullScreen->Update(secondsLeft);
}

void WindowPresenter::UpdateFullScreen(double secondsLeft) {
    if (_fullScreen) _fullScreen->Update(secondsLeft);
}

void WindowPresenter::HideFullScreen() {
    _fullScreen.reset();
}

engine::GameObject* WindowPresenter::FullScreenRoot() const {
    return _fullScreen ? _fullScreen->Root() : nullptr;
}

std::string WindowPresenter::CountdownText() const {
    return _fullScreen ? _fullScreen->CountdownText() : std::string();
}

bool WindowPresenter::IsCloseOffered() const {
    return _fullScreen && _fullScreen->IsCloseOffered();
}

} // namespace sdk::appopen
