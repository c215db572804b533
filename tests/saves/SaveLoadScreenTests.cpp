// The save/load list screen on the fake window system and the virtual clock: the list built
// from the save files found, paging, keys and the mouse, saving into a slot and loading it
// back, the thumbnail, and leaving without a change.
#include "saves/SaveLoadScreen.h"
#include "tests/stage/StageFixture.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

// Runs the real loop of the list screen while a callback on each tick plays the player. RunScreen
// turns a list of steps into mouse positions and latched input, records what was shown, and
// cancels in the end so that the loop returns. The interpreter works here on the global SaveData
// and not on the fixture's own record. Save files are laid out before a visit, and afterwards the
// tests look at the files, the screen objects and the globals. Page and comment dialog are globals
// that outlive a visit, so the fixture sets them for each test.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

namespace {

using stage_test::HaveMagick;
using stage_test::StageTest;
using testing_support::Sj;
namespace fs = std::filesystem;

// One pass of the screen's loop: where the mouse is and what the player pressed.
struct Step {
    // The default of -1, -1 lies outside the rows and buttons, so a step without a position hovers
    // nothing.
    int32_t x = -1, y = -1;
    int32_t input = 0;
};

// What the screen showed at a tick.
struct Look {
    // highlightY is read from the object even while the highlight is hidden, so it means something
    // only when this is true.
    bool highlight;
    int32_t highlightY;
    int32_t page;
    bool thumbnail;
};

// Lies within the width of the rows; 80 pixels further left, at 420, a point misses them.
constexpr int32_t kRowX = 500;
// Rows start at 111 and are 37 pixels apart. The extra 10 puts the point inside the row instead of
// on its edge: row 3 gives 111 + 111 + 10 = 232.
int32_t RowY(int32_t row) {
    return 111 + 37 * row + 10;
}

// Prepares the pictures, a script and a completed page in SaveData, so that a test can open the
// screen at once in either mode: 0 saves and 1 loads.
class SaveLoadScreen : public StageTest {
protected:
    SaveLoadScreen() {
        SaveLoadPage = 0;
        SaveCommentDialog = [](char*, size_t) { return true; };
        Bmp("_MLSaveBack", 800, 600, 0xFF102030);
        Bmp("_MLLoadBack", 800, 600, 0xFF302010);
        // The highlight, the return button (top left) and the four page tabs beside it.
        if (HaveMagick()) {
            Psd("_MLSaveSel", 302, 32, 0, 0, 302, 32, "#ffffff");
            Psd("_MLSaveRet", 800, 600, 0, 0, 60, 40, "#ff0000");
            // The tabs start at x = 160, 220, 280 and 340, each 50 wide. Tab p opens page p - 1: a
            // click at x = 290 hits tab 3 and shows page 2.
            for (int p = 1; p <= 4; ++p)
                Psd("_MLSaveP" + std::to_string(p), 800, 600, 100 + 60 * p, 0, 50, 40, "#00ff00");
        }
        folder.Write("scr/main.scr", "N\r\nline one\r\nline two\r\n");
        Bmp("room", 800, 600, 0xFF204060);
        // The interpreter is pointed at SaveData before the fixture's record is freed; the other
        // way round it would hold a dangling pointer in between.
        script.State = &SaveData;
        state.reset();
        CopyName(SaveData.ScriptName, "main");
        SaveData.CurrentWindow.Y = 450;
        SaveData.CurrentWindow.H = 150;
        script.StoryMode = 1;
        script.PageText.assign(256, 0);
        EXPECT_TRUE(script.RecordBacklogEntry(false, "page", false));
        EXPECT_TRUE(script.RecordBacklogEntry(false, "page", true));
    }
    // A test may have left a dialog that refuses, or one that edits the text. It is a global, so
    // the accepting one is put back for whoever runs next.
    ~SaveLoadScreen() override {
        SaveCommentDialog = [](char*, size_t) { return true; };
    }

    std::string Native(const std::string& name) const { return folder.Path() + "/" + name; }
    std::vector<uint8_t> FileBytes(const std::string& name) const {
        std::ifstream in(Native(name), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    void WriteBytes(const std::string& name, const void* bytes, size_t size) const {
        std::ofstream(Native(name), std::ios::binary)
            .write(static_cast<const char*>(bytes), static_cast<std::streamsize>(size));
    }
    // A sound save file of slot n with the comment.
    void WriteSave(int32_t n, const std::string& comment) const {
        // Order counts: Reset comes first, since it would undo the fields, and the checksum last,
        // since it covers them.
        auto s = std::make_unique<tagSAVE_DATA>();
        s->Reset();
        CopyName(s->ScriptName, "main");
        CopyName(s->SaveComment, comment.c_str());
        s->Checksum = ComputeChecksum(*s);
        char name[32];
        std::snprintf(name, sizeof name, "Save%03d.dat", n);
        WriteBytes(name, s.get(), sizeof *s);
    }

    // Runs the screen through the steps, one per pass, then cancels; the look at each tick.
    bool RunScreen(int32_t mode, const std::vector<Step>& steps,
                   std::vector<Look>* looks = nullptr) {
        // The look is taken before the step's input is set, so looks[i] shows the screen as it was
        // before step i. The effect of a step can be seen only in a later look.
        windows.onTick = [&](int tick) {
            if (looks)
                looks->push_back({Object(331).IsReady() && Object(331).IsVisible() != 0,
                                  Object(331).GetY(), SaveLoadPage, Object(395).IsReady()});
            // Ticks count from 1, steps from 0.
            const size_t i = static_cast<size_t>(tick - 1);
            if (i < steps.size()) {
                MainForm->MouseX = steps[i].x;
                MainForm->MouseY = steps[i].y;
                LatchedInput |= steps[i].input;
            } else if (i > steps.size() + 2) {
                // Three passes without input follow the last step, so its effect can still be
                // seen; after them cancel is pressed on every pass until the screen closes. With
                // one step at tick 1, the first cancel comes at tick 5.
                LatchedInput |= INPUT_CANCEL;
            }
            // A screen that ignores cancel is ended as if the program were closing, so a fault
            // shows as a failed test and not as one that hangs.
            if (tick > 500)
                MainForm->Terminating = 1;
        };
        // The step index is derived from the tick, so the count must start anew for each visit.
        windows.ticks = 0;
        const bool loaded = script.RunSaveLoadScreen(mode);
        // The callback refers to this function's locals and parameters and must not stay set after
        // the return.
        windows.onTick = nullptr;
        return loaded;
    }

    int32_t LabelWidth(int32_t row) { return Object(340 + row).GetWidth(); }
};

TEST_F(SaveLoadScreen, TheListIsBuiltFromTheSaveFilesAndDamagedOnesAreEmpty) {
    WriteSave(12, Sj("最初の朝"));
    WriteSave(14, "");
    // A short file, a long one, and one whose comment has no end within its field.
    WriteBytes("Save013.dat", "garbage", 7);
    std::vector<uint8_t> longer(sizeof(tagSAVE_DATA) + 1, 0);
    WriteBytes("Save015.dat", longer.data(), longer.size());
    // 'A' fills the comment field to its last byte, leaving no terminator. The checksum is not
    // computed here, and the row is still expected to list its text.
    auto open = std::make_unique<tagSAVE_DATA>();
    open->Reset();
    std::memset(open->SaveComment, 'A', sizeof open->SaveComment);
    WriteBytes("Save016.dat", open.get(), sizeof *open);

    // A page has 11 rows, so 12 to 22 are the rows 0 to 10 of the second page.
    for (int32_t n = 12; n <= 22; ++n)
        DrawSaveSlotLabel(n);
    // The label's width follows from its length, 12 pixels a byte plus 4: 148 for an empty slot
    // and 292 for one with a date.
    struct Row {
        int32_t row;
        bool empty;
        std::string text;
        int32_t labelBytes; // "NN : No Data" or "NN : yyyy/mm/dd hh:mm:ss"
    } const table[] = {
        {0, false, Sj("最初の朝"), 24},
        {1, true, "", 12},
        {2, false, "", 24},
        {3, true, "", 12},
        {4, false, std::string(127, 'A'), 24},
        {5, true, "", 12},
        {10, true, "", 12},
    };
    for (const Row& r : table) {
        SCOPED_TRACE(r.row);
        const tagSAVE_SLOT& slot = SaveSlotTable[static_cast<size_t>(r.row)];
        // A first byte of 1 marks an empty slot. That keeps it apart from a sound save with an
        // empty comment, such as row 2, whose text is merely empty.
        EXPECT_EQ(slot.text[0] == 1, r.empty);
        if (!r.empty) {
            EXPECT_EQ(std::string(slot.text), r.text);
        }
        EXPECT_EQ(LabelWidth(r.row), 12 * r.labelBytes + 4);
        EXPECT_EQ(Object(340 + r.row).GetX(), 443);
        EXPECT_EQ(Object(340 + r.row).GetY(), 115 + 37 * r.row);
    }
    EXPECT_TRUE(env.dialogs.boxes.empty());
}

TEST_F(SaveLoadScreen, KeysMouseAndWheelMoveTheSelectionAndThePage) {
    if (!HaveMagick())
        GTEST_SKIP() << "ImageMagick is needed for the screen's pictures";
    // From no item, up and down both go to row 0 and right goes to row 10, the last. Down stops at
    // row 10, but the wheel wraps: up counts from page 3 to 0, down from page 0 to 3. Clicks take
    // two steps, so that the screen has seen the mouse over the item before the button is pressed.
    struct Case {
        const char* what;
        std::vector<Step> steps;
        bool highlight;
        int32_t row; // of the highlight, when shown
        int32_t page;
        bool leaves = false; // the screen ends before the last step
    } const cases[] = {
        {"nothing hovered", {{}}, false, 0, 0},
        {"down from no item", {{-1, -1, INPUT_DOWN}}, true, 0, 0},
        {"up from no item", {{-1, -1, INPUT_UP}}, true, 0, 0},
        {"right from no item", {{-1, -1, INPUT_RIGHT}}, true, 10, 0},
        {"down twice", {{-1, -1, INPUT_DOWN}, {-1, -1, INPUT_DOWN}}, true, 1, 0},
        {"down at the last row", {{-1, -1, INPUT_RIGHT}, {-1, -1, INPUT_DOWN}}, true, 10, 0},
        {"left from a row", {{kRowX, RowY(6)}, {kRowX, RowY(6), INPUT_LEFT}}, true, 0, 0},
        {"mouse over a row", {{kRowX, RowY(3)}}, true, 3, 0},
        {"mouse beside the rows", {{kRowX - 80, RowY(3)}}, false, 0, 0},
        {"wheel up", {{-1, -1, INPUT_WHEEL_UP}}, false, 0, 1},
        {"wheel down from the first page", {{-1, -1, INPUT_WHEEL_DOWN}}, false, 0, 3},
        {"wheel up past the last page",
         {{-1, -1, INPUT_WHEEL_UP},
          {-1, -1, INPUT_WHEEL_UP},
          {-1, -1, INPUT_WHEEL_UP},
          {-1, -1, INPUT_WHEEL_UP}},
         false,
         0,
         0},
        {"a tab clicked", {{110 + 60 * 3, 10}, {110 + 60 * 3, 10, INPUT_DECIDE}}, false, 0, 2},
        {"the return button",
         {{10, 10}, {10, 10, INPUT_DECIDE}, {-1, -1, INPUT_WHEEL_UP}},
         false,
         0,
         0,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each visit leaves its page behind, so without this a case would start where the last one
        // ended.
        SaveLoadPage = 0;
        std::vector<Look> looks;
        EXPECT_FALSE(RunScreen(1, c.steps, &looks));
        // The button must end the loop before the third step. That step turns the wheel, so a page
        // other than 0 would show that it was still taken.
        if (c.leaves) {
            EXPECT_LT(looks.size(), c.steps.size());
            EXPECT_EQ(SaveLoadPage, c.page);
            continue;
        }
        // The look two passes after the last step, when its input was taken and shown.
        ASSERT_GT(looks.size(), c.steps.size() + 1);
        // For a single step this is looks[2], taken at tick 3: the step was set at tick 1, after
        // that tick's own look.
        const Look& l = looks[c.steps.size() + 1];
        EXPECT_EQ(l.highlight, c.highlight);
        if (c.highlight) {
            EXPECT_EQ(l.highlightY, 111 + 37 * c.row);
        }
        EXPECT_EQ(SaveLoadPage, c.page) << "kept for the next visit";
    }
    EXPECT_TRUE(env.dialogs.boxes.empty());
}

TEST_F(SaveLoadScreen, ASaveIntoASlotLoadsBackWithItsCommentAndThumbnail) {
    if (!HaveMagick())
        GTEST_SKIP() << "ImageMagick is needed for the screen's pictures";
    script.SpeakerName = Sj("ＡＢ");
    // The default comment joins speaker name and page text. Mixing x, y and z between the two-byte
    // characters shows that the text is filtered by character and not cut at the first single
    // byte.
    CopyName(script.PageText.data(), script.PageText.size(), Sj("x日本y語z").c_str());
    SaveData.Variables[3] = 77;
    // Row 0 of page 1 is save 12: 1 * 11 + 0 + 1.
    SaveLoadPage = 1;

    EXPECT_FALSE(RunScreen(0, {{kRowX, RowY(0)}, {kRowX, RowY(0), INPUT_DECIDE}}));
    const std::vector<uint8_t> file = FileBytes("Save012.dat");
    ASSERT_EQ(file.size(), sizeof(tagSAVE_DATA));
    tagSAVE_DATA written;
    std::memcpy(static_cast<void*>(&written), file.data(), sizeof written);
    // Single-byte characters are dropped from the default comment.
    EXPECT_EQ(std::string(written.SaveComment), Sj("ＡＢ日本語"));
    // 320 * 240 pixels of 3 bytes are 230400, and the bitmap headers add 54. A row of 960 bytes is
    // a multiple of 4 and needs no padding.
    EXPECT_EQ(FileBytes("Save012s.bmp").size(), 230454u);
    EXPECT_EQ(testing_support::RunCommand("identify -format '%w %h' '" + Native("Save012s.bmp") +
                                          "' | grep -qx '320 240'"),
              0);
    EXPECT_EQ(SaveLoadShown, 0);

    // The next visit lists the slot and previews it; loading brings the state back.
    SaveData.Variables[3] = 1;
    std::vector<Look> looks;
    EXPECT_TRUE(RunScreen(1, {{kRowX, RowY(0)}, {kRowX, RowY(0), INPUT_DECIDE}}, &looks));
    ASSERT_GT(looks.size(), 1u);
    // By the second look the mouse of the first step rests on the row, which is enough to load the
    // preview; no button has been pressed yet.
    EXPECT_TRUE(looks[1].thumbnail);
    EXPECT_EQ(+SaveData.Variables[3], 77);
    EXPECT_TRUE(env.dialogs.boxes.empty());
}

// Leaves a pattern on the stack below the caller, where the next call's locals will lie.
[[gnu::noinline]] void LeavePatternOnStack() {
    // The bytes stay in memory after the return, although the array is gone. Inlining has to be
    // off: otherwise the array would lie in the caller's own frame and not where the next call
    // puts its locals.
    volatile char area[1 << 16];
    for (char& c : const_cast<char(&)[1 << 16]>(area))
        c = 0x5A;
}

// The comment field is saved whole: after the comment it holds zeros, never what the stack
// held, so the same save always writes the same file.
TEST_F(SaveLoadScreen, TheSavedCommentFieldHoldsNothingAfterTheComment) {
    script.SpeakerName = Sj("ＡＢ");
    // Must stay directly before the save, as another call in between could write over the pattern.
    LeavePatternOnStack();
    ASSERT_TRUE(script.SaveToSlot(3));
    const std::vector<uint8_t> file = FileBytes("Save003.dat");
    ASSERT_EQ(file.size(), sizeof(tagSAVE_DATA));
    const size_t at = offsetof(tagSAVE_DATA, SaveComment);
    const std::string comment = Sj("ＡＢ");
    EXPECT_EQ(std::string(file.begin() + at, file.begin() + at + comment.size()), comment);
    // Counts the zeros from the end of the comment to the end of the field and wants that whole
    // rest. One leftover 0x5A would make the count fall short.
    EXPECT_EQ(std::count(file.begin() + at + comment.size(),
                         file.begin() + at + sizeof(tagSAVE_DATA{}.SaveComment), 0),
              static_cast<long>(sizeof(tagSAVE_DATA{}.SaveComment) - comment.size()));
}

TEST_F(SaveLoadScreen, LeavingWithoutSavingChangesNothing) {
    if (!HaveMagick())
        GTEST_SKIP() << "ImageMagick is needed for the screen's pictures";
    WriteSave(1, "old");
    const std::vector<uint8_t> before = FileBytes("Save001.dat");
    // One object is visible and another hidden, so the screen has to bring back each one's own
    // state; showing or hiding them all alike would fail.
    ASSERT_TRUE(Object(0).LoadPicture("cg\\room.bmp", 0));
    Object(0).SetVisible(1);
    Object(5).SetVisible(0);
    auto* live = reinterpret_cast<const uint8_t*>(&SaveData);
    const std::vector<uint8_t> record(live, live + sizeof SaveData);
    // The question can appear only because this is on and save 1 exists.
    Settings.SaveOverWriteCheck = 1;

    // The case with the dialog cancelled expects no box although the slot is taken: the comment is
    // asked for first and the overwrite question comes after it.
    struct Case {
        const char* what;
        int32_t mode;
        std::vector<Step> steps;
        bool dialogOk;
        platform::BoxResult overwrite;
        size_t boxes;
    } const cases[] = {
        {"cancel at once", 0, {{-1, -1, INPUT_CANCEL}}, true, platform::BoxResult::Yes, 0},
        {"comment dialog cancelled",
         0,
         {{kRowX, RowY(0)}, {kRowX, RowY(0), INPUT_DECIDE}},
         false,
         platform::BoxResult::Yes,
         0},
        {"overwrite refused",
         0,
         {{kRowX, RowY(0)}, {kRowX, RowY(0), INPUT_DECIDE}},
         true,
         platform::BoxResult::No,
         1},
        {"empty slot in load mode",
         1,
         {{kRowX, RowY(1)}, {kRowX, RowY(1), INPUT_DECIDE}},
         true,
         platform::BoxResult::Yes,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        env.dialogs.Clear();
        env.dialogs.answer = c.overwrite;
        // The plus turns each captureless lambda into a function pointer; without it the two arms
        // would have unrelated types. The accepting one changes the text, so a save that went
        // through in spite of the refusal would alter the file.
        SaveCommentDialog = c.dialogOk ? +[](char* text, size_t) {
            std::strcpy(text, "edited");
            return true;
        }
                                       : +[](char*, size_t) { return false; };
        EXPECT_FALSE(RunScreen(c.mode, c.steps));
        EXPECT_EQ(env.dialogs.boxes.size(), c.boxes);
        if (c.boxes) {
            EXPECT_EQ(env.dialogs.boxes[0].text, Sj("上書きしてよろしいですか？"));
        }
        EXPECT_EQ(FileBytes("Save001.dat"), before);
        EXPECT_FALSE(fs::exists(Native("Save001s.bmp")));
        EXPECT_FALSE(fs::exists(Native("Save002.dat")));
        EXPECT_EQ(std::memcmp(live, record.data(), record.size()), 0);
        EXPECT_EQ(Object(0).IsVisible(), 1);
        EXPECT_EQ(Object(5).IsVisible(), 0);
        // Highlight, row labels and preview lie in this range, at 331, from 340 on and at 395.
        // Leaving the screen must release them.
        for (int32_t n = 330; n <= 395; ++n)
            EXPECT_FALSE(Object(n).IsReady()) << n;
        EXPECT_EQ(SaveLoadShown, 0);
    }
}

TEST_F(SaveLoadScreen, AFailedSaveIsReportedAndTheSlotStaysEmpty) {
    if (!HaveMagick())
        GTEST_SKIP() << "ImageMagick is needed for the screen's pictures";
    // A folder where the save file would go cannot be replaced.
    fs::create_directories(Native("Save001.dat"));
    std::vector<Look> looks;
    EXPECT_FALSE(
        RunScreen(0, {{kRowX, RowY(0)}, {kRowX, RowY(0), INPUT_DECIDE}, {kRowX, RowY(0)}}, &looks));
    // The same site number as for a failed save outside the screen, and just one box: the failure
    // is not reported a second time by the screen.
    ASSERT_EQ(env.dialogs.boxes.size(), 1u);
    EXPECT_NE(env.dialogs.boxes[0].text.find("9837"), std::string::npos);
    EXPECT_FALSE(fs::exists(Native("Save001s.bmp")));
}

TEST_F(SaveLoadScreen, ADamagedThumbnailShowsNoPreviewAndNoError) {
    if (!HaveMagick())
        GTEST_SKIP() << "ImageMagick is needed for the screen's pictures";
    WriteSave(1, "one");
    WriteSave(2, "two");
    WriteBytes("Save001s.bmp", "BM not a picture", 16);
    // This one has the size and the two signature bytes of a real thumbnail, but its header is
    // zero otherwise. Checking only size and signature would let it through.
    std::vector<uint8_t> wrongSize(230454, 0);
    wrongSize[0] = 'B', wrongSize[1] = 'M';
    WriteBytes("Save002s.bmp", wrongSize.data(), wrongSize.size());
    for (int32_t row : {0, 1}) {
        std::vector<Look> looks;
        EXPECT_FALSE(RunScreen(1, {{kRowX, RowY(row)}}, &looks));
        ASSERT_GT(looks.size(), 1u);
        EXPECT_TRUE(looks[1].highlight);
        EXPECT_FALSE(looks[1].thumbnail);
    }
    EXPECT_TRUE(env.dialogs.boxes.empty());
}

TEST_F(SaveLoadScreen, TheScreenEndsWhenTheProgramEnds) {
    if (!HaveMagick())
        GTEST_SKIP() << "ImageMagick is needed for the screen's pictures";
    // Does not go through RunScreen, which would cancel on its own: here only the end of the
    // program may close the loop, and within a few passes.
    windows.onTick = [&](int tick) {
        if (tick == 3)
            MainForm->Terminating = 1;
        EXPECT_LT(tick, 10);
    };
    EXPECT_FALSE(script.RunSaveLoadScreen(0));
    EXPECT_EQ(SaveLoadShown, 0);
    // Put back because the main form may still serve later tests, whose screens would otherwise
    // end at once.
    MainForm->Terminating = 0;
}

TEST(Thumbnails, AListedPictureOnALayerPixelatesTheThumbnail) {
    SaveData.Reset();
    // The list is in small letters and the layer name in capitals, so the match must ignore case.
    // Both globals are cleared again below, since this test has no fixture to do it.
    MosaicPictureNames = {"secret"};
    EXPECT_FALSE(ThumbnailNeedsMosaic());
    CopyName(SaveData.LayerName[3], "SECRET");
    EXPECT_TRUE(ThumbnailNeedsMosaic());
    MosaicPictureNames.clear();
    EXPECT_FALSE(ThumbnailNeedsMosaic());
    SaveData.Reset();
    EXPECT_FALSE(WriteThumbnail(1)) << "nothing without a capture";
}

} // namespace

// The load and save words can run before the stage is built (a script started by a tool, or a
// damaged start-up); the screen is then simply not shown.
TEST(SaveLoadScreenBeforeTheStage, TheScreenIsNotShownWithoutScreenObjects) {
    // The interpreter is created after the objects are gone, as in a run that never built the
    // stage.
    DeleteScreenObjects();
    CScript script;
    EXPECT_FALSE(script.RunSaveLoadScreen(1));
    EXPECT_EQ(SaveLoadShown, 0);
    // Gives the screen objects back to tests that run later in the same process.
    CreateScreenObjects();
}
