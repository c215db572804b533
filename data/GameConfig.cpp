/*
 * Holds the sample game's texts and the tables behind its galleries, music room, voice settings
 * and name replacement. Several tables store no length: rows left out of an initialiser are
 * zeroed, and the first null name or title marks the end. The count functions scan for that end on
 * each call, so rows changed at run time are counted too. In the character voice table order also
 * decides matches, so the row without prefixes must stay last.
 */
#include "data/GameConfig.h"

#include "platform/Text.h"

#include <cstring>

namespace game {

const char* GameTitle() {
    return CP932("ORVEL サンプルゲーム");
}
const char* MakerName() {
    return CP932("ORVEL");
}
const char* MakerWebAddress() {
    return "https://example.org/orvel/";
}
const char* VersionNotice() {
    return CP932("このサンプルゲームは自由に遊べます。");
}

// The place in the list decides the button's number and the name is part of its file name, so
// reordering or renaming here needs the pictures changed to match.
const std::array<const char*, kMapPlaces> MapPlaceNames = {
    CP932("学校"),   CP932("公園"),   CP932("駅前"), CP932("商店街"), CP932("図書館"),
    CP932("海岸"),   CP932("神社"),   CP932("病院"), CP932("喫茶店"), CP932("屋上"),
    CP932("体育館"), CP932("音楽室"), CP932("自宅"),
};

const std::array<const char*, kSelectCharacters> SelectCharacterNames = {
    CP932("陽菜"), CP932("凛"), CP932("雪乃"), CP932("葵"), CP932("紗希"),
};

const std::array<const char*, kAffectionCharacters> AffectionPortraits = {
    "cg\\_KoFace1.psd",
    "cg\\_KoFace2.psd",
    "cg\\_KoFace3.psd",
    "cg\\_KoFace4.psd",
};

// Ten characters, each known by the first three letters of its voice files, and a last row for
// every other voice.
std::array<tagCHARA_VOICE, kMaxCharacterVoices> CharacterVoiceTable = {{
    {CP932("春日 陽菜"), 1, 255, "hin0001", nullptr, {"hin"}},
    {CP932("秋月 凛"), 1, 255, "rin0001", nullptr, {"rin"}},
    {CP932("冬木 雪乃"), 1, 255, "yuk0001", nullptr, {"yuk"}},
    {CP932("夏目 葵"), 1, 255, "aoi0001", nullptr, {"aoi"}},
    {CP932("桐生 紗希"), 1, 255, "sak0001", nullptr, {"sak"}},
    {CP932("水瀬 千早"), 1, 255, "chi0001", nullptr, {"chi"}},
    {CP932("神崎 玲奈"), 1, 255, "ren0001", nullptr, {"ren"}},
    {CP932("白石 真琴"), 1, 255, "mak0001", nullptr, {"mak"}},
    {CP932("早乙女 茜"), 1, 255, "ake0001", nullptr, {"ake"}},
    {CP932("結城 遥"), 1, 255, "har0001", nullptr, {"har"}},
    {CP932("その他"), 1, 255, nullptr, nullptr, {}},
}};

// The size test comes first because a table with all 20 rows filled has no null to stop at. The
// rows above give 11.
size_t CharacterVoiceCount() {
    size_t n = 0;
    while (n < CharacterVoiceTable.size() && CharacterVoiceTable[n].Name)
        ++n;
    return n;
}

// This game has no guide voices: the settings dialog hides their controls.
std::array<tagGUIDE_VOICE, kMaxGuideVoices> GuideVoiceTable = {};

size_t GuideVoiceCount() {
    size_t n = 0;
    while (n < GuideVoiceTable.size() && GuideVoiceTable[n].Voices[0])
        ++n;
    return n;
}

const char* GuideVoiceName(int32_t row, int32_t entry) {
    // GuideVoiceTable[0] serves only for the row width, which is the same for every row. While the
    // table is empty the count is 0 and any row yields null.
    if (row < 0 || static_cast<size_t>(row) >= GuideVoiceCount() || entry < 0 ||
        static_cast<size_t>(entry) >= GuideVoiceTable[0].Voices.size())
        return nullptr;
    const char* name = GuideVoiceTable[static_cast<size_t>(row)].Voices[static_cast<size_t>(entry)];
    // An empty string counts as no voice, like a null.
    return name && name[0] ? name : nullptr;
}

std::array<tagNAME_SUBST, 2> NameSubstitutionTable = [] {
    std::array<tagNAME_SUBST, 2> table{};
    // At most 11 of the 12 bytes are copied into a zeroed table, so a NUL always remains. Value
    // starts out empty.
    std::strncpy(table[0].Placeholder, CP932("●名●"), sizeof table[0].Placeholder - 1);
    std::strncpy(table[1].Placeholder, CP932("▲氏▲"), sizeof table[1].Placeholder - 1);
    return table;
}();

// The sample game's one event picture, seen once the story shows it (def_cg in "_Open").
std::array<tagCG_GALLERY_ROW, kCgGalleryRows + 1> CgGalleryTable = {{
    {{{"ev01", 1100}}},
}};

// Row 0 with flag 1901 belongs to cg_OmPink1.psd, row 5 with flag 1906 to cg_OmPink6.psd. The
// seventh row stays zeroed, and its null title ends the table.
std::array<tagSECOND_GALLERY_ROW, kSecondGalleryRows + 1> SecondGalleryTable = {{
    {1901, CP932("春の丘"), 0},
    {1902, CP932("海辺"), 0},
    {1903, CP932("森の道"), 0},
    {1904, CP932("花畑"), 0},
    {1905, CP932("夕暮れ"), 0},
    {1906, CP932("星空"), 0},
}};

// Two columns of ten tracks; the play marker shows at the left end of the track playing.
std::array<tagMUSIC_ROOM_ROW, kMusicRoomTracks> MusicRoomTable = {{
    {102, 90, 0, "bgm01"},  {102, 134, 0, "bgm02"}, {102, 178, 0, "bgm03"}, {102, 222, 0, "bgm04"},
    {102, 266, 0, "bgm05"}, {102, 310, 0, "bgm06"}, {102, 354, 0, "bgm07"}, {102, 398, 0, "bgm08"},
    {102, 442, 0, "bgm09"}, {102, 486, 0, "bgm10"}, {422, 90, 0, "bgm11"},  {422, 134, 0, "bgm12"},
    {422, 178, 0, "bgm13"}, {422, 222, 0, "bgm14"}, {422, 266, 0, "bgm15"}, {422, 310, 0, "bgm16"},
    {422, 354, 0, "bgm17"}, {422, 398, 0, "bgm18"}, {422, 442, 0, "bgm19"}, {422, 486, 0, "bgm20"},
}};

} // namespace game
