/*
 * Obtains ad-unit ids in two stages and merges them into the settings. Once the player's ids are
 * ready, Request queries the API; a failure or an unreadable reply leads to RequestFallback, which
 * reads a public file. Both write into a State shared with their callbacks, and isReady is set
 * last on each path, so whoever polls IsReady finds the data in its final form. Apply then
 * overwrites only the ids that were really given.
 */
#include "ads/RemoteAdUnitsInitializer.h"

#include "engine/json/Json.h"

#include "ads/AdsEnvironment.h"
#include "engine/device/AppInfo.h"
#include "kit/net/UrlBuilder.h"
#include "kit/net/ZeoWebRequest.h"
#include "kit/log/ZeoLogger.h"

namespace ads {

namespace {
// A missing field and one of another type, such as a number or null, are treated alike: both come
// back as absent.
std::optional<std::string> TextField(const nlohmann::json& json, const char* name) {
    auto found = json.find(name);
    if (found == json.end() || !found->is_string()) return std::nullopt;
    return found->get<std::string>();
}
} // namespace

std::optional<RemoteAdIdsData> RemoteAdIdsData::Parse(const std::string& body) {
    // Text that cannot be parsed becomes a JSON null, which the object test below rejects along
    // with arrays and plain values.
    nlohmann::json json = engine::ParseJson(body, "the reply").value_or(nlohmann::json());
    if (!json.is_object()) return std::nullopt;
    RemoteAdIdsData data;
    data.banner_ad_unit_id = TextField(json, "banner_ad_unit_id");
    data.rewarded_ad_unit_id = TextField(json, "rewarded_ad_unit_id");
    data.interstitial_ad_unit_id = TextField(json, "interstitial_ad_unit_id");
    data.interstitial_high_ad_unit_id = TextField(json, "interstitial_high_ad_unit_id");
    data.interstitial_medium_ad_unit_id = TextField(json, "interstitial_medium_ad_unit_id");
    return data;
}

RemoteAdUnitsInitializer::RemoteAdUnitsInitializer() {
    // The callbacks own the state jointly and do not capture this, so a reply that arrives after
    // the initializer is destroyed still has somewhere valid to write.
    std::shared_ptr<State> state = _state;
    env::WhenIdsReady([state] { Request(state); });
}

RemoteAdUnitsInitializer::~RemoteAdUnitsInitializer() = default;

void RemoteAdUnitsInitializer::Request(std::shared_ptr<State> state) {
    kit::UrlParams params{{"packageId", engine::AppInfo::Identifier()}, {"gameVersion", env::GameVersion()}};
    for (auto& param : env::IdentifierParams("userId")) params.push_back(std::move(param));
    for (auto& param : env::ConsentParams()) params.push_back(std::move(param));
    std::string url = kit::UrlBuilder::Build(ENDPOINT, params);
    kit::ZeoWebRequest::Create(
        url,
        [state](const std::string& body) {
            if (auto data = RemoteAdIdsData::Parse(body)) {
                state->dataRemote = std::move(data);
                state->isReady = true;
                return;
            }
            // A reply that is not a JSON object counts as a failed request.
            kit::ZeoLogger::Log("[RemoteAdUnits] unreadable reply; trying the public file");
            RequestFallback(state);
        },
        [state] { RequestFallback(state); })
        ->WithAuth()
        ->Run();
}

std::string RemoteAdUnitsInitializer::FallbackUrl() {
    std::string host = RemoteAdUnitsSettings::i().publicConfigHost;
    if (host.empty()) return {};
    while (!host.empty() && host.back() == '/') host.pop_back();
    // Trailing slashes were stripped above, so the path joins with exactly one. The package
    // identifier is escaped because it becomes part of the file name.
    return host + "/public-orvanta/conf/default_ad_unit_ids_" +
           kit::UrlBuilder::EscapeDataString(engine::AppInfo::Identifier()) + ".json";
}

void RemoteAdUnitsInitializer::RequestFallback(std::shared_ptr<State> state) {
    std::string url = FallbackUrl();
    // Without a configured host there is nothing more to try; becoming ready without data lets the
    // waiting start-up go on with the settings' own ids.
    if (url.empty()) {
        state->isReady = true;
        return;
    }
    kit::ZeoWebRequest::Create(
        url,
        [state](const std::string& body) {
            // An unreadable file leaves dataRemote empty but still ends the wait, as there is no
            // third source.
            state->dataRemote = RemoteAdIdsData::Parse(body);
            state->isReady = true;
        },
        [state] { state->isReady = true; })
        ->Run();
}

AdNetworksSettings& RemoteAdUnitsInitializer::Apply(AdNetworksSettings& settings,
                                                    const std::optional<RemoteAdIdsData>& data) {
    if (!data) return settings;
    auto given = [](const std::optional<std::string>& value, const std::string& kept) {
        return value && !value->empty() ? *value : kept;
    };
    if (data->banner_ad_unit_id && !data->banner_ad_unit_id->empty())
        settings.banner.SetIdetifier(*data->banner_ad_unit_id);
    // The interstitial ids are replaced as a group, and only if at least one is given; otherwise
    // the existing list is left alone.
    bool anyInter = (data->interstitial_ad_unit_id && !data->interstitial_ad_unit_id->empty()) ||
                    (data->interstitial_high_ad_unit_id && !data->interstitial_high_ad_unit_id->empty()) ||
                    (data->interstitial_medium_ad_unit_id && !data->interstitial_medium_ad_unit_id->empty());
    if (anyInter) {
        // If the reply holds only a high id "H" and the settings have "N", the list becomes "H",
        // "", "N" and the single id stays "N". Absent high and medium ids are passed on as empty
        // text, not filled from the settings.
        std::string normal = given(data->interstitial_ad_unit_id, settings.interstitial.IdentifierSingle());
        settings.interstitial.SetIdetifiers({data->interstitial_high_ad_unit_id.value_or(""),
                                             data->interstitial_medium_ad_unit_id.value_or(""), normal},
                                            normal);
    }
    if (data->rewarded_ad_unit_id && !data->rewarded_ad_unit_id->empty())
        settings.rewarded.SetIdetifier(*data->rewarded_ad_unit_id);
    // The ids may just have changed, so the check made before the request has to be repeated.
    settings.banner.CheckIdentifiersAndSet();
    settings.interstitial.CheckIdentifiersAndSet();
    settings.rewarded.CheckIdentifiersAndSet();
    return settings;
}

} // namespace ads
