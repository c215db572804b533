/*
 * Turns a PSD document into picture frames. LoadFromMemory checks the header, lets ReadSections
 * find the layer and image data, decides between one flattened frame and one frame per layer, and
 * has IndexLayers note where each channel's bytes lie. GetFrame then decodes on demand from
 * image_, which must stay unchanged because the stored positions are offsets into it. The
 * CDIBitmap loaders at the end run this sequence and keep the decoded pixels. Numbers in the file
 * are big-endian.
 */
#include "graphics/CPSD.h"

#include "data/CArcFile.h"
#include "data/SystemError.h"
#include "graphics/CDIBitmap.h"
#include "platform/Text.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr size_t kHeaderSize = 26;

uint16_t ReadU16BE(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] << 8 | p[1]);
}
uint32_t ReadU32BE(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
}

// The size test comes first, so that reads at fixed offsets up to byte 25 stay inside the data.
// The version must be 1 and the six bytes after it zero.
bool IsPsdHeader(const std::vector<uint8_t>& f) {
    static constexpr uint8_t kZero[6] = {};
    return f.size() >= kHeaderSize && std::memcmp(f.data(), "8BPS", 4) == 0 &&
           ReadU16BE(f.data() + 4) == 1 && std::memcmp(f.data() + 6, kZero, 6) == 0;
}

// A reader that never passes its end.
struct Cursor {
    const uint8_t* p;
    const uint8_t* end;
    size_t Left() const { return static_cast<size_t>(end - p); }
};

// One PackBits row of `width` bytes; each byte goes to sink(x, value). False when a run would
// pass the row or the data end first. A header of -128 is no run at all: writers such as
// ImageMagick close their rows with it, and reading it as a run of 129 would overrun them.
template <typename Sink> bool DecodePackBitsRow(Cursor& in, int64_t width, Sink&& sink) {
    // For width 5 the bytes 02 41 42 43 FF 44 give three literal bytes (header 2), then 44 twice
    // (header -1). The loop stops once the row is full, so a closing -128 stays unread and is
    // skipped as the first header of the next row.
    int64_t x = 0;
    while (x < width) {
        if (in.Left() < 1)
            return false;
        const auto h = static_cast<int8_t>(*in.p++);
        if (h == -128)
            continue;
        if (h >= 0) {
            const int64_t n = h + 1;
            // The whole run is tested before its first sink call, so sink never gets an x at or
            // past width.
            if (x + n > width || in.Left() < static_cast<size_t>(n))
                return false;
            for (int64_t k = 0; k < n; ++k)
                sink(x + k, in.p[k]);
            in.p += n;
            x += n;
        } else {
            const int64_t n = 1 - static_cast<int64_t>(h);
            if (x + n > width || in.Left() < 1)
                return false;
            const uint8_t v = *in.p++;
            for (int64_t k = 0; k < n; ++k)
                sink(x + k, v);
            x += n;
        }
    }
    return true;
}

} // namespace

// Both loads start with this, so a failed load leaves frameCount_ at 0 and GetFrame refuses every
// index. clear alone would keep the memory of the file image, hence shrink_to_fit.
void CPSD::Free() {
    image_.clear();
    image_.shrink_to_fit();
    width_ = height_ = 0;
    layered_ = 0;
    frameCount_ = 0;
    name_.clear();
    channels_ = layerCount_ = 0;
    negativeCount_ = false;
    layerRecords_ = layerSectionEnd_ = imageData_ = 0;
    layers_.clear();
}

// Returns false so that a caller can report and leave in one statement.
bool CPSD::Fail(int32_t site, const char* message) {
    ShowSystemError("SCRIPT", site, message, name_.c_str());
    return false;
}

bool CPSD::Load(const char* name) {
    Free();
    // Set before reading so that the boxes below can name the picture; LoadFromMemory clears and
    // sets it again.
    name_ = CutCp932(name ? name : "", 255);
    std::vector<uint8_t> data;
    switch (ReadPictureFile(name, data)) {
    case PictureRead::Ok:
        break;
    case PictureRead::Missing:
        return Fail(290, CP932("ファイルが開けない"));
    case PictureRead::BadSize:
        return Fail(297, CP932("データサイズがおかしい"));
    case PictureRead::ReadFailed:
        return Fail(325, CP932("ファイルが正常に読み込めない"));
    }
    return LoadFromMemory(std::move(data), name);
}

bool CPSD::LoadFromMemory(std::vector<uint8_t> data, const char* name) {
    Free();
    name_ = CutCp932(name ? name : "", 255);
    if (data.empty())
        return Fail(297, CP932("データサイズがおかしい"));
    // Data that are neither a document nor its packed form hold no image information.
    if (!UnpackIfPacked(data, "8BPS"))
        return Fail(333, CP932("イメージ情報が取得できない"));
    image_ = std::move(data);

    if (!IsPsdHeader(image_))
        return Fail(333, CP932("イメージ情報が取得できない"));
    const uint8_t* h = image_.data();
    channels_ = ReadU16BE(h + 12);
    const uint32_t height = ReadU32BE(h + 14);
    const uint32_t width = ReadU32BE(h + 18);
    const uint16_t depth = ReadU16BE(h + 22);
    const uint16_t mode = ReadU16BE(h + 24);
    if (mode != 3)
        return Fail(340, CP932("現在サポートしていないカラーモ－ド"));
    if (depth != 8)
        return Fail(347, CP932("現在サポートしていない色深度"));
    if (width == 0 || height == 0 || !ReadSections())
        return Fail(333, CP932("イメージ情報が取得できない"));
    // The product is taken in 64 bits. 8192x2048 is exactly 16,777,216 pixels and passes;
    // 8192x4096 does not.
    if (width > CDIBitmap::kMaxDimension || height > CDIBitmap::kMaxDimension ||
        uint64_t{width} * height > CDIBitmap::kMaxFramePixels)
        return Fail(318, CP932("メモリが足りない"));

    // Three channels use the layers when there are at least two, else the flattened image. Four
    // channels need a negative layer count and then use the layers, even a single one. Anything
    // else is refused, such as three channels with a count of -1 or four with a count of 2.
    if (channels_ == 3 && !negativeCount_ && layerCount_ >= 2) {
        layered_ = 1;
    } else if (channels_ == 3 && !negativeCount_) {
        layered_ = 0;
    } else if (channels_ == 4 && negativeCount_ && layerCount_ >= 1) {
        layered_ = 1;
    } else {
        char detail[512];
        std::snprintf(detail, sizeof detail,
                      CP932("\n%s\nチャネル数 %d\nレイヤ数 %d\nαチャネル %s"), name_.c_str(),
                      channels_, layerCount_, negativeCount_ ? "true" : "false");
        ShowSystemError("SCRIPT", 382, CP932("現在サポートしていないチャネルの数"), detail);
        return false;
    }
    if (layered_) {
        // A picture holds 200 frames.
        if (layerCount_ > kMaxLayers)
            return Fail(318, CP932("メモリが足りない"));
        if (!IndexLayers(layerRecords_, layerSectionEnd_))
            return Fail(333, CP932("イメージ情報が取得できない"));
    }
    // Stored only after every check has passed; until then the zeros from Free stand.
    width_ = static_cast<int32_t>(width);
    height_ = static_cast<int32_t>(height);
    frameCount_ = layered_ ? layerCount_ : 1;
    return true;
}

bool CPSD::ReadSections() {
    // Colour mode data, image resources, then the layer and mask information; each a 32-bit
    // length and that many bytes, all inside the file.
    const size_t size = image_.size();
    // pos never passes size: the header check has proved 26 bytes, and a section must fit before
    // pos moves over it. This keeps the unsigned subtractions below from wrapping.
    size_t pos = kHeaderSize;
    auto section = [&](size_t& start, size_t& length) {
        if (size - pos < 4)
            return false;
        length = ReadU32BE(image_.data() + pos);
        start = pos + 4;
        if (length > size - start)
            return false;
        pos = start + length;
        return true;
    };
    // The pair is reused, so after the third call it describes the layer section. With section
    // lengths 0, 0 and 40 the starts are 30, 34 and 38, and the image data begins at 78.
    size_t start = 0, length = 0;
    if (!section(start, length) || !section(start, length) || !section(start, length))
        return false;
    layerSectionEnd_ = start + length;
    imageData_ = pos;
    layerCount_ = 0;
    negativeCount_ = false;
    if (length == 0)
        return true;
    if (length < 4)
        return false;
    const uint32_t infoLength = ReadU32BE(image_.data() + start);
    if (infoLength > length - 4)
        return false;
    // A layer info of length 0 holds no layers (and no count to read).
    if (infoLength == 0)
        return true;
    if (infoLength < 2)
        return false;
    // 0xFFFD reads as -3: three layers, with negativeCount_ set. LoadFromMemory needs both the
    // number and the sign.
    const auto count = static_cast<int16_t>(ReadU16BE(image_.data() + start + 4));
    negativeCount_ = count < 0;
    layerCount_ = count < 0 ? -int32_t{count} : count;
    // Past the 32-bit info length and the 16-bit count.
    layerRecords_ = start + 6;
    return true;
}

// The first pass can only note lengths, because the channel data starts where the last record
// ends. pos carries over into the second pass, which gives each channel its offset. pos never
// passes end, so end - pos cannot wrap.
bool CPSD::IndexLayers(size_t records, size_t end) {
    // Records first, then the channel data of every layer in record order; the lengths are
    // checked against the layer section, so the decoders can trust every offset.
    layers_.clear();
    layers_.resize(static_cast<size_t>(layerCount_));
    const uint8_t* f = image_.data();
    size_t pos = records;
    for (auto& layer : layers_) {
        if (end - pos < 18)
            return false;
        layer.top = static_cast<int32_t>(ReadU32BE(f + pos));
        layer.left = static_cast<int32_t>(ReadU32BE(f + pos + 4));
        layer.bottom = static_cast<int32_t>(ReadU32BE(f + pos + 8));
        layer.right = static_cast<int32_t>(ReadU32BE(f + pos + 12));
        const size_t channels = ReadU16BE(f + pos + 16);
        pos += 18;
        // Each channel entry takes six bytes, a 16-bit id and a 32-bit length. Testing before the
        // resize keeps a false count from allocating anything.
        if ((end - pos) / 6 < channels)
            return false;
        layer.channels.resize(channels);
        for (auto& ch : layer.channels) {
            ch.id = static_cast<int16_t>(ReadU16BE(f + pos));
            ch.length = ReadU32BE(f + pos + 2);
            pos += 6;
        }
        // Blend signature and key, opacity, clipping, flags, filler, then the extra data.
        if (end - pos < 16)
            return false;
        // The length of the extra data is the last four of these 16 bytes.
        const uint32_t extra = ReadU32BE(f + pos + 12);
        pos += 16;
        if (extra > end - pos)
            return false;
        pos += extra;
    }
    for (auto& layer : layers_) {
        for (auto& ch : layer.channels) {
            if (ch.length > end - pos)
                return false;
            ch.offset = pos;
            pos += ch.length;
        }
    }
    return true;
}

// For a layer, only the part of the canvas under its rectangle is written, so dest must come in
// cleared.
bool CPSD::GetFrame(uint32_t* dest, int32_t frame, int32_t pitch) {
    if (frame < 0 || frame >= frameCount_)
        return false;
    if (!layered_) {
        if (!DecodeComposite(dest, pitch))
            return false;
        // DecodeComposite writes just the three colour bytes; setting the alpha byte here makes
        // the frame opaque.
        for (int32_t y = 0; y < height_; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(dest) +
                                                    static_cast<size_t>(y) * pitch);
            for (int32_t x = 0; x < width_; ++x)
                row[x] |= 0xFF000000u;
        }
        return true;
    }
    // Reported once per layer rather than before each of its four channels.
    if (!layers_.empty() && layers_[0].channels.size() != 4)
        ShowSystemError("SCRIPT", 886, CP932("チャネルの数が不正"), name_.c_str());
    // Channel ids 0, 1 and 2 are red, green and blue and go to bytes 2, 1 and 0 of the pixel; id
    // -1 is the transparency and goes to byte 3.
    static constexpr struct { int32_t id, byte; } kOrder[] = {{0, 2}, {1, 1}, {2, 0}, {-1, 3}};
    for (const auto& c : kOrder) {
        // A channel that fails has already shown its box. The remaining ones are skipped, but
        // GetFrame still returns true with what was decoded so far.
        if (!DecodeLayerChannel(dest, frame, c.id, c.byte, pitch))
            break;
    }
    return true;
}

// The colours are stored as three whole planes, one after the other. Each is spread over every
// fourth byte of dest, whose rows lie pitch bytes apart.
bool CPSD::DecodeComposite(uint32_t* dest, int32_t pitch) {
    if (!dest || pitch < width_ * 4)
        return Fail(720, CP932("書き込み先のポインタが不正"));
    if (!IsPsdHeader(image_))
        return Fail(728, CP932("イメージ情報が取得できない"));
    if (image_.size() - imageData_ < 2)
        return Fail(768, CP932("チャネルのポインタが不正"));
    uint16_t compression = ReadU16BE(image_.data() + imageData_);
    if (compression > 1) {
        ShowSystemError("SCRIPT", 184, CP932("不明な圧縮タイプ"),
                        std::to_string(compression).c_str());
        // An unknown type is reported and then read as PackBits.
        compression = 1;
    }
    Cursor in{image_.data() + imageData_ + 2, image_.data() + image_.size()};
    const auto w = static_cast<size_t>(width_);
    const auto h = static_cast<size_t>(height_);
    auto* bytes = reinterpret_cast<uint8_t*>(dest);
    static constexpr size_t kPlaneByte[3] = {2, 1, 0};
    if (compression == 0) {
        if (in.Left() / 3 < w * h)
            return Fail(768, CP932("チャネルのポインタが不正"));
        for (size_t plane = 0; plane < 3; ++plane) {
            for (size_t y = 0; y < h; ++y) {
                uint8_t* row = bytes + y * static_cast<size_t>(pitch) + kPlaneByte[plane];
                for (size_t x = 0; x < w; ++x)
                    row[x * 4] = *in.p++;
            }
        }
        return true;
    }
    // The table of 16-bit row lengths is skipped, not used, since a row ends when width_ bytes
    // have come out. For 3 channels and 600 rows it takes 3600 bytes.
    const size_t table = static_cast<size_t>(channels_) * h * 2;
    if (in.Left() < table)
        return Fail(768, CP932("チャネルのポインタが不正"));
    in.p += table;
    for (size_t plane = 0; plane < 3; ++plane) {
        for (size_t y = 0; y < h; ++y) {
            uint8_t* row = bytes + y * static_cast<size_t>(pitch) + kPlaneByte[plane];
            const bool ok = DecodePackBitsRow(
                in, width_, [row](int64_t x, uint8_t v) { row[static_cast<size_t>(x) * 4] = v; });
            if (!ok)
                return Fail(799, CP932("RLE データがオーバーランしました"));
        }
    }
    return true;
}

// Puts layer and channel into the message itself and returns false for the caller to pass on.
bool CPSD::RleOverrun(int32_t layer, int32_t channelId) {
    char message[512];
    std::snprintf(message, sizeof message,
                  CP932("RLE データがオーバーランしました\n%s\nレイヤ %d チャネル %d"),
                  name_.c_str(), layer, channelId);
    ShowSystemError("SCRIPT", 970, message, "");
    return false;
}

bool CPSD::DecodeLayerChannel(uint32_t* dest, int32_t layer, int32_t channelId, int32_t byteInPixel,
                              int32_t pitch) {
    if (!dest || pitch < width_ * 4 || byteInPixel < 0 || byteInPixel > 3)
        return Fail(861, CP932("書き込み先のポインタが不正"));
    if (layer < 0 || static_cast<size_t>(layer) >= layers_.size())
        return Fail(880, CP932("レイヤ情報が取得できない"));
    const Layer& rec = layers_[static_cast<size_t>(layer)];
    const auto found = std::find_if(rec.channels.begin(), rec.channels.end(),
                                    [channelId](const Channel& c) { return c.id == channelId; });
    // Two bytes are the least that holds the compression type read below. IndexLayers has already
    // proved that offset and length lie inside the image.
    if (found == rec.channels.end() || found->length < 2)
        return Fail(931, CP932("チャネルのポインタが不正"));
    const int64_t left = rec.left;
    const int64_t top = rec.top;
    // The edges are any signed 32-bit values, so their difference may need more than 32 bits.
    const int64_t w = int64_t{rec.right} - rec.left;
    const int64_t h = int64_t{rec.bottom} - rec.top;
    if (w <= 0 || h <= 0)
        return true; // an empty layer has nothing to draw

    const uint8_t* f = image_.data();
    const uint16_t compression = ReadU16BE(f + found->offset);
    Cursor in{f + found->offset + 2, f + found->offset + found->length};
    auto* bytes = reinterpret_cast<uint8_t*>(dest);
    // Canvas rows the layer covers; rows and columns outside the canvas are dropped.
    const int64_t firstRow = std::max<int64_t>(0, -top);
    const int64_t endRow = std::min<int64_t>(h, int64_t{height_} - top);
    // On a canvas 800 wide, a layer from -20 to 100 has w 120 and keeps its columns 20 to 119,
    // which land on 0 to 99; one from 750 to 850 keeps columns 0 to 49. A layer wholly outside
    // gets an end at or below its start, and nothing is drawn.
    const int64_t firstCol = std::max<int64_t>(0, -left);
    const int64_t endCol = std::min<int64_t>(w, int64_t{width_} - left);
    auto rowStart = [&](int64_t r) {
        // Valid only for r from firstRow up to endRow - 1, where top + r is a canvas row.
        return bytes + static_cast<size_t>(top + r) * static_cast<size_t>(pitch) + byteInPixel;
    };

    if (compression == 0) {
        // Tested by division because w * h may not fit a signed 64-bit value; w is above 0 here.
        if (static_cast<uint64_t>(w) > in.Left() ||
            static_cast<uint64_t>(h) > in.Left() / static_cast<uint64_t>(w))
            return Fail(931, CP932("チャネルのポインタが不正"));
        for (int64_t r = firstRow; r < endRow; ++r) {
            const uint8_t* src = in.p + static_cast<size_t>(r * w);
            uint8_t* row = rowStart(r);
            for (int64_t x = firstCol; x < endCol; ++x)
                row[static_cast<size_t>(left + x) * 4] = src[x];
        }
        return true;
    }
    // PackBits: a table of one 16-bit byte count per row, then the rows in order.
    if (static_cast<uint64_t>(h) > in.Left() / 2)
        return RleOverrun(layer, channelId);
    in.p += static_cast<size_t>(h) * 2;
    // PackBits rows differ in length and the table is not consulted, so rows above the canvas are
    // decoded with a null row just to get past them. Rows below the canvas are not decoded at all.
    for (int64_t r = 0; r < h && r < endRow; ++r) {
        uint8_t* row = r >= firstRow ? rowStart(r) : nullptr;
        const bool ok = DecodePackBitsRow(in, w, [&](int64_t x, uint8_t v) {
            if (row && x >= firstCol && x < endCol)
                row[static_cast<size_t>(left + x) * 4] = v;
        });
        if (!ok)
            return RleOverrun(layer, channelId);
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Pictures from PSD files.

bool CDIBitmap::LoadPsd(const char* name) {
    CPSD psd;
    // On failure Free also drops the picture held before.
    if (!psd.Load(name)) {
        Free();
        return false;
    }
    return TakePsdFrames(psd);
}

bool CDIBitmap::LoadPsdFromMemory(std::vector<uint8_t> data, const char* name) {
    CPSD psd;
    if (!psd.LoadFromMemory(std::move(data), name)) {
        Free();
        return false;
    }
    return TakePsdFrames(psd);
}

// Create owes every frame zero pixels and GetBits writes them before decoding starts, which gives
// layers the cleared canvas they need. Create does not set the frame count, so it is stored here
// once all frames are in.
bool CDIBitmap::TakePsdFrames(CPSD& psd) {
    const int32_t n = psd.GetFrameCount();
    if (!Create(psd.GetWidth(), psd.GetHeight(), n, false)) {
        Free();
        return false;
    }
    for (int32_t i = 0; i < n; ++i) {
        if (!psd.GetFrame(GetBits(i), i, GetPitch())) {
            Free();
            return false;
        }
    }
    frameCount_ = n;
    hasAlpha_ = 1;
    // Must follow the decoding, as it replaces the whole-frame rectangles from Create. A flattened
    // frame is opaque and keeps its full rectangle.
    ComputeTrimRects();
    return true;
}
