/*
 * Routes message boxes and script errors through one replaceable backend pointer, which starts at,
 * and falls back to, a backend that prints to standard error. Only that printing backend turns
 * CP932 into UTF-8; an installed backend receives the bytes as the caller gave them.
 */
#include "platform/Dialogs.h"

#include "platform/Text.h"

#include <cstdio>

namespace platform {
namespace {

class StderrDialogs : public DialogBackend {
public:
    BoxResult ShowMessageBox(const MessageBoxRequest& r) override {
        std::fprintf(stderr, "[%s] %s\n", Cp932ToUtf8(r.caption).c_str(),
                     Cp932ToUtf8(r.text).c_str());
        return r.buttons == BoxButtons::Ok ? BoxResult::Ok : BoxResult::No;
    }
    void ShowScriptError(const std::string& caption,
                         const std::vector<std::string>& lines) override {
        std::fprintf(stderr, "[%s]\n", Cp932ToUtf8(caption).c_str());
        for (const auto& l : lines)
            std::fprintf(stderr, "  %s\n", Cp932ToUtf8(l).c_str());
    }
};

StderrDialogs g_stderrDialogs;
// Points at a static object from the start and is never set to null, so the functions below use it
// without a check.
DialogBackend* g_dialogs = &g_stderrDialogs;

} // namespace

ScriptErrorViewFn ScriptErrorView = nullptr;

DialogBackend& GetDialogs() {
    return *g_dialogs;
}
void SetDialogBackend(DialogBackend* backend) {
    g_dialogs = backend ? backend : &g_stderrDialogs;
}

BoxResult ShowMessageBox(const std::string& text, const std::string& caption, BoxIcon icon,
                         BoxButtons buttons, bool ownedByMainWindow) {
    return g_dialogs->ShowMessageBox({text, caption, icon, buttons, ownedByMainWindow});
}

} // namespace platform
