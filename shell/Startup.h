// What the main window's start-up and shutdown share, apart from the form itself.
#pragma once

#include <string>

// The script every game starts with, and the title returns to.
inline constexpr char kFirstScript[] = "scr\\_Open.scr";

// The message box of a start-up failure: owned by the main window, captioned with the
// program's name, with the error icon.
void ShowStartupError(const std::string& cp932Text);

// ---- Sound: none of its objects exist yet. The start-up calls these where the codec holder,
// the sound device and its ten channels are to be made, listed and freed; they do nothing
// until the sound step fills them in.
void ListSoundDevices();
void CreateSoundObjects();
void DeleteSoundObjects();
