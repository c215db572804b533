// Everything that belongs to one particular game rather than to the engine: a person porting
// another game edits this file (and GameConfig.cpp) and nothing else.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace game {

// The repeating 7-byte key that scrambles script files marked 'X', the directories of the
// script and picture archives and the first 32 bytes of every picture entry. The shipped data
// of a game are produced with its key; this engine's own tools and sample game use this value.
inline constexpr std::array<uint8_t, 7> ScrambleKey = {'O', 'r', 'v', 'e', 'l', 'K', '7'};

// Caption of start-up error boxes and of the version box.
inline constexpr char ProgramCaption[] = "ORVEL ver 3.33";

// Name of the single-instance lock.
inline constexpr char MutexName[] = "XXX_MUTEX_OBJECT";

// Window caption and application title (CP932).
const char* GameTitle();
// The maker's name (CP932), shown in the Help menu before " ホームページ(&P)...".
const char* MakerName();
// The maker's web page, opened from the Help menu.
const char* MakerWebAddress();
// The notice line of the version box (CP932).
const char* VersionNotice();

// The map's 13 destinations (CP932): the backlog line names them, and their buttons are the
// pictures "cg\_m%02d<name>.psd", numbered 01-13 in the first button set and 21-33 in the
// second.
inline constexpr size_t kMapPlaces = 13;
extern const std::array<const char*, kMapPlaces> MapPlaceNames;
// The five characters of the character select (CP932), buttons "cg\_c%02d<name>.psd".
inline constexpr size_t kSelectCharacters = 5;
extern const std::array<const char*, kSelectCharacters> SelectCharacterNames;
// The portraits of the affection panel's four characters (pictures with their folder).
inline constexpr size_t kAffectionCharacters = 4;
extern const std::array<const char*, kAffectionCharacters> AffectionPortraits;

// A character whose voices the player can switch off and set apart in the settings dialog.
// The voice player takes the first row with a prefix that begins the voice's name; a row
// without prefixes takes every name.
struct tagCHARA_VOICE {
    const char* Name;      // as the settings dialog lists it (CP932); null ends the table
    uint8_t VoiceOn;       // 1: the voices play (the setting CharaVoice, key = row number)
    int32_t Volume;        // 0-255 (the setting CharaVolume, key = row number)
    const char* TestVoice; // voice file, without folder and extension, of the test button
    const char* Spare;     // read by nothing
    std::array<const char*, 30> MatchPrefix; // ends at the first null
};
inline constexpr size_t kMaxCharacterVoices = 20;
extern std::array<tagCHARA_VOICE, kMaxCharacterVoices> CharacterVoiceTable;
// Rows before the first one without a name.
size_t CharacterVoiceCount();

// A set of guide voices: entry 0 is its label in the settings dialog (null ends the table),
// entry 1 the voice of the test button; the icon descriptions and notices play the entries
// by their own indexes, null meaning none.
struct tagGUIDE_VOICE {
    std::array<const char*, 20> Voices;
};
inline constexpr size_t kMaxGuideVoices = 8;
// Not const, like the character table, so that tests can give it rows.
extern std::array<tagGUIDE_VOICE, kMaxGuideVoices> GuideVoiceTable;
// Rows before the first one without a label.
size_t GuideVoiceCount();
// The file base name of entry `entry` of row `row`; null when the row is not in the table, the
// entry is outside the row or the row has no voice there.
const char* GuideVoiceName(int32_t row, int32_t entry);

// A name placeholder of the scripts and the player's name that replaces it. The values are
// the settings User Name and User Family.
struct tagNAME_SUBST {
    char Placeholder[12];
    char Value[13];
};
// Row 0 "●名●" (given name), row 1 "▲氏▲" (family name).
extern std::array<tagNAME_SUBST, 2> NameSubstitutionTable;

// The bonus section. Gallery tile t is row t of CgGalleryTable: the variants of one event
// picture (a name without folder and extension, and the flag set once it was seen), ended
// within the row by an entry without a name; a row whose first entry has no name ends the
// table. At most 8 variants of a row are counted.
struct tagCG_GALLERY_ENTRY {
    const char* PictureName;
    int32_t FlagNumber;
};
inline constexpr size_t kCgGalleryRows = 80;
inline constexpr size_t kCgGalleryEntries = 9;
using tagCG_GALLERY_ROW = std::array<tagCG_GALLERY_ENTRY, kCgGalleryEntries>;
// One row more than the four pages of 20 tiles, so that the table always has its end.
extern std::array<tagCG_GALLERY_ROW, kCgGalleryRows + 1> CgGalleryTable;

// The second gallery: picture k (of "cg_OmPink%d.psd", k + 1) shows once its flag is set. A
// row without a title ends the table.
struct tagSECOND_GALLERY_ROW {
    int32_t FlagNumber;
    const char* Title; // CP932
    int32_t Value;
};
inline constexpr size_t kSecondGalleryRows = 6;
extern std::array<tagSECOND_GALLERY_ROW, kSecondGalleryRows + 1> SecondGalleryTable;

// The music room's 20 tracks: where track picture "cg_OmMu%02d.psd" is placed and the music
// file (under "wav\", without extension) it plays.
struct tagMUSIC_ROOM_ROW {
    int32_t X, Y;
    int32_t FlagNumber;
    const char* SoundName;
};
inline constexpr size_t kMusicRoomTracks = 20;
extern std::array<tagMUSIC_ROOM_ROW, kMusicRoomTracks> MusicRoomTable;

} // namespace game
