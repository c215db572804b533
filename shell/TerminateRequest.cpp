#include "shell/TerminateRequest.h"

#include "platform/Dialogs.h"
#include "shell/TMainForm.h"

#include <QApplication>
#include <QDialog>
#include <QSocketNotifier>
#include <QWidget>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

int g_wakeWrite = -1;
// Popup menus open inside each other at most this deep.
constexpr int kMaxOpenPopups = 8;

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
        // From now on a box only says what it says, on standard error, with its default answer.
        platform::SetDialogBackend(nullptr);
        MainForm->CloseForShutdown();
        // A menu or box already open is dismissed: its loop ends once this handler returns, and
        // the code that opened it sees the program ending.
        for (int i = 0; i < kMaxOpenPopups; ++i) {
            QWidget* popup = QApplication::activePopupWidget();
            if (!popup)
                break;
            popup->close();
        }
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<QDialog*>(w);
                dialog && dialog->isVisible() && dialog->isModal())
                dialog->reject();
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
