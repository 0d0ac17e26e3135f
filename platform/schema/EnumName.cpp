/*
 * Finds an enum number's schema name through the protobuf descriptor and rebuilds it without
 * underscores, upper-casing the first letter of each word.
 */
#include "platform/schema/EnumName.h"

#include <cctype>

namespace platform {

std::string EnumName(const google::protobuf::EnumDescriptor& type, int value) {
    const google::protobuf::EnumValueDescriptor* descriptor = type.FindValueByNumber(value);
    if (descriptor == nullptr) {
        return std::to_string(value);
    }
    std::string name;
    bool startOfWord = true;
    for (char c : descriptor->name()) {
        if (c == '_') {
            startOfWord = true;
            continue;
        }
        // The cast matters: toupper and tolower are undefined for negative char values.
        const auto u = static_cast<unsigned char>(c);
        name += static_cast<char>(startOfWord ? std::toupper(u) : std::tolower(u));
        startOfWord = false;
    }
    return name;
}

} // namespace platform
