// The two full-screen selection screens, the map and the character select: a background on
// object 130 and button k on object 130 + k, each a full-screen picture whose opaque pixels
// are the button (frame 0 normal, frame 1 hovered). The last four buttons of each are Log,
// Save, Load and Option.
#pragma once

#include <cstdint>
#include <string>

inline constexpr int32_t kSelectBackObject = 130;
inline constexpr int32_t kSelectLastObject = 229;
inline constexpr int32_t kMapButtons = 17;
inline constexpr int32_t kCharacterButtons = 9;

// Picture of map button k (1-17) of the button set (0 the first, any other value the second).
std::string MapButtonPicture(int32_t variant, int32_t k);
// Picture of character-select button k (1-9).
std::string CharacterButtonPicture(int32_t k);

// Objects 130-229 cleared, then the background and the buttons at (0, 0), stopped at frame 0.
// The map's background is shown also with the backgrounds switched off.
void ShowMapSelect(int32_t variant);
void ShowCharacterSelect();
