// The screenshot: the picture the main window shows in its game area, as a 24-bit BMP.
#include "platform/WindowSystem.h"
#include "saves/WriteBmp24.h"
#include "script/CScript.h"

bool CScript::SaveScreenshot(const char* path) {
    const platform::GameWindow* window = platform::GetWindowSystem().MainWindow();
    if (!window)
        return false;
    // The window keeps what it shows (shake offsets included) at the game area's size, wherever
    // the area lies in the client area.
    return WriteBmp24(path, window->Screen(), BMP24_FULL);
}
