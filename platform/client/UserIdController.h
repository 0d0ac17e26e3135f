#pragma once

// The player's identifiers: the platform user id, the consent-gated advertising id and the app-set
// id, asked of the identifier plug-in at start-up and again when the app regains focus after its
// first 3 s. The companion app's user id is kept in the preferences ("c_userid_cached") as a
// fall-back. Main thread only: the plug-in's answers arrive as messages on the main thread.

#include "kit/startup/ConditionWaitActionQueue.h"
#include "kit/startup/SingletonMonoless.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class IUserIdGettable {
public:
    virtual ~IUserIdGettable() = default;
    virtual void Retrieve() = 0;
    virtual bool IsSet() const = 0;
    virtual const std::optional<std::string>& Value() const = 0;
    virtual bool IsDone() const = 0;
};

// The bridge object that calls the plug-in and receives its answers.
class UserIdAndroidPluginManager {
public:
    static constexpr const char* kObjectName = "UserIdAndroidPluginManager";
    using Handler = std::function<void(const std::string&)>;
    struct Handlers {
        Handler onSubmit, onError;
    };

    static UserIdAndroidPluginManager& Instance();
    // The handlers of one answer pair: "Gaid", "AppSetId" or "TavrixData".
    void Subscribe(const std::string& answer, Handlers handlers);
    void PluginGetGaid();
    void PluginGetAppset();
    void PluginGetContent();
    const std::string& GameobjectName() const { return _name; }
    // Drops every handler (the getters that own them are going away).
    void Clear() { _handlers.clear(); }

private:
    UserIdAndroidPluginManager();
    void OnMessage(const std::string& method, const std::string& argument);
    void Call(const std::string& className, const std::string& method, std::vector<std::string> extra,
              const std::string& answer);

    std::string _name;
    std::map<std::string, Handlers> _handlers;
};

class UserIdBase : public IUserIdGettable {
public:
    bool IsSet() const override { return isSet; }
    const std::optional<std::string>& Value() const override { return identifierValue; }
    bool IsDone() const override { return isDone; }

protected:
    std::optional<std::string> identifierValue;
    bool isDone = false;
    bool isSet = false;
};

class GaidUserId final : public UserIdBase {
public:
    GaidUserId();
    void Retrieve() override;
};

class AppsetUserId final : public UserIdBase {
public:
    AppsetUserId();
    void Retrieve() override;
};

class ContentReaderUserid final : public UserIdBase {
public:
    static constexpr const char* PREFS_KEY_USERIDCONTENT = "c_userid_cached";
    ContentReaderUserid();
    void Retrieve() override;
    // Digits, lower-case letters and "-" only, not blank.
    static bool IsValidForReader(const std::string& value);

private:
    void OnValue(const std::string& value);
    void OnError(const std::string& error);
    bool isTryAgain = false;
};

class UserIdController : public kit::SingletonMonoless<UserIdController> {
public:
    // The API client's user id when valid, else the content reader's (possibly no value).
    std::string UserId() const;
    // The advertising id when consent allows it and it is valid; else empty.
    std::string Gaid() const;
    std::string AppSetId() const;
    bool IsGettersDone() const;
    bool IsHasAnyValidId() const;
    bool IsAdsAllowedByUserid() const;
    // Three entries in this order: gaid (or googleAdId), userId (or user_id: the content reader's
    // value, empty before it answered), idfv.
    std::vector<std::pair<std::string, std::string>> GetIdentifiers(bool isOldGaidName, bool isUserIdUnderscore) const;
    void RetrieveAllIds();

    static bool IsIdValid(const std::string& id);
    static bool GetIsReady();
    static void ExecuteOnAdvertisingId(std::function<void()> action);

protected:
    void Setup() override;
    void OnFocusChanged(bool hasFocus) override;
    void OnDispose() override;

private:
    std::unique_ptr<ContentReaderUserid> _contentReader;
    std::unique_ptr<GaidUserId> _gaid;
    std::unique_ptr<AppsetUserId> _appset;
    std::vector<IUserIdGettable*> Identifiers;
    static inline std::unique_ptr<kit::ConditionWaitActionQueue> _advertisingQueue;
};

} // namespace platform
