// A small game of several scripts, loaded from the script archive and run statement by statement
// from the first script to the end of the last.
#include "data/CArcFile.h"
#include "script/CList.h"
#include "tests/script/StatementFixture.h"

#include <cstring>

using script_test::Report;
using testing_support::Sj;
using testing_support::TempGameFolder;

namespace {

// Builds a script in file form: the marker byte N, then each line closed by CR LF. BuildArchive
// adds no marker of its own, so it has to be part of the text here.
std::string Lines(std::initializer_list<std::string> lines) {
    std::string out = "N";
    for (const auto& l : lines)
        out += Sj(l) + "\r\n";
    return out;
}

class Scenario : public script_test::StatementTest {
protected:
    // EngineObjects is global and outlives the test, so its pointer is cleared before the archive
    // member is destroyed. TearDown also runs after a failed ASSERT.
    void TearDown() override { EngineObjects.ScriptArchive = nullptr; }
    TempGameFolder folder;
    // Declared after the folder, so it is destroyed first, while the folder still exists.
    CArcFile archive;
};

TEST_F(Scenario, ScriptsRunToTheEndOfTheLast) {
    std::vector<std::pair<std::string, std::string>> scripts;
    scripts.emplace_back("A.scr", Lines({
                                      "; the opening: names for flags, first values",
                                      "define 好感度 F100",
                                      "define 回数 F101",
                                      "def_cg ev_a01 F200",
                                      "A=5",
                                      "B=A*2+1",
                                      "好感度=10",
                                      "@top",
                                      "[A=5]",
                                      "{",
                                      "\tC=1",
                                      "\t[B<10]",
                                      "\t{",
                                      "\t\tC=99 ; never",
                                      "\t\t[A=5]",
                                      "\t\t{",
                                      "\t\t\tC=98",
                                      "\t\t}",
                                      "\t}",
                                      "\t回数+=3",
                                      "}",
                                      "「ここまでが最初の場面」",
                                      "msg2 名前",
                                      "[回数=3|A=0]",
                                      "{",
                                      "\tD=D+1",
                                      "}",
                                  }));
    scripts.emplace_back("B.scr", Lines({
                                      "[好感度>=10&A=5]",
                                      "{",
                                      "\t回数*=2",
                                      "\tE=F101",
                                      "}",
                                      "[好感度<10]",
                                      "{",
                                      "\tE=-1",
                                      "}",
                                      "F2047=300",
                                      "@again G=G+7",
                                      "wait 1",
                                  }));
    // This script sits between B and c in the directory, yet it must be passed over; visited would
    // show it if it ran.
    scripts.emplace_back("_Open.scr", Lines({"Z=1000"}));
    scripts.emplace_back("c.scr", Lines({
                                      "Z=0-7%3",
                                      "Y=Z*Z+F2047",
                                      "[Y=256]",
                                      "{",
                                      "\tX=1",
                                      "}",
                                  }));

    // The scripts come from the script archive, in its directory order.
    folder.Write("scr.dat", script_test::BuildArchive(scripts, true));
    // The flag has to match the one given to BuildArchive, which scrambled the directory.
    ASSERT_TRUE(archive.Open("scr.dat", true));
    EngineObjects.ScriptArchive = &archive;
    ASSERT_TRUE(script.LoadScript("scr\\A.scr", state.get(), 1));
    // The loop below tells scripts apart by ScriptName, so it must agree with the first entry of
    // visited before the first step.
    CopyName(state->ScriptName, "A");
    // Reading on into the next script is the developer's branch-ignoring mode; it is switched
    // on only where a script ends, so that the conditions keep their meaning, and off at the
    // end of the last one.
    std::vector<std::string> visited = {"A"};
    // The cap of 500 steps turns a run that does not end into a failed check of the latch instead
    // of a hang.
    int steps = 0;
    while (EndOfScriptLatch && steps++ < 500) {
        IgnoreBranches = script.AtScriptEnd() && std::strcmp(state->ScriptName, "c") != 0;
        ASSERT_TRUE(script.Step()) << state->ScriptName << " line " << script.LineNumber;
        // Adds a name just when it changes, so visited holds the order of the scripts and not one
        // entry per step.
        if (visited.back() != state->ScriptName)
            visited.push_back(state->ScriptName);
    }
    ASSERT_EQ(EndOfScriptLatch, 0) << "the run did not reach the end";
    ASSERT_EQ(env.dialogs.scriptErrors.size(), 1u);
    EXPECT_EQ(env.dialogs.scriptErrors[0].memoLines[1], Report("最後まで実行しました"));
    EXPECT_EQ(visited, (std::vector<std::string>{"A", "B", "c"}));

    struct Expect {
        char name;
        int32_t value;
    };
    // B is 5 * 2 + 1. C stays 1 because the [B<10] block is skipped together with the block nested
    // in it, although A=5 holds there. D is 1 because one side of the | holds: F101 is 3, though A
    // is not 0. E copies F101 after B.scr doubled it to 6. Z is 0 - (7 % 3) = -1, and Y is 1 + 255
    // = 256, which in turn lets X be set.
    for (const auto& e :
         {Expect{'A', 5}, Expect{'B', 11}, Expect{'C', 1}, Expect{'D', 1}, Expect{'E', 6},
          Expect{'G', 7}, Expect{'X', 1}, Expect{'Y', 256}, Expect{'Z', -1}})
        EXPECT_EQ(Var(e.name), e.value) << e.name;
    EXPECT_EQ(Flag(100), 10);
    EXPECT_EQ(Flag(101), 6);
    // The assigned 300 is held at the top of a byte; wrapping would have left 44.
    EXPECT_EQ(Flag(2047), 255);
    // Defined as ev_a01, and found here by the upper-case form.
    EXPECT_STREQ(CgFlagTable.Get("EV_A01", false), "F200");
    EXPECT_STREQ(script.ScriptPath, "scr\\c.scr");
}

} // namespace
