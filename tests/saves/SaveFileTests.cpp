// Save files: written whole by safe replacement, read back only when sound, and the scene of
// the saved page rebuilt on the screen objects after a load.
#include "platform/GameFolder.h"
#include "tests/stage/StageFixture.h"

#include <sys/resource.h>

#include <cmath>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

// Builds a scene by running script text, has the interpreter save it, and compares the file, the
// live record and the screen objects with copies taken earlier. The tests share the record behind
// `state`, on which the interpreter runs, and `folder`, where scripts, pictures and save files
// lie. MakeScene normally comes first, since it both draws the scene and fills the record. Damaged
// files are made either by editing raw bytes or by editing a copied record and computing its
// checksum anew, which lets a load get past the checksum to the check under test. Before loading,
// the tests usually change the screen or the record, so that a load which did nothing could not
// pass.
extern "C" const char* __lsan_default_suppressions() {
    // LeakSanitizer finds this hook by its name, which is why it has C linkage. A leak whose stack
    // passes through a module matching this pattern is left out of the report; other leaks still
    // fail the run.
    return "leak:libfontconfig.so\n";
}

namespace {

using stage_test::StageTest;
using testing_support::Sj;
namespace fs = std::filesystem;

// A save file is the raw image of the record, so this is also the exact file size: one byte less
// or more must be refused on load.
constexpr size_t kSize = sizeof(tagSAVE_DATA);

// The defaulted comparison goes member by member, so two scenes compare with one EXPECT_EQ on
// vectors of these. Brightness and scale are not part of it; tests that depend on them must ask
// the object itself.
struct ObjectLook {
    bool ready;
    int32_t x, y, width, height, opacity, frame;
    uint8_t visible;
    bool operator==(const ObjectLook&) const = default;
};

// Holds what the save tests need in common: pictures, two scripts, byte access to files and
// record, and the lookup of error boxes. Add a picture or script here when a new scene uses one.
class Saves : public StageTest {
protected:
    // The scripts must really exist in the folder, because a load refuses a record whose script
    // file is not there. "other" is the picture with which tests leave the saved scene before they
    // load.
    Saves() {
        Bmp("room", 800, 600, 0xFF204060);
        Bmp("girl", 200, 400, 0xFFC08040);
        Bmp("sky", 800, 600, 0xFF8080FF);
        Bmp("other", 800, 600, 0xFF000000);
        folder.Write("scr/main.scr", "N\r\nline one\r\nline two\r\n");
        folder.Write("scr/next.scr", "N\r\nanother\r\n");
    }

    // A page showing a background, a character and a back overlay, recorded in the backlog
    // as completed, in story mode on the script "main".
    void MakeScene() {
        // The scene is drawn before the fields below are set by hand, so nothing the script
        // commands write can overwrite those values.
        ASSERT_TRUE(Run("bg1 room\r\nsp 2 girl FADE_NONE\r\nsp -1 sky FADE_SET"));
        CopyName(state->ScriptName, "main");
        // The values differ so that a mix-up shows. Flag 1500 is a global flag, which loading a
        // numbered save leaves as it runs; flag 2030 lies in F2021-F2047, which loading the system
        // save leaves as it runs.
        state->Variables[3] = 77;
        state->Flags[10] = 5;
        state->Flags[1500] = 6;
        state->Flags[2030] = 7;
        CopyName(state->BgmName, "theme");
        CopyName(state->SeBgmName, "rain");
        state->SeBgmLoop = 1;
        state->CurrentWindow.Y = 450;
        state->CurrentWindow.H = 150;
        script.StoryMode = 1;
        // The two calls together must fill one entry of the ring: later tests find this page both
        // in Log[0] and in the slot before LogWriteIndex.
        ASSERT_TRUE(script.RecordBacklogEntry(false, "page", false));
        ASSERT_TRUE(script.RecordBacklogEntry(false, "page", true));
    }

    std::string Native(const std::string& name) const { return folder.Path() + "/" + name; }

    // A file that cannot be opened gives an empty vector, not an error. Tests therefore check the
    // size before they copy a record out of the result.
    std::vector<uint8_t> FileBytes(const std::string& name) const {
        std::ifstream in(Native(name), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // Opening truncates the file, so a shortened edit leaves no tail of the old content. The
    // stream is a temporary that closes at the end of the statement, so the bytes are on file
    // before the next load opens it.
    void WriteBytes(const std::string& name, const std::vector<uint8_t>& bytes) const {
        std::ofstream(Native(name), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }
    // Returns a copy, so a snapshot stays as it was while the record goes on changing.
    std::vector<uint8_t> StateBytes() const {
        const auto* p = reinterpret_cast<const uint8_t*>(state.get());
        return {p, p + kSize};
    }

    // The error boxes shown, as their text.
    std::vector<std::string> Boxes() const {
        std::vector<std::string> out;
        for (const auto& b : env.dialogs.boxes)
            out.push_back(b.text);
        return out;
    }
    // Site and message must stand in the same box: site 9884 is searched as "(9884)". The message
    // goes through Sj because the box text is kept in the game's encoding, not in that of this
    // source.
    bool BoxShown(int site, const char* message) const {
        for (const auto& text : Boxes())
            if (text.find("(" + std::to_string(site) + ")") != std::string::npos &&
                text.find(Sj(message)) != std::string::npos)
                return true;
        return false;
    }

    // The order of the numbers fixes the index in the result: index 0 is object 0, index 1 is
    // object 2 and index 5 is object 12. Inserting a number shifts the indices that tests use.
    std::vector<ObjectLook> SlotObjects() {
        std::vector<ObjectLook> out;
        for (int32_t n : {0, 2, 4, 6, 10, 12, 14, 16, 18}) {
            CDIBSprite& o = Object(n);
            out.push_back({o.IsReady(), o.GetX(), o.GetY(), o.GetWidth(), o.GetHeight(),
                           o.GetOpacity(), o.GetFrame(), o.IsVisible()});
        }
        return out;
    }

    // No temporary file of a replacement is left behind.
    int FilesInFolder() const {
        // Only regular files directly in the folder count, one each; subfolders such as "scr" and
        // what lies in them do not. A leftover temporary file beside the saves would raise the
        // number.
        int n = 0;
        for (const auto& e : fs::directory_iterator(folder.Path()))
            n += e.is_regular_file();
        return n;
    }
};

TEST_F(Saves, EachSaveNumberRoundTripsByteForByte) {
    MakeScene();
    // 800 is the number the quick save uses and 900 the one of the automatic save at a choice.
    // They must follow the same format as the ordinary slots.
    for (int32_t n : {1, 44, 800, 900}) {
        SCOPED_TRACE(n);
        char name[16];
        // The number is padded to three digits, 1 giving "Save001.dat"; that is 11 characters and
        // the terminator, within the 16.
        std::snprintf(name, sizeof name, "Save%03d.dat", n);
        const std::vector<uint8_t> before = StateBytes();
        ASSERT_TRUE(script.SaveGame(n));
        // Saving leaves the live record alone.
        EXPECT_EQ(StateBytes(), before);

        std::vector<uint8_t> file = FileBytes(name);
        ASSERT_EQ(file.size(), kSize);
        tagSAVE_DATA written;
        // Copying into a real record avoids reading fields through a byte buffer that need not be
        // aligned for them. The cast to void* marks the raw copy over a class object as intended.
        std::memcpy(static_cast<void*>(&written), file.data(), kSize);
        // The unary plus makes a plain value of the field, so the macro does not bind a reference
        // to the record's member.
        EXPECT_EQ(+written.Checksum, ComputeChecksum(written));
        EXPECT_EQ(+written.Version, kSaveVersion);
        // Everything after the checksum is the live record (its slots agree with the page).
        EXPECT_EQ(std::memcmp(file.data() + 4, before.data() + 4, kSize - 4), 0);

        // The running game moves on; the load brings back the file's record, except the
        // global flags, which keep their running value, and the newest page, which is dropped
        // to be recorded again.
        state->Variables[3] = 1;
        state->Flags[10] = 0;
        state->Flags[1500] = 99;
        state->Flags[2030] = 0;
        ASSERT_TRUE(Run("bg1 other"));
        script.StoryMode = 1;
        ASSERT_TRUE(script.LoadGame(n, false)) << ::testing::PrintToString(Boxes());
        tagSAVE_DATA expected;
        std::memcpy(static_cast<void*>(&expected), file.data(), kSize);
        expected.Flags[1500] = 99;
        // Plain subtraction works only because the saved write index is above 0 here. At 0 the
        // load would give 255, not -1, since the index wraps within the ring.
        expected.LogWriteIndex = written.LogWriteIndex - 1;
        expected.LogCount = written.LogCount - 1;
        const auto* e = reinterpret_cast<const uint8_t*>(&expected);
        const std::vector<uint8_t> now = StateBytes();
        // Comparing byte by byte makes a failure name the offset in the record, from which the
        // field can be found, instead of printing two whole buffers.
        for (size_t i = 0; i < kSize; ++i)
            ASSERT_EQ(now[i], e[i]) << "byte " << i;
        EXPECT_STREQ(script.ScriptPath, "scr\\main.scr");
        EXPECT_EQ(InGame, 1);
        EXPECT_TRUE(Boxes().empty());

        // Back to the saved page for the next number.
        ASSERT_TRUE(script.RecordBacklogEntry(false, "page", true));
    }
}

TEST_F(Saves, TheSystemSaveHoldsTheLiveGameAndReadsBackKeepingEngineFlags) {
    MakeScene();
    // The live game, not the record the interpreter runs on.
    std::memcpy(static_cast<void*>(&SaveData), state.get(), kSize);
    // From here the two records differ: `state` holds 1 and SaveData still holds 77. Reading 77
    // back below proves that SaveData was the one written.
    state->Variables[3] = 1;
    EXPECT_EQ(script.CmdFlagUpdate(false), 1);
    std::vector<uint8_t> file = FileBytes("Save000.dat");
    ASSERT_EQ(file.size(), kSize);
    const auto* live = reinterpret_cast<const uint8_t*>(&SaveData);
    EXPECT_EQ(std::memcmp(file.data() + 4, live + 4, kSize - 4), 0);
    // Unlike SaveGame, which leaves the live record untouched, this path leaves the new checksum
    // in SaveData as well.
    EXPECT_EQ(SaveData.Checksum, ComputeChecksum(SaveData));

    // The file holds 77, 6 and 7 for these fields. The first two must come back, so here even
    // global flag 1500 is taken from the file, while flag 2030 must stay 42.
    SaveData.Variables[3] = 0;
    SaveData.Flags[1500] = 0;
    SaveData.Flags[2030] = 42;
    script.LoadSystemSave();
    EXPECT_EQ(+SaveData.Variables[3], 77);
    EXPECT_EQ(+SaveData.Flags[1500], 6);
    EXPECT_EQ(+SaveData.Flags[2030], 42); // F2021-F2047 stay as they run
    EXPECT_TRUE(Boxes().empty());

    // A damaged system save is reported and leaves a fresh record, not an all-zero one.
    file[100] ^= 1;
    WriteBytes("Save000.dat", file);
    script.LoadSystemSave();
    EXPECT_TRUE(BoxShown(508, "セーブデータが壊れています"));
    EXPECT_EQ(+SaveData.Version, kSaveVersion);
    EXPECT_EQ(+SaveData.Variables[3], 0);
    // The flags that stay as they run survive the refused load too: the record is made fresh
    // around them.
    EXPECT_EQ(+SaveData.Flags[2030], 42);
}

// The file grows only up to a limit, as on a full disk; SIGXFSZ is ignored so that the write
// fails instead of ending the process.
class FileSizeLimit {
public:
    // The signal is ignored before the limit is lowered, so no write can meet the limit while the
    // default action still ends the process. The limit holds for the whole process, so keep the
    // object's scope down to the save under test.
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &old_);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        // Copying the old limits keeps the hard limit as it was. Only the soft one is lowered, and
        // a process may raise that again up to the hard limit without privileges.
        rlimit limit = old_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Undone in reverse order: the limit goes back up while the signal is still ignored.
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }

private:
    rlimit old_{};
    void (*oldHandler_)(int) = nullptr;
};

TEST_F(Saves, AFailedWriteKeepsTheOldFileAndIsReported) {
    MakeScene();
    ASSERT_TRUE(script.SaveGame(3));
    const std::vector<uint8_t> old = FileBytes("Save003.dat");
    const int files = FilesInFolder();
    // Makes the record differ from the file on disk, so a replaced file could not pass for the old
    // one.
    state->Variables[3] = 12345;

    {
        // The limit has to stay below kSize, or the save would fit and succeed. It is far above 0,
        // so the write starts well and breaks off partway.
        FileSizeLimit full(100000);
        EXPECT_FALSE(script.SaveGame(3));
    }
    EXPECT_TRUE(BoxShown(9837, "セーブできませんでした"));
    EXPECT_EQ(FileBytes("Save003.dat"), old);
    EXPECT_EQ(FilesInFolder(), files);

    // A folder that cannot be written to at all.
    env.dialogs.Clear();
    // The checks read through folder.Path(), which this does not change. The failing save is
    // tested with EXPECT, not ASSERT, so the line that sets the game folder back is reached in
    // either case.
    platform::SetGameFolder(folder.Path() + "/no/such/folder");
    EXPECT_FALSE(script.SaveGame(3));
    platform::SetGameFolder(folder.Path());
    EXPECT_TRUE(BoxShown(9837, "セーブできませんでした"));
    EXPECT_EQ(FileBytes("Save003.dat"), old);

    // The quick save announces nothing when the save failed.
    env.dialogs.Clear();
    {
        // The request only notes the quick save and ProcessPendingRequest carries it out, so the
        // limit has to cover both calls.
        FileSizeLimit full(1000);
        ASSERT_TRUE(script.RequestQuickSave());
        // The result tells whether a load replaced the running game, not whether the save worked:
        // it is 0 after a failed save just as after a good one.
        EXPECT_EQ(script.ProcessPendingRequest(), 0);
    }
    EXPECT_TRUE(BoxShown(9837, "セーブできませんでした"));
    EXPECT_FALSE(fs::exists(Native("Save800.dat")));
}

TEST_F(Saves, ADamagedSaveIsRefusedAndChangesNothing) {
    MakeScene();
    ASSERT_TRUE(script.SaveGame(5));
    const std::vector<uint8_t> good = FileBytes("Save005.dat");

    using Edit = std::function<void(std::vector<uint8_t>&, tagSAVE_DATA&)>;
    // An edit gets both the raw bytes and a record. With fixChecksum false, changes to the record
    // are dropped; with it true, the record replaces the bytes. An edit on the side that is not
    // used would test nothing.
    struct Case {
        const char* what;
        Edit edit;
        bool fixChecksum; // the edit is made on the record and the checksum made right again
        int site;
        const char* message;
    };
    const char* broken = "セーブデータが壊れています";
    // The first seven cases leave size or checksum wrong. The others carry a right checksum, so
    // they reach the checks of the contents. The wrong version alone has its own site, 9889, and
    // its own message.
    const Case cases[] = {
        {"short", [](auto& b, auto&) { b.pop_back(); }, false, 9884, broken},
        {"cut in half", [](auto& b, auto&) { b.resize(b.size() / 2); }, false, 9884, broken},
        {"empty", [](auto& b, auto&) { b.clear(); }, false, 9884, broken},
        {"long", [](auto& b, auto&) { b.push_back(0); }, false, 9884, broken},
        {"a byte after the checksum", [](auto& b, auto&) { b[4] ^= 0x40; }, false, 9884, broken},
        {"the last byte", [](auto& b, auto&) { b.back() ^= 1; }, false, 9884, broken},
        {"the checksum", [](auto& b, auto&) { b[0] ^= 1; }, false, 9884, broken},
        {"version 999", [](auto&, auto& r) { r.Version = 999; }, true, 9889,
         "セーブデータのバージョンが違います"},
        {"script name without end",
         [](auto&, auto& r) { std::memset(r.ScriptName, 'a', sizeof r.ScriptName); }, true, 9884,
         broken},
        {"script name leaving the folder",
         [](auto&, auto& r) { CopyName(r.ScriptName, "..\\..\\main"); }, true, 9884, broken},
        {"script that is not there", [](auto&, auto& r) { CopyName(r.ScriptName, "gone"); }, true,
         9884, broken},
        {"empty script name", [](auto&, auto& r) { r.ScriptName[0] = 0; }, true, 9884, broken},
        {"layer name without end",
         [](auto&, auto& r) { std::memset(r.LayerName[2], 'b', sizeof r.LayerName[2]); }, true,
         9884, broken},
        {"layer name leaving the folder",
         [](auto&, auto& r) { CopyName(r.LayerName[0], "..\\..\\etc\\passwd"); }, true, 9884,
         broken},
        {"backlog layer name without end",
         [](auto&, auto& r) {
             // The newest page lies just before the write index. The mask keeps the slot within
             // the 256 entries: for a write index of 0, -1 & 255 is 255.
             std::memset(r.Log[(r.LogWriteIndex - 1) & 255].LayerName[1], 'c', 32);
         },
         true, 9884, broken},
        {"sound name leaving the folder",
         [](auto&, auto& r) { CopyName(r.BgmName, "..\\..\\bgm"); }, true, 9884, broken},
        {"negative backlog count", [](auto&, auto& r) { r.LogCount = -5; }, true, 9884, broken},
        {"backlog count past the ring", [](auto&, auto& r) { r.LogCount = 1000; }, true, 9884,
         broken},
        {"zoom not a number", [](auto&, auto& r) { r.LayerZoomX[2] = std::nanf(""); }, true, 9884,
         broken},
    };

    // Each case starts again from the good bytes, so the damage does not add up and one case
    // cannot hide another.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        env.dialogs.Clear();
        std::vector<uint8_t> bytes = good;
        tagSAVE_DATA record;
        std::memcpy(static_cast<void*>(&record), good.data(), kSize);
        c.edit(bytes, record);
        // The checksum is computed after the edit, since it covers the edited fields.
        if (c.fixChecksum) {
            record.Checksum = ComputeChecksum(record);
            std::memcpy(bytes.data(), &record, kSize);
        }
        WriteBytes("Save005.dat", bytes);

        // The game running meanwhile shows another scene on another script.
        ClearScreenObjects();
        ASSERT_TRUE(Run("bg1 other"));
        script.StoryMode = 1;
        const std::vector<uint8_t> live = StateBytes();
        const std::vector<ObjectLook> scene = SlotObjects();
        // Position and size belong to the script text in memory. If the refused load had already
        // read in the saved script, these would show it even with the record unchanged.
        const int32_t position = script.Position;
        const int32_t size = script.Size;

        EXPECT_FALSE(script.LoadGame(5, false));
        EXPECT_EQ(Boxes().size(), 1u);
        EXPECT_TRUE(BoxShown(c.site, c.message)) << ::testing::PrintToString(Boxes());
        // Compared inside EXPECT_TRUE so that a failure does not print two buffers of the record's
        // full size.
        EXPECT_TRUE(StateBytes() == live);
        EXPECT_EQ(SlotObjects(), scene);
        EXPECT_EQ(script.Position, position);
        EXPECT_EQ(script.Size, size);
    }

    // A later version loads, and a missing file names itself.
    tagSAVE_DATA record;
    std::memcpy(static_cast<void*>(&record), good.data(), kSize);
    // The version check is no test for equality with one number: 999 is refused above, while 1001
    // has to load.
    record.Version = 1001;
    record.Checksum = ComputeChecksum(record);
    WriteBytes("Save005.dat", std::vector<uint8_t>(reinterpret_cast<uint8_t*>(&record),
                                                   reinterpret_cast<uint8_t*>(&record) + kSize));
    env.dialogs.Clear();
    EXPECT_TRUE(script.LoadGame(5, false));
    EXPECT_TRUE(Boxes().empty());
    // Save 6 is never written in this test. A missing file has its own site and message, apart
    // from those of a damaged one.
    EXPECT_FALSE(script.LoadGame(6, false));
    EXPECT_TRUE(BoxShown(9870, "セーブデータがありません"));
    EXPECT_NE(Boxes().back().find("Save006.dat"), std::string::npos);
}

TEST_F(Saves, AnyRingIndexOfASaveNamesASlotOfTheRing) {
    MakeScene();
    ASSERT_TRUE(script.SaveGame(5));
    const std::vector<uint8_t> good = FileBytes("Save005.dat");
    tagSAVE_DATA saved;
    std::memcpy(static_cast<void*>(&saved), good.data(), kSize);
    // MakeScene's page lies in slot 0. This copy is what gets moved to the slot under test after
    // the ring has been zeroed.
    const tagLOG_ENTRY page = saved.Log[0];
    struct Case {
        int32_t writeIndex;
        int32_t newest; // the slot before it, modulo 256
    };
    // INT32_MIN is a multiple of 256, so the slot before it is 255; INT32_MAX is 255 modulo 256,
    // which gives 254, and so does -1. 256 * 7 + 5 is 5, giving 4. INT32_MIN also matters because
    // subtracting 1 from it overflows a signed 32-bit integer.
    for (const Case c : {Case{INT32_MIN, 255}, Case{INT32_MAX, 254}, Case{-1, 254},
                         Case{256 * 7 + 5, 4}, Case{0, 255}}) {
        SCOPED_TRACE(c.writeIndex);
        // The saved page alone lies in the newest slot, its background dimmed to 77; the others
        // hold nothing.
        tagSAVE_DATA record = saved;
        // With the rest of the ring zeroed, a brightness of 77 can come only from the expected
        // slot.
        std::memset(static_cast<void*>(record.Log), 0, sizeof record.Log);
        tagLOG_ENTRY& newest = record.Log[c.newest];
        newest = page;
        // LayerParams is a byte image of the record's block that begins at LayerX. The place of
        // LayerBright in it is therefore the difference of the two offsets, and with nothing added
        // it is the entry of layer slot 0.
        newest.LayerParams[offsetof(tagSAVE_DATA, LayerBright) - offsetof(tagSAVE_DATA, LayerX)] =
            77;
        record.LogWriteIndex = c.writeIndex;
        record.LogCount = 1;
        record.Checksum = ComputeChecksum(record);
        const auto* bytes = reinterpret_cast<const uint8_t*>(&record);
        WriteBytes("Save005.dat", std::vector<uint8_t>(bytes, bytes + kSize));
        ClearScreenObjects();
        ASSERT_TRUE(script.LoadGame(5, false)) << ::testing::PrintToString(Boxes());
        EXPECT_EQ(+state->LayerBright[0], 77);
        EXPECT_EQ(Object(0).GetBrightness(), 77);
        // The loaded index is brought into the ring and one page back: from INT32_MIN the state
        // gets 255. The count falls from 1 to 0 as that page is dropped.
        EXPECT_EQ(+state->LogWriteIndex, c.newest);
        EXPECT_EQ(+state->LogCount, 0);
    }
}

TEST_F(Saves, ALoadShowsTheSameObjectsAsTheRunThatSaved) {
    MakeScene();
    const std::vector<ObjectLook> saved = SlotObjects();
    // Objects 0, 2 and 12 must be drawn. Otherwise two empty scenes would compare equal at the end
    // and the test would show nothing.
    ASSERT_TRUE(saved[0].ready && saved[1].ready && saved[5].ready);
    ASSERT_TRUE(script.SaveGame(7));

    ClearScreenObjects();
    ASSERT_TRUE(Run("bg1 other\r\nsp 3 girl FADE_NONE"));
    script.StoryMode = 1;
    // Proves that the saved scene has really gone from the screen, so the equality after the load
    // is the work of the load.
    ASSERT_NE(SlotObjects(), saved);
    ASSERT_TRUE(script.LoadGame(7, false));
    EXPECT_EQ(SlotObjects(), saved);
    // The page text object stands ready for the resumed page.
    EXPECT_TRUE(Object(34).IsReady());
    EXPECT_EQ(Object(34).GetY(), +state->CurrentWindow.Y);
}

TEST_F(Saves, TheLoadedSlotTakesTheLookOfTheNewestPage) {
    MakeScene();
    // The page's snapshot says the character is half transparent, dimmed and zoomed; the
    // state's own slot keeps the name and placement.
    tagSAVE_DATA& s = *state;
    tagLOG_ENTRY& page = s.Log[(s.LogWriteIndex - 1) & 255];
    // Edits go into a copy, so the state's own slot keeps its old look. Only the page's snapshot
    // says 128, which tells the two sources apart after the load.
    tagSAVE_DATA look = s;
    look.LayerAlpha[2] = 128;
    look.LayerBright[2] = 40;
    look.LayerZoomX[2] = 2.0f;
    look.LayerAnimSpeed[2] = 0; // must not stop the frame step forever
    // Copies just the block of layer parameters, from LayerX on for kLayerParamsSize bytes. Names
    // are not taken from `look`.
    std::memcpy(page.LayerParams,
                reinterpret_cast<uint8_t*>(&look) + offsetof(tagSAVE_DATA, LayerX),
                kLayerParamsSize);
    ASSERT_TRUE(script.SaveGame(8));
    ClearScreenObjects();
    ASSERT_TRUE(script.LoadGame(8, false));
    CDIBSprite& girl = Object(script.SlotToObject(2));
    EXPECT_TRUE(girl.IsReady());
    EXPECT_EQ(girl.GetOpacity(), 128);
    EXPECT_FLOAT_EQ(girl.GetScaleX(), 2.0f);
    // The snapshot's value must reach the record as well as the object, or the next save would
    // write the old look.
    EXPECT_EQ(+state->LayerAlpha[2], 128);
    EXPECT_STREQ(state->LayerName[2], "girl");
}

TEST_F(Saves, ASaveBeforeTheFirstPageKeepsTheScene) {
    // No page was completed yet: the ring is empty. The background is as shown; the character
    // is half transparent, dimmed and zoomed.
    ASSERT_TRUE(Run("bg1 room\r\nsp 2 girl FADE_NONE"));
    CopyName(state->ScriptName, "main");
    // Set in the record alone, after the drawing. With no page in the ring, the load has to take
    // the look from these fields.
    state->LayerAlpha[2] = 128;
    state->LayerBright[2] = 40;
    state->LayerZoomX[2] = 2.0f;
    state->LayerZoomY[2] = 1.5f;
    script.StoryMode = 1;
    ASSERT_EQ(+state->LogCount, 0);
    const int32_t writeIndex = state->LogWriteIndex;
    ASSERT_TRUE(script.SaveGame(9));
    const std::vector<uint8_t> file = FileBytes("Save009.dat");
    ASSERT_EQ(file.size(), kSize);
    tagSAVE_DATA written;
    std::memcpy(static_cast<void*>(&written), file.data(), kSize);
    EXPECT_STREQ(written.LayerName[0], "room");
    EXPECT_STREQ(written.LayerName[2], "girl");

    ClearScreenObjects();
    ASSERT_TRUE(script.LoadGame(9, false));
    struct Look {
        int32_t slot, opacity, brightness;
        float zoomX, zoomY;
    };
    // Slot 0 was left alone and must come back fully opaque, fully bright and unscaled. Slot 2 has
    // different zooms for X and Y, so swapped axes would show.
    for (const Look& l : {Look{0, 255, 255, 1.0f, 1.0f}, Look{2, 128, 40, 2.0f, 1.5f}}) {
        SCOPED_TRACE(l.slot);
        CDIBSprite& o = Object(script.SlotToObject(l.slot));
        ASSERT_TRUE(o.IsReady());
        EXPECT_EQ(o.GetOpacity(), l.opacity);
        EXPECT_EQ(o.GetBrightness(), l.brightness);
        EXPECT_FLOAT_EQ(o.GetScaleX(), l.zoomX);
        EXPECT_FLOAT_EQ(o.GetScaleY(), l.zoomY);
        EXPECT_EQ(+state->LayerAlpha[l.slot], l.opacity);
        EXPECT_EQ(+state->LayerBright[l.slot], l.brightness);
        EXPECT_FLOAT_EQ(state->LayerZoomX[l.slot], l.zoomX);
    }
    // Nothing was dropped from the empty ring; the next page starts new.
    EXPECT_EQ(+state->LogCount, 0);
    EXPECT_EQ(+state->LogWriteIndex, writeIndex);
    EXPECT_EQ(script.NewPage, 1);
    EXPECT_TRUE(Boxes().empty()) << ::testing::PrintToString(Boxes());
}

TEST_F(Saves, NoSaveIsMadeOutsideTheStory) {
    MakeScene();
    script.TitleMenuRunning = 1;
    // A save that is not due counts as success: true with no file and no box. The two conditions
    // are tried one at a time, StoryMode still being 1 from MakeScene in this call.
    EXPECT_TRUE(script.SaveGame(900));
    script.TitleMenuRunning = 0;
    script.StoryMode = 0;
    EXPECT_TRUE(script.SaveGame(900));
    EXPECT_FALSE(fs::exists(Native("Save900.dat")));
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(Saves, QuickSaveThenQuickLoadReturnsToTheSavedPage) {
    MakeScene();
    const std::vector<ObjectLook> scene = SlotObjects();
    ASSERT_TRUE(script.RequestQuickSave());
    EXPECT_EQ(script.ProcessPendingRequest(), 0);
    ASSERT_TRUE(fs::exists(Native("Save800.dat")));
    // The automatic save of a choice, which the return to the last choice loads.
    ASSERT_TRUE(script.SaveGame(900));

    // The first pass loads the quick save, file 800; the second loads the automatic save, file
    // 900. Both must lead to the same page.
    for (const bool quick : {true, false}) {
        SCOPED_TRACE(quick);
        ClearScreenObjects();
        ASSERT_TRUE(Run("bg1 other"));
        CopyName(state->ScriptName, "next");
        state->Variables[3] = 0;
        script.StoryMode = 1;
        InGame = 1;
        ASSERT_TRUE(quick ? script.RequestQuickLoad() : script.RequestBackToLastChoice());
        // 1 tells the caller that a load has replaced the running game.
        EXPECT_EQ(script.ProcessPendingRequest(), 1);
        EXPECT_EQ(+state->Variables[3], 77);
        EXPECT_STREQ(state->ScriptName, "main");
        EXPECT_STREQ(script.ScriptPath, "scr\\main.scr");
        EXPECT_EQ(SlotObjects(), scene);
        EXPECT_TRUE(Boxes().empty());
        ASSERT_TRUE(script.RecordBacklogEntry(false, "page", true));
    }
}

// Three voiced lines; each line's variable shows how far the run got.
//   offset 0 "N\r\n", 3 "vo v01\r\n", 11 "A=1\r\n", 16 "vo v02\r\n" (line 4), 24 "A=2\r\n",
//   29 "vo v03\r\n", 37 "A=3\r\n".
constexpr char kVoicedScript[] = "N\r\nvo v01\r\nA=1\r\nvo v02\r\nA=2\r\nvo v03\r\nA=3\r\n";
// These belong to the text above and change with it: 3 + 8 + 5 bytes on three lines come before
// the second voice command.
constexpr int32_t kSecondVoiceOffset = 16, kSecondVoiceLine = 4;

TEST_F(Saves, ALoadResumesAtTheVoiceCommandOfTheSavedLine) {
    ASSERT_EQ(std::string(kVoicedScript).substr(kSecondVoiceOffset, 6), "vo v02");
    folder.Write("scr/voiced.scr", kVoicedScript);
    // An ASSERT inside these closures leaves only the closure. The test body goes on after a
    // failed step, and the checks that follow will fail as well.
    struct Case {
        const char* how;
        std::function<void()> save, load;
    };
    const Case cases[] = {
        {"slot 3", [this] { ASSERT_TRUE(script.SaveGame(3)); },
         [this] { ASSERT_TRUE(script.LoadGame(3, false)); }},
        {"quick save and quick load",
         [this] {
             ASSERT_TRUE(script.RequestQuickSave());
             EXPECT_EQ(script.ProcessPendingRequest(), 0);
         },
         [this] {
             ASSERT_TRUE(script.RequestQuickLoad());
             EXPECT_EQ(script.ProcessPendingRequest(), 1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        ClearScreenObjects();
        state->Reset();
        ASSERT_TRUE(script.LoadScript("scr\\voiced.scr", state.get(), 1));
        // A load finds the script again by this name, "voiced" becoming scr\voiced.scr, and
        // refuses an empty one. It is therefore set by hand after LoadScript.
        CopyName(state->ScriptName, "voiced");
        // Read up to the second line, save there, read on to the third.
        auto stepUntil = [this](int32_t a) {
            // The bound of 20 steps keeps a script that never reaches the value from looping
            // forever; the ASSERT after the loop then reports it.
            for (int i = 0; i < 20 && state->Variables[0] != a; ++i)
                ASSERT_TRUE(script.Step());
            ASSERT_EQ(state->Variables[0], a);
        };
        stepUntil(2);
        c.save();
        stepUntil(3);
        c.load();
        EXPECT_STREQ(script.ScriptPath, "scr\\voiced.scr");
        // The save was made after "A=2" had run, so reading had already passed offset 24. The load
        // goes back to the voice command at 16, not to where reading stood.
        EXPECT_EQ(script.Position, kSecondVoiceOffset);
        EXPECT_EQ(script.LineNumber, kSecondVoiceLine);
        EXPECT_EQ(+state->Variables[0], 2);
        // The game goes on with the saved line.
        ASSERT_TRUE(script.Step());
        EXPECT_STREQ(state->VoiceName, "v02");
        ASSERT_TRUE(script.Step());
        // The second step runs "A=2" again, which repeats the value already loaded; the third
        // reaches the next voice command.
        EXPECT_EQ(+state->Variables[0], 2);
        ASSERT_TRUE(script.Step());
        EXPECT_STREQ(state->VoiceName, "v03");
        EXPECT_TRUE(Boxes().empty()) << ::testing::PrintToString(Boxes());
    }
}

TEST_F(Saves, TheEndOfFastForwardShowsWhatTheStateHolds) {
    MakeScene();
    const std::vector<ObjectLook> drawn = SlotObjects();
    const std::vector<uint8_t> drawnState = StateBytes();

    // The same scene built in fast-forward changes only the state.
    ClearScreenObjects();
    state->Reset();
    script.FastForward = 1;
    ASSERT_TRUE(Run("bg1 room\r\nsp 2 girl FADE_NONE\r\nsp -1 sky FADE_SET"));
    // Shows that fast-forward drew nothing, so what stands on the screen later comes from
    // EndFastForward.
    ASSERT_FALSE(Object(0).IsReady());
    // Set again so that EndFastForward starts in fast-forward, whatever the run left in the flag.
    script.FastForward = 1;
    SkipMode = 1;
    const std::vector<uint8_t> before = StateBytes();
    EXPECT_TRUE(script.EndFastForward());
    EXPECT_EQ(script.FastForward, 0);
    EXPECT_EQ(SkipMode, 0);
    EXPECT_EQ(SlotObjects(), drawn);
    // Only the screen follows the state; the slots are those the drawn run left.
    for (int slot = 0; slot < kLayerSlots; ++slot)
        EXPECT_STREQ(state->LayerName[slot],
                     reinterpret_cast<const tagSAVE_DATA*>(drawnState.data())->LayerName[slot]);
    EXPECT_TRUE(StateBytes() == before);
}

TEST_F(Saves, TheFlagUpdateWordWritesTheSystemSaveAndGoesOn) {
    // The flag on the second line shows that the word lets the script go on; if it stopped there,
    // flag 5 would not become 1.
    ASSERT_TRUE(Run("flag_update\r\nF5=1\r\n"));
    EXPECT_EQ(FileBytes("Save000.dat").size(), kSize);
    EXPECT_EQ(+state->Flags[5], 1);
}

TEST_F(Saves, TheReadPositionIsFoundFromTheLineFeedsBefore) {
    script_test::SetText(script, "a\r\nb\r\nc\r\n", state.get());
    const std::pair<int32_t, int32_t> cases[] = {{1, 1}, {4, 2}, {7, 3}, {-5, 1}, {1000, 4}};
    for (const auto& [offset, line] : cases) {
        script.SeekScript(offset);
        EXPECT_EQ(script.LineNumber, line) << offset;
        EXPECT_GE(script.Position, 1);
        EXPECT_LE(script.Position, script.Size);
    }
}

} // namespace
