/*
 * Builds the calendar window in code and runs it: month paging, choice of a day, start of its
 * deal, ranking panel and name editor. Build must come first, since the other methods find their
 * nodes by the names given there. Show and the arrows set the month and call Refresh, which
 * reloads the results, redraws the cells and selects a day, and OnPlay then hands that day's deal
 * to the game through GameSettings. Finished games come back the same way, through StoreWin or the
 * next Show, and are stored by CalendarIOManager.
 */
#include "game/screens/CalendarScreen.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/raster/TextureStore.h"
#include "engine/ui/Ui.h"
#include "engine/ui/UiBuilder.h"
#include "game/rules/Random.h"
#include "game/screens/Widgets.h"
#include "game/session/GameController.h"
#include "game/session/GameProgress.h"
#include "game/session/GameSettings.h"
#include "game/ui/art/CardArt.h"
#include "game/ui/layout/DeviceOrientationHandler.h"

namespace screens {

using namespace engine;
using session::GameSettings;

namespace {

const char* kMonthKeys[] = {"txt_calendar_january", "txt_calendar_february", "txt_calendar_march",
                            "txt_calendar_april",   "txt_calendar_may",      "txt_calendar_june",
                            "txt_calendar_july",    "txt_calendar_august",   "txt_calendar_september",
                            "txt_calendar_october", "txt_calendar_november", "txt_calendar_december"};
const char* kWeekdayKeys[] = {"txt_weekday_mon", "txt_weekday_tue", "txt_weekday_wed", "txt_weekday_thu",
                              "txt_weekday_fri", "txt_weekday_sat", "txt_weekday_sun"};
const char* kMedalNames[] = {"NONE", "BRONZE", "SILVER", "GOLD"};
const char* kFont = "DejaVuSans-Bold";

constexpr int kDateFont = 56, kHaloFont = 68;
constexpr int kNameLimit = 16;
constexpr float kMedalPulseSeconds = 0.8f;
const Color kDayShow(0.1f, 0.12f, 0.2f);
const Color kDayHide(0.55f, 0.6f, 0.7f);
const Color kCellCurrent(0.16f, 0.24f, 0.42f);
const Color kCellComplete(0.95f, 0.75f, 0.2f);
const Color kHalo(1.0f, 0.9f, 0.35f);

std::string MonthName(int month) {
    return Tr(kMonthKeys[std::clamp(month, 1, 12) - 1]);
}

// Upper case of the Latin and Cyrillic letters of a UTF-8 text (month names of every language in
// the table); other characters stay as they are.
std::string Upper(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 'a' && c <= 'z') {
            out += static_cast<char>(c - 'a' + 'A');
        } else if ((c == 0xD0 || c == 0xD1) && i + 1 < text.size()) {
            // Joins the two bytes into one code point, shifts it to the capital and splits it
            // again. Both bytes are rebuilt because the lead byte can change: 0xD1 0x80 is 0x440,
            // its capital is 0x420, and that is written as 0xD0 0xA0.
            unsigned code = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3Fu);
            if (code >= 0x430 && code <= 0x44F)
                code -= 0x20;
            else if (code >= 0x450 && code <= 0x45F)
                code -= 0x50;
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
            // The second byte was consumed together with the lead byte.
            ++i;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

engine::Text* TextOf(GameObject* o) {
    return o ? o->GetComponent<engine::Text>() : nullptr;
}

SpritePtr MedalSprite(MedalType medal) {
    int index = static_cast<int>(medal);
    // The medal index is checked against the pictures: anything else shows the None picture.
    if (index < 0 || index >= gameui::kMedals) index = 0;
    return Textures().MakeSprite("art/medal" + std::to_string(index));
}

// Makes the node cover exactly the given fraction of its parent: offsets left from an earlier
// layout are cleared, so the anchors alone decide. The node must exist, as it is dereferenced
// without a test.
void Place(GameObject* o, Vector2 min, Vector2 max) {
    RectTransform& rt = RectTransform::Ensure(*o);
    rt.SetAnchors(min, max);
    rt.SetSizeDelta({0, 0});
    rt.SetAnchoredPosition({0, 0});
}

// A button of the calendar: a coloured block with a label "Label".
NodeBuilder CalendarButton(NodeBuilder parent, const std::string& name, const std::string& key, int color,
                           std::function<void()> onClick) {
    return TextButton(parent.Child(name), key, color, 34, {12, 12}, std::move(onClick));
}

} // namespace

void CalendarScreen::Build(Engine& engine, PopUpManager& windows, CalendarActions actions) {
    _engine = &engine;
    _windows = &windows;
    _actions = std::move(actions);
    // Without a supplied source, deals come from the library of the requested draw mode. The
    // generator is static so that successive draws continue one random sequence instead of
    // starting a new one each time.
    if (!_actions.drawDeal) {
        _actions.drawDeal = [&engine](bool oneCard) {
            static game::Random random;
            return session::DealLibrary(engine, oneCard).Get(random);
        };
    }

    // The medal thresholds are data; a missing or malformed asset keeps the built-in ones.
    GameSettings& s = GameSettings::Instance();
    // Must run before MakeIO below, because the manager is given the thresholds when it is made
    // and does not look at the settings again.
    if (auto text = engine.GetResources().LoadText("CalendarSettings"))
        s.calendarRankLevelUp = LoadMedalThresholds(text->text, s.calendarRankLevelUp);
    else
        Log::Warning("[CalendarScreen] no CalendarSettings asset; the built-in medal thresholds apply");

    UiBuilder ui(engine, windows.Holder());
    NodeBuilder window = ui.Node("CalendarWindow").Fill().Image(nullptr, Color(0, 0, 0, 0.5f));
    _window = window;
    NodeBuilder panel = window.Child("Panel").Fill().Size({-30, -30}).Image(nullptr, Color(0.07f, 0.11f, 0.22f, 0.98f));
    _panel = panel;

    NodeBuilder header = panel.Child("Header");
    CalendarButton(header, "ArrowPrev", "<", 0, [this] { OnPrevMonthClick(); })
        .Anchors({0, 0.1f}, {0.16f, 0.9f})
        .Size({0, 0});
    header.Child("MonthYear").Anchors({0.17f, 0}, {0.83f, 1}).Size({0, 0}).Text("", 52).Font(kFont);
    CalendarButton(header, "ArrowNext", ">", 0, [this] { OnNextMonthClick(); })
        .Anchors({0.84f, 0.1f}, {1, 0.9f})
        .Size({0, 0});

    NodeBuilder weekdays = panel.Child("Weekdays");
    for (int d = 0; d < 7; ++d)
        weekdays.Child("Weekday" + std::to_string(d))
            .Anchors({d / 7.0f, 0}, {(d + 1) / 7.0f, 1})
            .Size({0, 0})
            .Text(Tr(kWeekdayKeys[d]), 30, d >= 5 ? Color(1, 0.6f, 0.5f) : Color(0.8f, 0.85f, 1))
            .Font(kFont);

    NodeBuilder grid = panel.Child("Grid");
    for (int c = 0; c < kCells; ++c) {
        // Cells run left to right and then down, while anchors measure from the bottom, hence the
        // 1 - in the vertical ones. Cell 8 is row 1, column 1: from 1/7 to 2/7 across and from 4/6
        // to 5/6 up.
        int row = c / 7, col = c % 7;
        NodeBuilder cell = grid.Child("Cell" + std::to_string(c))
                               .Anchors({col / 7.0f, 1 - (row + 1) / 6.0f}, {(col + 1) / 7.0f, 1 - row / 6.0f})
                               .Size({-8, -8})
                               .Add<CanvasGroup>();
        // Halo and medal take no raycasts, so they do not catch the clicks meant for the button on
        // bkg.
        cell.Child("Halo").Fill().Size({8, 8}).Image(nullptr, kHalo).NoRaycast();
        // The cell index is captured by value, so each button reports its own cell. Which day that
        // is depends on the month shown and is worked out in OnCellClick.
        cell.Child("bkg").Fill().Image(nullptr, kCellCurrent).Button([this, c] { OnCellClick(c); });
        cell.Child("Medal").Fill().Size({-16, -16}).Image(MedalSprite(MedalType::Gold), Color::White()).NoRaycast();
        if (auto* medal = cell.Object()->FindChild("Medal")->GetComponent<Image>()) medal->preserveAspect = true;
        cell.Child("Date").Fill().Text("", kDateFont).Font(kFont);
    }

    panel.Child("SelectedDate").Text("", 44, Color(1, 0.9f, 0.5f)).Font(kFont);

    NodeBuilder ranking = panel.Child("Ranking").Image(nullptr, Color(0, 0, 0, 0.3f));
    NodeBuilder name = ranking.Child("RankName").Anchors({0.03f, 0.78f}, {0.97f, 0.98f}).Size({0, 0});
    name.Image(nullptr, Color(1, 1, 1, 0.08f)).Button([this] { OnEdit(); });
    name.Child("Text").Fill().Size({-12, 0}).Text("", 36).Font(kFont);
    NodeBuilder medal = ranking.Child("RankMedal").Anchors({0.03f, 0.3f}, {0.3f, 0.76f}).Size({0, 0});
    medal.Image(MedalSprite(MedalType::None), Color::White()).NoRaycast();
    medal.Get<Image>()->preserveAspect = true;
    ranking.Child("RankMedalName").Anchors({0.32f, 0.56f}, {0.97f, 0.76f}).Size({0, 0}).Text("", 36).Font(kFont);
    ranking.Child("RankProgress").Anchors({0.32f, 0.32f}, {0.97f, 0.54f}).Size({0, 0}).Text("", 34).Font(kFont);
    NodeBuilder bar = ranking.Child("RankBar")
                          .Anchors({0.05f, 0.2f}, {0.95f, 0.28f})
                          .Size({0, 0})
                          .Image(nullptr, Color(0.2f, 0.2f, 0.3f));
    NodeBuilder fill = bar.Child("RankFill").Fill().Image(nullptr, kCellComplete).NoRaycast();
    fill.Get<Image>()->SetType(ImageType::Filled);
    for (int m = 0; m < 3; ++m) {
        // Right edges of the marks, at the same fractions that ShowRankingPanel compares the fill
        // with. Both lists must change together, or a mark would light before or after the bar
        // reaches it.
        float x = m == 0 ? 0.2f : m == 1 ? 0.5f : 1.0f;
        bar.Child("Mark" + std::to_string(m))
            .Anchors({x - 0.03f, -0.6f}, {x, 1.6f})
            .Size({0, 0})
            .Image(nullptr, Color(1, 1, 1))
            .NoRaycast();
    }
    CalendarButton(ranking, "ButtonRankMonth", "txt_calendar_rank_month", 0, [this] { OnRanking(true); })
        .Anchors({0.04f, 0.02f}, {0.48f, 0.17f})
        .Size({0, 0});
    CalendarButton(ranking, "ButtonRankAll", "txt_calendar_rank_all", 0, [this] { OnRanking(false); })
        .Anchors({0.52f, 0.02f}, {0.96f, 0.17f})
        .Size({0, 0});

    NodeBuilder buttons = panel.Child("Buttons");
    CalendarButton(buttons, "CalendarClose", "txt_close", 2, [this] { BackToMenu(); })
        .Anchors({0.03f, 0.05f}, {0.47f, 0.95f})
        .Size({0, 0});
    CalendarButton(buttons, "CalendarPlay", "txt_play", 1, [this] { OnPlay(); })
        .Anchors({0.53f, 0.05f}, {0.97f, 0.95f})
        .Size({0, 0});

    BuildNameEditor(engine);
    // Gives the panel's sections their first positions and sets _portrait, which Update compares
    // with the device. It needs the nodes made above.
    Layout(true);
    MakeIO();
    _window->SetActive(false);
}

void CalendarScreen::Layout(bool portrait) {
    _portrait = portrait;
    // The names are those given in Build. A renamed section would no longer be found, and Place
    // needs an existing node.
    auto at = [this](const char* name, Vector2 min, Vector2 max) { Place(_panel->FindChild(name), min, max); };
    if (portrait) {
        at("Header", {0.03f, 0.9f}, {0.97f, 0.98f});
        at("Weekdays", {0.03f, 0.85f}, {0.97f, 0.89f});
        at("Grid", {0.03f, 0.44f}, {0.97f, 0.85f});
        at("SelectedDate", {0.03f, 0.38f}, {0.97f, 0.43f});
        at("Ranking", {0.05f, 0.11f}, {0.95f, 0.37f});
        at("Buttons", {0.05f, 0.02f}, {0.95f, 0.1f});
    } else {
        at("Header", {0.02f, 0.86f}, {0.6f, 0.98f});
        at("Weekdays", {0.02f, 0.8f}, {0.6f, 0.86f});
        at("Grid", {0.02f, 0.02f}, {0.6f, 0.8f});
        at("SelectedDate", {0.63f, 0.84f}, {0.98f, 0.96f});
        at("Ranking", {0.63f, 0.24f}, {0.98f, 0.82f});
        at("Buttons", {0.63f, 0.03f}, {0.98f, 0.2f});
    }
}

// The contents are refreshed before the window is shown, so it appears with today's month and
// current results rather than those of the last visit.
void CalendarScreen::Open() {
    Show();
    // However it closes (its buttons or the back key), the HUD comes back under it.
    _windows->Show(_window, Direction::Central, [this] {
        if (_actions.visibleLayout) _actions.visibleLayout(true);
    });
}

// Replaces the manager with one that holds the current thresholds. Show does this on each opening;
// StoreWin only when there is none yet.
void CalendarScreen::MakeIO() {
    const GameSettings& s = GameSettings::Instance();
    _io = std::make_unique<CalendarIOManager>(
        s.calendarRankLevelUp, _actions.drawDeal, [this](const game::DealPair& pair) {
            for (bool oneCard : {true, false}) {
                const auto& lines = session::DealLibrary(*_engine, oneCard).Lines();
                // The lines come in pairs, a deal followed by its solution, so only every second
                // line is compared. The bound k + 1 leaves out a last deal that has no solution
                // line.
                for (std::size_t k = 0; k + 1 < lines.size(); k += 2) {
                    std::string_view line = lines[k];
                    // A library saved with Windows line ends keeps a carriage return on each line,
                    // and the comparison would fail with it.
                    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
                    if (line == pair[0]) return std::optional<bool>(oneCard);
                }
            }
            return std::optional<bool>();
        });
}

// Records the win as soon as it happens, whether or not the calendar is opened afterwards. If Show
// later reports the same win, PutWin refuses it because the day already has a result.
void CalendarScreen::StoreWin() {
    const GameSettings& s = GameSettings::Instance();
    if (!_io) MakeIO();
    _io->PutWin({s.calendarGameDay, s.calendarGameMonth, s.calendarGameYear}, 1);
}

void CalendarScreen::Show() {
    GameSettings& s = GameSettings::Instance();
    MakeIO();
    _isMonthRanking = true;
    CalendarDate today = Today();
    _month = today.month;
    _year = today.year;
    _cellBaseShift = 0;
    // Settles the last calendar game before anything is drawn: its date is checked first and its
    // win stored next, so that Refresh reads a month that already contains the new result.
    if (s.isCalendarGame) {
        CalendarDate inPlay{s.calendarGameDay, s.calendarGameMonth, s.calendarGameYear};
        // A date that cannot exist is replaced by today's, and a win waiting under it is then
        // credited to today.
        if (inPlay.month < 1 || inPlay.month > 12 || inPlay.day < 1 ||
            inPlay.day > DaysInMonth(inPlay.month, inPlay.year)) {
            Log::Error("Calendar data is invalid - fixing date.");
            s.calendarGameDay = today.day;
            s.calendarGameMonth = today.month;
            s.calendarGameYear = today.year;
        }
        // A game resumed after a restart has lost its earn mark; its win still counts.
        if (s.isGameWon)
            _io->PutWin({s.calendarGameDay, s.calendarGameMonth, s.calendarGameYear},
                        s.calendarTryEarnPoints > 0 ? s.calendarTryEarnPoints : 1);
    }
    Refresh();
    session::PlayerPrefAPI::Set();
}

// Gives null for an index outside the grid. SetHalo and the Cell queries accept that, while
// ResetCell needs a valid index.
GameObject* CalendarScreen::Cell(int cell) const {
    if (cell < 0 || cell >= kCells) return nullptr;
    return _panel->FindChild("Grid")->FindChild("Cell" + std::to_string(cell));
}

// Returns a cell to the look of a playable day without a result. Refresh applies it to each day of
// the month first and then changes only what differs, so nothing of the month shown before
// remains.
void CalendarScreen::ResetCell(int cell) {
    GameObject* o = Cell(cell);
    o->FindChild("bkg")->GetComponent<Image>()->SetColor(kCellCurrent);
    o->FindChild("bkg")->SetActive(true);
    o->FindChild("Medal")->SetActive(false);
    o->FindChild("Halo")->SetActive(false);
    engine::Text* date = TextOf(o->FindChild("Date"));
    date->GetGameObject().SetActive(true);
    date->SetFontSize(kDateFont);
    date->SetColor(Color::White());
    RectTransform::Ensure(*o).SetLocalScale({1, 1});
}

// Switching the halo off has to restore what Refresh had set, so the colours are worked out again
// from the cell's state: a medal cell goes back to kCellComplete, another to kCellCurrent, and the
// date is white only if the cell is active.
void CalendarScreen::SetHalo(int cell, bool on) {
    GameObject* o = Cell(cell);
    if (!o) return;
    o->FindChild("Halo")->SetActive(on);
    engine::Text* date = TextOf(o->FindChild("Date"));
    date->SetFontSize(on ? kHaloFont : kDateFont);
    date->SetColor(on ? kDayShow : CellActive(cell) ? Color::White() : kDayHide);
    Image* bkg = o->FindChild("bkg")->GetComponent<Image>();
    bkg->SetColor(on ? kHalo : CellHasMedal(cell) ? kCellComplete : kCellCurrent);
}

// Redraws everything for _month and _year. The results are loaded first, then all cells are
// hidden, the days of the month shown again, a day selected and finally the arrows and the ranking
// panel updated. It needs the manager from MakeIO.
void CalendarScreen::Refresh() {
    GameSettings& s = GameSettings::Instance();
    if (!_io->HasMonthRanking(_month, _year)) {
        // A month seen for the first time is saved as all zeros. That gives it a record, so it has
        // to happen before InitTournament, whose list ends at a month without one.
        _ranking.fill(0);
        _io->SaveMonthRanking(_month, _year, _ranking);
    } else {
        _ranking = _io->LoadMonthRanking(_month, _year);
    }
    _tournament = _io->InitTournament();
    for (int c = 0; c < kCells; ++c) {
        GameObject* o = Cell(c);
        auto* group = o->GetComponent<CanvasGroup>();
        // Hides every cell first. A month fills only part of the grid and starts in a different
        // column each time, so cells of the previous month would otherwise stay visible and
        // clickable.
        group->alpha = 0;
        group->interactable = false;
        group->blocksRaycasts = false;
        o->FindChild("bkg")->GetComponent<Button>()->SetInteractable(false);
        o->FindChild("Halo")->SetActive(false);
    }
    if (engine::Text* title = TextOf(_panel->FindChild("Header")->FindChild("MonthYear")))
        title->SetText(Upper(MonthName(_month) + " " + std::to_string(_year)));

    CalendarDate today = Today();
    CalendarDate start{s.startDay, s.startMonth, s.startYear};
    // The column of the first day, which is also the number of empty cells before it. It is 2 for
    // a month that begins on a Wednesday, so day 1 is in cell 2 and day 31 in cell 32. The highest
    // index possible is 6 + 30 = 36.
    _cellBaseShift = WeekdayFromMonday(1, _month, _year);
    int days = DaysInMonth(_month, _year);
    // The old selection belongs to the previous cells. With _haloCell at -1, the click made below
    // does not try to clear a halo from a cell that now shows another day.
    _selected.reset();
    _haloCell = -1;
    std::optional<int> candidate;
    // Copied before the loop, because the loop clears these settings once it meets the day.
    CalendarDate inPlay{s.calendarGameDay, s.calendarGameMonth, s.calendarGameYear};
    for (int d = 1; d <= days; ++d) {
        int c = d - 1 + _cellBaseShift;
        GameObject* o = Cell(c);
        auto* group = o->GetComponent<CanvasGroup>();
        group->alpha = 1;
        group->interactable = true;
        group->blocksRaycasts = true;
        ResetCell(c);
        TextOf(o->FindChild("Date"))->SetText(std::to_string(d));
        CalendarDate date{d, _month, _year};
        // Playable days run from the start date to today. Today is tested separately, so it stays
        // playable even if the clock was set back to before the start date.
        bool active = date == today || (date >= start && date < today);
        o->FindChild("bkg")->GetComponent<Button>()->SetInteractable(active);
        if (!active) {
            TextOf(o->FindChild("Date"))->SetColor(kDayHide);
            continue;
        }
        int result = _ranking[d - 1];
        if (result == 0) {
            // Each later day overwrites the earlier one, so the latest playable day without a
            // result is left at the end.
            candidate = d;
        } else {
            o->FindChild("Medal")->SetActive(true);
            o->FindChild("Date")->SetActive(false);
            o->FindChild("bkg")->GetComponent<Image>()->SetColor(kCellComplete);
        }
        // The win is announced once: the pulse starts if the day has a result, and the game's date
        // and win flag are cleared so that the next redraw does not repeat it. This is reached
        // only when the shown month contains that day; until then the settings keep waiting.
        if (date == inPlay && s.isGameWon) {
            if (result != 0) {
                ++_medalAnimations;
                _animatedCell = c;
                _animationLeft = kMedalPulseSeconds;
            }
            s.calendarGameDay = s.calendarGameMonth = s.calendarGameYear = 0;
            s.isGameWon = false;
        }
    }
    // Goes through the same path as a real click, so halo, date line and settings agree. If every
    // playable day has a result, or none is playable, nothing is selected and the date line is
    // emptied.
    if (candidate) OnCellClick(*candidate - 1 + _cellBaseShift);
    if (!_selected) ShowSelectedDate(0);

    // Both dates are set to the 1st so that only year and month are compared. With a start on 20
    // March, the arrow back is shown in April but not in March.
    CalendarDate firstShown{1, _month, _year}, firstStart{1, start.month, start.year};
    _panel->FindChild("Header")->FindChild("ArrowPrev")->SetActive(firstShown > firstStart);
    _panel->FindChild("Header")
        ->FindChild("ArrowNext")
        ->SetActive(_year < today.year || (_year == today.year && _month < today.month));
    _isMonthRanking = true;
    ShowRankingPanel();
}

// Reads the state from the nodes as Refresh left it: the group is interactable for days of the
// month, the button only for playable ones. Both are needed, since future days are visible but
// cannot be chosen.
bool CalendarScreen::CellActive(int cell) const {
    GameObject* o = Cell(cell);
    return o && o->GetComponent<CanvasGroup>()->interactable &&
           o->FindChild("bkg")->GetComponent<Button>()->Interactable();
}

// The alpha is tested as well, because Refresh hides unused cells without switching off the medals
// they had before.
bool CalendarScreen::CellHasMedal(int cell) const {
    GameObject* o = Cell(cell);
    return o && o->GetComponent<CanvasGroup>()->alpha > 0 && o->FindChild("Medal")->ActiveSelf();
}

bool CalendarScreen::CellHasHalo(int cell) const {
    GameObject* o = Cell(cell);
    return o && o->FindChild("Halo")->ActiveSelf();
}

void CalendarScreen::ShowSelectedDate(int day) {
    engine::Text* text = TextOf(_panel->FindChild("SelectedDate"));
    if (!text) return;
    if (day <= 0) {
        text->SetText("");
        return;
    }
    text->SetText(MonthName(_month) + " " + std::to_string(std::min(day, DaysInMonth(_month, _year))));
}

void CalendarScreen::OnCellClick(int cell) {
    // Refresh and outside callers reach this too, not only the button, so the test is repeated
    // here and a future day or an empty cell leaves the selection as it was.
    if (!CellActive(cell)) return;
    if (_haloCell >= 0) SetHalo(_haloCell, false);
    _haloCell = cell;
    SetHalo(cell, true);
    // The reverse of the placing in Refresh: with a shift of 2, cell 2 is day 1 and cell 16 is day
    // 15.
    int day = cell - _cellBaseShift + 1;
    _selected = day;
    // This setting holds the cell index, not the day of the month, which is in _selected.
    GameSettings::Instance().cellCurrentDay = cell;
    ShowSelectedDate(day);
}

// Has no limit of its own: the range is kept by Refresh, which hides the arrow at the month of the
// start date, as it hides the other one at today's month.
void CalendarScreen::OnPrevMonthClick() {
    PrevMonth(_month, _year);
    Refresh();
}

void CalendarScreen::OnNextMonthClick() {
    NextMonth(_month, _year);
    Refresh();
}

void CalendarScreen::OnPlay() {
    if (!_selected) return;
    GameSettings& s = GameSettings::Instance();
    // The day's deal keeps the draw mode it was solved for, and is played in it.
    DayChallenge challenge = _io->GetDayChallenge(*_selected, _month, _year, s.isOneCardSet);
    // Tested before anything is changed, so without a deal the window stays open and the game in
    // progress is kept.
    if (challenge.pair[0].empty()) {
        Log::Error("[CalendarScreen] no deal for the day: the library is empty");
        return;
    }
    if (_actions.visibleLayout) _actions.visibleLayout(true);
    _windows->Close();
    // Runs before the settings of the new game are written, so nothing it resets can undo them.
    if (_actions.forgetGameInProgress) _actions.forgetGameInProgress();
    s.calendarData = challenge.pair;
    s.isCalendarGame = true;
    s.calendarGameDay = *_selected;
    s.calendarGameMonth = _month;
    s.calendarGameYear = _year;
    s.calendarTryEarnPoints = 1;
    s.calendarIsOneCardSet = challenge.isOneCardSet;
    // The general draw setting follows the day's deal, since its solution holds for that mode
    // only. calendarIsOneCardSet above keeps the same value for the calendar game.
    s.isOneCardSet = challenge.isOneCardSet;
    if (_actions.showInterstitial) _actions.showInterstitial();
    if (_actions.dealCalendarGame) _actions.dealCalendarGame();
}

void CalendarScreen::BackToMenu() {
    if (_actions.visibleLayout) _actions.visibleLayout(true);
    _windows->Close();
}

// Only switches the view. Both views use the list that the last Refresh loaded, so no results are
// read again.
void CalendarScreen::OnRanking(bool isMonth) {
    _isMonthRanking = isMonth;
    ShowRankingPanel();
}

void CalendarScreen::ShowRankingPanel() {
    const GameSettings& s = GameSettings::Instance();
    CalendarInfoData data =
        _isMonthRanking ? _io->GetMonthRankingData(_month, _year, _tournament) : _io->GetGlobalRankingData(_tournament);
    GameObject* ranking = _panel->FindChild("Ranking");
    TextOf(ranking->FindChild("RankName")->FindChild("Text"))->SetText(s.playerName);
    int medal = static_cast<int>(data.medal);
    // The name table has four entries, so any other value falls back to the first. MedalSprite
    // makes its own test for the picture.
    if (medal < 0 || medal > 3) medal = 0;
    ranking->FindChild("RankMedal")->GetComponent<Image>()->SetSprite(MedalSprite(data.medal));
    TextOf(ranking->FindChild("RankMedalName"))->SetText(kMedalNames[medal]);
    TextOf(ranking->FindChild("RankProgress"))->SetText(std::to_string(data.earn) + "/" + std::to_string(data.total));
    // The share of the month's days, or of the whole list's, as a fraction: 15 of 30 gives 0.5,
    // which lights the first two marks. The tests avoid a division by zero and keep an unset earn
    // of -1 from giving a negative or false share.
    float fill = data.total > 0 && data.earn > 0 ? static_cast<float>(data.earn) / data.total : 0.0f;
    GameObject* bar = ranking->FindChild("RankBar");
    bar->FindChild("RankFill")->GetComponent<Image>()->SetFillAmount(fill);
    // The marks at a fifth, half and the whole month; each is set every time, so a mark of an
    // earlier, fuller month never stays lit.
    const float marks[] = {0.2f, 0.5f, 1.0f};
    for (int m = 0; m < 3; ++m) bar->FindChild("Mark" + std::to_string(m))->SetActive(fill >= marks[m]);
    ranking->FindChild("ButtonRankMonth")->GetComponent<Image>()->SetColor(ButtonColor(_isMonthRanking ? 1 : 0));
    ranking->FindChild("ButtonRankAll")->GetComponent<Image>()->SetColor(ButtonColor(_isMonthRanking ? 0 : 1));
}

// Builds the editor as a window of its own beside the calendar, not inside it, so PopUpManager can
// show and close it separately. It starts hidden and is filled by OnEdit.
void CalendarScreen::BuildNameEditor(Engine& engine) {
    UiBuilder ui(engine, _windows->Holder());
    NodeBuilder window = ui.Node("NameWindow").Fill().Image(nullptr, Color(0, 0, 0, 0.5f));
    _nameWindow = window;
    NodeBuilder panel = window.Child("Panel").Size({860, 460}).Image(nullptr, Color(0.1f, 0.16f, 0.3f, 0.98f));
    panel.Child("Header")
        .Anchors({0, 1}, {1, 1})
        .Pivot({0.5f, 1})
        .Position({0, -20})
        .Size({-40, 80})
        .Text(Tr("txt_calendar_name"), 38)
        .Font(kFont);
    NodeBuilder field = panel.Child("NameInput").Anchors({0.5f, 0.5f}, {0.5f, 0.5f}).Position({0, 30}).Size({700, 100});
    field.Image(nullptr, Color(0.95f, 0.95f, 0.97f));
    engine::Text* typed = field.Child("Text")
                              .Fill()
                              .Size({-40, -20})
                              .Text("", 40, Color(0.1f, 0.1f, 0.15f))
                              .Align(TextAnchor::MiddleLeft)
                              .Get<engine::Text>();
    // The field needs both links: the image it reacts on and the text node it writes the typed
    // name to.
    auto* input = field.Add<InputField>().Get<InputField>();
    input->SetTargetGraphic(field.Get<Image>());
    input->SetTextComponent(typed);
    // A name the panel's line can hold.
    input->characterLimit = kNameLimit;
    input->onValueChanged.Add([this](const std::string& text) { OnInputField(text); });
    CalendarButton(panel, "NameCancel", "txt_cancel", 2, [this] { _windows->Close(); })
        .Anchors({0.05f, 0.06f}, {0.47f, 0.3f})
        .Size({0, 0});
    CalendarButton(panel, "NameSave", "txt_ok", 1, [this] { OnSave(); })
        .Anchors({0.53f, 0.06f}, {0.95f, 0.3f})
        .Size({0, 0});
    _nameWindow->SetActive(false);
}

void CalendarScreen::OnEdit() {
    // The edited copy is set directly and the field filled without notification, so both start
    // from the current name. Saving at once without typing then checks and keeps that name.
    _editName = GameSettings::Instance().playerName;
    if (auto* input = _nameWindow->FindChild("Panel")->FindChild("NameInput")->GetComponent<InputField>())
        input->SetTextWithoutNotify(_editName);
    _windows->Show(_nameWindow, Direction::Central);
}

// Accepts only ASCII letters and digits; a space or an accented letter makes the name invalid. An
// empty name passes, and OnSave deals with it.
bool CalendarScreen::IsValidName(const std::string& name) {
    static const std::string allowed = "1234567890QWERTYUIOPASDFGHJKLZXCVBNMqwertyuiopasdfghjklzxcvbnm";
    return name.find_first_not_of(allowed) == std::string::npos;
}

bool CalendarScreen::OnSave() {
    // An invalid name leaves the editor open and nothing changed, so the player can correct it.
    if (!IsValidName(_editName)) return false;
    _windows->Close();
    GameSettings& s = GameSettings::Instance();
    // An empty field closes the editor but keeps the old name, which is then stored again. The
    // panel is redrawn afterwards because it shows the name.
    if (!_editName.empty()) s.playerName = _editName;
    PlayerPrefs::SetString(session::GameProgress::kNameKey, s.playerName);
    PlayerPrefs::Save();
    ShowRankingPanel();
    return true;
}

// Searches the calendar window depth first and returns the text of the first node with that name.
// For names used in many cells, such as "Date", that is the first cell's. The name editor is a
// separate window and is not searched, and an unknown name gives an empty string.
std::string CalendarScreen::Text(const std::string& node) const {
    std::function<GameObject*(GameObject*)> find = [&](GameObject* root) -> GameObject* {
        if (root->Name() == node) return root;
        for (GameObject* child : root->Children())
            if (GameObject* found = find(child)) return found;
        return nullptr;
    };
    GameObject* found = find(_window);
    engine::Text* text = TextOf(found);
    // A button shows its text in a child.
    if (!text && found) text = TextOf(found->FindChild("Text"));
    return text ? text->GetText() : std::string();
}

void CalendarScreen::Update(float dt) {
    // While the window is hidden nothing advances: a pulse waits, and a turn of the device is
    // picked up on the first update after it is shown.
    if (!_window || !_window->ActiveInHierarchy()) return;
    // The orientation watcher decides where there is one (it applies the orientation setting).
    bool portrait = UiSystem::Of(*_engine).GetInput().IsPortrait();
    if (gameui::DeviceOrientationHandler* watcher = gameui::DeviceOrientationHandler::Find(*_engine))
        portrait = watcher->isVertical;
    // The sections are placed again only when the orientation really changes, not on every frame.
    if (portrait != _portrait) Layout(portrait);
    if (_animationLeft > 0 && _animatedCell >= 0) {
        _animationLeft = std::max(0.0f, _animationLeft - dt);
        // One pulse: up to 1.3 and back to 1.
        float t = 1 - _animationLeft / kMedalPulseSeconds;
        // After 0.2 of the 0.8 seconds t is 0.25 and the scale 1.15; at half time it peaks at 1.3.
        // The time left is clamped to 0, so the last step has t = 1 and puts the scale back to
        // exactly 1.
        float scale = 1 + 0.3f * (t < 0.5f ? t * 2 : (1 - t) * 2);
        RectTransform::Ensure(*Cell(_animatedCell)).SetLocalScale({scale, scale});
    }
}

} // namespace screens
