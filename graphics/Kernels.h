// The pixel kernels: small routines over raw 32-bit pixels 0xAARRGGBB (bytes B, G, R, A in
// memory, rows top-down). None of them allocates, locks or reports an error; callers pass
// rectangles that lie inside their buffers.
//
// "The formula" below is, per byte: out = (s * A + d * (255 - A)) >> 8. It never needs
// saturation; an opaque source blended by it comes out one level darker (255 * 255 >> 8 = 254).
//
// Several drawing kernels come in two forms with the same arguments: a plain one and a fast one
// (suffix Mmx) whose results differ in a few documented places. HasMmx (graphics/Cpu.h) picks
// the fast form; the fast forms are the ones players see on x86-64.
#pragma once

#include <cstdint>

// --- Drawing kernels. Pitches in pixels; after each row both pointers advance by their pitch.

// Alpha blend by the source alpha A; A = 0 leaves the destination untouched. Plain: the
// formula on B, G, R, destination alpha kept. Fast: A = 255 copies the source pixel whole, other
// pixels take the formula and alpha 255.
void BlendAlpha(uint32_t* dst, int32_t dstPitch, const uint32_t* src, int32_t width, int32_t height,
                int32_t srcPitch);
void BlendAlphaMmx(uint32_t* dst, int32_t dstPitch, const uint32_t* src, int32_t width,
                   int32_t height, int32_t srcPitch);
// What BlendAlphaMmx draws onto a rectangle of zeros, written without reading the destination:
// every pixel of the rectangle is written, so that clearing it first is needless.
void BlendAlphaMmxOntoZeros(uint32_t* dst, int32_t dstPitch, const uint32_t* src, int32_t width,
                            int32_t height, int32_t srcPitch);

// Alpha blend with A' = (A * opacity) >> 8 (opacity 1-254); A' = 0 leaves the pixel. Formula on
// B, G, R, destination alpha kept. Both forms give the same result.
void BlendAlphaOpacity(uint32_t* dst, int32_t dstPitch, const uint32_t* src, int32_t width,
                       int32_t height, int32_t srcPitch, int32_t opacity);
void BlendAlphaOpacityMmx(uint32_t* dst, int32_t dstPitch, const uint32_t* src, int32_t width,
                          int32_t height, int32_t srcPitch, int32_t opacity);

// Alpha blend of a darkened picture (brightness 0-254), destination alpha kept. Plain: the
// formula, then c - (255 - brightness) clamped at 0. Fast: the source byte is scaled first,
// s' = (s * brightness) >> 8, then the formula with s'.
void BlendAlphaDarken(uint32_t* dst, int32_t dstPitch, const uint32_t* src, int32_t width,
                      int32_t height, int32_t srcPitch, int32_t brightness);
void BlendAlphaDarkenMmx(uint32_t* dst, int32_t dstPitch, const uint32_t* src, int32_t width,
                         int32_t height, int32_t srcPitch, int32_t brightness);

// Opaque copy with every colour byte max(0, s - (255 - brightness)); destination alpha kept.
// Both forms give the same result.
void CopyDarkened(uint32_t* dst, int32_t dstPitch, const uint32_t* src, int32_t width,
                  int32_t height, int32_t srcPitch, int32_t brightness);
void CopyDarkenedMmx(uint32_t* dst, int32_t dstPitch, const uint32_t* src, int32_t width,
                     int32_t height, int32_t srcPitch, int32_t brightness);

// Grey copy, alpha 0. Plain: grey = the green byte. Fast: grey = (29 B + 150 G + 76 R) >> 8.
// CopyGreyscale picks its form from HasMmx.
void CopyGreyscale(uint32_t* dst, int32_t dstPitch, const uint32_t* src, int32_t width,
                   int32_t height, int32_t srcPitch);
void CopyGreyscalePlain(uint32_t* dst, int32_t dstPitch, const uint32_t* src, int32_t width,
                        int32_t height, int32_t srcPitch);
void CopyGreyscaleMmx(uint32_t* dst, int32_t dstPitch, const uint32_t* src, int32_t width,
                      int32_t height, int32_t srcPitch);

// Pixelated copy: a block of 2-16 is taken down to even (3 -> 2, 15 -> 14), anything else draws
// nothing. Every whole b x b block from the top-left receives the source pixel at its corner,
// whole; bands narrower than a block at the right and bottom are left alone. Works in place.
// Only rows firstRow..endRow-1 of the rectangle are written, each from its own block's corner,
// so that a rectangle drawn a few rows at a time comes out as drawn at once.
void CopyMosaic(uint32_t* dst, int32_t dstPitch, const uint32_t* src, int32_t width, int32_t height,
                int32_t srcPitch, int32_t block, int32_t firstRow = 0, int32_t endRow = INT32_MAX);

// Scaled blend of a whole source of srcWidth x srcHeight (row length srcWidth) to the whole-pixel
// position (x, y): output W = trunc(srcWidth * sx), H = trunc(srcHeight * sy); output pixel
// (u, v) takes source (trunc(u * (float)(1/sx)), trunc(v * (float)(1/sy))) and the formula on
// all four bytes with the source alpha; no pixel is skipped. Output outside columns
// 0..clipWidth-1 and rows clipTop..clipHeight-1 of the destination is not written; a scale of 0
// draws nothing.
void BlendScaled(uint32_t* dst, int32_t dstPitch, const uint32_t* src, float x, float y, float sx,
                 float sy, float srcWidth, float srcHeight, int32_t clipWidth = 800,
                 int32_t clipHeight = 600, int32_t clipTop = 0);

// --- Buffer operations.

// B, G, R of every pixel of a contiguous buffer become (c * k) >> 8 with k = 255 + amount, the
// amount clamped to -255..0 (so 0 or more lowers every colour byte by one level). Alpha kept.
// Only a fast form exists: callers skip the pass without HasMmx. A null buffer does nothing.
void DarkenBuffer(uint32_t* pixels, int32_t width, int32_t height, int32_t amount);

// Writes a << 24 | r << 16 | g << 8 | b into count pixels per row, rows times, the row start
// advancing by rowStepBytes.
void FillPixels(uint32_t* pixels, uint8_t r, uint8_t g, uint8_t b, uint8_t a, int32_t count,
                int32_t rows, int32_t rowStepBytes);

// Sets B, G, R of count consecutive pixels; alpha kept.
void SetPixelsRgb(uint32_t* pixels, uint8_t r, uint8_t g, uint8_t b, int32_t count);

// Scales each colour channel of count pixels by f = 64 + trunc(percent * 64 / 100):
// c = min(255, (c * f) >> 6). Percent 0 keeps, -100 clears, +100 doubles. Alpha kept.
void AdjustPixelsRgb(uint32_t* pixels, int32_t red, int32_t green, int32_t blue, int32_t count);

// Shifts the hue (degrees) and scales saturation and value (percent) of count pixels through the
// hexcone model in double precision; alpha kept.
void AdjustPixelsHsv(uint32_t* pixels, int32_t hueShift, int32_t saturation, int32_t value,
                     int32_t count);
double Max3(double a, double b, double c);
double Min3(double a, double b, double c);
// r, g, b in 0..1 to hue in degrees (0 <= h < 360), saturation and value in 0..1.
void RgbToHsv(double r, double g, double b, double& h, double& s, double& v);
// The reverse; a hue whose sector is outside 0-5 leaves r, g, b as they came in.
void HsvToRgb(double h, double s, double v, double& r, double& g, double& b);

// Blends two pictures into a third with weight 0-255 for the first (pitches in bytes):
// a transparent first pixel gives the second's colour with alpha (Q.A * (255 - w)) >> 8, a
// transparent second the first's colour with alpha (P.A * w) >> 8, else every byte
// (P * w + Q * (255 - w)) >> 8. Both forms give the same result.
void Crossfade(uint32_t* dst, int32_t dstPitchBytes, const uint32_t* first, int32_t firstPitchBytes,
               const uint32_t* second, int32_t secondPitchBytes, int32_t width, int32_t height,
               int32_t weight);
void CrossfadeMmx(uint32_t* dst, int32_t dstPitchBytes, const uint32_t* first,
                  int32_t firstPitchBytes, const uint32_t* second, int32_t secondPitchBytes,
                  int32_t width, int32_t height, int32_t weight);

// Rule-image step over 800 x 600 contiguous pixels: a destination pixel becomes the source pixel
// where the mask pixel's green byte is at most the threshold.
constexpr int32_t kMaskPixels = 800 * 600;
void CopyWhereMaskBelow(uint8_t threshold, const uint32_t* mask, const uint32_t* src,
                        uint32_t* dst);

// 2x2 box average in place: B, G, R of each block become the sum of its four >> 2; alpha kept.
// Odd widths and heights leave the last column or row alone.
void Average2x2(uint32_t* pixels, int32_t width, int32_t height, int32_t pitchBytes);

// BMP 24-bit rows to pixels 0xFFRRGGBB written consecutively. The source row pointer moves back
// by strideBytes after each row, so the caller passes the last row of a bottom-up file.
void ConvertRgb24ToArgb(uint32_t* dst, const uint8_t* firstRow, int32_t width, int32_t height,
                        int32_t strideBytes);

// One-pixel outline around the opaque (alpha 255) pixels of rows and columns 1..n-2: each of
// their four neighbours that is exactly 0 becomes colour | 0x80000000 (0xFE000000 while
// BackgroundOff is set). A null buffer or one under 3 x 3 does nothing.
void OutlineText(uint32_t colour, uint32_t* pixels, int32_t width, int32_t height,
                 int32_t pitchBytes);

// True when the byte starts a two-byte character by the engine's rule: 0x81-0xA0, 0xC0-0xFC.
bool IsLeadByte(uint8_t byte);
