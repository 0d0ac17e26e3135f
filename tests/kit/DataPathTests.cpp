/*
 * Checks two file helpers against real folders and links below the test data folder. ResolveInside
 * has to yield a path only for a file that lies inside a given root, and ReplaceFileContent has to
 * write at the name it is given. Both tests delete their own folder first, because links left by
 * an earlier run would make creating them again fail.
 */
#include "kit/settings/DataPath.h"

#include "engine/core/Paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

using namespace kit;
namespace fs = std::filesystem;

TEST(DataPath, OnlyPathsWhoseCanonicalFormLiesInsideTheRoot) {
    const fs::path base = engine::Paths::DataDir() / "datapath-test";
    fs::remove_all(base);
    const fs::path root = base / "root";
    fs::create_directories(root / "sub");
    fs::create_directories(base / "elsewhere");
    fs::create_directory_symlink(base / "elsewhere", root / "out");
    fs::create_directory_symlink(root / "sub", root / "in");
    // The target is never created, so this link dangles. It must still be refused, which means the
    // verdict can't depend on the target existing.
    fs::create_symlink(base / "elsewhere" / "target.txt", root / "file-link");

    // Relative entries count from the root. None of the files exist, and for "sub/new/b.txt" even
    // the parent folder is missing, so resolving has to cope with a path whose tail isn't there
    // yet.
    const std::pair<fs::path, bool> cases[] = {
        {"a.txt", true},
        {"sub/new/b.txt", true},
        {root / "sub" / "c.txt", true},
        {"in/d.txt", true},      // a link that stays inside
        {"out/e.txt", false},    // a link that leads out
        {"file-link", false},    // the file itself is a link out
        {"sub/../a.txt", false}, // '..' is refused even when it would stay inside
        {"../root/a.txt", false},
        {base / "elsewhere" / "f.txt", false},
        {root, false},                        // the folder itself is not a file inside it
        {base / "rootling" / "g.txt", false}, // a sibling sharing the name's prefix
        {"", false},
    };
    for (const auto& [path, allowed] : cases) {
        std::string error;
        auto resolved = ResolveInside(root, path, &error);
        EXPECT_EQ(resolved.has_value(), allowed) << path << ": " << error;
        if (!allowed) {
            EXPECT_FALSE(error.empty()) << path;
        }
    }
}

TEST(DataPath, ReplaceFileContentReplacesALinkInsteadOfFollowingIt) {
    const fs::path base = engine::Paths::DataDir() / "datapath-replace";
    fs::remove_all(base);
    fs::create_directories(base);
    std::ofstream(base / "victim.txt") << "keep";
    fs::create_symlink(base / "victim.txt", base / "planted");
    ASSERT_TRUE(ReplaceFileContent(base / "planted", "new"));
    std::ifstream victim(base / "victim.txt"), planted(base / "planted");
    std::string v((std::istreambuf_iterator<char>(victim)), {}), p((std::istreambuf_iterator<char>(planted)), {});
    // Reading "planted" gives "new" even if the write had gone through the link, so only the
    // victim's content and the symlink check tell the two apart.
    EXPECT_EQ(v, "keep");
    EXPECT_EQ(p, "new");
    EXPECT_FALSE(fs::is_symlink(base / "planted"));
    // Neither "deep" nor "er" exists, so the call has to create the missing parents.
    ASSERT_TRUE(ReplaceFileContent(base / "deep" / "er" / "x.txt", "made"));
    EXPECT_TRUE(fs::exists(base / "deep" / "er" / "x.txt"));
}
