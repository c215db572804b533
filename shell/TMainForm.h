// The main window. The engine reads its members every frame (the end and title requests, the
// mouse position, the fonts), so this header holds plain data and no Qt: the window itself is
// held through the platform layer and made in FormCreate, not in the constructor, which lets
// tests use a TMainForm without any window.
#pragma once

#include <cstdint>
#include <string>

class TMainForm {
public:
    TMainForm() = default;
    TMainForm(const TMainForm&) = delete;
    TMainForm& operator=(const TMainForm&) = delete;

    int32_t FrameLeft = 0;
    int32_t FrameTop = 0;
    int32_t FrameBottom = 0;
    int32_t MenuBarHeight = 0;
    uint8_t Terminating = 0; // the game is ending: every waiting loop returns; never cleared
    int32_t MouseX = 0, MouseY = 0;
    uint8_t MovieFinished = 0;
    uint8_t TitleRequested = 0;
    uint8_t FontChanged = 0;
    std::string FontName; // CP932
    int32_t FontStyle = 0; // 0 regular, 1 bold, 2 italic, 3 bold italic
    uint8_t MenuReturnRequested = 0;
    uint8_t MoviePlaying = 0;
};

// The one main window. Never null: it points at a plain default object until the shell makes
// the real one, so that engine code and tests can always read it.
extern TMainForm* MainForm;
