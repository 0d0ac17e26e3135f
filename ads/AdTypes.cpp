/*
 * Turns the ad enums into fixed text for log lines, with names spelled exactly as the enumerators.
 */
#include "ads/AdTypes.h"

namespace ads {

const char* ToString(AdStatus status) {
    switch (status) {
    case AdStatus::NOT_INITIALIZED:
        return "NOT_INITIALIZED";
    case AdStatus::NOT_LOADED:
        return "NOT_LOADED";
    case AdStatus::LOADING:
        return "LOADING";
    case AdStatus::LOADED:
        return "LOADED";
    case AdStatus::SHOWING:
        return "SHOWING";
    }
    // Reached by a number cast to the enum outside its listed values, such as 7; callers still get
    // a printable string.
    return "?";
}

const char* ToString(AdUnitType type) {
    switch (type) {
    case AdUnitType::none:
        return "none";
    case AdUnitType::banner:
        return "banner";
    case AdUnitType::interstitial:
        return "interstitial";
    case AdUnitType::rewarded_video:
        return "rewarded_video";
    }
    return "?";
}

} // namespace ads
