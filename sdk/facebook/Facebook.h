#pragma once

// The Facebook SDK as the ad stack sees it: initialisation, the app-activation event and the two
// data switches that follow consent. On the desktop it is served by the stand-in below, which keeps
// what it was told. Main thread only; initialisation completes from Update(), never inside the call.

#include <functional>
#include <memory>

namespace sdk::facebook {

class IFacebookSdk {
public:
    virtual ~IFacebookSdk() = default;
    virtual bool IsInitialized() const = 0;
    virtual void Init(std::function<void()> onInitComplete) = 0;
    virtual void ActivateApp() = 0;
    virtual void SetAutoLogAppEventsEnabled(bool enabled) = 0;
    virtual void SetAdvertiserIDCollectionEnabled(bool enabled) = 0;
    virtual void Update() = 0;
};

class StandIn final : public IFacebookSdk {
public:
    bool IsInitialized() const override { return _initialized; }
    void Init(std::function<void()> onInitComplete) override {
        _initRequested = true;
        _onInit = std::move(onInitComplete);
    }
    void ActivateApp() override { ++_activations; }
    void SetAutoLogAppEventsEnabled(bool enabled) override { _autoLog = enabled; }
    void SetAdvertiserIDCollectionEnabled(bool enabled) override { _advertiserId = enabled; }
    void Update() override {
        if (!_initRequested || _initialized) return;
        _initialized = true;
        if (auto done = std::move(_onInit)) done();
    }

    int Activations() const { return _activations; }
    bool AutoLogAppEvents() const { return _autoLog; }
    bool AdvertiserIdCollection() const { return _advertiserId; }

private:
    bool _initRequested = false, _initialized = false;
    std::function<void()> _onInit;
    int _activations = 0;
    bool _autoLog = false, _advertiserId = false;
};

class FacebookSdk {
public:
    static IFacebookSdk& Get() {
        if (!Slot()) Slot() = std::make_unique<StandIn>();
        return *Slot();
    }
    static void Install(std::unique_ptr<IFacebookSdk> sdk) { Slot() = std::move(sdk); }

private:
    static std::unique_ptr<IFacebookSdk>& Slot() {
        static std::unique_ptr<IFacebookSdk> sdk;
        return sdk;
    }
};

} // namespace sdk::facebook
