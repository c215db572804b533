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

size_t CharacterVoiceCount() {
    size_t n = 0;
    while (n < CharacterVoiceTable.size() && CharacterVoiceTable[n].Name)
        ++n;
    return n;
}

// This game has no guide voices: the settings dialog hides their controls.
const std::array<tagGUIDE_VOICE, kMaxGuideVoices> GuideVoiceTable = {};

size_t GuideVoiceCount() {
    size_t n = 0;
    while (n < GuideVoiceTable.size() && GuideVoiceTable[n].Voices[0])
        ++n;
    return n;
}

std::array<tagNAME_SUBST, 2> NameSubstitutionTable = [] {
    std::array<tagNAME_SUBST, 2> table{};
    std::strncpy(table[0].Placeholder, CP932("●名●"), sizeof table[0].Placeholder - 1);
    std::strncpy(table[1].Placeholder, CP932("▲氏▲"), sizeof table[1].Placeholder - 1);
    return table;
}();

} // namespace game
