/*
 * Checks the saved-game record against exact bytes and values: its state after construction, the
 * signed number kept in two flag bytes, the flags that outlive a load, a system save or a new
 * game, and the cutting of names to their field. The record tests build their own record through
 * Fresh; the first one also reads the global SaveData and expects it in its reset state. The
 * survival rules run as one parameterised test over a table of boundary flags.
 */
#include "script/SaveData.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

std::unique_ptr<tagSAVE_DATA> Fresh() {
    return std::make_unique<tagSAVE_DATA>();
}

TEST(SaveData, ResetRecordHasItsStartingValuesAndZeroElsewhere) {
    auto s = Fresh();
    EXPECT_EQ(+s->Version, 1000);
    EXPECT_STREQ(s->ScriptName, "_Open");
    auto expected = std::make_unique<tagSAVE_DATA>();
    // Zeroing the raw bytes clears padding too, which the memcmp below compares along with the
    // fields.
    std::memset(static_cast<void*>(expected.get()), 0, sizeof *expected);
    expected->Version = 1000;
    // Five bytes are enough, as the memset has already left the terminator.
    std::memcpy(expected->ScriptName, "_Open", 5);
    for (int i = 0; i < kLayerSlots; ++i) {
        EXPECT_FLOAT_EQ(s->LayerZoomX[i], 1.0f);
        EXPECT_FLOAT_EQ(s->LayerZoomY[i], 1.0f);
        EXPECT_EQ(s->LayerAnimSpeed[i], 1);
        EXPECT_FLOAT_EQ(s->LayerSwayAngle[i], 90.0f);
        expected->LayerZoomX[i] = expected->LayerZoomY[i] = 1.0f;
        expected->LayerAnimSpeed[i] = 1;
        expected->LayerSwayAngle[i] = 90.0f;
    }
    EXPECT_EQ(std::memcmp(s.get(), expected.get(), sizeof *s), 0);
    // A plain sum of bytes agrees with this number: 235 for the version, 497 for the name and 629
    // for each layer slot make 5764 with eight slots.
    EXPECT_EQ(ComputeChecksum(*s), 5764u);
    // The live record starts reset too.
    EXPECT_EQ(+SaveData.Version, 1000);
    EXPECT_EQ(ComputeChecksum(SaveData), 5764u);
}

TEST(SaveData, DefSpXIsLittleEndianSigned) {
    auto s = Fresh();
    // -100 is 0xFF9C, so 0x9C comes first. Slot 4 starts at 2024 + 4 * 2 = 2032.
    SetDefSpX(*s, 0, -100);
    EXPECT_EQ(s->Flags[2024], 0x9C);
    EXPECT_EQ(s->Flags[2025], 0xFF);
    SetDefSpX(*s, 4, 640);
    EXPECT_EQ(s->Flags[2032], 0x80);
    EXPECT_EQ(s->Flags[2033], 0x02);
    EXPECT_EQ(GetDefSpX(*s, 0), -100);
    EXPECT_EQ(GetDefSpX(*s, 4), 640);
}

struct SurvivalCase {
    const char* event;
    int flag;
    // True when the live 7 must survive; otherwise the file's 3 wins, or 0 in a new game.
    bool keepsRunningValue;
};

class FlagSurvival : public ::testing::TestWithParam<SurvivalCase> {};

TEST_P(FlagSurvival, FollowsTheTable) {
    const auto& c = GetParam();
    auto live = Fresh();
    auto file = Fresh();
    live->Flags[c.flag] = 7;
    file->Flags[c.flag] = 3;
    // Shows that the file record was really taken over, even where the flag itself stays.
    file->Variables[0] = 99;
    std::string event = c.event;
    if (event == "load")
        ApplyLoadedGame(*live, *file);
    else if (event == "system")
        ApplySystemSave(*live, *file);
    else
        ResetForNewGame(*live);
    if (event == "newgame")
        EXPECT_EQ(live->Flags[c.flag], c.keepsRunningValue ? 7 : 0);
    else {
        EXPECT_EQ(live->Flags[c.flag], c.keepsRunningValue ? 7 : 3);
        EXPECT_EQ(+live->Variables[0], 99);
    }
}

// The numbers sit at the limits: a load keeps 1024 to 2020, a system save keeps 2021 and up, a new
// game keeps 1024 and up.
INSTANTIATE_TEST_SUITE_P(
    Table, FlagSurvival,
    ::testing::Values(SurvivalCase{"load", 10, false}, SurvivalCase{"load", 1023, false},
                      SurvivalCase{"load", 1024, true}, SurvivalCase{"load", 1500, true},
                      SurvivalCase{"load", 2020, true}, SurvivalCase{"load", 2021, false},
                      SurvivalCase{"load", 2030, false}, SurvivalCase{"system", 10, false},
                      SurvivalCase{"system", 2020, false}, SurvivalCase{"system", 2021, true},
                      SurvivalCase{"system", 2047, true}, SurvivalCase{"newgame", 0, false},
                      SurvivalCase{"newgame", 1023, false}, SurvivalCase{"newgame", 1024, true},
                      SurvivalCase{"newgame", 2047, true}),
    [](const ::testing::TestParamInfo<SurvivalCase>& p) {
        return std::string(p.param.event) + "_F" + std::to_string(p.param.flag);
    });

TEST(SaveData, NewGameClearsThePlaythroughButKeepsChecksumAndVersion) {
    auto s = Fresh();
    s->Checksum = 1234;
    s->Variables[3] = 5;
    CopyName(s->LayerName[0], "bg01");
    CopyName(s->ScriptName, "chapter2");
    s->LogCount = 10;
    s->Log[5].Complete = 1;
    ResetForNewGame(*s);
    EXPECT_EQ(+s->Checksum, 1234u);
    EXPECT_EQ(+s->Version, 1000);
    EXPECT_STREQ(s->ScriptName, "_Open");
    EXPECT_EQ(+s->Variables[3], 0);
    EXPECT_EQ(s->LayerName[0][0], 0);
    EXPECT_EQ(+s->LogCount, 0);
    EXPECT_EQ(s->Log[5].Complete, 0);
    EXPECT_FLOAT_EQ(s->LayerZoomX[0], 0.0f); // a new game zeroes, it does not reset
}

TEST(SaveData, CopyNameCutsOnCharacterBoundaryAndTerminates) {
    char field[5];
    std::memset(field, 'z', sizeof field);
    // The literal is split because the hex escape would otherwise take c and d as further digits.
    // Four bytes and the terminator fill the field exactly.
    CopyName(field, "ab\x82\xA0"
                    "cd");
    EXPECT_STREQ(field, "ab\x82\xA0");
    CopyName(field, "abc\x82\xA0");
    EXPECT_STREQ(field, "abc"); // the two-byte character does not fit
    CopyName(field, nullptr);
    EXPECT_STREQ(field, "");
}

} // namespace
