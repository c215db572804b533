// Enlarges the game's picture to the size it has on a full screen, by area sampling: every
// game pixel covers exactly its share of the screen, and a screen pixel that straddles two game
// pixels mixes them by how much of it each one covers.
//
// Why this filter. The factor is seldom whole (1.28 on a 1024 x 768 screen, 1.8 on 1920 x
// 1080), and the pictures are drawn pixel by pixel, with small anti-aliased text on them.
// - Nearest neighbour repeats whole pixels: at 1.28, 7 of every 25 columns and rows come out
//   two screen pixels wide and the others one, so one-pixel strokes of the text and the window
//   frames get uneven weights, and edges crawl when a picture moves or shakes.
// - Bilinear filtering keeps the widths even but spreads every edge over two or three screen
//   pixels: the whole picture, and the text most, goes soft.
// - A whole-number enlargement by nearest neighbour followed by a smooth one (2x, then down to
//   1.28x or 1.8x) keeps edges sharp with a thin blended seam; the finer its first step, the
//   closer it comes to area sampling, which is its exact limit and needs no picture in between.
// So: edges stay as sharp as the screen allows (at most one mixed pixel across each), every
// game pixel keeps the same width, text keeps its weight and stays readable, and at a whole
// factor the result is exactly nearest neighbour.
#pragma once

#include <cstdint>
#include <vector>

namespace platform {

class PictureScaler {
public:
    // Ready for pictures of fromWidth x fromHeight pixels to toWidth x toHeight; a target
    // side smaller than its source side is taken as the source's (no shrinking).
    void Prepare(int32_t fromWidth, int32_t fromHeight, int32_t toWidth, int32_t toHeight);
    int32_t ToWidth() const { return static_cast<int32_t>(columns_.size()); }
    int32_t ToHeight() const { return static_cast<int32_t>(rows_.size()); }

    // from: the source's pixels 0xAARRGGBB, rows packed; to: room for the target's. The
    // alpha byte is ignored: every target pixel is opaque. Uses SSE2 where the processor has
    // it (always on x86-64).
    void Scale(const uint32_t* from, uint32_t* to) { Run(from, to, true); }
    // The same in plain code, the reference of the fast form: the results are the same bit for
    // bit.
    void ScaleReference(const uint32_t* from, uint32_t* to) { Run(from, to, false); }

    // A target pixel's source pixels, first and second, and the weight of the second, 0 to
    // 256 (the second is the first again where the weight is 0).
    struct Tap {
        int32_t first;
        int32_t second;
        uint32_t next;
    };
    // The taps of a row or column of `to` pixels made from `from` pixels (to >= from).
    static std::vector<Tap> Taps(int32_t from, int32_t to);

private:
    // One source row, scaled across, in the line of its parity (two rows in a row never
    // share one).
    const uint32_t* Line(const uint32_t* from, int32_t row, bool fast);
    void Run(const uint32_t* from, uint32_t* to, bool fast);

    int32_t fromWidth_ = 0;
    std::vector<Tap> columns_, rows_;
    std::vector<uint32_t> lines_;
    int32_t lineRow_[2] = {-1, -1};
};

} // namespace platform
