// The bonus section reached from the title's extras button: the event-picture gallery in four
// pages of 20 tiles, the second gallery of six pictures and the music room of 20 tracks, with
// the tab bar that switches between them and returns to the title.
#pragma once

#include <cstdint>
#include <string>

inline constexpr int32_t kExtrasGalleryTab = 0;
inline constexpr int32_t kExtrasSecondGalleryTab = 1;
inline constexpr int32_t kExtrasMusicRoomTab = 2;
inline constexpr int32_t kExtrasReturnTab = 5;
inline constexpr int32_t kCgGalleryPages = 4;

// The tab bar on objects 141-146 with the given tab current (frame 2).
void ShowExtrasTabs(int32_t tab);
// Gallery page 0-3: the background, the 20 tiles from "cg_OmCg%d.psd", their counts, the tabs,
// and the title music.
void ShowCgGallery(int32_t page);
// The second gallery: the pictures whose flags are set; the tabs; the title music.
void ShowSecondGallery(int32_t page);
// The music room: the 20 tracks and the hidden play marker; the music is not touched.
void ShowMusicRoom();

// How many variants tile row t has (at most 8) and how many of them were seen.
struct tagGALLERY_COUNT {
    int32_t Total, Seen;
};
tagGALLERY_COUNT CountGalleryRow(int32_t row);
// The tile's count label: "seen/total", or the total alone once every variant was seen (the
// developer mode and the all-on switch always give both).
std::string GalleryCountText(const tagGALLERY_COUNT& count);
