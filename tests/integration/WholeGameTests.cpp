// `klondike --headless --autoplay` against the sandbox program: the game it plays leaves its
// foundation-move scores, its end-of-game amount and its win event in the sandbox, every score
// with a signature that verifies against the key the run registered.

#include "engine/crypto/Crypto.h"
#include "tests/support/SandboxAssets.h"
#include "tests/support/SandboxHarness.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

int RunGame(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv) {
    std::vector<std::string> all{TX_GAME_PROGRAM};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    env.insert(env.end(), extraEnv.begin(), extraEnv.end());
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, all[0].c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(WholeGame, AutoplayAgainstTheSandboxLeavesSignedScoresAndTheWin) {
    const std::filesystem::path dir = std::getenv("TX_DATA_DIR");
    const auto database = dir / "sandbox.db";
    sandboxtest::SandboxProcess sandbox({"--db", database.string()});
    ASSERT_GT(sandbox.Port(), 0);
    const auto remote = dir / "remote.json";
    std::ofstream(remote) << R"({"tx_api_base_url": ")" << sandbox.BaseUrl() << R"("})";
    // The game's assets, with every setting that names the development sandbox's address (the
    // region detection, the connectivity probes) pointed at this one.
    const auto assets = sandboxtest::AssetsPointingAt(dir / "assets", sandbox.BaseUrl());

    const int code = RunGame({"--headless", "--autoplay", "--consent", "accept-all", "--assets", assets.string(),
                              "--remote-config", remote.string()},
                             {"TX_PLATFORM_USER_ID=tx-test-player"});
    EXPECT_EQ(code, 0) << "the automated game is won";
    ASSERT_EQ(sandbox.Stop(), 0);

    sandbox::Store db(database);
    auto scores = db.Query("SELECT amount, milestone, accepted, reason, raw_query FROM scores ORDER BY id");
    ASSERT_TRUE(scores);
    ASSERT_GE(scores->size(), 2u);
    auto keys = db.Query("SELECT public_key FROM game_keys WHERE user_id = 'tx-test-player'");
    ASSERT_TRUE(keys);
    ASSERT_EQ(keys->size(), 1u) << "one key registered for the run";
    const auto der = engine::Base64Decode(sandbox::AsText((*keys)[0][0]));
    ASSERT_TRUE(der);
    for (std::size_t i = 0; i < scores->size(); ++i) {
        const auto& row = (*scores)[i];
        EXPECT_EQ(sandbox::AsInt(row[2]), 1) << "score " << i << " refused: " << sandbox::AsText(row[3]);
        const std::string query = sandbox::AsText(row[4]);
        const auto at = query.rfind("&signature=");
        ASSERT_NE(at, std::string::npos);
        auto signature = engine::Base64Decode(query.substr(at + 11));
        ASSERT_TRUE(signature);
        EXPECT_TRUE(engine::RsaVerifySha256(*der, engine::AsBytes(query.substr(0, at)), *signature)) << i;
        const std::int64_t amount = sandbox::AsInt(row[0]);
        if (i + 1 < scores->size()) {
            // Foundation moves, in the order played: the cards on the foundations after each.
            EXPECT_GE(amount, 1) << i;
            EXPECT_LE(amount, 52) << i;
        } else {
            EXPECT_EQ(amount, 208) << "the end-of-game amount comes last";
            EXPECT_EQ(sandbox::AsInt(row[1]), 1) << "one game won";
        }
    }
    EXPECT_EQ(db.QueryInt("SELECT COUNT(*) FROM events WHERE kind = 'game_win' AND user_id = 'tx-test-player'"), 1);
    std::int64_t total = 0;
    for (const auto& row : *scores) total += sandbox::AsInt(row[0]);
    EXPECT_EQ(db.QueryInt("SELECT balance FROM players WHERE user_id = 'tx-test-player'"), total);
}

} // namespace
