// Decoding against independent tools: sox makes PCM files and converts them to 16 bit itself,
// oggenc encodes Vorbis and oggdec decodes it for comparison.
#include "platform/VorbisStream.h"
#include "sound/CACM.h"
#include "sound/CVorbis.h"
#include "tests/sound/SoundFixtures.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace sound_fixtures;
using testing_support::RunCommand;

namespace {

// The data chunk of a WAVE file written by a tool (the tools write plain chunk lists).
std::vector<uint8_t> DataOf(const std::vector<uint8_t>& wav) {
    size_t at = 12;
    while (at + 8 <= wav.size()) {
        const uint32_t size = wav[at + 4] | wav[at + 5] << 8 | wav[at + 6] << 16 |
                              static_cast<uint32_t>(wav[at + 7]) << 24;
        if (std::memcmp(&wav[at], "data", 4) == 0)
            return {wav.begin() + at + 8, wav.begin() + at + 8 + size};
        at += 8 + size + (size & 1);
    }
    return {};
}

struct OggPage {
    std::vector<uint8_t> bytes;
    uint64_t granule;
};

std::vector<OggPage> Pages(const std::vector<uint8_t>& ogg) {
    std::vector<OggPage> pages;
    size_t at = 0;
    while (at + 27 <= ogg.size()) {
        size_t length = 27 + ogg[at + 26];
        for (size_t i = 0; i < ogg[at + 26]; ++i)
            length += ogg[at + 27 + i];
        uint64_t granule = 0;
        std::memcpy(&granule, &ogg[at + 6], 8);
        pages.push_back({{ogg.begin() + at, ogg.begin() + at + length}, granule});
        at += length;
    }
    return pages;
}

class Decoding : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(codec.Load("Vorbis.acm")); }
    std::string Path(const std::string& name) const { return folder.Path() + "/" + name; }
    void Run(const std::string& command) { ASSERT_EQ(RunCommand(command + " 2>/dev/null"), 0); }

    // Decodes a WAVE image whole; the PCM format and the PCM size through out-parameters.
    std::vector<uint8_t> Convert(std::vector<uint8_t> image, platform::PcmFormat* pcm = nullptr,
                                 uint32_t* pcmSize = nullptr) {
        CACM acm;
        platform::PcmFormat format;
        uint32_t produced = 0;
        if (!acm.OpenImage(std::move(image)) || !acm.GetFormat(format))
            return {};
        if (pcmSize)
            *pcmSize = acm.GetPcmSize();
        if (!acm.ConvertAll(produced))
            return {};
        if (pcm)
            *pcm = format;
        return {acm.Output().begin(), acm.Output().end()};
    }

    // A tone (or what the sox synth effect makes of `sound`) made by sox, encoded by oggenc;
    // oggdec's decode of it as reference.
    void MakeVorbis(int channels, int rate, double seconds,
                    const std::string& sound = "sine 440 sine 1250") {
        Run("sox -n -r " + std::to_string(rate) + " -c " + std::to_string(channels) + " -b 16 " +
            Path("src.wav") + " synth " + std::to_string(seconds) + " " + sound);
        Run("oggenc -Q -q 3 -o " + Path("src.ogg") + " " + Path("src.wav"));
        Run("oggdec -Q -o " + Path("ref.wav") + " " + Path("src.ogg"));
        ogg = ReadFile(Path("src.ogg"));
        reference = DataOf(ReadFile(Path("ref.wav")));
        frames = static_cast<uint32_t>(reference.size() / (2 * channels));
    }

    testing_support::RecordedEnvironment env;
    testing_support::TempGameFolder folder;
    CVorbis codec;
    std::vector<uint8_t> ogg, reference;
    uint32_t frames = 0;
};

TEST_F(Decoding, PcmMatchesSoxsOwnConversionTo16Bit) {
    struct Row {
        int bits, channels, rate;
    };
    for (const Row row :
         {Row{8, 1, 22050}, Row{8, 2, 8000}, Row{16, 1, 11025}, Row{16, 2, 44100}}) {
        SCOPED_TRACE(std::to_string(row.bits) + " bit, " + std::to_string(row.channels) +
                     " channels, " + std::to_string(row.rate) + " Hz");
        const std::string soxFormat =
            " -r " + std::to_string(row.rate) + " -c " + std::to_string(row.channels);
        // An odd length of 8-bit mono data exercises the pad byte after the data chunk.
        Run("sox -n" + soxFormat + " -b " + std::to_string(row.bits) + " " + Path("in.wav") +
            " synth 0.1003 sine 300 sine 2000 gain -1");
        Run("sox " + Path("in.wav") + " -t raw -e signed -b 16 -L " + Path("ref.raw"));
        platform::PcmFormat pcm;
        const auto decoded = Convert(ReadFile(Path("in.wav")), &pcm);
        EXPECT_EQ(pcm.channels, row.channels);
        EXPECT_EQ(pcm.rate, static_cast<uint32_t>(row.rate));
        EXPECT_EQ(pcm.bitsPerSample, 16);
        const auto expected = ReadFile(Path("ref.raw"));
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(decoded, expected);
    }
    EXPECT_TRUE(env.dialogs.boxes.empty());
}

TEST_F(Decoding, EightBitMidpointIsSilence) {
    std::vector<std::vector<uint8_t>> chunks{Chunk("fmt ", FormatBody(1, 1, 8000, 8, 0)),
                                             Chunk("data", {0x80, 0x00, 0xFF, 0x81})};
    EXPECT_EQ(AsSamples(Convert(Riff(chunks))), (std::vector<int16_t>{0, -32768, 32512, 256}));
}

TEST_F(Decoding, AnEmptyDataChunkDecodesToNothing) {
    for (const uint16_t bits : {uint16_t{8}, uint16_t{16}}) {
        SCOPED_TRACE(bits);
        std::vector<std::vector<uint8_t>> chunks{Chunk("fmt ", FormatBody(1, 2, 11025, bits, 0)),
                                                 Chunk("data", {})};
        EXPECT_TRUE(Convert(Riff(chunks)).empty());
    }
}

TEST_F(Decoding, VorbisInWaveDecodesToOggdecsPcm) {
    MakeVorbis(2, 44100, 1.5);
    ASSERT_GT(frames, 60000u);
    uint32_t pcmSize = 0;
    platform::PcmFormat pcm;
    const auto decoded = Convert(VorbisWave(ogg, 2, 44100, frames), &pcm, &pcmSize);
    EXPECT_EQ(pcmSize, frames * 4);
    EXPECT_EQ(decoded.size(), reference.size());
    const auto ours = AsSamples(decoded), theirs = AsSamples(reference);
    ASSERT_EQ(ours.size(), theirs.size());
    for (size_t at : {size_t{0}, size_t{1}, size_t{5000}, size_t{77777}, ours.size() - 1})
        EXPECT_NEAR(ours[at], theirs[at], 1) << "sample " << at;
    EXPECT_TRUE(env.dialogs.boxes.empty());
}

TEST_F(Decoding, TheWholeConversionGivesTheWholeStreamWhateverTheFactCountSays) {
    // Noise, long enough that the Ogg data fills more than two of the pieces of 256 KiB that
    // the decoder reads and lets go.
    MakeVorbis(2, 44100, 60.0, "whitenoise");
    ASSERT_GT(ogg.size(), 512u * 1024);
    struct Row {
        const char* what;
        uint32_t announced; // frames in the fact chunk
    };
    const Row rows[] = {
        {"the right count", frames},   {"a few frames short", frames - 1000},
        {"far too short", frames / 5}, {"too long", frames + 50000},
        {"no count at all", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        uint32_t pcmSize = 0;
        EXPECT_EQ(Convert(VorbisWave(ogg, 2, 44100, row.announced), nullptr, &pcmSize), reference);
        EXPECT_EQ(pcmSize, row.announced * 4);
    }
    EXPECT_TRUE(env.dialogs.boxes.empty());
}

TEST_F(Decoding, VorbisLayoutsWithHeadersInTheFormatAndInterleavedPadding) {
    MakeVorbis(1, 22050, 3.0);
    const auto pages = Pages(ogg);
    ASSERT_GT(pages.size(), 3u); // the headers and more than one audio page
    std::vector<uint8_t> headers(8, 0), audio, mixed;
    for (const OggPage& p : pages)
        Append(p.granule == 0 ? headers : audio, p.bytes);
    // A page of another logical stream: the first header page under another serial, whose
    // body no longer starts a Vorbis stream. It goes first and between every audio page.
    OggPage padding = pages[0];
    padding.bytes[14] ^= 0x5A;
    padding.bytes[27 + padding.bytes[26]] = 0x7F;
    Append(mixed, padding.bytes);
    for (const OggPage& p : pages) {
        Append(mixed, p.bytes);
        Append(mixed, padding.bytes);
    }
    std::vector<uint8_t> mixedHeaders(8, 0), mixedAudio;
    Append(mixedHeaders, padding.bytes);
    Append(mixedHeaders, headers);
    for (const OggPage& p : pages) {
        if (p.granule != 0) {
            Append(mixedAudio, padding.bytes);
            Append(mixedAudio, p.bytes);
        }
    }
    struct Row {
        const char* what;
        uint16_t tag;
        std::vector<uint8_t> extra, data;
    };
    const Row rows[] = {
        {"headers in the format record", 0x6750, headers, audio},
        {"whole stream with padding pages", 0x676F, {}, mixed},
        {"headers in the format record with padding pages", 0x6770, mixedHeaders, mixedAudio},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(Convert(VorbisWave(row.data, 1, 22050, frames, row.tag, row.extra)), reference);
    }
    EXPECT_TRUE(env.dialogs.boxes.empty());
}

TEST_F(Decoding, DamagedVorbisNeverReadsPastItsData) {
    MakeVorbis(2, 44100, 1.0);
    // Cut in the middle of a page, and a page with a damaged body: decoding stops or skips.
    std::vector<uint8_t> cut(ogg.begin(), ogg.begin() + static_cast<long>(ogg.size() / 2));
    std::vector<uint8_t> damaged = ogg;
    for (size_t i = damaged.size() / 2; i < damaged.size() / 2 + 200; ++i)
        damaged[i] ^= 0xA5;
    for (const auto& data : {cut, damaged}) {
        const auto decoded = Convert(VorbisWave(data, 2, 44100, frames));
        EXPECT_LE(decoded.size(), reference.size() + 4096);
        EXPECT_EQ(decoded.size() % 4, 0u);
    }
}

TEST_F(Decoding, StreamedChunksEqualTheWholeConversionAndStopAtThePcmSize) {
    MakeVorbis(2, 44100, 2.5);
    FakeSound sound;
    // The announced length is shorter than the stream: the last chunk is cut there.
    const uint32_t announced = frames - 1000;
    CACM acm;
    platform::PcmFormat pcm;
    ASSERT_TRUE(acm.OpenImage(VorbisWave(ogg, 2, 44100, announced)));
    ASSERT_TRUE(acm.GetFormat(pcm));
    ASSERT_TRUE(acm.ReadData());
    ASSERT_TRUE(acm.PrepareStream(176400));
    ASSERT_TRUE(acm.OpenStream());
    std::unique_ptr<platform::SoundBuffer> buffer;
    ASSERT_EQ(sound.device->CreateBuffer(pcm, acm.GetPcmSize() + 4000, buffer), 0u);
    // Fill the spare tail so that a write past the PCM size would show.
    const std::vector<uint8_t> marks(4000, 0xEE);
    buffer->Write(acm.GetPcmSize(), marks.data(), 4000);
    uint32_t offset = 0, produced = 0, chunks = 0;
    do {
        ASSERT_TRUE(acm.DecodeNext(buffer.get(), offset, produced));
        EXPECT_LE(produced, 176400u);
        offset += produced;
        ++chunks;
    } while (produced > 0 && chunks < 100);
    EXPECT_EQ(offset, reference.size()); // produced counts are not cut
    EXPECT_EQ(chunks, 4u);               // 2.5 s in 1 s chunks, then the empty one
    std::vector<int16_t> pcmSamples(buffer->Size() / 2);
    // Read the buffer back by rendering it: at 44.1 kHz the mixer passes samples through.
    buffer->Play(false);
    std::vector<int16_t> mixed(2 * (buffer->Size() / 4));
    sound.device->Render(mixed.data(), buffer->Size() / 4);
    const auto theirs = AsSamples(reference);
    for (size_t at : {size_t{0}, size_t{100000}, size_t{announced * 2 - 1}})
        EXPECT_EQ(mixed[at], theirs[at]) << "sample " << at;
    EXPECT_EQ(mixed[announced * 2], static_cast<int16_t>(0xEEEE)); // beyond: untouched
    ASSERT_TRUE(acm.CloseStream());
}

TEST_F(Decoding, VorbisNeedsTheRegisteredCodec) {
    MakeVorbis(1, 22050, 0.3);
    codec.Release();
    EXPECT_TRUE(Convert(VorbisWave(ogg, 1, 22050, frames)).empty());
    ASSERT_EQ(env.dialogs.boxes.size(), 1u);
    EXPECT_NE(env.dialogs.boxes[0].text.find("(140)\nACMERR_NOTPOSSIBLE"), std::string::npos);
    ASSERT_TRUE(codec.Load("Vorbis.acm"));
    EXPECT_EQ(Convert(VorbisWave(ogg, 1, 22050, frames)), reference);
}

TEST(VorbisPages, OnlyWholePagesOfTheFirstVorbisStreamAreKept) {
    EXPECT_TRUE(platform::FirstVorbisStreamPages({}).empty());
    const std::vector<uint8_t> junk{'O', 'g', 'g', 'S', 0, 2, 1, 2, 3};
    EXPECT_TRUE(platform::FirstVorbisStreamPages(junk).empty());
}

} // namespace
