// Saves killed in the middle of their write. Each kind of file the program writes (a list slot
// with its thumbnail, the quick save, the system save, the settings file, the read marks) is
// written by the program's own code in a child process, which is killed with SIGKILL at a
// random moment of the write. Afterwards every file must be the complete old file or the
// complete new one (the new one is what the same write makes when it is not interrupted), the
// program's own loader must take it without a word, and nothing left behind may be taken by the
// program for one of its files. Then one write that is not interrupted leaves no temporary file.
//
// ORVEL_KILLS sets the number of kills per kind (default 10; tools/killed-saves.sh runs 200 of
// each), ORVEL_KILL_SEED the random seed; each kind prints its figures.
#include "platform/GameFolder.h"
#include "saves/SaveLoadScreen.h"
#include "shell/TMainForm.h"
#include "tests/stage/StageFixture.h"

#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <ostream>
#include <random>
#include <set>

extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

namespace {

namespace fs = std::filesystem;
using testing_support::Sj;
using Bytes = std::optional<std::vector<uint8_t>>; // none: the file is not there

constexpr int32_t kSlot = 5;
// A program in the folder names the settings file; a leftover must not change that.
constexpr char kProgram[] = "Game.exe";
constexpr char kSettingsFile[] = "Game.ini";

int EnvNumber(const char* name, int fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::atoi(v) : fallback;
}

Bytes ReadNative(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void WriteNative(const std::string& path, const Bytes& bytes) {
    std::error_code ec;
    fs::remove(path, ec);
    if (bytes)
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes->data()),
                   static_cast<std::streamsize>(bytes->size()));
}

// "０１２" for 12: the default save comment keeps only double-byte characters.
std::string WideNumber(int n) {
    std::string out;
    for (char c : std::to_string(n))
        out += Sj("０").substr(0, 1) + static_cast<char>(Sj("０")[1] + (c - '0'));
    return out;
}

// Offset of the first byte where two files differ (the shorter one's size when one is a
// prefix of the other); -1 when they are equal.
long FirstDifference(const Bytes& a, const Bytes& b) {
    if (a == b)
        return -1;
    if (!a || !b)
        return 0;
    const size_t n = std::min(a->size(), b->size());
    for (size_t i = 0; i < n; ++i)
        if ((*a)[i] != (*b)[i])
            return static_cast<long>(i);
    return static_cast<long>(n);
}

struct Kind {
    const char* name;
    std::vector<std::string> files; // in the game folder
};

// Names the kind in test output instead of dumping its bytes.
void PrintTo(const Kind& kind, std::ostream* os) {
    *os << kind.name;
}

class KilledSaves : public stage_test::StageTest, public testing::WithParamInterface<Kind> {
protected:
    KilledSaves() {
        folder.Write(kProgram, "MZ");
        folder.Write("scr/main.scr", "N\r\nline one\r\nline two\r\n");
        std::string templ = (fs::temp_directory_path() / "orvel-reference-XXXXXX").string();
        reference = mkdtemp(templ.data());
        fs::copy(folder.Path(), reference, fs::copy_options::recursive);
        platform::SetGameFolder(folder.Path());
        window = windows.CreateMainWindow();
        env.dialogs.answer = platform::BoxResult::Yes; // the overwrite question
    }
    ~KilledSaves() override {
        std::error_code ec;
        fs::remove_all(reference, ec);
    }

    std::string KindName() const { return GetParam().name; }

    // The state that generation g of the file is written from.
    void Prepare(int g) {
        env.dialogs.Clear();
        state->Reset();
        CopyName(state->ScriptName, "main");
        state->Variables[0] = g;
        state->Flags[10] = static_cast<uint8_t>(g);
        script.StoryMode = 1;
        script.TitleMenuRunning = 0;
        script.SpeakerName.clear();
        CopyName(script.PageText.data(), script.PageText.size(),
                 (Sj("ページ") + WideNumber(g)).c_str());
        // The captured frame, different for each generation, for the thumbnail.
        std::vector<uint32_t> frame(800 * 600, 0xFF000000u | static_cast<uint32_t>(g) * 0x010305u);
        window->Present({frame.data(), 800, 600, 800 * 4});
        CaptureFrame(800, 600);

        SaveData.Reset();
        SaveData.Variables[2] = g;
        SaveData.Flags[1100 + g % 100] = static_cast<uint8_t>(1 + g % 200);

        ResetSettings();
        const std::string user = std::string("Name") + std::string(static_cast<size_t>(g % 9), 'x');
        CopyName(Settings.UserName, user.c_str());
        Settings.MessageSpeed = g % 241;

        ReadList.Clear();
        for (int s = 0; s <= g % 4; ++s) {
            const std::string path = "scr\\s" + std::to_string(s) + ".scr";
            ReadList.BeginScript(path.c_str());
            for (int i = 0; i < 10 + (g + s) % 50; ++i) {
                ReadList.AddPosition(path.c_str(), i, 100 + i);
                if ((i + g) % 3 == 0)
                    ReadList.IsRead(path.c_str(), i, true);
            }
        }
    }

    // The program's own write of the kind's files.
    void Write() {
        const std::string kind = KindName();
        if (kind == "slot") {
            script.SaveToSlot(kSlot);
        } else if (kind == "quick") {
            script.RequestQuickSave();
            script.ProcessPendingRequest();
        } else if (kind == "system") {
            script.CmdFlagUpdate(false);
        } else if (kind == "settings") {
            SaveSettings(SettingsFileName().c_str(), 1, false);
        } else {
            ReadList.Save(kReadMarksFile);
        }
    }

    // What the program's own loader makes of the file that is there; empty when it took it
    // without a word, as it should.
    std::string LoadProblem(const std::string& file, bool present) {
        env.dialogs.Clear();
        std::string problem;
        if (file == "Save005.dat") {
            DrawSaveSlotLabel(kSlot);
            const bool listed = SaveSlotTable[kSlot - 1].text[0] != 1;
            if (listed != present)
                problem = listed ? "a missing slot is listed" : "the slot is listed as empty";
            if (present && !script.LoadGame(kSlot, false))
                problem = "the slot does not load";
        } else if (file == "Save005s.bmp") {
            if (ThumbnailLooksSound(file.c_str()) != present)
                problem = "the thumbnail is taken as sound: " + std::to_string(!present);
        } else if (file == "Save800.dat") {
            if (script.RequestQuickLoad() != present)
                problem = "the quick load is offered: " + std::to_string(!present);
            else if (present && script.ProcessPendingRequest() != 1)
                problem = "the quick save does not load";
        } else if (file == "Save000.dat") {
            script.LoadSystemSave();
        } else if (file == kSettingsFile) {
            if (SettingsFileName() != kSettingsFile)
                problem = "the settings file is now " + SettingsFileName();
            LoadSettings(SettingsFileName().c_str(), {});
        } else if (file == kReadMarksFile) {
            CReadList marks;
            if (marks.Load(kReadMarksFile) != present)
                problem = "the read marks load: " + std::to_string(!present);
        }
        if (!env.dialogs.boxes.empty())
            problem += " box: " + env.dialogs.boxes.front().text;
        return problem;
    }

    std::map<std::string, Bytes> Snapshot(const std::string& in) const {
        std::map<std::string, Bytes> out;
        for (const auto& f : GetParam().files)
            out[f] = ReadNative(in + "/" + f);
        return out;
    }

    // The kind's files as the same write makes them from `old` when nothing interrupts it.
    std::map<std::string, Bytes> Reference(const std::map<std::string, Bytes>& old) {
        for (const auto& [f, bytes] : old)
            WriteNative(reference + "/" + f, bytes);
        platform::SetGameFolder(reference);
        Write();
        platform::SetGameFolder(folder.Path());
        return Snapshot(reference);
    }

    // Entries of the game folder that are none of the program's files.
    std::vector<std::string> Leftovers() const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(folder.Path())) {
            const std::string name = e.path().filename().string();
            bool known = name == kProgram || name == "scr" || name == "cg";
            for (const auto& f : GetParam().files)
                known = known || name == f;
            if (!known)
                out.push_back(name);
        }
        return out;
    }

    // Seconds a child typically takes from its start to its end for one uninterrupted write
    // (the median of a few).
    double ChildWriteSeconds() {
        std::vector<double> times;
        platform::SetGameFolder(reference);
        for (int i = 0; i < 7; ++i) {
            const auto start = std::chrono::steady_clock::now();
            const pid_t pid = fork();
            if (pid == 0) {
                Write();
                _exit(0);
            }
            int status = 0;
            waitpid(pid, &status, 0);
            times.push_back(
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
        platform::SetGameFolder(folder.Path());
        std::sort(times.begin(), times.end());
        return times[times.size() / 2];
    }

    std::string reference;
    std::unique_ptr<platform::GameWindow> window;
};

TEST_P(KilledSaves, EachFileIsTheWholeOldOrTheWholeNewOne) {
    const int kills = EnvNumber("ORVEL_KILLS", 10);
    const unsigned seed = static_cast<unsigned>(
        EnvNumber("ORVEL_KILL_SEED", static_cast<int>(std::random_device{}() & 0x7FFFFFFF)));
    std::mt19937 random(seed);
    Prepare(0);
    // The kill comes within this many seconds of the child's start: at first the time a
    // write takes; shorter after a child that finished first, a little longer after a kill,
    // so that on a busy machine too most kills land during the write.
    double span = ChildWriteSeconds();
    const double firstSpan = span;

    // Rounds go on until the wanted number of kills landed while the child was still running.
    int rounds = 0, landed = 0, oldKept = 0, newWhole = 0, checked = 0;
    std::set<std::string> leftBehind;
    for (int k = 1; landed < kills && k <= 10 * kills; ++k) {
        ++rounds;
        SCOPED_TRACE("kill " + std::to_string(k) + ", seed " + std::to_string(seed));
        Prepare(k);
        const auto old = Snapshot(folder.Path());
        const auto whole = Reference(old);

        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            Write();
            _exit(0);
        }
        const long ns =
            std::uniform_int_distribution<long>(0, static_cast<long>(span * 1e9))(random);
        const timespec delay{ns / 1000000000L, ns % 1000000000L};
        nanosleep(&delay, nullptr);
        kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        const bool killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
        landed += killed;
        span = killed ? std::min(span * 1.05, 4 * firstSpan) : span * 0.8;

        platform::ForgetFolderCache();
        const auto now = Snapshot(folder.Path());
        for (const auto& f : GetParam().files) {
            SCOPED_TRACE(f);
            ++checked;
            const bool isOld = now.at(f) == old.at(f), isNew = now.at(f) == whole.at(f);
            ASSERT_TRUE(isOld || isNew) << "torn: " << (now.at(f) ? now.at(f)->size() : 0)
                                        << " bytes, old " << (old.at(f) ? old.at(f)->size() : 0)
                                        << ", new " << (whole.at(f) ? whole.at(f)->size() : 0)
                                        << ", first difference from the new one at "
                                        << FirstDifference(now.at(f), whole.at(f));
            isNew && !isOld ? ++newWhole : ++oldKept;
            // The program finds the file itself under its name, or nothing at all.
            const auto resolved = platform::ResolveGamePath(f, platform::PathUse::Existing);
            EXPECT_EQ(resolved.has_value(), now.at(f).has_value());
            if (resolved) {
                EXPECT_EQ(*resolved, folder.Path() + "/" + f);
            }
        }
        for (const auto& name : Leftovers())
            leftBehind.insert(name);
        // Loading last: a load may write nothing, but it changes the live state.
        for (const auto& f : GetParam().files)
            EXPECT_EQ(LoadProblem(f, now.at(f).has_value()), "") << f;
    }

    EXPECT_EQ(landed, kills) << "the kills came too late in " << rounds << " rounds";
    // One write that nothing interrupts replaces every file and leaves nothing else behind.
    Prepare(rounds + 1);
    const auto whole = Reference(Snapshot(folder.Path()));
    Write();
    EXPECT_EQ(Snapshot(folder.Path()), whole);
    EXPECT_EQ(Leftovers(), std::vector<std::string>{});

    std::printf(
        "killed saves, %s: %d kills in %d rounds (seed %u, within %.1f ms at first), %d files "
        "checked: %d old, %d new, none torn; %d temporary files left by the kills, "
        "none taken for data\n",
        KindName().c_str(), landed, rounds, seed, firstSpan * 1e3, checked, oldKept, newWhole,
        static_cast<int>(leftBehind.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Files, KilledSaves,
    testing::Values(Kind{"slot", {"Save005.dat", "Save005s.bmp"}}, Kind{"quick", {"Save800.dat"}},
                    Kind{"system", {"Save000.dat"}}, Kind{"settings", {kSettingsFile}},
                    Kind{"readmarks", {kReadMarksFile}}),
    [](const testing::TestParamInfo<Kind>& p) { return std::string(p.param.name); });

} // namespace
