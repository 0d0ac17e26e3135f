/*
 * Collects three identifiers through one bridge to the plug-in. Each getter subscribes its
 * handlers in its constructor, Retrieve marks it as not done and sends the request, and the answer
 * comes back by name through OnMessage, which sets the value and the done flag. The controller
 * owns the getters, asks them again on focus, and applies validity and consent rules when a value
 * is read. Handlers hold raw pointers to the getters, so the bridge, which lives for the whole
 * process, has to be cleared when the controller is disposed of.
 */
#include "platform/client/UserIdController.h"

#include "engine/core/Engine.h"
#include "engine/device/IdentifierPlugin.h"
#include "engine/prefs/PlayerPrefs.h"
#include "kit/log/ZeoLogger.h"
#include "kit/prefs/PlayerPrefsManager.h"
#include "platform/client/PlatformGates.h"
#include "platform/client/TavrixApi.h"

namespace platform {
namespace {
constexpr const char* kGaidGetter = "com.zeo.gaidgetterplugin.GaidGetter";
constexpr const char* kContentReader = "com.zeo.gaidgetterplugin.ContentReader";
// The desktop has one activity; the plug-in needs its name.
constexpr const char* kActivity = "com.tavrix.klondike.MainActivity";
} // namespace

UserIdAndroidPluginManager& UserIdAndroidPluginManager::Instance() {
    static UserIdAndroidPluginManager instance;
    return instance;
}

UserIdAndroidPluginManager::UserIdAndroidPluginManager() : _name(kObjectName) {
    engine::IdentifierPlugin::RegisterReceiver(
        _name, [this](const std::string& method, const std::string& argument) { OnMessage(method, argument); });
}

// Assigning replaces the earlier pair, so the newest getter receives the answers for its name.
void UserIdAndroidPluginManager::Subscribe(const std::string& answer, Handlers handlers) {
    _handlers[answer] = std::move(handlers);
    // A test may have reset the plug-in's receivers since this object registered.
    engine::IdentifierPlugin::RegisterReceiver(
        _name, [this](const std::string& method, const std::string& argument) { OnMessage(method, argument); });
}

// Splits a message name into answer and outcome: "SubmitGaid" calls onSubmit of "Gaid", and
// "SubmitGaidError" calls its onError. Names without the prefix or without a subscriber are
// ignored.
void UserIdAndroidPluginManager::OnMessage(const std::string& method, const std::string& argument) {
    const std::string prefix = "Submit";
    if (method.rfind(prefix, 0) != 0) return;
    std::string rest = method.substr(prefix.size());
    // The size must exceed 5 so that an answer name is left after the suffix is cut; "SubmitError"
    // is therefore looked up as an answer called "Error".
    const bool isError = rest.size() > 5 && rest.compare(rest.size() - 5, 5, "Error") == 0;
    if (isError) rest.resize(rest.size() - 5);
    auto it = _handlers.find(rest);
    if (it == _handlers.end()) return;
    const Handler& h = isError ? it->second.onError : it->second.onSubmit;
    if (h) h(argument);
}

void UserIdAndroidPluginManager::Call(const std::string& className, const std::string& method,
                                      std::vector<std::string> extra, const std::string& answer) {
    // The plug-in methods take the activity and the receiver's name first, then their own
    // arguments; GetValue thus gets three and the others two.
    std::vector<std::string> args{kActivity, _name};
    args.insert(args.end(), extra.begin(), extra.end());
    auto result = engine::IdentifierPlugin::CallStatic(className, method, args);
    // A failed call is only logged here; a getter learns its outcome from a message, not from this
    // result.
    if (!result.ok) kit::ZeoLogger::LogError("UserIdGetter : " + answer + " call failed: " + result.error);
}

void UserIdAndroidPluginManager::PluginGetGaid() {
    Call(kGaidGetter, "GetGaid", {}, "Gaid");
}
void UserIdAndroidPluginManager::PluginGetAppset() {
    Call(kGaidGetter, "GetAppSetId", {}, "AppSetId");
}
void UserIdAndroidPluginManager::PluginGetContent() {
    Call(kContentReader, "GetValue", {"key.userId"}, "TavrixData");
}

// Done means that an answer came, even a failed one, while set means that it brought a value.
// Keeping them apart lets waiting code go on after an error and lets the next Retrieve ask again.
GaidUserId::GaidUserId() {
    UserIdAndroidPluginManager::Instance().Subscribe("Gaid",
                                                     {[this](const std::string& id) {
                                                          identifierValue = id;
                                                          isDone = isSet = true;
                                                      },
                                                      [this](const std::string& error) {
                                                          kit::ZeoLogger::Log("Error retrieving gaid: " + error);
                                                          isDone = true;
                                                          isSet = false;
                                                      }});
}

void GaidUserId::Retrieve() {
    // Once set, the value is kept for the life of the getter and later focus events send no
    // request.
    if (isSet) return;
    isDone = false;
    UserIdAndroidPluginManager::Instance().PluginGetGaid();
}

AppsetUserId::AppsetUserId() {
    UserIdAndroidPluginManager::Instance().Subscribe("AppSetId",
                                                     {[this](const std::string& id) {
                                                          identifierValue = id;
                                                          isDone = isSet = true;
                                                      },
                                                      [this](const std::string& error) {
                                                          kit::ZeoLogger::Log("Error: retrieving AppSetId: " + error);
                                                          isDone = true;
                                                          isSet = false;
                                                      }});
}

void AppsetUserId::Retrieve() {
    if (isSet) return;
    // Cleared before the call, so an answer delivered during the call is not overwritten. Until
    // the answer comes, IsGettersDone is false again, even if it was true before this retry.
    isDone = false;
    UserIdAndroidPluginManager::Instance().PluginGetAppset();
}

ContentReaderUserid::ContentReaderUserid() {
    UserIdAndroidPluginManager::Instance().Subscribe(
        "TavrixData", {[this](const std::string& v) { OnValue(v); }, [this](const std::string& e) { OnError(e); }});
}

// Upper-case letters, spaces and underscores are refused too: "ab-12" passes, "AB-12" does not.
bool ContentReaderUserid::IsValidForReader(const std::string& value) {
    if (value.empty()) return false;
    for (char c : value)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || c == '-')) return false;
    return true;
}

// After an error the reader is asked again even if a cached id was put in place. Only isSet is
// dropped, so Value() still gives the cached id while the new request is pending.
void ContentReaderUserid::Retrieve() {
    if (isTryAgain)
        isSet = false;
    else if (isSet)
        return;
    isDone = false;
    UserIdAndroidPluginManager::Instance().PluginGetContent();
}

void ContentReaderUserid::OnValue(const std::string& value) {
    // An invalid answer takes the error path, so it never overwrites the cached id and may be
    // replaced by it.
    if (!IsValidForReader(value)) return OnError("user_id is empty or not valid!");
    kit::PlayerPrefsManager::SetString(PREFS_KEY_USERIDCONTENT, value);
    kit::PlayerPrefsManager::Save();
    identifierValue = value;
    isTryAgain = false;
    isDone = isSet = true;
}

// Falls back to the id saved by an earlier good answer. The getter then counts as set, but
// isTryAgain stays true so that the next Retrieve looks for a fresh value. Without a saved id,
// identifierValue is left as it was.
void ContentReaderUserid::OnError(const std::string& error) {
    kit::ZeoLogger::Log("ContentReader ERROR: " + error, true);
    if (kit::PlayerPrefsManager::HasKey(PREFS_KEY_USERIDCONTENT)) {
        identifierValue = kit::PlayerPrefsManager::GetString(PREFS_KEY_USERIDCONTENT, "");
        isSet = true;
    } else {
        isSet = false;
    }
    isTryAgain = true;
    isDone = true;
}

// The getters must exist before RetrieveAllIds, since their constructors install the handlers that
// take the answers. Identifiers only borrows the pointers; the unique_ptr members own the objects.
void UserIdController::Setup() {
    UserIdAndroidPluginManager::Instance();
    _contentReader = std::make_unique<ContentReaderUserid>();
    _appset = std::make_unique<AppsetUserId>();
    _gaid = std::make_unique<GaidUserId>();
    Identifiers = {_contentReader.get(), _gaid.get(), _appset.get()};
    RetrieveAllIds();
}

// Clearing the handlers first means that a late answer finds no subscriber and cannot reach a
// getter that is gone. With the list empty, IsGettersDone answers false.
void UserIdController::OnDispose() {
    UserIdAndroidPluginManager::Instance().Clear();
    Identifiers.clear();
}

void UserIdController::OnFocusChanged(bool hasFocus) {
    engine::Engine* engine = engine::Engine::Current();
    // Setup has already sent the first requests, so focus events during start-up add none.
    if (hasFocus && engine && engine->RealTime() > 3.0) RetrieveAllIds();
}

void UserIdController::RetrieveAllIds() {
    for (IUserIdGettable* g : Identifiers) g->Retrieve();
}

// One character other than space, dash or zero is enough: "00-01" is valid, while "00-00" and
// empty text are not.
bool UserIdController::IsIdValid(const std::string& id) {
    for (char c : id)
        if (c != ' ' && c != '-' && c != '0') return true;
    return false;
}

// The reader's value is the fall-back and is returned without the IsIdValid test.
std::string UserIdController::UserId() const {
    if (TavrixApi* api = TavrixApi::Instance(); api && IsIdValid(api->UserId())) return api->UserId();
    return _contentReader ? _contentReader->Value().value_or("") : std::string();
}

// Consent is checked at each read, not when the id is fetched, so a withdrawn consent hides an id
// that the getter still holds.
std::string UserIdController::Gaid() const {
    if (!_gaid || !PlatformGates::IsConsentSet() || !PlatformGates::IsConsentTavrix()) return {};
    const std::string id = _gaid->Value().value_or("");
    return IsIdValid(id) ? id : std::string();
}

std::string UserIdController::AppSetId() const {
    return _appset ? _appset->Value().value_or("") : std::string();
}

bool UserIdController::IsGettersDone() const {
    // Without this test the loop would report an empty list, as before Setup, as done.
    if (Identifiers.empty()) return false;
    for (const IUserIdGettable* g : Identifiers)
        if (!g->IsDone()) return false;
    return true;
}

// Tests the getters' own values, so neither the API client's id nor the consent check in Gaid()
// plays a part.
bool UserIdController::IsHasAnyValidId() const {
    if (!IsGettersDone()) return false;
    for (const IUserIdGettable* g : Identifiers)
        if (IsIdValid(g->Value().value_or(""))) return true;
    return false;
}

// Needs just one character that is not white space, a looser test than IsIdValid.
bool UserIdController::IsAdsAllowedByUserid() const {
    const std::string id = UserId();
    return id.find_first_not_of(" \t\r\n") != std::string::npos;
}

std::vector<std::pair<std::string, std::string>> UserIdController::GetIdentifiers(bool isOldGaidName,
                                                                                  bool isUserIdUnderscore) const {
    const std::string gaid = Gaid();
    // An identifier that is not available keeps its entry with empty text, so the positions stay
    // fixed.
    return {{isOldGaidName ? "googleAdId" : "gaid", IsIdValid(gaid) ? gaid : std::string()},
            {isUserIdUnderscore ? "user_id" : "userId", _contentReader ? _contentReader->Value().value_or("") : ""},
            {"idfv", AppSetId()}};
}

bool UserIdController::GetIsReady() {
    return Instance() && Instance()->IsGettersDone();
}

// Ready means that all getters have answered, not that an advertising id exists, so the action
// must cope with an empty Gaid(). The queue is static and its condition looks up the current
// instance each time, so it is false while there is none.
void UserIdController::ExecuteOnAdvertisingId(std::function<void()> action) {
    if (GetIsReady()) return action();
    if (!_advertisingQueue) _advertisingQueue = std::make_unique<kit::ConditionWaitActionQueue>(&GetIsReady, 0.0f);
    _advertisingQueue->InvokeOnReady(std::move(action));
}

} // namespace platform
