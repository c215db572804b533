// The settings record and the settings file. Every subsystem reads the record directly; each
// field is named after its section and key in the file (Settings.DisplayDrawWait holds key
// DrawWait of section Display).
//
// The file is a profile file of CP932 text with CR LF lines. Reading gives every missing,
// unreadable or out-of-range value its default; writing replaces the file whole and safely,
// so a failed write leaves the old file as it was, and keeps every line the program does not
// know.
#pragma once

#include "data/GameConfig.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

// Per-frame steps of the transitions, indexed by minus the effect-speed setting (0 to -11).
inline constexpr std::array<int32_t, 12> EffectStepTable = {128, 64, 32, 24, 16, 12,
                                                            8,   6,  4,  3,  2,  1};

// One entry of the display-mode table of the full-screen modes, as far as the settings reader
// needs it: the [Display] Refresh correction looks for the first 800 x 600 mode.
struct tagDISPLAY_MODE {
    int32_t Width;
    int32_t Height;
    int32_t BitsPerPixel;
    int32_t Frequency;
};

// Settings.CharaVoice[n] and Settings.CharaVolume[n] are the VoiceOn and Volume fields of row
// n of game::CharacterVoiceTable (n below kMaxCharacterVoices).
struct tagCHARA_VOICE_FIELD {
    uint8_t& operator[](size_t n) const { return game::CharacterVoiceTable[n].VoiceOn; }
};
struct tagCHARA_VOLUME_FIELD {
    int32_t& operator[](size_t n) const { return game::CharacterVoiceTable[n].Volume; }
};

// int fields are signed 32-bit, switches one byte 0 or 1, texts CP932 and zero-terminated.
struct tagSETTINGS {
    int32_t DisplayPage;
    uint8_t DisplayWindow;
    int32_t DisplayTime;
    uint8_t DisplayDate;
    int32_t DisplayTimeTop;
    int32_t DisplayDrawWait;
    uint8_t DisplayVoicePan;
    int32_t DisplayRefresh;
    int32_t DisplayFullType;

    // The face and style of the message fonts; the main window takes them from here.
    std::string FontName;
    int32_t FontStyle;

    // The values of the name placeholders (game::NameSubstitutionTable), at most 12 bytes.
    char (&UserName)[13] = game::NameSubstitutionTable[0].Value;
    char (&UserFamily)[13] = game::NameSubstitutionTable[1].Value;

    int32_t MessageSpeed;
    uint8_t MessageReaded;
    int32_t MessageReadedLumi;
    int32_t MessageReadedLumi2;
    int32_t MessageMojiType;
    int32_t MessageRetPosi;

    uint8_t Skip2Cancel;
    uint8_t Skip2Unread;
    int32_t Skip2Wait;

    uint8_t SelectUnread;
    uint8_t SelectSelected;

    int32_t SkipWait;
    uint8_t SkipVoice;
    uint8_t SkipEffect;
    uint8_t SkipCancel;
    uint8_t SkipUnread;

    int32_t WindowRed;
    int32_t WindowGreen;
    int32_t WindowBlue;
    int32_t WindowAlpha;
    uint8_t WindowGuide;
    int32_t WindowDrag;
    uint8_t WindowWindow;
    uint8_t WindowBoard;
    uint8_t WindowIcon;
    uint8_t WindowBlack;

    int32_t VolumeBgm;
    int32_t VolumeSe;
    int32_t VolumeVoice;
    int32_t VolumePan;
    int32_t VolumeSeX;
    uint8_t VolumeBgmOn;
    uint8_t VolumeSeOn;
    uint8_t VolumeVoOn;
    uint8_t VolumeSeXOn;
    uint8_t VolumeSexOff;

    uint8_t VoiceNext;
    int32_t VoiceRate;
    uint8_t VoiceGuide;
    int32_t VoiceGuideNo;

    uint8_t BgmAllBgm;
    uint8_t BgmBgmDown;
    int32_t BgmBgmDownRate;

    int32_t KeyRepeat;
    uint8_t KeyContext;

    uint8_t SaveOverWriteCheck;
    uint8_t SaveRecall;
    uint8_t SaveSamWin;
    uint8_t SaveSamSaveBig;

    int32_t EffectSpeed;
    uint8_t EffectClickCancel;
    uint8_t EffectWaitCancel;

    int32_t LogLumi;
    uint8_t LogExit;
    uint8_t LogCg;
    uint8_t LogBgm;
    uint8_t LogVoice;
    int32_t LogIcon;
    int32_t LogWheel;
    uint8_t LogOld;

    int32_t MoviePlay;

    uint8_t SystemNoActive;
    char SystemSound[1024]; // the sound device's description

    int32_t KeySpace;
    int32_t KeyEnter;
    int32_t KeyEsc;

    int32_t WheelUoDown;
    int32_t WheelShiftUoDown;

    tagCHARA_VOICE_FIELD CharaVoice;
    tagCHARA_VOLUME_FIELD CharaVolume;

    int32_t MouseType;
    char MouseName[256]; // cursor file

    int32_t NovelNovelRate;
    int32_t NovelNovelSpd;
    uint8_t NovelNovelDisp;
    uint8_t NovelNovelMoji;
    uint8_t NovelNovelPage;

    // The external editor of the developer tools; the debug view edits them.
    std::string EditorPath;
    std::string EditorScrPath;
    std::string EditorJumpOption;

    // Read, never written.
    int32_t KoukandoAlpha;
    uint8_t NijiRain1;
    uint8_t NijiRain2;
};

extern tagSETTINGS Settings;

// Every field back to its default (the values of a missing settings file, before the
// corrections that need the display modes). Settings starts out this way.
void ResetSettings();

// Reads the settings file at the engine path into Settings: every key takes the file's value,
// or its default when the file, section or key is missing or the value is no number or is
// outside its range; then [Display] Refresh is corrected against the display-mode table and
// [Effect] Speed from a step to a speed. Returns [Display] Window without applying it.
uint8_t LoadSettings(const char* path, std::span<const tagDISPLAY_MODE> displayModes);

// Writes every key that is written back, [Display] Window from windowMode (the display's
// window-mode flag), the [Editor] keys only when editorKeys (developer mode) is set. The file
// is replaced safely; keys and lines that the program does not know are kept. A failure is
// shown in a message box ("<path> に書き込めません") and gives false; the old file stays.
bool SaveSettings(const char* path, uint8_t windowMode, bool editorKeys);
