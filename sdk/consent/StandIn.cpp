/*
 * Plays a consent platform from one map of answers per service name, kept in memory and in a JSON
 * file. Initialize() loads the map, and the dialog, the automatic answer and the Answer calls all
 * end in Store(), which saves it, closes the dialog and reports the result. Callbacks go through
 * the engine's Post(), so they do not run inside the call that asked for them. The state sits in a
 * shared Impl, which the posted actions that need it keep alive.
 */
#include "sdk/consent/StandIn.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/json/Json.h"
#include "engine/ui/Ui.h"
#include "engine/ui/OverlayPanels.h"

#include <fstream>
#include <iterator>

namespace sdk::consent {

namespace cmp = gates::cmp;

// The names are the keys of the stored choices. After a rename, the answer kept under the old name
// is no longer found and the service counts as refused.
std::vector<ServiceInfo> StandInSettings::DefaultServices() {
    return {
        {"Usercentrics Consent Management Platform", "H1Vl5NidjWX", true},
        {"Tavrix GmbH", "", false},
        {"Firebase", "42vRvlulK96R-F", false},
        {"Admob", "r7rvuoyDz", false},
        {"AppLovin Max SDK", "v324c3_9o", false},
        {"Amazon Mobile Ads", "1dArEN3cO", false},
        {"Facebook Audience Network", "ax0Nljnj2szF_r", false},
        {"InMobi", "ykdq8J5a9MExGT", false},
        {"LiveRamp", "liveramp01", false},
        {"MobileFuse", "mobilefuse01", false},
        {"PubMatic", "pubmatic01", false},
    };
}

// The last field must equal a service's name exactly, as the vendor takes its answer from there. A
// vendor without a match stays unanswered.
std::vector<VendorInfo> StandInSettings::DefaultVendors() {
    return {
        {97, "LiveRamp", "LiveRamp"},
        {333, "InMobi Group", "InMobi"},
        {755, "Google Advertising Products", "Admob"},
        {793, "Amazon Advertising", "Amazon Mobile Ads"},
    };
}

// Only these two exact spellings count; other text gives no value, so the caller can tell it from
// a valid answer.
std::optional<AutoAnswer> ParseAutoAnswer(const std::string& text) {
    if (text == "accept-all") return AutoAnswer::AcceptAll;
    if (text == "deny-all") return AutoAnswer::DenyAll;
    return std::nullopt;
}

struct StandIn::Impl : std::enable_shared_from_this<StandIn::Impl> {
    StandInSettings settings;
    cmp::Options options;
    bool initialized = false;
    int initializeCalls = 0, clearCalls = 0, firstLayerCalls = 0;
    // No value means the user was never asked or the session was cleared. An empty map still
    // counts as answered.
    std::optional<std::map<std::string, bool>> choices;
    std::map<int, std::function<void(const cmp::ConsentUpdatedEvent&)>> subscribers;
    int nextHandle = 1;
    std::function<void(const cmp::UserResponse&)> onDismiss;
    // The engine owns the dialog's objects, so this and the toggles are references that are tested
    // for null before use.
    engine::ObjectRef<engine::Component> dialog; // a component on the dialog's root
    std::map<std::string, engine::ObjectRef<engine::Toggle>> toggles;

    std::filesystem::path File() const {
        return settings.choicesFile.empty() ? engine::Paths::DataDir() / "consent.json" : settings.choicesFile;
    }

    void Load() {
        choices.reset();
        std::ifstream in(File());
        // No file is the normal first run: the choices stay unset and nothing is logged.
        if (!in) return;
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        auto parsed = engine::ParseJson(text, File().string());
        // A parse failure becomes a JSON null, so the object test below handles it together with a
        // wrong layout.
        nlohmann::json json = parsed.value_or(nlohmann::json());
        if (!json.is_object() || !json.contains("choices") || !json["choices"].is_object()) {
            engine::Log::Warning("[ConsentStandIn] the kept choices cannot be read; asking again");
            return;
        }
        std::map<std::string, bool> read;
        // Entries that are not booleans are skipped and the rest is kept: {"A": true, "B": "x"}
        // gives only A.
        for (auto& [name, value] : json["choices"].items())
            if (value.is_boolean()) read[name] = value.get<bool>();
        choices = std::move(read);
    }

    void Save() const {
        nlohmann::json json = nlohmann::json::object();
        json["choices"] = nlohmann::json::object();
        if (choices)
            for (const auto& [name, value] : *choices) json["choices"][name] = value;
        std::error_code ec;
        std::filesystem::create_directories(File().parent_path(), ec);
        // Written beside the real file and then renamed over it, so a write that stops halfway
        // does not damage the earlier choices.
        const auto temp = File().string() + ".tmp";
        {
            std::ofstream out(temp, std::ios::trunc);
            out << json.dump(2);
            if (!out) {
                engine::Log::Warning("[ConsentStandIn] the choices could not be written");
                return;
            }
        }
        // The inner block has closed the stream by now; some platforms refuse to rename an open
        // file.
        std::filesystem::rename(temp, File(), ec);
    }

    // Lists the configured services in their order. Essential ones are always granted, whatever is
    // stored, and a service without a stored answer counts as refused.
    std::vector<cmp::ServiceConsent> Consents() const {
        std::vector<cmp::ServiceConsent> list;
        for (const auto& s : settings.services) {
            bool status = s.isEssential;
            if (!s.isEssential && choices)
                if (auto it = choices->find(s.name); it != choices->end()) status = it->second;
            list.push_back({s.name, s.templateId, status, s.isEssential});
        }
        return list;
    }

    // Without a current engine the action is dropped, and its callback never comes.
    void Post(std::function<void()> action) {
        if (engine::Engine* engine = engine::Engine::Current())
            engine->Post(std::move(action));
        else
            engine::Log::Warning("[ConsentStandIn] no engine to deliver a callback");
    }

    // The common end of every way to answer. The new choices are in place and the dialog is gone
    // before a callback runs.
    void Store(std::map<std::string, bool> answers) {
        choices = std::move(answers);
        Save();
        CloseDialog();
        // Copied now, so the callbacks report this answer even if another one is stored before
        // they run.
        auto consents = Consents();
        auto dismiss = std::move(onDismiss);
        // A moved-from function has no defined content. Clearing it makes sure that a later
        // Store() does not call the same dismissal again.
        onDismiss = nullptr;
        auto self = shared_from_this();
        Post([self, consents, dismiss] {
            if (dismiss) dismiss({consents});
            // A copy, because a handler may subscribe or unsubscribe and so change the map during
            // the loop. A handler removed by an earlier one is still called this time.
            auto subs = self->subscribers;
            for (auto& [handle, handler] : subs) handler({consents});
        });
    }

    std::map<std::string, bool> All(bool value) const {
        std::map<std::string, bool> answers;
        // Essential services stay true even for All(false).
        for (const auto& s : settings.services) answers[s.name] = s.isEssential || value;
        return answers;
    }

    // Does nothing harmful when no dialog is open, so Store(), BuildDialog() and the destructor
    // call it without asking.
    void CloseDialog() {
        if (engine::Component* root = dialog.Get()) root->GetEngine().Destroy(&root->GetGameObject());
        dialog.Reset();
        toggles.clear();
    }

    void BuildDialog();
};

namespace {

// The dialog's root marker.
class ConsentDialog : public engine::Component {};

} // namespace

void StandIn::Impl::BuildDialog() {
    engine::Engine* engine = engine::Engine::Current();
    if (!engine) return;
    // A dialog that is still open is replaced, so there are never two.
    CloseDialog();
    auto* root = engine->CreateObject("ConsentDialog");
    // Keeps the question on screen when the scene changes.
    engine->DontDestroyOnLoad(root);
    dialog = engine::ObjectRef<engine::Component>(root->AddComponent<ConsentDialog>());
    auto* canvas = engine::overlay::OverlayCanvas(*engine, *root, 30000);
    engine::GameObject* panel = engine::UiBuilder(*engine).Node("Panel", canvas).Fill();
    panel->AddComponent<engine::Image>()->SetColor({0.08f, 0.1f, 0.14f, 0.96f});
    engine::overlay::Label(*engine, *panel, "Your privacy choices", 60, {960, 100}, {0, 820});
    engine::overlay::Label(*engine, *panel,
                           "We and our partners use device data for ads, analytics and the platform.\nChoose which "
                           "services may use it.",
                           34, {980, 140}, {0, 700});

    // Rows go down in steps of 100. The eleven default services take 560 to -440, just above the
    // first button at -560; a twelfth at -540 would run into it.
    float y = 560;
    // The button handlers hold the state weakly, so a dialog does not keep it alive.
    std::weak_ptr<Impl> weak = weak_from_this();
    for (const auto& s : settings.services) {
        engine::GameObject* row = engine::UiBuilder(*engine).Node("Service", panel).Centered({960, 90}, {0, y});
        auto* label = engine::overlay::Label(*engine, *row, s.name + (s.isEssential ? " (essential)" : ""), 34,
                                             {760, 90}, {-100, 0});
        label->SetAlignment(engine::TextAnchor::MiddleLeft);
        engine::GameObject* box = engine::UiBuilder(*engine).Node("Toggle", row).Centered({80, 80}, {420, 0});
        box->AddComponent<engine::Image>()->SetColor({0.3f, 0.3f, 0.35f, 1});
        engine::GameObject* check = engine::UiBuilder(*engine).Node("Check", box).Centered({56, 56}, {0, 0});
        auto* mark = check->AddComponent<engine::Image>();
        mark->SetColor({0.3f, 0.8f, 0.4f, 1});
        auto* toggle = box->AddComponent<engine::Toggle>();
        toggle->SetGraphic(mark);
        // Without an earlier answer, optional services start switched off. Earlier choices are
        // shown again, so the user only changes what differs.
        bool on = s.isEssential;
        if (choices)
            if (auto it = choices->find(s.name); it != choices->end()) on = it->second || s.isEssential;
        toggle->SetIsOnWithoutNotify(on);
        toggle->SetInteractable(!s.isEssential);
        toggles[s.name] = engine::ObjectRef<engine::Toggle>(toggle);
        y -= 100;
    }

    auto* accept = engine::overlay::TextButton(*engine, *panel, "AcceptAll", "Accept all", {0.2f, 0.6f, 0.3f, 1},
                                               {600, 120}, {0, -560});
    accept->onClick.Add([weak] {
        if (auto self = weak.lock()) self->Store(self->All(true));
    });
    auto* deny = engine::overlay::TextButton(*engine, *panel, "DenyAll", "Deny all", {0.45f, 0.45f, 0.5f, 1},
                                             {600, 120}, {0, -700});
    deny->onClick.Add([weak] {
        if (auto self = weak.lock()) self->Store(self->All(false));
    });
    auto* save = engine::overlay::TextButton(*engine, *panel, "SaveChoices", "Save my choices", {0.25f, 0.35f, 0.6f, 1},
                                             {600, 120}, {0, -840});
    save->onClick.Add([weak] {
        auto self = weak.lock();
        if (!self) return;
        std::map<std::string, bool> answers;
        // Only the toggles that still exist are read. A service left out of the map counts as
        // refused in Consents().
        for (const auto& [name, toggle] : self->toggles)
            if (engine::Toggle* t = toggle.Get()) answers[name] = t->IsOn();
        for (const auto& s : self->settings.services)
            if (s.isEssential) answers[s.name] = true;
        self->Store(std::move(answers));
    });
}

StandIn::StandIn(StandInSettings settings) : _impl(std::make_shared<Impl>()) {
    _impl->settings = std::move(settings);
}

StandIn::~StandIn() {
    _impl->CloseDialog();
}

void StandIn::SetOptions(const cmp::Options& options) {
    _impl->options = options;
}

void StandIn::Initialize(std::function<void(const cmp::ReadyStatus&)> onReady,
                         std::function<void(const std::string&)> onError) {
    ++_impl->initializeCalls;
    auto impl = _impl;
    // A configured error ends the call before the file is read, and leaves the initialised flag as
    // it was.
    if (!impl->settings.initializeError.empty()) {
        const std::string message = impl->settings.initializeError;
        impl->Post([onError, message] {
            if (onError) onError(message);
        });
        return;
    }
    impl->Load();
    impl->Post([impl, onReady] {
        // Set in the posted action, so IsInitialized() turns true just before onReady runs and not
        // when Initialize() returns.
        impl->initialized = true;
        // Consent is to be collected exactly when no choices were loaded.
        cmp::ReadyStatus status{!impl->choices.has_value(), impl->Consents()};
        if (onReady) onReady(status);
    });
}

void StandIn::ShowFirstLayer(const cmp::BannerSettings& /*settings*/,
                             std::function<void(const cmp::UserResponse&)> onDismiss) {
    ++_impl->firstLayerCalls;
    // Kept until Store() takes it. A second call before an answer replaces the first callback,
    // which is then not called.
    _impl->onDismiss = std::move(onDismiss);
    switch (_impl->settings.autoAnswer) {
    case AutoAnswer::AcceptAll:
        // Automatic answers take the same path as the buttons, so the dismissal and the
        // subscribers are still notified, without a dialog.
        _impl->Store(_impl->All(true));
        return;
    case AutoAnswer::DenyAll:
        _impl->Store(_impl->All(false));
        return;
    case AutoAnswer::None:
        _impl->BuildDialog();
        return;
    }
}

void StandIn::ClearUserSession(std::function<void()> onSuccess, std::function<void(const std::string&)> onError) {
    ++_impl->clearCalls;
    // The choices in memory are forgotten even if the file cannot be removed. Subscribers are not
    // told.
    _impl->choices.reset();
    std::error_code ec;
    std::filesystem::remove(_impl->File(), ec);
    // Removing a file that does not exist sets no error, so clearing twice succeeds both times.
    const bool ok = !ec;
    const std::string message = ec.message();
    _impl->Post([ok, message, onSuccess, onError] {
        if (ok && onSuccess) onSuccess();
        if (!ok && onError) onError(message);
    });
}

int StandIn::SubscribeOnConsentUpdated(std::function<void(const cmp::ConsentUpdatedEvent&)> handler) {
    // Handles count up from 1 and are not reused, so an old one cannot remove a newer subscriber.
    const int handle = _impl->nextHandle++;
    _impl->subscribers[handle] = std::move(handler);
    return handle;
}

void StandIn::UnsubscribeOnConsentUpdated(int handle) {
    _impl->subscribers.erase(handle);
}

void StandIn::GetTCFData(std::function<void(const cmp::TcfData&)> handler) {
    auto impl = _impl;
    // The data is put together when the action runs, so it includes answers stored since the
    // request.
    impl->Post([impl, handler] {
        cmp::TcfData data;
        std::string bits;
        const auto consents = impl->Consents();
        for (const auto& v : impl->settings.vendors) {
            std::optional<bool> consent;
            // Consents() reports unanswered optional services as refused, so the choices are
            // tested here to keep "no answer" apart from "no".
            if (impl->choices)
                for (const auto& c : consents)
                    if (c.dataProcessor == v.service) consent = c.status;
            data.vendors.push_back({v.id, v.name, consent});
            // Vendor 97 granted and 333 refused give "97:1,333:0"; before any answer they give
            // "97:-,333:-".
            bits += std::to_string(v.id) + (consent ? (*consent ? ":1" : ":0") : ":-") + ",";
        }
        if (!bits.empty()) bits.pop_back();
        data.tcString = "TXCMP1." + bits;
        if (handler) handler(data);
    });
}

std::optional<cmp::UspData> StandIn::GetUSPData() {
    // Also gives nothing while initialisation is only requested, as the flag is set later by the
    // posted action.
    if (!_impl->initialized || !_impl->settings.usPrivacy) return std::nullopt;
    bool optedOut = false;
    if (_impl->choices)
        for (const auto& c : _impl->Consents())
            if (!c.isEssential && !c.status) optedOut = true;
    return cmp::UspData{optedOut ? "1YYN" : "1YNN", optedOut};
}

bool StandIn::IsInitialized() const {
    return _impl->initialized;
}

bool StandIn::IsDialogShown() const {
    return _impl->dialog.Get() != nullptr;
}
void StandIn::AnswerAcceptAll() {
    _impl->Store(_impl->All(true));
}
void StandIn::AnswerDenyAll() {
    _impl->Store(_impl->All(false));
}
void StandIn::Answer(const std::map<std::string, bool>& choices) {
    // Starts from a full denial, so services that are not named are refused. Unknown names are
    // ignored, and the "or" below keeps essential services granted even when passed as false.
    auto answers = _impl->All(false);
    for (const auto& [name, value] : choices)
        if (answers.count(name)) answers[name] = answers[name] || value;
    _impl->Store(std::move(answers));
}
engine::GameObject* StandIn::DialogObject() const {
    engine::Component* root = _impl->dialog.Get();
    return root ? &root->GetGameObject() : nullptr;
}
const cmp::Options& StandIn::LastOptions() const {
    return _impl->options;
}
int StandIn::InitializeCalls() const {
    return _impl->initializeCalls;
}
int StandIn::ClearCalls() const {
    return _impl->clearCalls;
}
int StandIn::FirstLayerCalls() const {
    return _impl->firstLayerCalls;
}
void StandIn::SetInitializeError(std::string message) {
    // Takes effect at the next Initialize(); an empty message lets it succeed again.
    _impl->settings.initializeError = std::move(message);
}
std::optional<std::map<std::string, bool>> StandIn::StoredChoices() const {
    return _impl->choices;
}

} // namespace sdk::consent
