// Quiet surroundings for the interpreter fuzzers: reports are swallowed, time is virtual (so
// the idle end of a script does not sleep), and the game folder is an empty temporary one.
#pragma once

#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/GameFolder.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace fuzz_support {

class QuietDialogs : public platform::DialogBackend {
public:
    platform::BoxResult ShowMessageBox(const platform::MessageBoxRequest&) override {
        return platform::BoxResult::Ok;
    }
    void ShowScriptError(const std::string&, const std::vector<std::string>&) override {}
};

inline void QuietEnvironment() {
    static const bool once = [] {
        static QuietDialogs dialogs;
        static platform::VirtualClock clock;
        char templ[] = "/tmp/orvel-fuzz-XXXXXX";
        if (const char* folder = mkdtemp(templ))
            platform::SetGameFolder(folder);
        platform::SetDialogBackend(&dialogs);
        platform::SetClock(&clock);
        return true;
    }();
    (void)once;
}

} // namespace fuzz_support
