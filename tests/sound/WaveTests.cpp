// WAVE files built byte by byte: what opens, what decodes, and which box a bad file shows.
#include "data/CArcFile.h"
#include "sound/CACM.h"
#include "sound/CWave.h"
#include "sound/SoundErrors.h"
#include "tests/sound/SoundFixtures.h"

#include <gtest/gtest.h>

using namespace sound_fixtures;

namespace {

// Eight samples, so 16 bytes, or four frames when read as 16-bit stereo. The 16 decoded bytes
// expected in the table and the matching Fact(4) follow from this length.
const std::vector<uint8_t> kData = Pcm16({100, -100, 200, -200, 300, -300, 400, -400});

// Passing an extra size of 0 makes the body 18 bytes: the 16 of the record plus a zero size field.
// Tests that need the 16-byte form call FormatBody without that argument.
std::vector<uint8_t> Fmt(uint16_t tag = 1, uint16_t channels = 2, uint32_t rate = 44100,
                         uint16_t bits = 16) {
    return Chunk("fmt ", FormatBody(tag, channels, rate, bits, 0));
}

// One row of the table. A row either decodes to some bytes and has site 0, or gives 0 bytes and
// names a site; the test loop relies on this pairing.
struct WaveCase {
    const char* what;
    std::vector<uint8_t> file;
    uint32_t decodedBytes; // 0: the file is refused
    // Compared with the number in parentheses on the first line of the box, so it changes whenever
    // the reporting place gets another number.
    int site;              // the box shown for a refused file; 0 for none
};

std::vector<WaveCase> Cases() {
    // The size fields are written before the cut, so the data chunk still announces 16 bytes while
    // only 13 are left.
    std::vector<uint8_t> truncated = Riff({Fmt(), Chunk("data", kData)});
    truncated.resize(truncated.size() - 3);
    // Here nothing is cut: the 16 bytes are all there, but the chunk header claims 1000.
    std::vector<uint8_t> shortData = Riff({Fmt(), Chunk("data", kData, true, 1000)});
    const std::vector<uint8_t> plain = FormatBody(1, 2, 44100, 16);
    // Three bytes, which is one mono sample and a stray byte. The row that uses them expects only
    // the whole sample, 2 bytes.
    std::vector<uint8_t> odd = Pcm16({7});
    odd.push_back(1);
    // Some sizes are worked out from the layout. A RIFF size of 4 + 26 covers the WAVE id and the
    // format chunk (8 header bytes and 18 of body), so the form ends exactly where the data chunk
    // starts. Three samples in stereo are 6 bytes, of which one whole frame of 4 is decoded. The
    // format chunk with extra bytes announces 40 of them but carries 2.
    return {
        {"plain 16-bit stereo", Riff({Fmt(), Chunk("data", kData)}), 16, 0},
        {"format chunk of 16 bytes",
         Riff({Chunk("fmt ", FormatBody(1, 2, 44100, 16)), Chunk("data", kData)}), 16, 0},
        {"format chunk of 14 bytes",
         Riff({Chunk("fmt ", std::vector<uint8_t>(plain.begin(), plain.begin() + 14)),
               Chunk("data", kData)}),
         0, 167},
        {"odd-sized chunk before the format, with its pad byte",
         Riff({Chunk("LIST", {1, 2, 3}), Fmt(), Chunk("data", kData)}), 16, 0},
        {"odd-sized data chunk at the end without its pad byte",
         Riff({Fmt(1, 1, 8000, 16), Chunk("data", odd, false)}), 2, 0},
        {"fact chunk of 4 bytes", Riff({Fmt(), Fact(4), Chunk("data", kData)}), 16, 0},
        {"fact chunk of 8 bytes",
         Riff({Fmt(), Chunk("fact", {4, 0, 0, 0, 0, 0, 0, 0}), Chunk("data", kData)}), 0, 211},
        {"absurd fact count", Riff({Fmt(), Fact(0xFFFFFFF0u), Chunk("data", kData)}), 0, 132},
        {"not RIFF",
         [] {
             auto f = Riff({Fmt(), Chunk("data", kData)});
             f[0] = 'X';
             return f;
         }(),
         0, 138},
        {"RIFF but not WAVE",
         [] {
             auto f = Riff({Fmt(), Chunk("data", kData)});
             // The form type follows the 4-byte id and the 4-byte size, so this turns WAVE into
             // AAVE and leaves RIFF intact.
             f[8] = 'A';
             return f;
         }(),
         0, 138},
        {"shorter than a RIFF header", {'R', 'I', 'F', 'F', 4, 0}, 0, 131},
        // The chunks are searched up to the end of the RIFF form or of the file, whichever
        // comes first; what a chunk needs must lie inside the file.
        {"RIFF size past the end of the file", Riff({Fmt(), Chunk("data", kData)}, 5000), 16, 0},
        {"RIFF size of a streaming writer", Riff({Fmt(), Chunk("data", kData)}, 0xFFFFFFFFu), 16,
         0},
        {"a chunk after the data runs past the file",
         Riff({Fmt(), Chunk("data", kData), Chunk("LIST", {1, 2, 3, 4}, true, 5000)}), 16, 0},
        {"the same with a RIFF size of a streaming writer",
         Riff({Fmt(), Chunk("data", kData), Chunk("LIST", {1, 2}, true, 0xFFFFFFF0u)}, 0xFFFFFFFFu),
         16, 0},
        {"data beyond the end of the RIFF form are not searched",
         Riff({Fmt(), Chunk("data", kData)}, 4 + 26), 0, 259},
        {"data cut short by the end of the file", truncated, 0, 292},
        {"data size past the end of the file", shortData, 0, 292},
        {"format chunk cut short by the end of the file",
         Riff({Chunk("fmt ", std::vector<uint8_t>(plain.begin(), plain.begin() + 10), true, 16)}),
         0, 176},
        {"fact chunk cut short by the end of the file",
         Riff({Fmt(), Chunk("data", kData), Chunk("fact", {1, 2}, true, 4)}), 0, 219},
        {"chunk size near 4 GiB before the format",
         Riff({Chunk("junk", {}, true, 0xFFFFFFF8u), Fmt()}), 0, 162},
        {"no format chunk", Riff({Chunk("data", kData)}), 0, 162},
        {"extra bytes past the format chunk",
         Riff({Chunk("fmt ", FormatBody(1, 2, 44100, 16, 40, {1, 2})), Chunk("data", kData)}), 0,
         195},
        {"no data chunk", Riff({Fmt()}), 0, 259},
        {"no channels", Riff({Fmt(1, 0), Chunk("data", kData)}), 0, 140},
        {"three channels", Riff({Fmt(1, 3), Chunk("data", kData)}), 0, 140},
        {"rate 0", Riff({Fmt(1, 2, 0), Chunk("data", kData)}), 0, 140},
        {"12-bit samples", Riff({Fmt(1, 2, 44100, 12), Chunk("data", kData)}), 0, 140},
        {"block align 0",
         Riff({Chunk("fmt ", FormatBody(1, 2, 44100, 16, 0, {}, 0)), Chunk("data", kData)}), 0,
         140},
        {"unknown codec", Riff({Fmt(0x55), Chunk("data", kData)}), 0, 140},
        {"Vorbis without its codebook header", Riff({Fmt(0x6751), Chunk("data", kData)}), 0, 140},
        {"Vorbis data that is not Vorbis", Riff({Fmt(0x674F), Chunk("data", kData)}), 0, 180},
        {"data length not a whole frame", Riff({Fmt(), Chunk("data", Pcm16({1, 2, 3}))}), 4, 0},
    };
}

// Registers Vorbis for each test, so that the row with false Vorbis data gets as far as box 180
// instead of the 140 shown when the codec is missing. The registration lives outside the fixture
// object, so TearDown has to take it back.
class WaveParsing : public ::testing::Test {
protected:
    void SetUp() override { SetVorbisRegistered(true); }
    void TearDown() override { SetVorbisRegistered(false); }
    testing_support::RecordedEnvironment env;
};

TEST_F(WaveParsing, FilesAreDecodedOrRefusedWithTheirBox) {
    for (const WaveCase& c : Cases()) {
        SCOPED_TRACE(c.what);
        // The recorder is shared by all rows; without clearing it, the count of exactly one box
        // would include those of earlier rows.
        env.dialogs.Clear();
        CACM acm;
        platform::PcmFormat pcm;
        uint32_t produced = 0;
        // The chain stops at the first step that fails, so a later step cannot add a second box
        // for the same file.
        const bool ok = acm.OpenImage(c.file) && acm.GetFormat(pcm) && acm.ConvertAll(produced);
        EXPECT_EQ(ok ? produced : 0u, c.decodedBytes);
        if (c.site == 0) {
            EXPECT_TRUE(env.dialogs.boxes.empty());
            continue;
        }
        ASSERT_EQ(env.dialogs.boxes.size(), 1u);
        EXPECT_EQ(env.dialogs.boxes[0].caption, "MMSystem Error");
        // Only the start of the text is compared, for example "MMSystem (138)" and the line break;
        // the error name after it is left open here.
        const std::string head = "MMSystem (" + std::to_string(c.site) + ")\n";
        EXPECT_EQ(env.dialogs.boxes[0].text.substr(0, head.size()), head);
        EXPECT_FALSE(env.dialogs.boxes[0].ownedByMainWindow);
    }
}

TEST_F(WaveParsing, ReadersNeverLeaveTheFile) {
    CWave wave;
    ASSERT_TRUE(wave.OpenImage(Riff({Fmt(), Chunk("data", kData)})));
    uint8_t record[40];
    // The refused read must not spoil the reader: the same record is then read with its true
    // length.
    EXPECT_FALSE(wave.ReadFormat(record, 19)); // the record has only 18 bytes
    EXPECT_TRUE(wave.ReadFormat(record, 18));
    uint32_t size = 0;
    ASSERT_TRUE(wave.FindData(size));
    EXPECT_EQ(size, 16u);
    uint8_t data[32];
    EXPECT_TRUE(wave.Read(data, 10));
    // After 10 of the 16 bytes, a request for 7 has to fail as a whole and consume nothing, or the
    // following read of 6 could not succeed.
    EXPECT_FALSE(wave.Read(data, 7)); // only 6 bytes remain
    EXPECT_TRUE(wave.Read(data, 6));
}

TEST_F(WaveParsing, FormatChunkOf16BytesHasNoExtraBytesAndFactIsReadAfterIt) {
    CWave wave;
    ASSERT_TRUE(wave.OpenImage(
        Riff({Fact(99), Chunk("fmt ", FormatBody(1, 1, 8000, 8)), Fact(12), Chunk("data", {})})));
    uint8_t record[18];
    // Asks for 18 bytes although the chunk holds 16. The missing extra-size field has to come back
    // as zero, and the stored record has the full 18 bytes too.
    ASSERT_TRUE(wave.ReadFormat(record, 18));
    EXPECT_EQ(record[16] | record[17] << 8, 0);
    EXPECT_EQ(wave.FormatRecord().size(), 18u);
    EXPECT_EQ(wave.GetFactCount(), 12u); // the one before the format chunk is not looked at
}

TEST_F(WaveParsing, LooseFileWinsOverTheSoundArchiveAndMissingFilesShowNoBox) {
    testing_support::TempGameFolder folder;
    // The lengths tell the sources apart: four mono samples decode to 8 bytes from the loose file,
    // two to 4 bytes from the archive.
    const auto loose = PcmWave({1, 2, 3, 4}, 1, 8000, false);
    const auto packed = PcmWave({9, 9}, 1, 8000, false);
    folder.Write("wav/both.wav", loose);
    // An archive of two entries, in the layout of the data archives.
    std::vector<uint8_t> arc(16 + 64, 0);
    arc[0] = 2;
    // Fills the 32-byte slot i, after the 16-byte header, with offset, size and name, then appends
    // the body. The offset must be taken before the insert: the first body starts at 16 + 64 = 80,
    // and the second at 130, because a packed file is 50 bytes long. A name has 24 bytes, and the
    // zero fill ends it.
    auto entry = [&arc](size_t i, const char* name, const std::vector<uint8_t>& body) {
        const uint32_t offset = static_cast<uint32_t>(arc.size());
        std::memcpy(&arc[16 + 32 * i], &offset, 4);
        const uint32_t size = static_cast<uint32_t>(body.size());
        std::memcpy(&arc[16 + 32 * i + 4], &size, 4);
        std::memcpy(&arc[16 + 32 * i + 8], name, std::strlen(name));
        arc.insert(arc.end(), body.begin(), body.end());
    };
    entry(0, "both.wav", packed);
    entry(1, "only.wav", packed);
    folder.Write("wav.dat", arc);
    CArcFile archive;
    ASSERT_TRUE(archive.Open("wav.dat", false));
    // The global keeps a plain pointer to a local archive, so it is reset at the end of the test,
    // before the archive is destroyed.
    EngineObjects.SoundArchive = &archive;

    struct Row {
        const char* name;
        bool found;
        uint32_t bytes;
    };
    for (const Row& row : {Row{"wav\\both.wav", true, 8}, Row{"wav\\only.wav", true, 4},
                           Row{"wav\\none.wav", false, 0}}) {
        SCOPED_TRACE(row.name);
        CACM acm;
        platform::PcmFormat pcm;
        uint32_t produced = 0;
        ASSERT_EQ(acm.Open(row.name), row.found);
        if (row.found) {
            ASSERT_TRUE(acm.GetFormat(pcm));
            ASSERT_TRUE(acm.ConvertAll(produced));
            EXPECT_EQ(produced, row.bytes);
        }
    }
    // Nothing clears the recorder between the rows, so this one check covers all three, including
    // the name found in neither place.
    EXPECT_TRUE(env.dialogs.boxes.empty());
    EngineObjects.SoundArchive = nullptr;
}

TEST(SoundErrorTexts, NamesCodesAndSites) {
    struct Row {
        bool directSound;
        uint32_t code;
        const char* text;
    };
    const Row rows[] = {
        {false, 0x10A, "MMSystem (5)\nMMIOERR_UNBUFFERED : 0x0000010A"},
        {false, 512, "MMSystem (5)\nACMERR_NOTPOSSIBLE : 0x00000200"},
        {true, 0x88780078, "MMSystem (5)\nDSERR_NODRIVER : 0x88780078"},
        {true, 0x80070057, "MMSystem (5)\nDSERR_INVALIDPARAM : 0x80070057"},
    };
    for (const Row& row : rows) {
        const std::string name =
            row.directSound ? DirectSoundErrorName(row.code) : MMSystemErrorName(row.code);
        // The expected texts show that only the last part of the path is kept and that the code is
        // padded to eight hex digits: 512 becomes 0x00000200.
        EXPECT_EQ(FormatSoundError("C:\\x\\MMSystem", 5, name, row.code), row.text);
    }
    // A code of the system's own range has its own text; anything else is undefined.
    EXPECT_NE(MMSystemErrorName(1), MMSystemErrorName(0x7777));
    EXPECT_EQ(MMSystemErrorName(0x7777), testing_support::Sj("未定義のエラー"));
    // Code 1 has its own text in the MMSystem table but none here, so the two lookups must stay
    // separate.
    EXPECT_EQ(DirectSoundErrorName(1), testing_support::Sj("未定義のエラー"));
}

TEST(SoundErrorTexts, DirectSoundBoxIsOwnedByTheMainWindowWhenAsked) {
    // Declared before the call so that the box is recorded; this test has no fixture to provide
    // it.
    testing_support::RecordedEnvironment env;
    ShowDirectSoundError(true, "DSOUND", 131, 0x88780064);
    ASSERT_EQ(env.dialogs.boxes.size(), 1u);
    EXPECT_EQ(env.dialogs.boxes[0].caption, "DirectSound Error");
    EXPECT_EQ(env.dialogs.boxes[0].text, "DSOUND (131)\nDSERR_BADFORMAT : 0x88780064");
    // The opposite of the boxes for refused WAVE files, which are expected to have no owner.
    EXPECT_TRUE(env.dialogs.boxes[0].ownedByMainWindow);
}

} // namespace
