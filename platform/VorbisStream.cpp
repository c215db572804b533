/*
 * Decodes Ogg Vorbis data held in memory to 16-bit PCM with libvorbisfile, cuts the first Vorbis
 * stream out of a mixed Ogg, and tests the library by a round trip. Open copies the bytes into the
 * pieces of Memory, from which the callbacks serve the library. After that, pieces behind the read
 * position are freed while Decode runs, so the data can be decoded once, front to back; another
 * pass needs a new Open. Without a successful Open, Decode returns 0.
 */
#include "platform/VorbisStream.h"

#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstring>

namespace platform {

namespace {

// The fixed part of an Ogg page header. Its last byte, 26, is the number of segments, whose table
// of lengths follows.
constexpr size_t kPageHeader = 27;

uint32_t Le32(const uint8_t* p) {
    // The top byte is cast first, as shifting it as an int could run into the sign bit.
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// Length of the page at the start of bytes, or 0 when no whole page begins there.
size_t PageLength(std::span<const uint8_t> bytes) {
    if (bytes.size() < kPageHeader || std::memcmp(bytes.data(), "OggS", 4) != 0 || bytes[4] != 0)
        return 0;
    const size_t segments = bytes[26];
    // The table must be there in full before its lengths are added up.
    if (bytes.size() < kPageHeader + segments)
        return 0;
    size_t body = 0;
    for (size_t i = 0; i < segments; ++i)
        body += bytes[kPageHeader + i];
    // Segment lengths of 255, 255 and 10 make a body of 520 and a page of 27 + 3 + 520 = 550
    // bytes. A page cut off by the end of the data counts as none.
    const size_t length = kPageHeader + segments + body;
    return length <= bytes.size() ? length : 0;
}

// Needs a whole page as measured by PageLength, since bytes 5 and 26 are read unchecked. Flag 0x02
// marks a stream's first page, and a Vorbis stream opens with packet type 1 and its name.
bool StartsVorbis(std::span<const uint8_t> page) {
    const size_t body = kPageHeader + page[26];
    return (page[5] & 0x02) != 0 && page.size() >= body + 7 &&
           std::memcmp(page.data() + body, "\x01vorbis", 7) == 0;
}

// The Ogg data, in pieces so that what the decoder has read can go once it only reads on:
// decoding a whole file then holds little more than its output.
struct Memory {
    // Every piece but the last is exactly this long, so a division finds a byte: 600000 lies in
    // piece 2 at offset 75712.
    static constexpr size_t kPiece = 256 * 1024;
    std::vector<std::vector<uint8_t>> pieces;
    size_t size = 0;
    size_t at = 0;
    size_t firstKept = 0; // the pieces before it are gone
    bool forwardOnly = false;

    void Take(const std::vector<uint8_t>& bytes) {
        pieces.clear();
        size = bytes.size();
        at = 0;
        firstKept = 0;
        forwardOnly = false;
        for (size_t from = 0; from < size; from += kPiece) {
            const auto begin = bytes.begin() + static_cast<std::ptrdiff_t>(from);
            pieces.emplace_back(begin,
                                begin + static_cast<std::ptrdiff_t>(std::min(kPiece, size - from)));
        }
    }
};

// Follows fread: returns whole items, fewer near the end and 0 at it.
size_t ReadMemory(void* ptr, size_t size, size_t count, void* source) {
    auto* m = static_cast<Memory*>(source);
    if (size == 0)
        return 0;
    const size_t items = std::min(count, (m->size - m->at) / size);
    auto* to = static_cast<uint8_t*>(ptr);
    for (size_t left = items * size; left > 0;) {
        const std::vector<uint8_t>& piece = m->pieces[m->at / Memory::kPiece];
        const size_t offset = m->at % Memory::kPiece;
        // A read may cross pieces, so each round copies only up to the end of the current one.
        const size_t n = std::min(left, piece.size() - offset);
        std::memcpy(to, piece.data() + offset, n);
        to += n;
        m->at += n;
        left -= n;
    }
    // Frees the pieces wholly behind the read position; at 600000 those are 0 and 1. The swap
    // gives the memory back, which clear() would not, and the emptied entries stay so that the
    // indices still fit.
    for (; m->forwardOnly && m->firstKept < m->at / Memory::kPiece; ++m->firstKept)
        std::vector<uint8_t>().swap(m->pieces[m->firstKept]);
    return items;
}

int SeekMemory(void* source, ogg_int64_t offset, int whence) {
    auto* m = static_cast<Memory*>(source);
    ogg_int64_t base = 0;
    if (whence == SEEK_CUR)
        base = static_cast<ogg_int64_t>(m->at);
    else if (whence == SEEK_END)
        base = static_cast<ogg_int64_t>(m->size);
    const ogg_int64_t target = base + offset;
    // Refuses freed pieces and, as firstKept is at least 0, anything before the start. The very
    // end is a valid position.
    if (target < static_cast<ogg_int64_t>(m->firstKept * Memory::kPiece) ||
        target > static_cast<ogg_int64_t>(m->size))
        return -1;
    m->at = static_cast<size_t>(target);
    return 0;
}

long TellMemory(void* source) {
    return static_cast<long>(static_cast<Memory*>(source)->at);
}

} // namespace

std::vector<uint8_t> FirstVorbisStreamPages(std::span<const uint8_t> ogg) {
    std::vector<uint8_t> out;
    bool haveSerial = false;
    uint32_t serial = 0;
    size_t at = 0;
    while (at < ogg.size()) {
        const size_t length = PageLength(ogg.subspan(at));
        if (length == 0) {
            ++at; // not a page here: look for the next capture pattern
            continue;
        }
        const auto page = ogg.subspan(at, length);
        // The serial number, bytes 14 to 17, tells the interleaved streams of one file apart.
        const uint32_t pageSerial = Le32(page.data() + 14);
        // Chosen once: pages ahead of it and those of other serials are left out, and without a
        // Vorbis stream the result is empty.
        if (!haveSerial && StartsVorbis(page)) {
            haveSerial = true;
            serial = pageSerial;
        }
        if (haveSerial && pageSerial == serial)
            out.insert(out.end(), page.begin(), page.end());
        // Steps over the whole page, so a capture pattern inside its body is not taken for a page.
        at += length;
    }
    return out;
}

// The library keeps the address of memory, so both live in one heap object that stays put. open
// tells whether file needs ov_clear.
struct VorbisStream::Impl {
    Memory memory;
    OggVorbis_File file{};
    bool open = false;
};

VorbisStream::VorbisStream() : impl_(std::make_unique<Impl>()) {}

VorbisStream::~VorbisStream() {
    if (impl_->open)
        ov_clear(&impl_->file);
}

bool VorbisStream::Open(std::vector<uint8_t> ogg) {
    // The old decoder goes before Take replaces the data it reads from.
    if (impl_->open)
        ov_clear(&impl_->file);
    impl_->open = false;
    impl_->memory.Take(ogg);
    // Frees the caller's copy at once, so that it is not held next to the pieces while the library
    // opens.
    std::vector<uint8_t>().swap(ogg);
    // No close callback: the data belongs to Impl, not to the library.
    const ov_callbacks callbacks{ReadMemory, SeekMemory, nullptr, TellMemory};
    if (ov_open_callbacks(&impl_->memory, &impl_->file, nullptr, 0, callbacks) != 0)
        return false;
    impl_->open = true;
    // Opening looked at the end and came back; decoding only reads on.
    impl_->memory.forwardOnly = true;
    const vorbis_info* info = ov_info(&impl_->file, -1);
    // Decode divides by the frame size, so a layout without channels is refused here.
    if (!info || info->channels < 1 || info->rate < 1) {
        ov_clear(&impl_->file);
        impl_->open = false;
        return false;
    }
    channels_ = info->channels;
    rate_ = static_cast<uint32_t>(info->rate);
    return true;
}

size_t VorbisStream::Decode(uint8_t* out, size_t maxBytes) {
    if (!impl_->open || channels_ < 1)
        return 0;
    const size_t frame = 2 * static_cast<size_t>(channels_);
    // Whole frames only: 4001 bytes of stereo become 4000.
    maxBytes -= maxBytes % frame;
    size_t produced = 0;
    int gaps = 0;
    while (produced < maxBytes) {
        int section = 0;
        // ov_read takes an int, so large requests are split. It often returns less than asked,
        // hence the loop.
        const int want = static_cast<int>(std::min<size_t>(maxBytes - produced, 1 << 16));
        // The arguments 0, 2, 1 ask for little-endian, two-byte, signed samples.
        const long got =
            ov_read(&impl_->file, reinterpret_cast<char*>(out + produced), want, 0, 2, 1, &section);
        // Up to 63 gaps are passed over in one call; the 64th counts as a failure, so badly
        // damaged data cannot keep the loop busy.
        if (got == OV_HOLE && ++gaps < 64)
            continue; // a damaged page: the stream goes on after it
        if (got <= 0) {
            // Zero is the normal end; only a negative result is a failure. What was decoded before
            // it is still returned.
            failed_ = got < 0;
            break; // the end, or no progress
        }
        // A chained stream that changes its layout cannot go on in the same buffer.
        const vorbis_info* info = ov_info(&impl_->file, section);
        // The bytes just read are in the other layout; they are not added to produced, so the
        // caller does not get them.
        if (!info || info->channels != channels_) {
            failed_ = true;
            break;
        }
        produced += static_cast<size_t>(got);
    }
    return produced - produced % frame;
}

bool VorbisDecoderWorks() {
    // A tenth of a second of silence through the encoder and back: the library is usable only
    // when both directions work.
    vorbis_info info;
    vorbis_info_init(&info);
    bool ok = vorbis_encode_init_vbr(&info, 1, 8000, 0.1f) == 0;
    std::vector<uint8_t> ogg;
    if (ok) {
        vorbis_comment comment;
        vorbis_comment_init(&comment);
        vorbis_dsp_state dsp;
        vorbis_block block;
        vorbis_analysis_init(&dsp, &info);
        vorbis_block_init(&dsp, &block);
        ogg_stream_state stream;
        ogg_stream_init(&stream, 1);
        ogg_packet header, commentPacket, codebook;
        vorbis_analysis_headerout(&dsp, &comment, &header, &commentPacket, &codebook);
        ogg_stream_packetin(&stream, &header);
        ogg_stream_packetin(&stream, &commentPacket);
        ogg_stream_packetin(&stream, &codebook);
        ogg_page page;
        // Copied at once, because a page only points into the stream's own memory, which later
        // calls reuse.
        auto keep = [&ogg](const ogg_page& p) {
            ogg.insert(ogg.end(), p.header, p.header + p.header_len);
            ogg.insert(ogg.end(), p.body, p.body + p.body_len);
        };
        // Flushing puts the headers on pages of their own; Vorbis requires the sound to start on a
        // fresh page.
        while (ogg_stream_flush(&stream, &page) != 0)
            keep(page);
        float** input = vorbis_analysis_buffer(&dsp, 800);
        std::fill(input[0], input[0] + 800, 0.0f);
        vorbis_analysis_wrote(&dsp, 800);
        // Zero samples mark the end of the input, so that the last blocks come out too.
        vorbis_analysis_wrote(&dsp, 0);
        ogg_packet packet;
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            // No packet is taken here: the block goes through the bitrate manager, which hands the
            // packets out below.
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            while (vorbis_bitrate_flushpacket(&dsp, &packet) == 1) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0)
                    keep(page);
            }
        }
        while (ogg_stream_flush(&stream, &page) != 0)
            keep(page);
        // Taken down in reverse: the block before the dsp state it was made from, and info last of
        // all.
        ogg_stream_clear(&stream);
        vorbis_block_clear(&block);
        vorbis_dsp_clear(&dsp);
        vorbis_comment_clear(&comment);
    }
    vorbis_info_clear(&info);
    if (!ok)
        return false;
    VorbisStream decoder;
    if (!decoder.Open(std::move(ogg)))
        return false;
    std::vector<uint8_t> pcm(4000);
    // The silence is 800 mono frames, or 1600 bytes, so 4000 leave room to spare. Some output
    // without a failure is enough; its length and content are not compared.
    return decoder.Decode(pcm.data(), pcm.size()) > 0 && !decoder.Failed();
}

} // namespace platform
