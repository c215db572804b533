#include "platform/CursorFile.h"

#include "platform/NativeFile.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

namespace platform {
namespace {

using Bytes = std::span<const uint8_t>;

uint16_t Le16(Bytes b, size_t at) {
    return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
}
uint32_t Le32(Bytes b, size_t at) {
    return static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 |
           static_cast<uint32_t>(b[at + 2]) << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}
bool IdAt(Bytes b, size_t at, const char* id) {
    return b.size() >= at + 4 && std::memcmp(b.data() + at, id, 4) == 0;
}
// The part [at, at + count) when it lies inside b.
bool Slice(Bytes b, uint64_t at, uint64_t count, Bytes& out) {
    if (at > b.size() || count > b.size() - at)
        return false;
    out = b.subspan(static_cast<size_t>(at), static_cast<size_t>(count));
    return true;
}

constexpr uint32_t kOpaque = 0xFF000000u;
constexpr size_t kDirEntryBytes = 16;
constexpr size_t kInfoHeaderBytes = 40;

uint32_t RowBytes(uint32_t width, uint32_t bits) {
    return (width * bits + 31) / 32 * 4;
}

// The colour of pixel x of a row of the XOR picture, without alpha (32-bit: with it).
uint32_t ColourAt(Bytes row, uint32_t x, uint32_t bits, const std::vector<uint32_t>& palette) {
    switch (bits) {
    case 1:
        return palette[(row[x / 8] >> (7 - x % 8)) & 1];
    case 4:
        return palette[(row[x / 2] >> (x % 2 ? 0 : 4)) & 0x0F];
    case 8:
        return palette[row[x]];
    case 24:
        return static_cast<uint32_t>(row[x * 3]) | static_cast<uint32_t>(row[x * 3 + 1]) << 8 |
               static_cast<uint32_t>(row[x * 3 + 2]) << 16;
    default: // 32
        return Le32(row, size_t{x} * 4);
    }
}

// A device-independent bitmap as cursor and icon files hold it: the colour picture and below
// it the one-bit AND mask, both bottom-up, the header's height counting both.
bool DecodeDib(Bytes image, int32_t& width, int32_t& height, std::vector<uint32_t>& pixels) {
    if (image.size() < kInfoHeaderBytes)
        return false;
    const uint32_t headerSize = Le32(image, 0);
    const auto w = static_cast<int32_t>(Le32(image, 4));
    const auto doubled = static_cast<int32_t>(Le32(image, 8));
    const uint16_t bits = Le16(image, 14);
    const uint32_t compression = Le32(image, 16);
    const uint32_t coloursUsed = Le32(image, 32);
    if (headerSize < kInfoHeaderBytes || headerSize > image.size())
        return false;
    if (w < 1 || w > kMaxCursorSide || doubled < 2 || doubled > 2 * kMaxCursorSide)
        return false;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)
        return false;
    if (compression != 0) // BI_RGB only
        return false;
    const auto uw = static_cast<uint32_t>(w);
    const auto h = static_cast<uint32_t>(doubled / 2);

    std::vector<uint32_t> palette;
    if (bits <= 8) {
        const uint32_t full = 1u << bits;
        if (coloursUsed > full)
            return false;
        palette.assign(full, 0); // colours the file does not list are black
        const uint32_t listed = coloursUsed ? coloursUsed : full;
        Bytes table;
        if (!Slice(image, headerSize, uint64_t{listed} * 4, table))
            return false;
        for (uint32_t i = 0; i < listed; ++i)
            palette[i] = Le32(table, size_t{i} * 4) & 0xFFFFFF;
    }
    const uint64_t colourAt = headerSize + palette.size() * 4;
    const uint32_t colourStride = RowBytes(uw, bits);
    const uint32_t maskStride = RowBytes(uw, 1);
    Bytes colour, mask;
    if (!Slice(image, colourAt, uint64_t{colourStride} * h, colour))
        return false;
    // A 32-bit picture carries its own alpha and may leave the mask out.
    const bool hasMask = Slice(image, colourAt + colour.size(), uint64_t{maskStride} * h, mask);
    if (!hasMask && bits != 32)
        return false;

    pixels.assign(size_t{uw} * h, 0);
    bool anyAlpha = false;
    for (uint32_t y = 0; y < h; ++y) {
        const Bytes row = colour.subspan(size_t{h - 1 - y} * colourStride, colourStride);
        for (uint32_t x = 0; x < uw; ++x) {
            const uint32_t c = ColourAt(row, x, bits, palette);
            anyAlpha = anyAlpha || (bits == 32 && (c >> 24) != 0);
            pixels[size_t{y} * uw + x] = c;
        }
    }
    width = w;
    height = static_cast<int32_t>(h);
    if (anyAlpha)
        return true;
    // Without alpha the mask decides: 0 shows the colour; 1 over black is see-through and 1
    // over a colour inverts what lies beneath, which a picture cannot do: it shows as it would
    // over white.
    for (uint32_t y = 0; y < h; ++y) {
        const Bytes row =
            hasMask ? mask.subspan(size_t{h - 1 - y} * maskStride, maskStride) : Bytes{};
        for (uint32_t x = 0; x < uw; ++x) {
            uint32_t& p = pixels[size_t{y} * uw + x];
            const uint32_t rgb = p & 0xFFFFFF;
            const bool masked = hasMask && ((row[x / 8] >> (7 - x % 8)) & 1);
            if (!masked)
                p = kOpaque | rgb;
            else
                p = rgb ? kOpaque | (~rgb & 0xFFFFFF) : 0;
        }
    }
    return true;
}

struct DirEntry {
    int32_t width, height; // as the directory says (0 stands for 256)
    uint32_t bits;
    int32_t hotX, hotY;
    Bytes image;
};

// The order in which images are tried: nearest to 32 x 32, then the deeper colour.
bool Preferred(const DirEntry& a, const DirEntry& b) {
    const int32_t da = std::abs(a.width - 32) + std::abs(a.height - 32);
    const int32_t db = std::abs(b.width - 32) + std::abs(b.height - 32);
    return da != db ? da < db : a.bits > b.bits;
}

bool ParseOne(Bytes bytes, CursorFrame& out) {
    if (bytes.size() < 6 || Le16(bytes, 0) != 0)
        return false;
    const uint16_t type = Le16(bytes, 2);
    const uint16_t count = Le16(bytes, 4);
    if ((type != 1 && type != 2) || count == 0 || bytes.size() < 6 + kDirEntryBytes * count)
        return false;
    std::vector<DirEntry> entries;
    for (uint16_t i = 0; i < count; ++i) {
        const size_t at = 6 + kDirEntryBytes * i;
        DirEntry e{};
        e.width = bytes[at] ? bytes[at] : 256;
        e.height = bytes[at + 1] ? bytes[at + 1] : 256;
        e.bits = type == 1 ? Le16(bytes, at + 6) : 0;
        e.hotX = type == 2 ? Le16(bytes, at + 4) : -1;
        e.hotY = type == 2 ? Le16(bytes, at + 6) : -1;
        if (Slice(bytes, Le32(bytes, at + 12), Le32(bytes, at + 8), e.image))
            entries.push_back(e);
    }
    std::stable_sort(entries.begin(), entries.end(), Preferred);
    for (const DirEntry& e : entries) {
        CursorFrame frame;
        if (!DecodeDib(e.image, frame.width, frame.height, frame.pixels))
            continue;
        // A hot spot outside the picture is brought to its edge.
        frame.hotX = e.hotX < 0 ? frame.width / 2 : std::min(e.hotX, frame.width - 1);
        frame.hotY = e.hotY < 0 ? frame.height / 2 : std::min(e.hotY, frame.height - 1);
        out = std::move(frame);
        return true;
    }
    return false;
}

// One RIFF chunk of a list: its id and body; `next` is where the following one starts.
struct Chunk {
    const uint8_t* id;
    Bytes body;
    size_t next;
};
bool ChunkAt(Bytes list, size_t at, Chunk& out) {
    if (list.size() < 8 || at > list.size() - 8)
        return false;
    const uint32_t size = Le32(list, at + 4);
    if (!Slice(list, at + 8, size, out.body))
        return false;
    out.id = list.data() + at;
    // Bodies of odd size are padded; a missing pad byte at the very end is forgiven.
    out.next = std::min(list.size(), at + 8 + size + (size & 1));
    return true;
}
bool Is(const Chunk& c, const char* id) {
    return std::memcmp(c.id, id, 4) == 0;
}

struct AniHeader {
    uint32_t frames, steps, jiffies, flags;
};
constexpr uint32_t kAniIsIcon = 1; // the frames are cursor files, not bare bitmaps
constexpr uint32_t kAniHasSequence = 2;

} // namespace

bool ParseCursor(std::span<const uint8_t> bytes, CursorImage& out) {
    CursorFrame frame;
    if (!ParseOne(bytes, frame))
        return false;
    out.frames.clear();
    out.steps.clear();
    out.frames.push_back(std::move(frame));
    return true;
}

bool ParseAnimatedCursor(std::span<const uint8_t> bytes, CursorImage& out) {
    if (!IdAt(bytes, 0, "RIFF") || !IdAt(bytes, 8, "ACON"))
        return false;
    // The RIFF size may overstate the file; what lies beyond the file is not there.
    const uint32_t riffSize = Le32(bytes, 4);
    Bytes riff;
    if (riffSize < 4 ||
        !Slice(bytes, 12, std::min<uint64_t>(riffSize - 4u, bytes.size() - 12), riff))
        return false;
    bool haveHeader = false;
    AniHeader header{};
    Bytes rates, sequence;
    std::vector<Bytes> icons;
    Chunk c;
    for (size_t at = 0; ChunkAt(riff, at, c); at = c.next) {
        if (Is(c, "anih") && !haveHeader) {
            if (c.body.size() < 36 || Le32(c.body, 0) < 36)
                return false;
            header = {Le32(c.body, 4), Le32(c.body, 8), Le32(c.body, 28), Le32(c.body, 32)};
            haveHeader = true;
        } else if (Is(c, "rate")) {
            rates = c.body;
        } else if (Is(c, "seq ")) {
            sequence = c.body;
        } else if (Is(c, "LIST") && IdAt(c.body, 0, "fram") && icons.empty()) {
            const Bytes list = c.body.subspan(4);
            Chunk icon;
            for (size_t in = 0; ChunkAt(list, in, icon); in = icon.next) {
                if (!Is(icon, "icon"))
                    continue;
                if (icons.size() == kMaxCursorFrames)
                    return false;
                icons.push_back(icon.body);
            }
        }
    }
    if (!haveHeader || !(header.flags & kAniIsIcon) || header.frames == 0 ||
        header.frames > icons.size())
        return false;
    const bool hasSequence = (header.flags & kAniHasSequence) != 0;
    const uint32_t steps = header.steps ? header.steps : header.frames;
    if (steps > kMaxCursorSteps || (!hasSequence && steps > header.frames))
        return false;
    if (hasSequence && sequence.size() < size_t{steps} * 4)
        return false;
    if (!rates.empty() && rates.size() < size_t{steps} * 4)
        return false;

    CursorImage image;
    size_t pixels = 0;
    for (uint32_t i = 0; i < header.frames; ++i) {
        CursorFrame frame;
        if (!ParseOne(icons[i], frame))
            return false;
        pixels += frame.pixels.size();
        if (pixels > kMaxCursorPixels)
            return false;
        image.frames.push_back(std::move(frame));
    }
    for (uint32_t i = 0; i < steps; ++i) {
        CursorStep step;
        step.frame = hasSequence ? Le32(sequence, size_t{i} * 4) : i;
        if (step.frame >= header.frames)
            return false;
        // A step of no time would spin: it lasts one jiffy.
        step.jiffies =
            std::max<uint32_t>(1, rates.empty() ? header.jiffies : Le32(rates, size_t{i} * 4));
        image.steps.push_back(step);
    }
    out = std::move(image);
    return true;
}

bool ParseCursorFile(std::span<const uint8_t> bytes, CursorImage& out) {
    return IdAt(bytes, 0, "RIFF") ? ParseAnimatedCursor(bytes, out) : ParseCursor(bytes, out);
}

bool LoadCursorFile(const std::string& nativePath, CursorImage& out) {
    NativeFile file;
    if (!file.Open(nativePath, FileAccess::Read))
        return false;
    const int64_t size = file.Size();
    if (size <= 0 || static_cast<uint64_t>(size) > kMaxCursorFileBytes)
        return false;
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    if (file.Read(bytes.data(), bytes.size()) != bytes.size())
        return false;
    return ParseCursorFile(bytes, out);
}

} // namespace platform
