#include "platform/Desktop.h"

#include <cerrno>
#include <chrono>
#include <optional>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace platform {
namespace {

Desktop g_plainDesktop;
Desktop* g_desktop = &g_plainDesktop;

// The desktop's own opener of addresses: it hands them to the browser the user chose.
constexpr const char* kWebPageHandler = "xdg-open";
// How long the handler may take to say whether the address found a browser.
constexpr std::chrono::milliseconds kHandlerAnswerTime{2000};
constexpr std::chrono::milliseconds kHandlerPoll{10};

// The child's id, or none when the program could not be started.
std::optional<pid_t> Spawn(const std::string& program, const std::vector<std::string>& args) {
    if (program.empty())
        return std::nullopt;
    std::vector<char*> argv;
    argv.reserve(args.size() + 2);
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    // posix_spawnp reports a program that cannot be run (missing, not executable) as its
    // result, so a failed start is known here and not only to the child.
    pid_t child = 0;
    if (posix_spawnp(&child, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
        return std::nullopt;
    return child;
}

// A program may outlive the command by far; a waiter of its own reaps it whenever it ends.
void ReapWhenItEnds(pid_t child) {
    std::thread([child] {
        int status = 0;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

} // namespace

bool Desktop::StartProgram(const std::string& program, const std::vector<std::string>& args) {
    const std::optional<pid_t> child = Spawn(program, args);
    if (!child)
        return false;
    ReapWhenItEnds(*child);
    return true;
}

bool Desktop::OpenWebPage(const std::string& address) {
    if (address.empty())
        return false;
    const std::optional<pid_t> child = Spawn(kWebPageHandler, {address});
    if (!child)
        return false;
    // The handler's exit status tells whether a browser took the address. Most desktops pass
    // it to a browser and return at once; a browser that the handler starts in the foreground
    // keeps it running, and one still running after a while has the page open.
    const auto deadline = std::chrono::steady_clock::now() + kHandlerAnswerTime;
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        const pid_t done = waitpid(*child, &status, WNOHANG);
        if (done == *child)
            return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (done < 0 && errno != EINTR)
            return false;
        std::this_thread::sleep_for(kHandlerPoll);
    }
    ReapWhenItEnds(*child);
    return true;
}

Desktop& GetDesktop() {
    return *g_desktop;
}

void SetDesktop(Desktop* desktop) {
    g_desktop = desktop ? desktop : &g_plainDesktop;
}

} // namespace platform
