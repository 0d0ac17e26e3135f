/*
 * Lays out a table with empty value cells once, then fills those cells by node name on each
 * opening and after a reset. Build must come first, because Open, Init and Cell work on the window
 * it creates. The figures live in the StatsSettings singleton, so the texts go stale until Init
 * runs again.
 */
#include "game/screens/StatsScreen.h"

#include <optional>

#include "engine/ui/Ui.h"
#include "engine/ui/UiBuilder.h"
#include "game/screens/CalendarIOManager.h"
#include "game/rules/StringsConvert.h"
#include "game/screens/Widgets.h"
#include "game/session/StatsSettings.h"

namespace screens {

using namespace engine;
using session::StatsSettings;
using session::StatsType;

namespace {

// Stems of the value cells' node names, completed by the row number: the wins of type 2 are in
// "Won2". Init and Cell look cells up by these names, and kHeaders matches this list index by
// index.
const char* kColumns[] = {"Played",       "Won",    "WinRate",      "TopScore",
                          "ShortestTime", "Streak", "LosingStreak", "MaxStreak"};
const char* kHeaders[] = {"txt_stats_played", "txt_stats_won",    "txt_stats_win_rate", "txt_stats_top_score",
                          "txt_stats_time",   "txt_stats_streak", "txt_stats_losing",   "txt_stats_max_streak"};
// Row titles in the order of the game type index given to StatsSettings::Get; Build reads one for
// each of the kTypesCount rows.
const char* kTypes[] = {"txt_stats_standard_one", "txt_stats_standard_three", "txt_stats_vegas_one",
                        "txt_stats_vegas_three",  "txt_stats_cumulative_one", "txt_stats_cumulative_three"};
constexpr int kTypesCount = StatsSettings::kGameTypes;

} // namespace

std::optional<int> WinRate(int played, int won) {
    if (played < 1 || won < 0 || won > played) return std::nullopt;
    // Widened before the multiplication, because won * 100 overflows a 32-bit int above about 21
    // million wins. The division drops the fraction: 2 won of 3 gives 200 / 3 = 66.
    return static_cast<int>(static_cast<long long>(won) * 100 / played);
}

void StatsScreen::Build(Engine& engine, PopUpManager& windows) {
    _engine = &engine;
    _windows = &windows;
    _window = FillNode(engine, "StatsWindow", windows.Holder());
    _window->AddComponent<Image>()->SetColor(Color(0.06f, 0.1f, 0.2f, 0.98f));
    Label(Node(engine, "Header", _window, {0, 1}, {1, 1}, {0.5f, 1}, {0, -30}, {-60, 90}), Tr("txt_statistics"), 52);
    // The daily challenge's totals, counted from the calendar's days, beside the header.
    UiBuilder ui(engine, _window);
    ui.Node("Crowns").Anchors({0, 1}, {0.3f, 1}).Pivot({0.5f, 1}).Position({0, -40}).Size({-20, 70}).Text("", 28);
    ui.Node("Trophies").Anchors({0.7f, 1}, {1, 1}).Pivot({0.5f, 1}).Position({0, -40}).Size({-20, 70}).Text("", 28);
    GameObject* table = Node(engine, "Table", _window, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 10}, {-40, -300});
    // One row more for the headers and one column more for the type names. They are floats so that
    // the anchor divisions below do not truncate to 0.
    float rows = kTypesCount + 1, cols = std::size(kColumns) + 1;
    auto cell = [&](const std::string& name, int r, int c, const std::string& text, int size) {
        // Row 0 is at the top while anchors count from the bottom, hence the 1 - r: with 7 rows,
        // row 1 spans 5/7 to 6/7 of the height. The size of -4 leaves a gap between neighbours.
        GameObject* o = Node(engine, name, table, {c / cols, 1 - (r + 1) / rows}, {(c + 1) / cols, 1 - r / rows},
                             {0.5f, 0.5f}, {}, {-4, -4});
        Text* t = Label(o, text, size);
        t->SetHorizontalOverflow(HorizontalWrapMode::Wrap);
    };
    for (int c = 0; c < static_cast<int>(std::size(kColumns)); ++c)
        cell(std::string("Head") + kColumns[c], 0, c + 1, Tr(kHeaders[c]), 18);
    for (int r = 0; r < kTypesCount; ++r) {
        cell("Type" + std::to_string(r), r + 1, 0, Tr(kTypes[r]), 18);
        for (int c = 0; c < static_cast<int>(std::size(kColumns)); ++c)
            cell(kColumns[c] + std::to_string(r), r + 1, c + 1, "", 26);
    }
    GameObject* reset = MakeButton(engine, "ButtonReset", _window, "txt_reset", 2, [this] {
        // A press is ignored while the dialog window is already up, so the question is not opened
        // twice.
        if (_windows->Animator().IsPresentWindowInPopUp(_windows->DialogWindow())) return;
        _windows->ShowDialog("txt_header_stats", "txt_info_stats",
                             {{"txt_ok", 2,
                               [this] {
                                   // Init has to follow the reset, since the cells hold plain
                                   // texts and would go on showing the old figures behind the
                                   // closing dialog.
                                   StatsSettings::Instance().ResetAllStats();
                                   Init();
                                   _windows->Close();
                               }},
                              {"txt_cancel", 0, [this] { _windows->Close(); }}});
    });
    GameObject* back = MakeButton(engine, "ButtonBack", _window, "txt_close", 0, [this] { _windows->Close(); });
    // The sign flips after the first button, placing reset at -180 and back at 180; at 320 wide
    // they leave 40 between them.
    float x = -180;
    for (GameObject* b : {reset, back}) {
        auto& rt = RectTransform::Ensure(*b);
        rt.SetAnchors({0.5f, 0}, {0.5f, 0});
        rt.SetPivot({0.5f, 0});
        rt.SetAnchoredPosition({x, 60});
        rt.SetSizeDelta({320, 110});
        x = -x;
    }
    _window->SetActive(false);
}

void StatsScreen::Open() {
    Init();
    _windows->Show(_window, Direction::FromDown);
}

void StatsScreen::Init() {
    StatsSettings& stats = StatsSettings::Instance();
    for (int t = 0; t < kTypesCount; ++t) {
        // Runs before the table is filled, because the second loop reads winRate back from the
        // stats. Where WinRate gives none, the stored rate is left as it is and shown.
        if (auto rate = WinRate(stats.Get(t, StatsType::gamesPlayed), stats.Get(t, StatsType::gamesWon)))
            stats.UpdateStats(t, StatsType::winRate, *rate);
    }
    const session::GameSettings& settings = session::GameSettings::Instance();
    CalendarIOManager::DailyTotals daily = CalendarIOManager::CountDaily(settings.startYear, Today());
    _window->FindChild("Crowns")->GetComponent<Text>()->SetText(Tr("txt_stats_crowns") + ": " +
                                                                std::to_string(daily.crowns));
    _window->FindChild("Trophies")
        ->GetComponent<Text>()
        ->SetText(Tr("txt_stats_trophies") + ": " + std::to_string(daily.trophies));
    GameObject* table = _window->FindChild("Table");
    // A name without a cell is skipped silently, so the column names below must stay spelled as in
    // kColumns.
    auto set = [table](const std::string& column, int t, const std::string& text) {
        if (GameObject* o = table->FindChild(column + std::to_string(t))) o->GetComponent<Text>()->SetText(text);
    };
    for (int t = 0; t < kTypesCount; ++t) {
        set("Played", t, std::to_string(stats.Get(t, StatsType::gamesPlayed)));
        set("Won", t, std::to_string(stats.Get(t, StatsType::gamesWon)));
        set("WinRate", t, std::to_string(stats.Get(t, StatsType::winRate)) + "%");
        set("TopScore", t, std::to_string(stats.Get(t, StatsType::topScore)));
        set("ShortestTime", t, game::StringsConvert::ConvertToMinutesSeconds(stats.Get(t, StatsType::shortestTime)));
        set("Streak", t, std::to_string(stats.Get(t, StatsType::currentWinningStreak)));
        set("LosingStreak", t, std::to_string(stats.Get(t, StatsType::currentLosingStreak)));
        set("MaxStreak", t, std::to_string(stats.Get(t, StatsType::maxWinningStreak)));
    }
}

// An unknown column or a row outside the table gives an empty string.
std::string StatsScreen::Cell(int row, const std::string& column) const {
    GameObject* o = _window->FindChild("Table")->FindChild(column + std::to_string(row));
    return o ? o->GetComponent<Text>()->GetText() : std::string();
}

} // namespace screens
