// Start to the title's first content: the real program (Qt window, real clock, the program's
// own forms) on a game folder, until the first presented frame that is not wholly black; the
// process then ends at once, so that a timing of the whole process from outside measures
// exactly that. It prints the time from main to that frame.
//
//   bench_startup GAME-FOLDER
// under X (xvfb-run) or with QT_QPA_PLATFORM=offscreen, with a sound device (SDL_AUDIODRIVER=
// dummy where there is none) and a private XDG_RUNTIME_DIR for the single-instance lock.
#include "platform/GameFolder.h"
#include "platform/GameWindow.h"
#include "platform/qt/QtWindowSystem.h"
#include "settings/ProgramForms.h"
#include "shell/WinMain.h"

#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
Clock::time_point g_start;

// The Qt window system, looking at each new frame once the loop is pumped after it.
class WatchingSystem : public platform::WindowSystemWrapper {
public:
    using WindowSystemWrapper::WindowSystemWrapper;

    void Pump() override {
        Look();
        WindowSystemWrapper::Pump();
    }

private:
    void Look() {
        const platform::GameWindow* window = MainWindow();
        if (!window || window->PresentCount() == seen_)
            return;
        seen_ = window->PresentCount();
        for (const uint32_t pixel : window->Screen()) {
            if ((pixel & 0x00FFFFFFu) != 0) {
                const double ms =
                    std::chrono::duration<double, std::milli>(Clock::now() - g_start).count();
                std::printf("first content after %.1f ms from main (frame %u)\n", ms, seen_);
                std::fflush(stdout);
                _exit(0);
            }
        }
    }

    uint32_t seen_ = 0;
};

} // namespace

int main(int argc, char** argv) {
    g_start = Clock::now();
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench_startup GAME-FOLDER\n");
        return 2;
    }
    char resolved[PATH_MAX];
    platform::SetGameFolder(realpath(argv[1], resolved) ? resolved : argv[1]);
    ProgramBackends backends;
    backends.CreateWindowSystem = [&argc, argv]() -> std::unique_ptr<platform::WindowSystem> {
        auto system = platform::CreateQtWindowSystem(argc, argv);
        return system ? std::make_unique<WatchingSystem>(std::move(system)) : nullptr;
    };
    // No dialog backend: a box (which would spoil the figure) goes to standard error and is
    // answered at once.
    backends.CreateForms = [] { return CreateProgramForms(); };
    WinMain({}, backends);
    std::fprintf(stderr, "bench_startup: the program ended before any content showed\n");
    return 1;
}
