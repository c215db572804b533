#include "script/DeveloperSeams.h"

#include "platform/Clock.h"
#include "platform/GameWindow.h"
#include "script/CScript.h"
#include "shell/TMainForm.h"

#include <string>

FlagViewerRefreshFn FlagViewerRefresh = nullptr;
JumpLineClearFn JumpLineClear = nullptr;

// The grids follow the state whether the viewer is shown or not, so that it is current the
// moment it opens.
void CScript::RefreshFlagViewer() {
    if (FlagViewerRefresh)
        FlagViewerRefresh();
}

namespace {

// A frame of the display at 60 Hz.
constexpr uint32_t kCaptionIntervalMs = 16;

std::string g_pendingCaption;
bool g_captionPending = false;
bool g_captionShown = false;
uint32_t g_captionShownAt = 0;

} // namespace

void ResetDeveloperCaption() {
    g_pendingCaption.clear();
    g_captionPending = g_captionShown = false;
    g_captionShownAt = 0;
}

void CScript::ShowDeveloperCaption(const char* caption) {
    g_pendingCaption = caption ? caption : "";
    g_captionPending = true;
    if (!g_captionShown || platform::GetClock().NowMs() - g_captionShownAt >= kCaptionIntervalMs)
        ShowPendingDeveloperCaption();
}

void CScript::ShowPendingDeveloperCaption() {
    if (!g_captionPending)
        return;
    g_captionPending = false;
    g_captionShown = true;
    g_captionShownAt = platform::GetClock().NowMs();
    if (platform::GameWindow* window = MainForm->Window())
        window->SetCaption(g_pendingCaption);
}
