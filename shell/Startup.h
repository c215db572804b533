// What the main window's start-up and shutdown share, apart from the form itself.
#pragma once

#include <string>

// The script every game starts with, and the title returns to.
inline constexpr char kFirstScript[] = "scr\\_Open.scr";

// The message box of a start-up failure: owned by the main window, captioned with the
// program's name, with the error icon.
void ShowStartupError(const std::string& cp932Text);

// ---- The sound objects of the start-up (shell/StartupSound.cpp). A missing device or codec
// is reported by the start-up with its own text and the game goes on without it.

// The sound devices for the settings dialog's list.
void ListSoundDevices();
// The codec holder (EngineObjects.VorbisCodec) with its Ogg Vorbis decoder. False when the
// decoder cannot be loaded; the game goes on without Ogg Vorbis sounds.
bool CreateVorbisCodec();
// The sound device (EngineObjects.SoundDevice) on the main window: 2 channels, 44100 Hz, 16
// bits. False after its own box when there is no sound; the game goes on silently.
bool CreateSoundDevice();
// The ten channels of SoundChannels.
void CreateSoundChannels();
// Freed in the order the shutdown names: channels 0-9, then the device; the codec holder
// later, after the display.
void DeleteSoundChannels();
void DeleteSoundDevice();
void DeleteVorbisCodec();
// The drive dialog (shell/FormSeams.cpp), shown modally when the sound archive is not in the
// game folder: the native folder of the game disc the player picked (a mount point), or empty
// when the dialog offers no drive.
std::string AskForGameDisc();
