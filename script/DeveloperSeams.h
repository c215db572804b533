// What the interpreter tells the developer's views without knowing them: the flag viewer and
// the jump dialog live in the dialogs (Qt) and install their hooks here while they exist.
#pragma once

// Refills the flag viewer's grids from the game state; null while no viewer exists.
using FlagViewerRefreshFn = void (*)();
extern FlagViewerRefreshFn FlagViewerRefresh;
// Empties the jump dialog's line number (EdJump); null while no dialog exists.
using JumpLineClearFn = void (*)();
extern JumpLineClearFn JumpLineClear;

// Forgets the developer caption last shown and the one pending (a new run of the program).
void ResetDeveloperCaption();
