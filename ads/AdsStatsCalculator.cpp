/*
 * Gives each loaded ad an impression id and counts shows and clicks against it. OnAdLoaded has to
 * come first: it files the id under the ad's key, and the revenue, click and stats calls find it
 * again through that key. The other maps are keyed by impression id or by format, and Report joins
 * them into one text.
 */
#include "ads/AdsStatsCalculator.h"

#include <random>

#include "engine/core/Log.h"

namespace ads {

namespace {

std::string RandomHex32() {
    static thread_local std::mt19937_64 generator{std::random_device{}()};
    static constexpr char digits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(32);
    for (int half = 0; half < 2; ++half) {
        // One 64-bit draw gives 16 hex digits, four bits at a time from the low end, so two draws
        // make the 32.
        auto bits = generator();
        for (int i = 0; i < 16; ++i, bits >>= 4) hex.push_back(digits[bits & 0xF]);
    }
    return hex;
}

// Reads without inserting, which operator[] would do, so it also works in the const methods.
template <class Map>
int ValueOr0(const Map& map, const std::string& key) {
    auto it = map.find(key);
    return it == map.end() ? 0 : it->second;
}

} // namespace

std::string AdsStatsCalculator::BuildImpressionId(const std::string& adUnitId, const std::string& creativeId) {
    std::string id = adUnitId + "_" + creativeId + "_" + RandomHex32();
    // The cut takes the random digits first. Unit and creative ids of 66 characters together still
    // keep all 32, since two more go to the underscores; at 76 only 22 digits remain.
    if (id.size() > MAX_FIREBASE_EVENT_PARAMETER_VALUE_LENGTH) id.resize(MAX_FIREBASE_EVENT_PARAMETER_VALUE_LENGTH);
    return id;
}

void AdsStatsCalculator::OnAdLoaded(const ReportedAd& ad) {
    const std::string id = BuildImpressionId(ad.adUnitIdentifier, ad.creativeIdentifier);
    // Loading the same key again replaces its id, so later events count for the new load. The old
    // id's counts stay and still appear in the report if it was paid.
    impressionId[AdKey(ad)] = id;
    adClickCount[id] = 0;
    adFormatByImPressionId[id] = ad.adFormat;
}

std::string AdsStatsCalculator::ImpressionIdOrWarn(const ReportedAd& ad, const std::string& where) const {
    auto it = impressionId.find(AdKey(ad));
    if (it != impressionId.end()) return it->second;
    engine::Log::Warning("[" + where + "] Unknown impression: " + ad.adUnitIdentifier + " " + ad.creativeIdentifier);
    return {};
}

bool AdsStatsCalculator::OnRevenuePaid(const ReportedAd& ad) {
    // Counted before the lookup, so the per-format total also includes ads whose load was not
    // seen. OnClicked does the same.
    adShowCountByFormat[ad.adFormat] += 1;
    const std::string id = ImpressionIdOrWarn(ad, "OnAdRevenuePaidEvent");
    if (id.empty()) return false;
    paidImpressions.push_back(id);
    return true;
}

bool AdsStatsCalculator::OnClicked(const ReportedAd& ad) {
    adClickCountByFormat[ad.adFormat] += 1;
    const std::string id = ImpressionIdOrWarn(ad, "OnAdClickedEvent");
    if (id.empty()) return false;
    adClickCount[id] += 1;
    return true;
}

AdImpressionStats AdsStatsCalculator::GetImpressionStats(const ReportedAd& ad) const {
    auto it = impressionId.find(AdKey(ad));
    // An unknown ad gives an empty id and zeros, without the warning that the event methods log.
    if (it == impressionId.end()) return {};
    const std::string& id = it->second;
    return {ValueOr0(adClickCount, id), id, ValueOr0(freeSpaceOnClick, id), ValueOr0(freeSpacePostAd, id)};
}

std::string AdsStatsCalculator::Report() const {
    std::string text = "======= AdsStats ======\nAdImpressionsCount by format:\n";
    for (const auto& [format, count] : adShowCountByFormat)
        text += format + " show count: " + std::to_string(count) + "\n";
    text += "AdClicksCount by format:\n\n";
    for (const auto& [format, count] : adClickCountByFormat)
        text += format + " click count: " + std::to_string(count) + "\n";
    text += "======= Paid Impressions ======\n";
    for (const auto& id : paidImpressions) {
        auto format = adFormatByImPressionId.find(id);
        const int clicks = ValueOr0(adClickCount, id);
        text += " format: " + (format == adFormatByImPressionId.end() ? std::string() : format->second) + " id: " + id +
                " click count: " + std::to_string(clicks) + "\n";
        // Free space is printed only for clicked impressions; a value that was not recorded shows
        // as 0.
        if (clicks > 0)
            text += " Free space on click/post impression: " + std::to_string(ValueOr0(freeSpaceOnClick, id)) + "/" +
                    std::to_string(ValueOr0(freeSpacePostAd, id)) + "\n";
    }
    return text;
}

} // namespace ads
