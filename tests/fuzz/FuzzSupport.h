// Quiet surroundings for the interpreter fuzzers: reports are swallowed, time is virtual (so
// the idle end of a script and the timed waits do not sleep), and the game folder is an empty
// temporary one.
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

// Virtual time in which every sleep lasts a minute: a timed wait of any length, up to the
// longest one a script can write, is over after a few thousand frames.
class FastClock : public platform::Clock {
public:
    uint32_t NowMs() override { return now_; }
    void SleepMs(uint32_t ms) override { now_ += ms == 0 ? 0 : 60000; }
    platform::LocalTime Now() override { return {2026, 1, 2, 3, 4, 5, 5}; }

private:
    uint32_t now_ = 0;
};

inline void QuietEnvironment() {
    static const bool once = [] {
        static QuietDialogs dialogs;
        static FastClock clock;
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
