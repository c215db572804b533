#include "script/DeveloperSeams.h"

#include "platform/GameWindow.h"
#include "script/CScript.h"
#include "shell/TMainForm.h"

FlagViewerRefreshFn FlagViewerRefresh = nullptr;
JumpLineClearFn JumpLineClear = nullptr;

// The grids follow the state whether the viewer is shown or not, so that it is current the
// moment it opens.
void CScript::RefreshFlagViewer() {
    if (FlagViewerRefresh)
        FlagViewerRefresh();
}

void CScript::ShowDeveloperCaption(const char* caption) {
    if (platform::GameWindow* window = MainForm->Window())
        window->SetCaption(caption ? caption : "");
}
