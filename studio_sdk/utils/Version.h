#pragma once

// An app version: major.minor.patch.build with an optional "-beta". Compare answers 1 when the first
// is older, -1 when it is newer; a beta counts as newer than the release of the same numbers.

#include <string>
#include <string_view>

namespace norrel {

class Version {
public:
    explicit Version(int major = 1, int minor = 0, int patch = 0, int build = 0, bool isBeta = false)
        : major(major), minor(minor), patch(patch), build(build), isBeta(isBeta) {}
    // Pieces split at '.', at most four used; a missing or unparsable piece keeps its numeric default.
    explicit Version(std::string_view ver);

    std::string ToString() const;
    // Each part in ten digits with leading zeros, then "00b" for a beta or "000": the texts sort as
    // the versions do, and no two versions share one.
    std::string ToStringComparable() const;

    static int Compare(const Version& first, const Version& second);
    static int Compare(std::string_view first, std::string_view second);
    static Version FromString(std::string_view v);

    int major;
    int minor;
    int patch;
    int build;
    bool isBeta;
};

// The usual sign: positive when `version` is newer than `other`.
inline int CompareTo(const Version& version, const Version& other) {
    return Version::Compare(other, version);
}
inline int CompareTo(const Version& version, std::string_view other) {
    return Version::Compare(Version(other), version);
}

} // namespace norrel
