// The title screen of the `menu` word: its background, the five buttons and the title music.
#pragma once

#include <array>
#include <cstdint>

struct tagTITLE_BUTTONS {
    std::array<uint8_t, 6> Enabled;
    std::array<const char*, 6> PictureNames; // null or empty: no button
};
// Button i shows on object 150 + i: Start, Load, the bonus section, Option, End, none.
extern tagTITLE_BUTTONS TitleButtonTable;
inline constexpr int32_t kTitleStartButton = 0;
inline constexpr int32_t kTitleLoadButton = 1;
inline constexpr int32_t kTitleExtrasButton = 2;
inline constexpr int32_t kTitleOptionButton = 3;
inline constexpr int32_t kTitleEndButton = 4;

// The title music chosen by the last ShowTitleMenu ("wav\bgm19.wav" or "wav\bgm20.wav"); empty
// before the first one. The bonus screens play it on.
extern char TitleBgmName[32];

// Objects 130-169 cleared, the background (unless BackgroundOff) and the enabled buttons.
void ShowTitlePictures();
// The title music streamed on channel 0 at the music level, looping when the music is on.
void PlayTitleMusic();
// The pictures, then one draw of the random generator picks the music and it starts.
void ShowTitleMenu();
