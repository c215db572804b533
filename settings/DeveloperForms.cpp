/*
 * Builds the object that owns the developer's forms and enters it in the program's global hooks.
 * The hooks are plain functions or lambdas without captures, so they reach the forms through
 * g_forms. That allows one set at a time: a second would take over the hooks, and freeing either
 * would clear them.
 */
#include "settings/DeveloperForms.h"

#include "platform/Desktop.h"
#include "platform/Dialogs.h"
#include "platform/Text.h"
#include "script/DeveloperSeams.h"
#include "settings/TDebugForm.h"
#include "settings/TFlagForm.h"
#include "settings/TJumpForm.h"
#include "shell/DeveloperViews.h"

#include <QClipboard>
#include <QGuiApplication>

namespace {

class QtDesktop : public platform::Desktop {
public:
    void SetClipboardText(const std::string& cp932) override {
        if (QClipboard* clipboard = QGuiApplication::clipboard())
            clipboard->setText(QString::fromStdString(platform::Cp932ToUtf8(cp932)));
    }
};

class QtDeveloperForms;
// Does not own the set; the caller of CreateDeveloperForms does.
QtDeveloperForms* g_forms = nullptr;

class QtDeveloperForms : public DeveloperFormSet, public DeveloperViews {
public:
    // The members are already built when this body runs, so a hook finds finished forms as soon as
    // it is set.
    QtDeveloperForms() {
        g_forms = this;
        DeveloperDialogs = this;
        FlagViewerRefresh = [] { g_forms->FlagForm().RefreshFlagGrids(); };
        JumpLineClear = [] { g_forms->JumpForm().ClearLine(); };
        platform::SetDesktop(&desktop_);
        platform::ScriptErrorView = [](const std::string& line,
                                       const std::vector<std::string>& memo) {
            g_forms->DebugForm().ShowModal(line, memo);
        };
    }
    // This body runs before the members are destroyed, so the hooks are cleared while the forms
    // and desktop_ still exist.
    ~QtDeveloperForms() override {
        platform::ScriptErrorView = nullptr;
        platform::SetDesktop(nullptr);
        JumpLineClear = nullptr;
        FlagViewerRefresh = nullptr;
        DeveloperDialogs = nullptr;
        g_forms = nullptr;
    }

    TDebugForm& DebugForm() override { return debug_; }
    TFlagForm& FlagForm() override { return flags_; }
    TJumpForm& JumpForm() override { return jump_; }

    void ShowDebugView(const tagDEBUG_VIEW& view) override { debug_.ShowModal(view); }
    void ShowFlagViewer() override { flags_.Show(); }
    std::optional<std::string> AskJumpLine() override { return jump_.ShowModal(); }

private:
    QtDesktop desktop_;
    TDebugForm debug_;
    TFlagForm flags_;
    TJumpForm jump_;
};

} // namespace

std::unique_ptr<DeveloperFormSet> CreateDeveloperForms() {
    return std::make_unique<QtDeveloperForms>();
}
