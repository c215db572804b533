// The whole game state that a save keeps. A save file is the byte image of tagSAVE_DATA, so
// the layout is a file format: packed, little-endian, 1,088,475 bytes.
#pragma once

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)

struct tagWINDOW_DEF {
    char ImageName[64]; // "NULL" = no picture
    int32_t X, Y, W, H;
    int32_t ImageX, ImageY;
    int32_t TextX, TextY;
    int32_t Columns, Rows;
};

struct tagSELECT_WINDOW {
    char ImageName[64];
    int32_t Values[10]; // the first ten numbers after the window number
    int32_t Extra[2];   // the two numbers after the picture name
};

// Size of the per-slot arrays from LayerX to LayerRainColour, copied whole into log entries.
inline constexpr size_t kLayerParamsSize = 448;

struct tagLOG_ENTRY {
    int32_t VoiceIndex;
    char SpeakerName[32];
    char PageText[1024];
    int32_t Variables[26];
    uint8_t Flags[2048];
    char LayerName[8][32];
    uint8_t LayerParams[kLayerParamsSize];
    int16_t PanOffset;
    char ScriptName[32];
    char BgmName[32];
    char SeName[32];
    int32_t SeLoop;
    char SeBgmName[32];
    int32_t SeBgmLoop;
    char SeXName[32];
    int32_t SeXLoop;
    char VoiceName[64];
    char WindowImage[72];
    int32_t WindowX;
    int32_t WindowY;
    uint8_t Complete; // 1 = the page was completed
};

struct tagSAVE_DATA {
    tagSAVE_DATA() { Reset(); }
    // Zero, then the values a new record starts with.
    void Reset();

    uint32_t Checksum;
    int32_t Version;
    char ScriptName[64];
    int32_t Variables[26];
    uint8_t Flags[2048];
    char LayerName[8][64];
    int32_t LayerX[8];
    int32_t LayerY[8];
    uint8_t LayerBright[8];
    uint8_t LayerAlpha[8];
    uint8_t LayerScrollMode[8];
    int32_t LayerVX[8];
    int32_t LayerVY[8];
    int16_t LayerAngle[8];
    float LayerZoomX[8];
    float LayerZoomY[8];
    uint8_t LayerZoomAnchor[8];
    uint8_t LayerRotateAnchor[8];
    uint8_t LayerAnimMode[8];
    uint8_t LayerAnimSpeed[8];
    float LayerSwaySpeed[8];
    int16_t LayerSwayAxis[8];
    int16_t LayerSwayX[8];
    int16_t LayerSwayY[8];
    float LayerSwayAngle[8];
    int16_t LayerRainCount[8];
    int16_t LayerRainAngle[8];
    uint8_t LayerRainDelay[8];
    int32_t LayerRainColour[8];
    int16_t PanOffset;
    char BgmName[64];
    char SeName[64];
    int32_t SeLoop;
    char SeBgmName[64];
    int32_t SeBgmLoop;
    char SeXName[64];
    int32_t SeXLoop;
    char VoiceName[64];
    int32_t VoiceIndex;
    tagWINDOW_DEF CurrentWindow;
    tagSELECT_WINDOW SelectWindow;
    char SaveComment[256];
    int32_t LogWriteIndex;
    uint8_t LogWrapped;
    int32_t LogCount;
    tagLOG_ENTRY Log[256];
    tagWINDOW_DEF WindowDefs[3]; // window 0 (message), 2 (name), 3 (novel message)
};

#pragma pack(pop)

static_assert(sizeof(tagWINDOW_DEF) == 104);
static_assert(sizeof(tagSELECT_WINDOW) == 112);
static_assert(sizeof(tagLOG_ENTRY) == 4235);
static_assert(sizeof(tagSAVE_DATA) == 1088475);

#define ORVEL_AT(field, offset) static_assert(offsetof(tagSAVE_DATA, field) == (offset))
ORVEL_AT(Version, 4);
ORVEL_AT(ScriptName, 8);
ORVEL_AT(Variables, 72);
ORVEL_AT(Flags, 176);
ORVEL_AT(LayerName, 2224);
ORVEL_AT(LayerX, 2736);
ORVEL_AT(LayerY, 2768);
ORVEL_AT(LayerBright, 2800);
ORVEL_AT(LayerAlpha, 2808);
ORVEL_AT(LayerScrollMode, 2816);
ORVEL_AT(LayerVX, 2824);
ORVEL_AT(LayerVY, 2856);
ORVEL_AT(LayerAngle, 2888);
ORVEL_AT(LayerZoomX, 2904);
ORVEL_AT(LayerZoomY, 2936);
ORVEL_AT(LayerZoomAnchor, 2968);
ORVEL_AT(LayerRotateAnchor, 2976);
ORVEL_AT(LayerAnimMode, 2984);
ORVEL_AT(LayerAnimSpeed, 2992);
ORVEL_AT(LayerSwaySpeed, 3000);
ORVEL_AT(LayerSwayAxis, 3032);
ORVEL_AT(LayerSwayX, 3048);
ORVEL_AT(LayerSwayY, 3064);
ORVEL_AT(LayerSwayAngle, 3080);
ORVEL_AT(LayerRainCount, 3112);
ORVEL_AT(LayerRainAngle, 3128);
ORVEL_AT(LayerRainDelay, 3144);
ORVEL_AT(LayerRainColour, 3152);
ORVEL_AT(PanOffset, 3184);
ORVEL_AT(BgmName, 3186);
ORVEL_AT(SeName, 3250);
ORVEL_AT(SeLoop, 3314);
ORVEL_AT(SeBgmName, 3318);
ORVEL_AT(SeBgmLoop, 3382);
ORVEL_AT(SeXName, 3386);
ORVEL_AT(SeXLoop, 3450);
ORVEL_AT(VoiceName, 3454);
ORVEL_AT(VoiceIndex, 3518);
ORVEL_AT(CurrentWindow, 3522);
ORVEL_AT(SelectWindow, 3626);
ORVEL_AT(SaveComment, 3738);
ORVEL_AT(LogWriteIndex, 3994);
ORVEL_AT(LogWrapped, 3998);
ORVEL_AT(LogCount, 3999);
ORVEL_AT(Log, 4003);
ORVEL_AT(WindowDefs, 1088163);
#undef ORVEL_AT
static_assert(offsetof(tagSAVE_DATA, PanOffset) - offsetof(tagSAVE_DATA, LayerX) ==
              kLayerParamsSize);

#define ORVEL_AT(field, offset) static_assert(offsetof(tagLOG_ENTRY, field) == (offset))
ORVEL_AT(SpeakerName, 4);
ORVEL_AT(PageText, 36);
ORVEL_AT(Variables, 1060);
ORVEL_AT(Flags, 1164);
ORVEL_AT(LayerName, 3212);
ORVEL_AT(LayerParams, 3468);
ORVEL_AT(PanOffset, 3916);
ORVEL_AT(ScriptName, 3918);
ORVEL_AT(BgmName, 3950);
ORVEL_AT(SeName, 3982);
ORVEL_AT(SeLoop, 4014);
ORVEL_AT(SeBgmName, 4018);
ORVEL_AT(SeBgmLoop, 4050);
ORVEL_AT(SeXName, 4054);
ORVEL_AT(SeXLoop, 4086);
ORVEL_AT(VoiceName, 4090);
ORVEL_AT(WindowImage, 4154);
ORVEL_AT(WindowX, 4226);
ORVEL_AT(WindowY, 4230);
ORVEL_AT(Complete, 4234);
#undef ORVEL_AT

#define ORVEL_AT(field, offset) static_assert(offsetof(tagWINDOW_DEF, field) == (offset))
ORVEL_AT(X, 64);
ORVEL_AT(Y, 68);
ORVEL_AT(W, 72);
ORVEL_AT(H, 76);
ORVEL_AT(ImageX, 80);
ORVEL_AT(ImageY, 84);
ORVEL_AT(TextX, 88);
ORVEL_AT(TextY, 92);
ORVEL_AT(Columns, 96);
ORVEL_AT(Rows, 100);
#undef ORVEL_AT
static_assert(offsetof(tagSELECT_WINDOW, Values) == 64);
static_assert(offsetof(tagSELECT_WINDOW, Extra) == 104);

// The eight layer slots: 0 background, 1-3 the three characters, 4 the front overlay, 5-7 the
// back overlays.
inline constexpr int kLayerSlots = 8;
inline constexpr int kLogEntries = 256;
// The ring slot `back` entries before a write index: any index a save carries names a slot of
// the ring, and the subtraction cannot overflow.
inline int32_t LogRingIndex(int32_t writeIndex, int32_t back) {
    return static_cast<int32_t>((static_cast<uint32_t>(writeIndex) - static_cast<uint32_t>(back)) &
                                (kLogEntries - 1));
}
inline constexpr int32_t kSaveVersion = 1000;

// Flags with a fixed role.
enum FlagIndex : int {
    FLAG_PARAM_CALC_FIRST = 0,
    FLAG_PARAM_CALC_SECOND = 1,
    AffectionPanel = 100,    // F100-F105
    MapPlaces = 200,         // F200-F213
    CharSelectEnabled = 301, // F301-F305
    ParamCalcInputs = 771,   // F771-F775
    FirstGlobalFlag = 1024,  // F1024 on survive a new game
    Layer4Tint = 1018,       // F1018-F1020
    Sp1Behind = 1021,
    LayerEffect = 1022, // F1022, F1023
    LastLoadKeptFlag = 2020,
    NovelDimLevel = 2021,
    NovelMode = 2022,
    ReadModeOff = 2023,
    DefSpX = 2024, // five signed 16-bit values, F2024-F2033
    ScreenBrightness = 2034,
    MaskValues = 2035, // F2035, F2036
    CharacterTint = 2037,
    CharacterHsv = 2040,
    BgEffect = 2043,
    FontSizeCode = 2044,
    WindowHidden = 2046,
    FlagCount = 2048,
};

// The default character x positions kept in F2024-F2033 (left, center, right, left3, right3).
int16_t GetDefSpX(const tagSAVE_DATA& s, int which);
void SetDefSpX(tagSAVE_DATA& s, int which, int16_t x);

// The sum of the unsigned bytes from offset 4 to the end, as a save file carries it.
uint32_t ComputeChecksum(const tagSAVE_DATA& s);

// What survives what:
// New game: every byte from offset 8 on is zeroed except F1024-F2047; the script is "_Open".
void ResetForNewGame(tagSAVE_DATA& s);
// A player's save: everything from the file except F1024-F2020, which keep their running values.
void ApplyLoadedGame(tagSAVE_DATA& live, const tagSAVE_DATA& loaded);
// The system save: everything from the file except F2021-F2047.
void ApplySystemSave(tagSAVE_DATA& live, const tagSAVE_DATA& loaded);

// The main game's live record. It starts reset, never all zero.
extern tagSAVE_DATA SaveData;

// Copies a NUL-terminated name into a fixed field, cut to the field (on a character boundary)
// and always terminated.
void CopyName(char* field, size_t fieldSize, const char* name);
template <size_t N> void CopyName(char (&field)[N], const char* name) {
    CopyName(field, N, name);
}
