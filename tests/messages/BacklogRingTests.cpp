// The backlog ring: snapshots and completed pages, the wrap at 256 entries, the choice result
// over its placeholder, names and texts cut to their fields, and ring fields from a damaged
// save.
#include "data/GameConfig.h"
#include "script/CScript.h"
#include "script/Globals.h"
#include "settings/Settings.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

using testing_support::Sj;

namespace {

class Backlog : public ::testing::Test {
protected:
    Backlog() {
        ResetGlobals();
        ResetSettings();
        script.State = state.get();
    }
    ~Backlog() override { ResetSettings(); }

    void SetPage(const std::string& text) {
        std::fill(script.PageText.begin(), script.PageText.end(), 0);
        std::memcpy(script.PageText.data(), text.data(),
                    std::min(text.size(), script.PageText.size() - 1));
    }
    void SetSpeaker(const std::string& name) {
        script.SpeakerName = name;
        script.HasSpeakerName = true;
    }
    // A page recorded the way the click wait does it.
    void Page(const std::string& text) {
        SetPage(text);
        ASSERT_TRUE(script.RecordBacklogEntry(false, "", true));
    }
    const tagLOG_ENTRY& Entry(int i) const { return state->Log[i]; }
    int32_t Index() const { return state->LogWriteIndex; }
    int32_t Count() const { return state->LogCount; }

    std::unique_ptr<tagSAVE_DATA> state = std::make_unique<tagSAVE_DATA>();
    CScript script;
};

TEST_F(Backlog, WrapsAt256Entries) {
    for (int i = 0; i < 255; ++i)
        Page("p" + std::to_string(i));
    EXPECT_EQ(Index(), 255);
    EXPECT_EQ(Count(), 255);
    EXPECT_EQ(+state->LogWrapped, 0);
    Page("p255");
    EXPECT_EQ(Index(), 0);
    EXPECT_EQ(Count(), 256);
    EXPECT_EQ(+state->LogWrapped, 1);
    Page("p256"); // the oldest entry is overwritten
    EXPECT_EQ(Index(), 1);
    EXPECT_EQ(Count(), 256);
    EXPECT_STREQ(Entry(0).PageText, "p256");
    EXPECT_STREQ(Entry(255).PageText, "p255");
}

TEST_F(Backlog, TheSnapshotIsTheSceneBeforeThePage) {
    CopyName(state->ScriptName, "ch1");
    state->VoiceIndex = 42;
    state->Variables[3] = -9;
    state->Flags[2047] = 200;
    CopyName(state->LayerName[7], "bg01");
    state->LayerX[2] = 123; // inside the per-slot values
    state->LayerRainColour[7] = 0x11223344;
    CopyName(state->BgmName, "bgm01");
    CopyName(state->SeBgmName, "rain");
    state->SeBgmLoop = 1;
    CopyName(state->VoiceName, "v001");
    ASSERT_TRUE(script.RecordBacklogEntry(false, "", false));
    EXPECT_EQ(Index(), 0); // a snapshot does not move the ring
    EXPECT_EQ(Count(), 0);

    // What happens afterwards belongs to the page, not to its snapshot.
    state->Variables[3] = 1;
    CopyName(state->BgmName, "bgm02");
    CopyName(state->VoiceName, "v002");
    CopyName(state->CurrentWindow.ImageName, "win");
    state->CurrentWindow.X = 10;
    state->CurrentWindow.Y = 400;
    state->PanOffset = -3;
    SetSpeaker(Sj("太郎"));
    Page(Sj("「やあ」"));

    const tagLOG_ENTRY& e = Entry(0);
    EXPECT_STREQ(e.ScriptName, "ch1");
    EXPECT_EQ(+e.VoiceIndex, 42);
    EXPECT_EQ(+e.Variables[3], -9);
    EXPECT_EQ(e.Flags[2047], 200);
    EXPECT_STREQ(e.LayerName[7], "bg01");
    int32_t x = 0, colour = 0;
    std::memcpy(&x, e.LayerParams + 2 * 4, 4);
    std::memcpy(&colour, e.LayerParams + kLayerParamsSize - 4, 4);
    EXPECT_EQ(x, 123);
    EXPECT_EQ(colour, 0x11223344);
    EXPECT_STREQ(e.BgmName, "bgm01");
    EXPECT_STREQ(e.SeBgmName, "rain");
    EXPECT_EQ(+e.SeBgmLoop, 1);
    // Written by both halves: the voice of the page.
    EXPECT_STREQ(e.VoiceName, "v002");
    EXPECT_STREQ(e.WindowImage, "win");
    EXPECT_EQ(+e.WindowX, 10);
    EXPECT_EQ(+e.WindowY, 400);
    EXPECT_EQ(+e.PanOffset, -3);
    EXPECT_EQ(e.SpeakerName, Sj("太郎"));
    EXPECT_EQ(e.PageText, Sj("「やあ」"));
    EXPECT_EQ(e.Complete, 1);
    EXPECT_EQ(Index(), 1);
    EXPECT_EQ(Count(), 1);
}

TEST_F(Backlog, AChoiceLeavesOneEntryWithTheSceneBeforeIt) {
    Page("before");
    state->Variables[0] = 7;
    ASSERT_TRUE(script.RecordBacklogEntry(false, "", false));
    const std::string placeholder = "\n" + Sj("選択肢【未選択】") + "\n\n";
    ASSERT_TRUE(script.RecordBacklogEntry(false, placeholder.c_str(), true));
    EXPECT_EQ(Index(), 2);
    EXPECT_EQ(Count(), 2);
    EXPECT_EQ(Entry(1).PageText, placeholder);

    state->Variables[0] = 8; // the selection changes the state
    SetSpeaker("x");
    const std::string result = "\n" + Sj("選択肢【はい】") + "\n\n";
    ASSERT_TRUE(script.RecordBacklogEntry(true, result.c_str(), true));
    EXPECT_EQ(Index(), 2);
    EXPECT_EQ(Count(), 2);
    EXPECT_EQ(Entry(1).PageText, result);
    EXPECT_STREQ(Entry(1).SpeakerName, "");
    EXPECT_EQ(+Entry(1).Variables[0], 7);
    EXPECT_STREQ(Entry(0).PageText, "before");
}

TEST_F(Backlog, AChoiceResultOverAFullRingReplacesTheNewest) {
    for (int i = 0; i < 256; ++i)
        Page("p" + std::to_string(i));
    ASSERT_TRUE(script.RecordBacklogEntry(false, "placeholder", true)); // over entry 0
    ASSERT_TRUE(script.RecordBacklogEntry(true, "result", true));
    EXPECT_EQ(Index(), 1);
    EXPECT_EQ(Count(), 256);
    EXPECT_EQ(+state->LogWrapped, 0); // a choice result always takes the wrap mark away
    EXPECT_STREQ(Entry(0).PageText, "result");
    EXPECT_STREQ(Entry(255).PageText, "p255");
}

TEST_F(Backlog, SpeakerAndPageTakeTheEnteredNames) {
    CopyName(Settings.UserName, Sj("ゆう").c_str());
    CopyName(Settings.UserFamily, Sj("山田").c_str());
    struct Case {
        const char* name;
        bool hasSpeaker;
        std::string speaker, page;
        std::string recordedSpeaker, recordedPage;
    };
    const Case cases[] = {
        {"the given name", true, Sj("●名●"), Sj("●名●です"), Sj("ゆう"), Sj("ゆうです")},
        {"the family name", true, Sj("▲氏▲"), Sj("▲氏▲と●名●"), Sj("山田"), Sj("山田とゆう")},
        {"a speaker that only begins with a placeholder is kept", true, Sj("●名●さん"), "",
         Sj("●名●さん"), ""},
        {"no speaker", false, "", "x", "", "x"},
        // The placeholder's first byte is the trail byte of the character before it.
        {"placeholders count only where a character starts", false, "", "\x83" + Sj("●名●"), "",
         "\x83" + Sj("●名●")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        script.SpeakerName = c.speaker;
        script.HasSpeakerName = c.hasSpeaker;
        Page(c.page);
        const tagLOG_ENTRY& e = Entry((Index() + 255) % 256);
        EXPECT_EQ(e.SpeakerName, c.recordedSpeaker);
        EXPECT_EQ(e.PageText, c.recordedPage);
    }
}

TEST_F(Backlog, NamesAndPagesAreCutOnCharacterBoundaries) {
    std::string longName;
    for (int i = 0; i < 17; ++i)
        longName += Sj("あ"); // 34 bytes for a 32-byte field
    CopyName(state->ScriptName, ("x" + longName).c_str());
    CopyName(state->BgmName, longName.c_str());
    SetSpeaker(longName);
    std::string page;
    while (page.size() < 1500)
        page += "a" + Sj("●名●"); // 7 bytes that become 1 + 12 with a 12-byte name
    CopyName(Settings.UserName, Sj("ながいなまえです").substr(0, 12).c_str());
    ASSERT_TRUE(script.RecordBacklogEntry(false, "", false));
    Page(page);
    const tagLOG_ENTRY& e = Entry(0);
    EXPECT_EQ(std::strlen(e.ScriptName), 31u); // "x" and 15 characters
    EXPECT_EQ(std::strlen(e.BgmName), 30u);
    EXPECT_EQ(std::strlen(e.SpeakerName), 30u);
    const size_t length = std::strlen(e.PageText);
    EXPECT_LE(length, 1023u);
    EXPECT_GE(length, 1023u - 12);
    // Whole characters only: the text is a prefix of the substituted page.
    std::string substituted;
    for (size_t i = 0; i < page.size(); i += 7)
        substituted += "a" + std::string(Settings.UserName);
    EXPECT_EQ(substituted.compare(0, length, e.PageText), 0);
}

TEST_F(Backlog, RingFieldsFromADamagedSaveStayInsideTheRing) {
    struct Case {
        int32_t index, count;
        int32_t indexAfter, countAfter; // after a choice result and a page
    };
    const Case cases[] = {
        {-1, -5, 0, 2},               // index 255; the result steps back to 254, count stays 0
        {1000, 9999, 233, 256},       // index 232, count 256
        {INT32_MIN, INT32_MIN, 1, 2}, // index 0, count 0: the step back wraps to 255
        {INT32_MAX, 300, 0, 256},     // index 255, count 256
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.index << " " << c.count);
        state->LogWriteIndex = c.index;
        state->LogCount = c.count;
        ASSERT_TRUE(script.RecordBacklogEntry(true, "result", true));
        Page("page");
        EXPECT_EQ(Index(), c.indexAfter);
        EXPECT_EQ(Count(), c.countAfter);
    }
}

TEST_F(Backlog, AnEmptyPageRecordsAnEmptyText) {
    SetPage("");
    ASSERT_TRUE(script.RecordBacklogEntry(false, "", true));
    EXPECT_STREQ(Entry(0).PageText, "");
    EXPECT_EQ(Entry(0).Complete, 1);
    // Without a state there is nothing to record into.
    CScript other;
    EXPECT_FALSE(other.RecordBacklogEntry(false, "", true));
}

} // namespace
