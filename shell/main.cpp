// The program: orvel [GAME-FOLDER] [OpenDebugMode | CloseDebugMode]...
//
// The game folder is the first argument that is not one of the two debug words (the current
// folder without one). The window comes from Qt; SIGTERM ends the program as a confirmed quit
// does (settings and read marks written), without asking.
//
// For tests only: with ORVEL_TEST_ANSWER_QUESTIONS=yes in the environment, no box is shown:
// each one is written to standard error as "box: <caption>: <text>" (UTF-8, the script-error
// view as "script error: ..."), Yes/No questions are answered Yes and the others OK, so that a
// test can close the program cleanly without a keyboard and see which boxes came up; the
// name, comment, drive and help dialogs are not made then.
#include "platform/Dialogs.h"
#include "platform/GameFolder.h"
#include "platform/Text.h"
#include "platform/qt/QtWindowSystem.h"
#include "settings/ProgramForms.h"
#include "shell/TerminateRequest.h"
#include "shell/WinMain.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

class AnsweringDialogs : public platform::DialogBackend {
public:
    platform::BoxResult ShowMessageBox(const platform::MessageBoxRequest& request) override {
        std::fprintf(stderr, "box: %s: %s\n", platform::Cp932ToUtf8(request.caption).c_str(),
                     platform::Cp932ToUtf8(request.text).c_str());
        return request.buttons == platform::BoxButtons::YesNo ? platform::BoxResult::Yes
                                                              : platform::BoxResult::Ok;
    }
    void ShowScriptError(const std::string& lineCaption,
                         const std::vector<std::string>& memoLines) override {
        std::fprintf(stderr, "script error: %s\n", platform::Cp932ToUtf8(lineCaption).c_str());
        for (const std::string& line : memoLines)
            std::fprintf(stderr, "  %s\n", platform::Cp932ToUtf8(line).c_str());
    }
};

bool IsDebugWord(const char* word) {
    return std::strcmp(word, "OpenDebugMode") == 0 || std::strcmp(word, "CloseDebugMode") == 0;
}

std::string AbsoluteFolder(const char* given) {
    char resolved[PATH_MAX];
    if (realpath(given, resolved))
        return resolved;
    if (given[0] == '/')
        return given;
    char cwd[PATH_MAX];
    return getcwd(cwd, sizeof cwd) ? std::string(cwd) + "/" + given : std::string(given);
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> words;
    const char* folder = nullptr;
    for (int i = 1; i < argc; ++i) {
        words.emplace_back(argv[i]);
        if (!folder && !IsDebugWord(argv[i]))
            folder = argv[i];
    }
    platform::SetGameFolder(AbsoluteFolder(folder ? folder : "."));

    const char* answer = std::getenv("ORVEL_TEST_ANSWER_QUESTIONS");
    const bool answering = answer && std::strcmp(answer, "yes") == 0;

    ProgramBackends backends;
    backends.CreateWindowSystem = [&argc, argv]() -> std::unique_ptr<platform::WindowSystem> {
        auto system = platform::CreateQtWindowSystem(argc, argv);
        return system ? CloseOnTerminate(std::move(system)) : nullptr;
    };
    backends.CreateDialogs = [answering]() -> std::unique_ptr<platform::DialogBackend> {
        if (answering)
            return std::make_unique<AnsweringDialogs>();
        return platform::CreateQtDialogs();
    };
    // An answering run has nobody to fill in a dialog: the shell's plain answers stand in
    // (no game disc, the save comment as proposed, no keyboard help).
    if (!answering)
        backends.CreateForms = [] { return CreateProgramForms(); };
    try {
        return WinMain(words, backends);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "orvel: %s\n", e.what());
        return 1;
    }
}
