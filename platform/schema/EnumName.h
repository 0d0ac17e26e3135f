#pragma once

#include <google/protobuf/descriptor.h>
#include <google/protobuf/generated_enum_reflection.h>

#include <string>

namespace platform {

// The value name used where an enum value is written into keys and event names: the schema name
// in upper camel case, so Difficulty EASY gives "Easy" and OfferType REWARDED_VIDEO gives
// "RewardedVideo". A number the enum does not declare gives its decimal digits.
std::string EnumName(const google::protobuf::EnumDescriptor& type, int value);

template <typename E>
requires google::protobuf::is_proto_enum<E>::value std::string EnumName(E value) {
    return EnumName(*google::protobuf::GetEnumDescriptor<E>(), static_cast<int>(value));
}

} // namespace platform
