/*
 * Defines the engine's shared switches and puts them back to their start values. MainForm starts
 * at a static default form, so it is non-null from the start.
 */
#include "script/Globals.h"

#include "script/DeveloperSeams.h"
#include "shell/TMainForm.h"

#include <new>

namespace {
TMainForm g_defaultMainForm;
}
TMainForm* MainForm = &g_defaultMainForm;

tagENGINE_OBJECTS EngineObjects;

uint8_t AutoMode = 0;
uint8_t SkipMode = 0;
uint8_t InGame = 0;
uint8_t LogShown = 0;
uint8_t SaveLoadShown = 0;
uint8_t AutoRet = 0;
uint8_t EndOfScriptLatch = 1;
uint8_t CaptureMode = 0;

uint8_t DeveloperMode = 0;
uint8_t IgnoreBranches = 0;
uint8_t AutoSelectChoices = 0;
uint8_t BackgroundOff = 0;
uint8_t ExtrasAllOn = 0;
uint8_t MakePlaceholderPictures = 0;
int32_t JumpTargetLine = 0;

int32_t HeldInput = 0;
int32_t LatchedInput = 0;

void ResetGlobals() {
    // Rebuilt in place, so the form keeps its address and pointers to it stay usable.
    g_defaultMainForm.~TMainForm();
    new (&g_defaultMainForm) TMainForm();
    MainForm = &g_defaultMainForm;
    // Only nulls the pointers; the objects behind them are not deleted here.
    EngineObjects = {};
    AutoMode = SkipMode = InGame = LogShown = SaveLoadShown = AutoRet = 0;
    EndOfScriptLatch = 1;
    CaptureMode = 0;
    DeveloperMode = IgnoreBranches = AutoSelectChoices = BackgroundOff = ExtrasAllOn = 0;
    MakePlaceholderPictures = 0;
    JumpTargetLine = 0;
    HeldInput = LatchedInput = 0;
    ResetDeveloperCaption();
}
