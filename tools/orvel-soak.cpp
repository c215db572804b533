// The soak: the program itself (WinMain, the main window and every engine object) plays a game
// folder over and over on the fake window system and virtual time, as a player who leaves
// nothing out: from the title into the story in auto mode on odd rounds and skip mode on even
// ones, clicking on where a mode stops at unread text, a quick save and later a quick load,
// the backlog opened and closed, each choice taken (the first round takes it again by going
// back to the last choice, so that it sees both roads), the save/load screen used where the
// game opens it, and the story's own way back to the title. Nothing in it depends on the
// game's pages: it reads the interpreter's state, and only the title's Start button is a place
// on the screen.
//
// After each round (each return to the title) it prints the resident memory, its peak, and the
// bytes the allocator has handed out and not yet got back ("heap in use"). It ends at the
// first title after the given minutes, closes the window as the player does, and fails (exit 1)
// on an error box or a script error, on a round that takes more than five minutes, or when the
// resident memory at the end has grown by 1 MiB or more since the end of the first round.
//
//   orvel-soak GAME-FOLDER MINUTES [MAX-ROUNDS]      (MINUTES 0: until MAX-ROUNDS)
// The game folder is copied to a temporary folder first; the program's files are written there.
// ORVEL_SOAK_NO_MEMORY_LIMIT=1 leaves the memory unjudged (a CI run of two rounds), as does a
// build under AddressSanitizer. ORVEL_SOAK_TRACE=1 prints each change of what the player sees.
// ORVEL_SOAK_EXIT_AT_END=1 ends at once after the last round, without the teardown, so that a heap
// profiler sees everything the program holds at that moment as not freed (compare a short run with
// a long one).
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/FakeWindowSystem.h"
#include "platform/GameFolder.h"
#include "platform/Text.h"
#include "script/CScript.h"
#include "script/Globals.h"
#include "shell/MenuItems.h"
#include "shell/TMainForm.h"
#include "shell/WinMain.h"

#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;
using platform::Key;
using platform::MouseButton;
using platform::Point;
using Wall = std::chrono::steady_clock;

constexpr Point kStartButton{660, 322};
constexpr Point kSky{400, 100};      // above the message window: no icon, no choice
constexpr Point kFirstRow{500, 121}; // the save/load screen's first slot row
constexpr uint32_t kLookMs = 50;
constexpr long kRoundLimitSeconds = 300;
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kUnderAddressSanitizer = true;
#else
constexpr bool kUnderAddressSanitizer = false;
#endif

// Resident memory now and at its peak (the kernel's view of this process) and the heap in use,
// in KiB.
struct Memory {
    long rss = 0, peak = 0, heap = 0;
};
Memory ReadMemory() {
    Memory m;
    const struct mallinfo2 info = mallinfo2();
    m.heap = static_cast<long>((info.uordblks + info.hblkhd) / 1024);
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            m.rss = std::atol(line.c_str() + 6);
        else if (line.rfind("VmHWM:", 0) == 0)
            m.peak = std::atol(line.c_str() + 6);
    }
    return m;
}

// Questions are answered Yes (the way back to the title, the overwrite, the quit); any other
// box and every script error is a failure of the soak.
class SoakDialogs : public platform::DialogBackend {
public:
    explicit SoakDialogs(long& errors) : errors(errors) {}
    platform::BoxResult ShowMessageBox(const platform::MessageBoxRequest& request) override {
        if (request.buttons == platform::BoxButtons::YesNo) {
            ++questions;
            return platform::BoxResult::Yes;
        }
        ++errors;
        std::fprintf(stderr, "box: %s: %s\n", platform::Cp932ToUtf8(request.caption).c_str(),
                     platform::Cp932ToUtf8(request.text).c_str());
        return platform::BoxResult::Ok;
    }
    void ShowScriptError(const std::string& lineCaption,
                         const std::vector<std::string>& memoLines) override {
        ++errors;
        std::fprintf(stderr, "script error: %s\n", platform::Cp932ToUtf8(lineCaption).c_str());
        for (const std::string& line : memoLines)
            std::fprintf(stderr, "  %s\n", platform::Cp932ToUtf8(line).c_str());
    }
    long questions = 0;
    long& errors;
};

class Player {
public:
    Player(platform::FakeWindowSystem& system, platform::VirtualClock& clock, double minutes,
           long maxRounds)
        : system_(system), clock_(clock), minutes_(minutes), maxRounds_(maxRounds) {}

    void Begin() { Next(); }
    bool Failed() const { return failed_; }
    long Rounds() const { return rounds_; }
    Memory start, afterFirst, end;

private:
    void Next() {
        system_.AtTime(clock_.NowMs() + kLookMs, [this] { Look(); });
    }
    void Menu(MenuId id) { system_.ChooseMenuItem(0, static_cast<int32_t>(id)); }
    void Press(Key key) {
        system_.KeyDown(0, key);
        system_.KeyUp(0, key);
    }
    bool Every(uint32_t& last, uint32_t ms) {
        if (clock_.NowMs() - last < ms)
            return false;
        last = clock_.NowMs();
        return true;
    }

    void Look() {
        if (!MainForm || MainForm->Terminating || system_.MainWindow()->IsClosed())
            return;
        const CScript* s = EngineObjects.MainScript;
        if (!s) {
            Next();
            return;
        }
        if (std::getenv("ORVEL_SOAK_TRACE")) {
            char seen[160];
            std::snprintf(seen, sizeof seen,
                          "title %d choice %d/%d log %d saveload %d auto %d skip %d phase %d "
                          "qload %d prev %d: %.40s",
                          s->TitleMenuRunning, s->ChoiceRunning, s->ChoiceCount, LogShown,
                          SaveLoadShown, AutoMode, SkipMode, round_.phase,
                          IsMenuEnabled(MenuId::MnQLoad), IsMenuEnabled(MenuId::CmPrev),
                          platform::Cp932ToUtf8(s->PageText.data()).c_str());
            if (seen != trace_) {
                trace_ = seen;
                std::printf("%u ms: %s\n", clock_.NowMs(), seen);
            }
        }
        if (s->TitleMenuRunning)
            AtTitle();
        else if (!ending_)
            InStory(*s);
        if (!ending_ &&
            std::chrono::duration<double>(Wall::now() - roundStart_).count() > kRoundLimitSeconds) {
            std::fprintf(stderr, "round %ld did not come back to the title\n", rounds_ + 1);
            failed_ = true;
            Close();
        }
        if (!ending_)
            Next();
    }

    void AtTitle() {
        if (!atTitle_) {
            atTitle_ = true;
            const Memory m = ReadMemory();
            if (rounds_ == 0 && !started_) {
                started_ = true;
                start = m;
                std::printf("start: rss %ld KiB\n", m.rss);
            } else {
                ++rounds_;
                if (rounds_ == 1)
                    afterFirst = m;
                const double elapsed = std::chrono::duration<double>(Wall::now() - begin_).count();
                std::printf("round %ld: %.0f s, rss %ld KiB, peak %ld KiB, heap in use %ld KiB\n",
                            rounds_, elapsed, m.rss, m.peak, m.heap);
                std::fflush(stdout);
                if ((minutes_ > 0 && elapsed >= minutes_ * 60) ||
                    (maxRounds_ > 0 && rounds_ >= maxRounds_)) {
                    if (std::getenv("ORVEL_SOAK_EXIT_AT_END"))
                        std::exit(0);
                    end = m;
                    Close();
                    return;
                }
            }
            roundStart_ = Wall::now();
            round_ = {};
            // The fake window system's own record of the popups shown is no memory of the
            // program's.
            system_.popups.clear();
        }
        // A click while the title fades in only ends the fade: click until it takes.
        if (Every(round_.lastAct, 500)) {
            system_.MoveMouse(0, kStartButton);
            system_.Click(0, MouseButton::Left, kStartButton);
        }
    }

    void InStory(const CScript& s) {
        atTitle_ = false;
        if (SaveLoadShown) {
            SaveLoadScreen();
            return;
        }
        if (LogShown) {
            // Back through two entries, forward one, then out.
            if (Every(round_.lastAct, 300)) {
                ++round_.logSteps;
                if (round_.logSteps <= 3)
                    system_.Wheel(0, round_.logSteps <= 2 ? 1 : -1, 0, kSky);
                else
                    system_.Click(0, MouseButton::Right, kSky);
            }
            return;
        }
        const bool waiting = s.ChoiceRunning != 0;
        if (!waiting) {
            round_.page.clear();
            round_.waitingSince = clock_.NowMs();
            if (round_.phase >= 4)
                KeepMode();
            return;
        }
        const std::string page =
            std::to_string(s.ChoiceCount) + ":" + std::string(s.PageText.data());
        if (page != round_.page) {
            round_.page = page;
            round_.waitingSince = clock_.NowMs();
        }
        if (s.ChoiceCount > 0) {
            TakeChoice();
            return;
        }
        const uint32_t waited = clock_.NowMs() - round_.waitingSince;
        if (waited < 300)
            return;
        // The things of the round, one at each click wait before the mode goes on: a quick
        // save, the backlog, the quick load (back to the saved page); in the first round also
        // the way back to the last choice once a road was taken, for the other road.
        switch (round_.phase) {
        case 0:
        case 2: {
            const MenuId item = round_.phase == 0 ? MenuId::MnQSave : MenuId::MnQLoad;
            if (IsMenuEnabled(item) && Every(round_.lastAct, 500)) {
                Menu(item);
                ++round_.phase;
                round_.page.clear();
            }
            return;
        }
        case 1:
            round_.logSteps = 0;
            system_.Wheel(0, 1, 0, kSky);
            ++round_.phase;
            round_.page.clear();
            return;
        case 3:
            if (rounds_ == 0 && !round_.wentBack) {
                if (round_.choices > 0 && IsMenuEnabled(MenuId::CmPrev)) {
                    // From the popup menu: the menu bar does not show the item.
                    round_.wentBack = true;
                    system_.popupAnswers.push_back(static_cast<int32_t>(MenuId::CmPrev));
                    system_.Click(0, MouseButton::Right, kSky);
                } else if (Every(round_.lastAct, 1000)) {
                    system_.Click(0, MouseButton::Left, kSky);
                }
                return;
            }
            ++round_.phase;
            [[fallthrough]];
        default:
            KeepMode();
            // The mode stops at text not yet read: the player clicks on.
            if (waited >= 2000 && Every(round_.lastAct, 1000))
                system_.Click(0, MouseButton::Left, kSky);
        }
    }

    // Auto mode on odd rounds, skip mode on even ones, again whenever something ended it.
    void KeepMode() {
        if (!Every(round_.lastMode, 1000))
            return;
        const bool odd = rounds_ % 2 == 0; // rounds count from 1
        if (odd && !AutoMode)
            Menu(MenuId::MnSkip);
        else if (!odd && !SkipMode)
            Menu(MenuId::MnSkip2);
    }

    static bool IsMenuEnabled(MenuId id) {
        const platform::Menu& menu =
            id >= MenuId::CmCancel ? MainForm->PopupMenu1 : MainForm->MainMenu;
        const platform::MenuItem* item = menu.Find(static_cast<int32_t>(id));
        return item && item->enabled;
    }

    // Down once or twice and Enter: the first road on odd rounds, the second on even ones;
    // the first round's second visit takes the other road.
    void TakeChoice() {
        if (clock_.NowMs() - round_.waitingSince < 300 || !Every(round_.lastAct, 2000))
            return;
        const bool first = (rounds_ % 2 == 0) != round_.wentBack;
        // One key at a time: the choice takes one input per pass and clears the rest.
        uint32_t at = clock_.NowMs();
        for (Key key : {Key::Down, first ? Key::None : Key::Down, Key::Enter})
            if (key != Key::None)
                system_.AtTime(at += 150, [this, key] { Press(key); });
        ++round_.choices;
    }

    void SaveLoadScreen() {
        if (!Every(round_.lastAct, 500))
            return;
        // Save into the first slot, load from it once a round; leave the screen otherwise.
        if (!round_.slotUsed) {
            round_.slotUsed = true;
            system_.MoveMouse(0, kFirstRow);
            system_.Click(0, MouseButton::Left, kFirstRow);
        } else {
            system_.Click(0, MouseButton::Right, kSky);
        }
    }

    void Close() {
        ending_ = true;
        system_.MainWindow()->RequestClose();
    }

    struct Round {
        uint32_t lastAct = 0, lastMode = 0, lastCancel = 0, waitingSince = 0;
        std::string page;
        int phase = 0, logSteps = 0, choices = 0;
        bool wentBack = false, slotUsed = false;
    };

    platform::FakeWindowSystem& system_;
    platform::VirtualClock& clock_;
    double minutes_;
    long maxRounds_;
    Round round_;
    std::string trace_;
    long rounds_ = 0;
    bool started_ = false, atTitle_ = false, ending_ = false, failed_ = false;
    Wall::time_point begin_ = Wall::now(), roundStart_ = Wall::now();
};

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s GAME-FOLDER MINUTES [MAX-ROUNDS]\n", argv[0]);
        return 2;
    }
    const fs::path source = argv[1];
    const double minutes = std::atof(argv[2]);
    const long maxRounds = argc > 3 ? std::atol(argv[3]) : 0;

    std::string templ = (fs::temp_directory_path() / "orvel-soak-XXXXXX").string();
    if (!mkdtemp(templ.data()))
        return 2;
    const fs::path work = templ;
    for (const auto& e : fs::directory_iterator(source))
        if (e.is_regular_file() && e.path().extension() == ".dat" &&
            e.path().filename().string().rfind("Save", 0) != 0)
            fs::copy_file(e.path(), work / e.path().filename());
    // The single-instance lock of our own.
    setenv("XDG_RUNTIME_DIR", work.c_str(), 1);
    platform::SetGameFolder(work.string());

    platform::VirtualClock clock;
    platform::SetClock(&clock);
    long errors = 0;
    std::unique_ptr<Player> player;
    ProgramBackends backends;
    backends.CreateWindowSystem = [&]() -> std::unique_ptr<platform::WindowSystem> {
        auto system = std::make_unique<platform::FakeWindowSystem>();
        player = std::make_unique<Player>(*system, clock, minutes, maxRounds);
        player->Begin();
        return system;
    };
    backends.CreateDialogs = [&]() -> std::unique_ptr<platform::DialogBackend> {
        return std::make_unique<SoakDialogs>(errors);
    };
    const auto began = Wall::now();
    const int result = WinMain({}, backends);
    const double ran = std::chrono::duration<double>(Wall::now() - began).count() / 60;
    platform::SetClock(nullptr);
    fs::remove_all(work);

    const Memory& a = player->afterFirst;
    const Memory& e = player->end;
    const long growth = e.rss - a.rss;
    std::printf("soak: %ld rounds in %.1f min; rss at start %ld KiB, after the first round %ld "
                "KiB, at the end %ld KiB (growth after the first round %+ld KiB), peak %ld KiB; "
                "%ld error boxes; program result %d\n",
                player->Rounds(), ran, player->start.rss, a.rss, e.rss, growth, e.peak, errors,
                result);
    // Under AddressSanitizer freed memory waits in its quarantine: the resident memory is the
    // sanitizer's. A run of a few rounds in CI does not judge it either.
    const bool judgeMemory = !kUnderAddressSanitizer && !std::getenv("ORVEL_SOAK_NO_MEMORY_LIMIT");
    if (!judgeMemory)
        std::printf("soak: the resident memory is not judged in this run\n");
    const bool ok = result == 0 && errors == 0 && !player->Failed() && player->Rounds() >= 1 &&
                    (!judgeMemory || growth < 1024);
    return ok ? 0 : 1;
}
