#pragma once

// The pre-bid SDK (Amazon Publisher Services) as the ad stack sees it: a bid request of a size and
// a slot, answered later with a bid response or a bid error, which the app hands on to the
// mediation SDK unread. The ad stack talks only to this interface; on the desktop it is served by
// the stand-in below. Main thread only; answers come from Update(), never inside the call.

#include <functional>
#include <memory>
#include <string>

namespace sdk::prebid {

// Opaque to the app: handed to the mediation SDK as a local extra parameter.
struct BidResponse {
    std::string slotId;
    int width = 0, height = 0;
    std::string pricePoint;
};
struct BidError {
    int code = 0;
    std::string message;
};

enum class RequestKind {
    Banner,
    Video
};

struct BidRequest {
    RequestKind kind = RequestKind::Banner;
    int width = 0, height = 0;
    std::string slotId;
    std::string networkName; // the mediation SDK that asks ("MAX")
};

class IPrebidSdk {
public:
    virtual ~IPrebidSdk() = default;
    virtual void Initialize(const std::string& appId) = 0;
    virtual void EnableTesting(bool enabled) = 0;
    virtual void EnableLogging(bool enabled) = 0;
    // Exactly one of the two callbacks runs, later, unless the SDK never answers.
    virtual void LoadBid(const BidRequest& request, std::function<void(std::shared_ptr<const BidResponse>)> onSuccess,
                         std::function<void(std::shared_ptr<const BidError>)> onFailure) = 0;
    virtual void Update() = 0;
};

class PrebidSdk {
public:
    static IPrebidSdk& Get();
    static void Install(std::unique_ptr<IPrebidSdk> sdk);
};

} // namespace sdk::prebid
