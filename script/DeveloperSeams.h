// What the interpreter tells the developer's views without knowing them: the flag viewer lives
// in the dialogs (Qt) and installs its refresh here while it exists.
#pragma once

// Refills the flag viewer's grids from the game state; null while no viewer exists.
using FlagViewerRefreshFn = void (*)();
extern FlagViewerRefreshFn FlagViewerRefresh;

// Forgets the developer caption last shown and the one pending (a new run of the program).
void ResetDeveloperCaption();
