#include "platform/Desktop.h"

#include <cerrno>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace platform {
namespace {

Desktop g_plainDesktop;
Desktop* g_desktop = &g_plainDesktop;

} // namespace

bool Desktop::StartProgram(const std::string& program, const std::vector<std::string>& args) {
    if (program.empty())
        return false;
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
        return false;
    // The editor outlives the command by far; a waiter of its own reaps it whenever it ends.
    std::thread([child] {
        int status = 0;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

Desktop& GetDesktop() {
    return *g_desktop;
}

void SetDesktop(Desktop* desktop) {
    g_desktop = desktop ? desktop : &g_plainDesktop;
}

} // namespace platform
