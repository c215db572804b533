#include "shell/TerminateRequest.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

int g_wakeWrite = -1;

// Only what a signal handler may do: one byte into the pipe.
void OnTerminate(int) {
    const int saved = errno;
    if (g_wakeWrite >= 0) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t n = write(g_wakeWrite, &byte, 1);
    }
    errno = saved;
}

class TerminatingSystem : public platform::WindowSystemWrapper {
public:
    explicit TerminatingSystem(std::unique_ptr<platform::WindowSystem> inner)
        : WindowSystemWrapper(std::move(inner)) {
        if (pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) {
            pipe_[0] = pipe_[1] = -1;
            return;
        }
        g_wakeWrite = pipe_[1];
        notifier_ = std::make_unique<QSocketNotifier>(pipe_[0], QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { Drain(); });
        struct sigaction action = {};
        action.sa_handler = OnTerminate;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        sigaction(SIGTERM, &action, &previous_);
    }
    ~TerminatingSystem() override {
        if (pipe_[0] >= 0) {
            sigaction(SIGTERM, &previous_, nullptr);
            g_wakeWrite = -1;
            notifier_.reset();
            close(pipe_[0]);
            close(pipe_[1]);
        }
        if (&platform::GetWindowSystem() == this)
            platform::SetWindowSystem(nullptr);
    }

private:
    void Drain() {
        char bytes[16];
        while (read(pipe_[0], bytes, sizeof bytes) > 0) {
        }
        if (platform::GameWindow* window = MainWindow())
            window->RequestClose();
    }

    int pipe_[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> notifier_;
    struct sigaction previous_ = {};
};

} // namespace

std::unique_ptr<platform::WindowSystem>
CloseOnTerminate(std::unique_ptr<platform::WindowSystem> qt) {
    return std::make_unique<TerminatingSystem>(std::move(qt));
}
