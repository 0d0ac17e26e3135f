/*
 * Checks which links UrlLauncher passes to the opener program, and how. Tests that open links
 * create a RecordingOpener first: it installs a program that writes its arguments to a file, and
 * it clears the history. Starts() waits for those programs to end and reads the file back, one
 * argument list per start.
 */
#include "UrlTestSupport.h"

#include <gtest/gtest.h>

using engine::UrlLauncher;

namespace {

TEST(UrlLauncherTest, StartsTheOpenerWithTheLinkAsOneArgumentWithoutAShell) {
    RecordingOpener opener;
    // Shell syntax in a link must reach the program untouched, as one argument.
    const std::string tricky = "https://example.test/p?a=1;touch${IFS}/tmp/x&b=$(id)|`id`'\"";
    ASSERT_TRUE(UrlLauncher::Open(tricky));
    UrlLauncher::WaitForOpeners(); // the two openers would otherwise race to write their record
    ASSERT_TRUE(UrlLauncher::Open("mailto:help@example.test?subject=Hi"));
    const auto starts = opener.Starts();
    ASSERT_EQ(starts.size(), 2u);
    // The option comes from the command set by RecordingOpener; the link follows it as the last
    // argument.
    EXPECT_EQ(starts[0], (std::vector<std::string>{"--new-window", tricky}));
    EXPECT_EQ(starts[1], (std::vector<std::string>{"--new-window", "mailto:help@example.test?subject=Hi"}));
    EXPECT_EQ(UrlLauncher::History().size(), 2u);
}

TEST(UrlLauncherTest, RefusesEverythingButWebStoreAndMailLinks) {
    RecordingOpener opener;
    // A web scheme alone is not enough: https links holding a space or a line break are refused
    // too, as is text that a program could read as an option.
    const char* refused[] = {
        "",
        "--help",
        "-h https://x.test",
        "file:///etc/passwd",
        "javascript:alert(1)",
        "/usr/bin/id",
        "https://x.test/a b",
        "https://x.test/\n--version",
        "ftp://x.test",
    };
    for (const char* url : refused) EXPECT_FALSE(UrlLauncher::Open(url)) << url;
    EXPECT_TRUE(UrlLauncher::Open("HTTPS://Example.test/"));
    EXPECT_TRUE(UrlLauncher::Open("market://details?id=com.example"));
    // Two starts for the two accepted links, so no refused one reached the program.
    EXPECT_EQ(opener.Starts().size(), 2u);
}

TEST(UrlLauncherTest, FailsWhenNoOpenerCanBeStarted) {
    RecordingOpener opener;
    // Has to follow the RecordingOpener, whose constructor sets a working command.
    UrlLauncher::SetOpener({});
    EXPECT_FALSE(UrlLauncher::Open("https://example.test/"));
    UrlLauncher::SetOpener({"/nonexistent/opener"});
    EXPECT_FALSE(UrlLauncher::Open("https://example.test/"));
    // A link whose opener could not be started leaves no trace in the history.
    EXPECT_TRUE(UrlLauncher::History().empty());
}

TEST(UrlLauncherTest, MailtoLinkEncodesSubjectAndBody) {
    EXPECT_EQ(UrlLauncher::MailtoLink("help@example.test", "Player 12 & co", "a=b?\nc"),
              "mailto:help@example.test?subject=Player%2012%20%26%20co&body=a%3Db%3F%0Ac");
    // The ? and = of the address are encoded, so it cannot smuggle in a cc field. With subject and
    // body both empty, no ? is added at all.
    EXPECT_EQ(UrlLauncher::MailtoLink("x@y.test?cc=z@w.test", "", ""), "mailto:x@y.test%3Fcc%3Dz@w.test");
    EXPECT_EQ(UrlLauncher::MailtoLink("x@y.test", "", "hi"), "mailto:x@y.test?body=hi");
}

} // namespace
