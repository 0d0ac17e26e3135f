// The whole system on loopback: the platform sandbox in this process, the real game program
// headless with a fresh data folder, consent accepted, one deal played to the win; then the
// sandbox's state and the analytics logs are read back.

#include "engine/crypto/Crypto.h"
#include "tests/support/SandboxAssets.h"
#include "tests/support/SandboxHarness.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr const char* kPlayer = "tx-test-player";

std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(line);
    return lines;
}

bool AnyLineHas(const std::string& text, const std::vector<std::string>& parts) {
    for (const std::string& line : Lines(text))
        if (std::all_of(parts.begin(), parts.end(),
                        [&](const std::string& part) { return line.find(part) != std::string::npos; }))
            return true;
    return false;
}

// The source assets with every address of the development sandbox moved to this one.
fs::path AssetsFor(const std::string& baseUrl, const fs::path& dir) {
    sandboxtest::AssetsPointingAt(dir, baseUrl);
    auto configs = nlohmann::json::parse(ReadFile(dir / "Configs.json"));
    // The region detection and the connectivity ping take the code's defaults unless set.
    auto& settings = configs["configScriptable"];
    settings["userConsentSettings"]["userApiHost"] = baseUrl;
    settings["userConsentSettings"]["ipHandlerUrl"] = baseUrl + "/ip-handler";
    settings["noInternetCheckerSettings"]["pingPort"] = std::stoi(baseUrl.substr(baseUrl.rfind(':') + 1));
    std::ofstream(dir / "Configs.json") << configs.dump(2);
    return dir;
}

// Runs the program with the given data folder and a clean environment; its exit code, or -1 when
// it outlived the limit (a guard against a hung run, not a timing assumption).
int RunGame(const std::vector<std::string>& args, const fs::path& dataDir, std::chrono::seconds limit) {
    std::vector<std::string> all{TX_GAME_PROGRAM};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env{"TX_DATA_DIR=" + dataDir.string(),
                                 "HOME=" + dataDir.string(),
                                 "XDG_DATA_HOME=" + dataDir.string(),
                                 "XDG_CONFIG_HOME=" + dataDir.string(),
                                 std::string("TX_PLATFORM_USER_ID=") + kPlayer,
                                 "SDL_VIDEODRIVER=dummy",
                                 "SDL_AUDIODRIVER=dummy",
                                 "TX_URL_OPENER=true"};
    if (const char* path = std::getenv("PATH")) env.push_back(std::string("PATH=") + path);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, (dataDir / "stdout.txt").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, (dataDir / "stderr.txt").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, all[0].c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -2;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        poll(nullptr, 0, 20);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -100 - WTERMSIG(status);
}

std::vector<std::string> Column(sandbox::Store& db, const std::string& sql) {
    std::vector<std::string> values;
    if (auto rows = db.Query(sql))
        for (const auto& row : *rows) values.push_back(sandbox::AsText(row[0]));
    return values;
}

TEST(EndToEnd, AWonDealReachesThePlatformTheCoinBalanceAndTheAnalytics) {
    sandboxtest::InProcessSandbox sandbox;
    ASSERT_TRUE(sandbox.Started());
    sandbox::Store& db = sandbox->Db();
    // A variable of the player's status: the platform's override of the remote game configuration.
    ASSERT_TRUE(db.Exec("INSERT INTO game_variables (name, value) VALUES ('skin_name', '\"classic\"')"));

    const fs::path base = std::getenv("TX_DATA_DIR");
    const fs::path data = base / "player";
    fs::remove_all(data);
    fs::create_directories(data);
    // The game and the sandbox share the deployment's credentials.
    fs::copy_file(base / "secrets.json", data / "secrets.json", fs::copy_options::overwrite_existing);
    const fs::path assets = AssetsFor(sandbox.BaseUrl(), base / "e2e-assets");
    // Remote configuration: both analytics backends on, Amplitude sending to the sandbox, scores
    // sent asynchronously so the game polls its commands for the coin balance.
    const fs::path remote = base / "e2e-remote.json";
    std::string remoteJson = ReadFile(fs::path(TX_SOURCE_DIR) / "assets" / "remote_config.json");
    remoteJson.erase(remoteJson.rfind('}'));
    remoteJson += R"(, "game_analytics_enabled": true, "amplitude_enabled": true, "amplitude_api_key": "e2e-test",
        "amplitude_sampling_rate": 100, "amplitude_server_url": ")" +
                  sandbox.BaseUrl() + R"(/2/httpapi", "score_send_async": true})";
    std::ofstream(remote) << remoteJson;

    const int code = RunGame({"--headless", "--autoplay", "--consent", "accept-all", "--deal", "0", "--draw", "1",
                              "--assets", assets.string(), "--remote-config", remote.string()},
                             data, std::chrono::seconds(240));
    const std::string out = ReadFile(data / "stdout.txt");
    ASSERT_EQ(code, 0) << out << ReadFile(data / "stderr.txt");
    EXPECT_NE(Lines(out).back().find("result: won, resumed: no"), std::string::npos) << out;

    // The region asked of the platform's user API (an ordinary player: no consent dialog needed).
    EXPECT_GE(db.QueryInt("SELECT COUNT(*) FROM requests WHERE path LIKE '/orvanta/location/%' AND status = 200"), 1);

    // First launch and status, with the install's app-set id; the player is known by it.
    auto launches = db.Query("SELECT user_id, idfv, package_id FROM first_launches");
    ASSERT_TRUE(launches);
    ASSERT_EQ(launches->size(), 1u);
    EXPECT_EQ(sandbox::AsText((*launches)[0][0]), kPlayer);
    const std::string appSetId = sandbox::AsText((*launches)[0][1]);
    EXPECT_FALSE(appSetId.empty());
    EXPECT_FALSE(sandbox::AsText((*launches)[0][2]).empty());
    EXPECT_EQ(db.QueryInt("SELECT COUNT(*) FROM requests WHERE method = 'POST' AND path = '/android/status/v2' AND "
                          "status = 200"),
              1);
    EXPECT_EQ(db.QueryText("SELECT app_set_id FROM players WHERE user_id = ?", {kPlayer}), appSetId);

    // The run's key, registered before the first score; every score signed with it and accepted.
    auto keys = db.Query("SELECT public_key, app_set_id FROM game_keys WHERE user_id = ?", {kPlayer});
    ASSERT_TRUE(keys);
    ASSERT_EQ(keys->size(), 1u);
    EXPECT_EQ(sandbox::AsText((*keys)[0][1]), appSetId);
    const auto der = engine::Base64Decode(sandbox::AsText((*keys)[0][0]));
    ASSERT_TRUE(der);
    EXPECT_LT(db.QueryInt("SELECT MAX(id) FROM requests WHERE path = '/post/game-key'"),
              db.QueryInt("SELECT MIN(id) FROM requests WHERE path LIKE '/webhooks/game-score%'"));
    auto scores = db.Query("SELECT amount, milestone, accepted, reason, raw_query, async FROM scores ORDER BY id");
    ASSERT_TRUE(scores);
    ASSERT_GE(scores->size(), 2u);
    std::int64_t total = 0;
    for (std::size_t i = 0; i < scores->size(); ++i) {
        const auto& row = (*scores)[i];
        SCOPED_TRACE("score " + std::to_string(i));
        EXPECT_EQ(sandbox::AsInt(row[2]), 1) << sandbox::AsText(row[3]);
        EXPECT_EQ(sandbox::AsInt(row[5]), 1) << "sent for a command to poll";
        const std::string query = sandbox::AsText(row[4]);
        const auto at = query.rfind("&signature=");
        ASSERT_NE(at, std::string::npos);
        const auto signature = engine::Base64Decode(query.substr(at + 11));
        ASSERT_TRUE(signature);
        EXPECT_TRUE(engine::RsaVerifySha256(*der, engine::AsBytes(query.substr(0, at)), *signature));
        const std::int64_t amount = sandbox::AsInt(row[0]);
        total += amount;
        if (i + 1 < scores->size()) {
            // Foundation moves, in the order played: the cards on the foundations after each.
            EXPECT_GE(amount, 1);
            EXPECT_LE(amount, 52);
        } else {
            EXPECT_EQ(amount, 208) << "the end-of-game amount comes last";
            EXPECT_EQ(sandbox::AsInt(row[1]), 1) << "one game won";
        }
    }

    // The platform's events of the run, in order, all of one session and of the player.
    std::vector<std::string> kinds = Column(db, "SELECT kind FROM events ORDER BY id");
    std::erase(kinds, "score_update"); // sent after a cooldown: whether one falls inside the game varies
    EXPECT_EQ(kinds, (std::vector<std::string>{"session_start", "first_launch", "game_start", "game_win"}));
    EXPECT_EQ(db.QueryInt("SELECT COUNT(DISTINCT session_id) FROM events"), 1);
    EXPECT_EQ(db.QueryInt("SELECT COUNT(*) FROM events WHERE user_id <> ?", {kPlayer}), 0);

    // Coins: every accepted score credited, and every score's command polled until it answered the
    // balance (the first poll is answered "pending").
    EXPECT_EQ(db.QueryInt("SELECT balance FROM players WHERE user_id = ?", {kPlayer}), total);
    EXPECT_EQ(db.QueryInt("SELECT COUNT(*) FROM commands WHERE user_id = ?", {kPlayer}),
              static_cast<std::int64_t>(scores->size()));
    EXPECT_EQ(db.QueryInt("SELECT COUNT(*) FROM commands WHERE polls < 2"), 0) << ReadFile(data / "stderr.txt");
    EXPECT_EQ(db.QueryInt("SELECT MAX(balance) FROM commands"), total);

    // Analytics: "GameLoaded" reached GameAnalytics and Amplitude (which uploaded it to the
    // sandbox after the session start, the loaded report under the platform's player), and the ad
    // reports carry the player's ids from the status.
    EXPECT_TRUE(AnyLineHas(ReadFile(data / "gameanalytics.log"), {"\"NewDesignEvent\"", "\"GameLoaded\""}));
    EXPECT_TRUE(AnyLineHas(ReadFile(data / "amplitude.log"), {"\"LogEvent\"", "\"GameLoaded\""}));
    const std::vector<std::string> uploaded = Column(db, "SELECT event_type FROM amplitude_events ORDER BY id");
    const auto sessionStart = std::find(uploaded.begin(), uploaded.end(), "session_start");
    EXPECT_NE(sessionStart, uploaded.end());
    EXPECT_NE(std::find(sessionStart, uploaded.end(), "GameLoaded"), uploaded.end());
    EXPECT_EQ(db.QueryText("SELECT user_id FROM amplitude_events WHERE event_type = 'GameLoaded'"), kPlayer);
    EXPECT_TRUE(AnyLineHas(ReadFile(data / "analytics.log"),
                           {"\"ad_impression\"", "\"user_id\":\"tx-test-player\"", "\"idfv\":\"" + appSetId + "\""}));
}

} // namespace
