// The engine's global switches and objects. Everything here is touched on the UI thread only.
#pragma once

#include <cstdint>

class CDIB;
class CDS;
class CScript;
class CVorbis;
class CArcFile;

// The seven engine objects made at start-up, deleted by the main window on exit.
struct tagENGINE_OBJECTS {
    CDIB* Display = nullptr;
    CDS* SoundDevice = nullptr;
    CScript* MainScript = nullptr;
    CVorbis* VorbisCodec = nullptr;
    CArcFile* ScriptArchive = nullptr;
    CArcFile* ImageArchive = nullptr;
    CArcFile* SoundArchive = nullptr;
};
extern tagENGINE_OBJECTS EngineObjects;

// Run modes and UI state (0 at program start).
extern uint8_t AutoMode;
extern uint8_t SkipMode;
extern uint8_t InGame;
extern uint8_t LogShown;
extern uint8_t SaveLoadShown;
extern uint8_t AutoRet;
extern uint8_t EndOfScriptLatch; // 1 at start-up: the end-of-script report is still to come
// Frame capture (capture_start): frames are not paced, and timed waits count frames instead.
extern uint8_t CaptureMode;

// Developer mode and its switches, set only from the command line and the developer commands.
extern uint8_t DeveloperMode;
extern uint8_t IgnoreBranches;
extern uint8_t AutoSelectChoices;
extern uint8_t BackgroundOff;
extern uint8_t ExtrasAllOn;
extern uint8_t MakePlaceholderPictures;
extern int32_t JumpTargetLine;

// Input words: a press sets a bit in both, a release clears it in HeldInput; a consumer clears
// the whole of LatchedInput.
extern int32_t HeldInput;
extern int32_t LatchedInput;

enum InputBits : int32_t {
    INPUT_UP = 0x1,
    INPUT_DOWN = 0x2,
    INPUT_LEFT = 0x4,
    INPUT_RIGHT = 0x8,
    INPUT_DECIDE = 0x10,
    INPUT_CANCEL = 0x20,
    INPUT_CTRL = 0x40,
    INPUT_MIDDLE = 0x80,
    INPUT_WHEEL_UP = 0x100,
    INPUT_WHEEL_DOWN = 0x200,
    INPUT_LOAD = 0x400,
    INPUT_SAVE = 0x800,
    INPUT_QUICK_LOAD = 0x1000,
    INPUT_QUICK_SAVE = 0x2000,
    INPUT_NEXT_CHOICE = 0x4000,
    INPUT_PREV_CHOICE = 0x8000,
    INPUT_END = 0x10000,
};

// Back to the values of program start (tests).
void ResetGlobals();
