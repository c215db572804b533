// Fast-forward through 10,000 script lines in the real program: the main window on Qt (the
// offscreen platform unless QT_QPA_PLATFORM says otherwise; under Xvfb, QT_QPA_PLATFORM=xcb),
// the shell's start-up and main loop, a game folder with its archives, once as a player runs
// it and once in developer mode. The script fast-forwards from its first statement, as after
// "skip to the next choice", through pages of text with names, click waits, assignments,
// conditions, labels and stage commands, and ends the fast-forward with a sleep; the run then
// stops at a jump to a missing label. The time is that of the main loop alone; the start-up and
// the teardown of each run are not counted, and frames are not paced (DrawWait=4), so that the
// frames drawn when the fast-forward ends do not wait for the display's interval.
//
//   bench_fastforward --benchmark_repetitions=9 --benchmark_report_aggregates_only=true
#include "graphics/CDIBitmap.h"
#include "platform/Dialogs.h"
#include "platform/GameFolder.h"
#include "platform/Text.h"
#include "platform/qt/QtWindowSystem.h"
#include "script/CList.h"
#include "script/CScript.h"
#include "script/Globals.h"
#include "shell/FormEvents.h"
#include "shell/TMainForm.h"
#include "tools/Packing.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kLines = 10000;

std::string Sj(const std::string& utf8) {
    return platform::Utf8ToCp932Lossy(utf8);
}

// The script: the windows, then pages until there are kLines lines, then the end.
std::string FixtureScript() {
    std::vector<std::string> lines = {
        "window 0 0 420 800 180 40 40 30 4 NULL 0 0",
        "window 2 24 -20 168 16 0 0 7 1 NULL 0 0",
        "define 青空 bg01",
        "define 陽菜 chara01",
    };
    const char* const names[] = {"陽菜", "奏", "先生"};
    for (int page = 0; static_cast<int>(lines.size()) < kLines - 3; ++page) {
        lines.push_back("; 場面 " + std::to_string(page));
        lines.push_back("cls");
        if (page % 25 == 0) {
            lines.push_back(page % 50 == 0 ? "bg1_fi 青空" : "bg1 bg01");
            lines.push_back("sp1_fi 陽菜");
        }
        lines.push_back("msg2 " + std::string(names[page % 3]));
        lines.push_back("「今日は" + std::to_string(page) + "日目。丘の上まで歩いていこうよ」");
        lines.push_back("「風が気持ちいいね。あの雲、何かの形に見えない？」");
        lines.push_back("A=A+1");
        lines.push_back("[A>" + std::to_string(page / 2) + "]");
        lines.push_back("{");
        lines.push_back("\tB=B+1");
        lines.push_back("}");
        lines.push_back("@page" + std::to_string(page));
        lines.push_back("ret");
    }
    lines.push_back("sleep 0");
    lines.push_back("goto nowhere");
    std::string out = "N";
    for (const std::string& line : lines) {
        out += Sj(line) + "\r\n";
    }
    return out;
}

void WriteFile(const fs::path& path, const std::vector<uint8_t>& data) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data.data()),
              static_cast<std::streamsize>(data.size()));
}

// A game folder of its own with the script in scr.dat, the two pictures as loose files and
// empty picture and sound archives.
struct GameFolder {
    fs::path path;
    GameFolder() {
        char name[] = "/tmp/orvel-ff-XXXXXX";
        path = mkdtemp(name);
        platform::SetGameFolder(path.string());
        const std::string script = FixtureScript();
        std::vector<uint8_t> scr, empty;
        pack::BuildArchive({{"_Open.scr", std::vector<uint8_t>(script.begin(), script.end())}},
                           true, scr);
        WriteFile(path / "scr.dat", scr);
        pack::BuildArchive({}, true, empty);
        WriteFile(path / "cg.dat", empty);
        WriteFile(path / "wav.dat", empty);
        const std::string ini = "[Display]\r\nDrawWait=4\r\n";
        WriteFile(path / "orvel.ini", std::vector<uint8_t>(ini.begin(), ini.end()));
        fs::create_directory(path / "cg");
        CDIBitmap picture;
        picture.Create(800, 600, 1, true);
        picture.SaveBmp("cg\\bg01.bmp", 0, 0);
        picture.Create(300, 500, 1, true);
        picture.SaveBmp("cg\\chara01.bmp", 0, 0);
    }
    ~GameFolder() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
};

platform::WindowSystem* g_system = nullptr;

// The form's own handling of the window, except that the main loop's message starts the
// fast-forward and is timed.
class TimedListener : public FormEvents {
public:
    using FormEvents::FormEvents;
    void RunMainLoop() override {
        if (CScript* script = EngineObjects.MainScript) {
            script->FastForward = 1;
        }
        const auto start = std::chrono::steady_clock::now();
        FormEvents::RunMainLoop();
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    double seconds = 0.0;
};

// One run of the program on the fixture: the seconds of its main loop.
double RunOnce(bool developer, std::string& error) {
    GameFolder folder;
    platform::RecordingDialogs dialogs;
    platform::SetDialogBackend(&dialogs);
    InitScriptTables();
    double seconds = 0.0;
    {
        TMainForm form(developer ? std::vector<std::string>{"OpenDebugMode"}
                                 : std::vector<std::string>{});
        TMainForm* const plain = MainForm;
        MainForm = &form;
        if (form.FormCreate()) {
            TimedListener listener(form);
            form.Window()->SetListener(&listener);
            form.Window()->Show();
            g_system->Run();
            seconds = listener.seconds;
        } else {
            error = "no window";
        }
        form.FormDestroy();
        MainForm = plain;
    }
    ExitScriptTables();
    platform::SetDialogBackend(nullptr);
    // The run must have ended where the script ends, after the fast-forward.
    if (error.empty() && dialogs.scriptErrors.size() != 1) {
        error = "the run did not end at the script's last line";
    }
    return seconds;
}

void FastForward(benchmark::State& state, bool developer) {
    for (auto _ : state) {
        std::string error;
        const double seconds = RunOnce(developer, error);
        if (!error.empty()) {
            state.SkipWithError(error.c_str());
            break;
        }
        state.SetIterationTime(seconds);
    }
}

class MsReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median") {
                medians_[r.run_name.str()] = r.GetAdjustedRealTime();
            } else if (r.run_type == Run::RT_Iteration && !medians_.count(r.run_name.str())) {
                medians_[r.run_name.str()] = r.GetAdjustedRealTime();
            }
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\nFast-forward through %d lines, Qt platform %s (median):\n", kLines,
                    std::getenv("QT_QPA_PLATFORM"));
        for (const auto& [name, ms] : medians_) {
            const bool developer = name.find("Developer") != std::string::npos;
            std::printf("%-40s %7.1f ms   (goal <= %d ms)\n", (name + ":").c_str(), ms,
                        developer ? 60 : 30);
        }
    }

private:
    std::map<std::string, double> medians_;
};

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    // The single-instance lock is not taken here; the program's other files stay in the
    // fixture's folder.
    std::unique_ptr<platform::WindowSystem> system = platform::CreateQtWindowSystem(argc, argv);
    if (!system) {
        return 1;
    }
    g_system = system.get();
    platform::SetWindowSystem(system.get());
    benchmark::RegisterBenchmark("FastForward", [](benchmark::State& s) { FastForward(s, false); })
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(5);
    benchmark::RegisterBenchmark("FastForwardDeveloper",
                                 [](benchmark::State& s) { FastForward(s, true); })
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(5);
    benchmark::Initialize(&argc, argv);
    MsReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    platform::SetWindowSystem(nullptr);
    return 0;
}
