// The program's main window on the fake window system, in a temporary game folder, on virtual
// time: a game is written into the folder, the form is made and shown the way WinMain does it,
// and the application's loop runs until the window closes or nothing is left to do.
#pragma once

#include "platform/Clock.h"
#include "platform/FakeWindowSystem.h"
#include "platform/GameFolder.h"
#include "platform/Text.h"
#include "script/CList.h"
#include "script/Globals.h"
#include "script/SaveData.h"
#include "settings/Settings.h"
#include "shell/TMainForm.h"
#include "tests/script/ScriptTestUtil.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace shell_test {

using testing_support::Sj;

// A script file: the plain-text marker, CP932 text, CR LF line ends.
inline std::string Script(const std::vector<std::string>& lines) {
    std::string out = "N";
    for (const std::string& line : lines)
        out += Sj(line) + "\r\n";
    return out;
}

// The first script of most tests: A tells that it ran, B counts the seconds it has waited.
inline std::string CountingScript() {
    return Script({"A=A+7", "@loop", "B=B+1", "wait 1", "goto loop"});
}

struct GameFiles {
    std::optional<std::string> firstScript = CountingScript(); // in scr.dat; none: no entry
    bool scriptArchive = true;
    bool damagedScriptArchive = false;
    std::optional<std::string> looseFirstScript; // scr/_Open.scr
    bool imageArchive = true;
    bool damagedImageArchive = false;
    bool soundArchive = true;
    bool damagedSoundArchive = false;
};

class ShellTest : public ::testing::Test {
public:
    void SetUp() override {
        char cwd[PATH_MAX];
        savedCwd = getcwd(cwd, sizeof cwd) ? cwd : "/";
        // The single-instance lock lives in the runtime folder: a folder of our own, so that
        // a program running beside the tests does not hold it.
        if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"))
            savedRuntime = runtime;
        setenv("XDG_RUNTIME_DIR", folder.Path().c_str(), 1);
        ResetGlobals();
        ResetSettings();
        SaveData.Reset();
        InitScriptTables();
        platform::SetClock(&clock);
        platform::SetWindowSystem(&system);
        platform::SetDialogBackend(&dialogs);
        dialogs.system = &system;
    }
    void TearDown() override {
        if (form)
            EndForm();
        platform::SetDialogBackend(nullptr);
        platform::SetWindowSystem(nullptr);
        platform::SetClock(nullptr);
        ExitScriptTables();
        ResetGlobals();
        if (savedRuntime)
            setenv("XDG_RUNTIME_DIR", savedRuntime->c_str(), 1);
        else
            unsetenv("XDG_RUNTIME_DIR");
        [[maybe_unused]] const int ignored = chdir(savedCwd.c_str());
    }

    void WriteGame(const GameFiles& files) {
        std::vector<std::pair<std::string, std::string>> scripts;
        if (files.firstScript)
            scripts.emplace_back("_Open.scr", *files.firstScript);

        if (files.looseFirstScript)
            folder.Write("scr/_Open.scr", *files.looseFirstScript);
        // A damaged archive: a directory that claims far more entries than the file holds.
        const std::string damaged("\xff\xff\xff\x7f this is no archive");
        if (files.damagedScriptArchive)
            folder.Write("scr.dat", damaged);
        else if (files.scriptArchive)
            folder.Write("scr.dat", script_test::BuildArchive(scripts, true));
        if (files.damagedImageArchive)
            folder.Write("cg.dat", damaged);
        else if (files.imageArchive)
            folder.Write("cg.dat", script_test::BuildArchive({}, true));
        if (files.damagedSoundArchive)
            folder.Write("wav.dat", damaged);
        else if (files.soundArchive)
            folder.Write("wav.dat", script_test::BuildArchive({}, false));
    }

    // Makes the main window as WinMain does and shows it (the first showing runs FormShow).
    void StartForm(const std::vector<std::string>& words = {}) {
        form = std::make_unique<TMainForm>(words);
        MainForm = form.get();
        ASSERT_TRUE(form->FormCreate());
        form->Window()->Show();
    }
    // The player closes the window at that time and confirms the question.
    void CloseAt(uint32_t ms) {
        system.AtTime(ms, [this] { system.MainWindow()->RequestClose(); });
        dialogs.answers.push_back(platform::BoxResult::Yes);
    }
    // The application's loop: until the window closes, or until nothing is scripted any more.
    int Run() { return system.Run(); }
    void EndForm() {
        form->FormDestroy();
        form.reset();
        MainForm = nullptr;
        ResetGlobals();
    }

    // Texts of the message boxes so far, in UTF-8.
    std::vector<std::string> BoxTexts() const {
        std::vector<std::string> texts;
        for (const platform::MessageBoxRequest& box : dialogs.boxes)
            texts.push_back(platform::Cp932ToUtf8(box.text));
        return texts;
    }

    std::string savedCwd;
    std::optional<std::string> savedRuntime;
    testing_support::TempGameFolder folder;
    platform::VirtualClock clock;
    platform::FakeWindowSystem system;
    platform::FakeDialogs dialogs;
    std::unique_ptr<TMainForm> form;
};

} // namespace shell_test
