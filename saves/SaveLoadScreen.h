// The save/load list screen: 44 slots on 4 pages of 11, a label per slot from its file, a
// comment preview and a thumbnail of the hovered slot. The screen runs its own frame loop.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct tagSAVE_SLOT {
    int32_t x, y, w, h; // the row's hit rectangle
    char text[128];     // the slot's save comment; a first byte 1 marks an empty slot
};

inline constexpr int32_t kSaveSlotRows = 11;
inline constexpr int32_t kSaveLoadPages = 4;
extern std::array<tagSAVE_SLOT, kSaveSlotRows> SaveSlotTable;
// The page shown (0-3), kept between visits of the screen.
extern int32_t SaveLoadPage;

// The comment dialog: shown modally with `comment` (a terminated buffer of `size` bytes) in its
// edit field; true on OK with the edited comment in the buffer. Without the program's forms
// (the fake window system of tests) the default comment is taken as it is.
using SaveCommentDialogFn = bool (*)(char* comment, size_t size);
extern SaveCommentDialogFn SaveCommentDialog;

// The screen's pictures and the 11 labels of a page.
void DrawSaveLoadPage(int32_t mode, int32_t page);
// Label and slot text of slot n (1-44) from its file.
void DrawSaveSlotLabel(int32_t n);

// --- thumbnails (saves/Thumbnails.cpp) ---

// Pictures that must not appear recognisably in thumbnails (configured per game).
extern std::vector<std::string> MosaicPictureNames;
// The frame the thumbnails are made from: captured when the screen opens, freed when it closes.
void CaptureFrame(int32_t w, int32_t h);
void FreeFrameCapture();
bool HasFrameCapture();
// True when a layer slot of the live record shows a listed picture.
bool ThumbnailNeedsMosaic();
// "Save%03ds.bmp" from the capture, 320 x 240; false when it could not be written (nothing
// written without a capture either).
bool WriteThumbnail(int32_t n);
// True when "Save%03ds.bmp" is a thumbnail this system wrote: the BMP headers of a 320 x 240
// 24-bit picture and the matching file size.
bool ThumbnailLooksSound(const char* name);
