// The commands that steer the run itself: the click waits, chaining to another script, jumps
// to labels, the return to the title, the end of a recall run, and the commands that only compute
// values into the game state or stop for the developer.
#include "graphics/CDIBSprite.h"
#include "messages/FrameSeams.h"
#include "platform/Clock.h"
#include "platform/Text.h"
#include "script/CScript.h"
#include "script/Globals.h"
#include "settings/Settings.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <utility>

namespace {

// The black box of the whole-screen fades, which a recall run leaves behind when it ends.
constexpr int kFadeBoxObject = 297;

void ClearFadeBox() {
    if (CDIBSprite* box = ScreenObjects[kFadeBoxObject])
        box->Clear();
}

void ReadArgument(CScript& s, char (&argument)[CScript::kArgSize]) {
    s.NextToken(argument, CScript::kArgSize);
    s.Position += static_cast<int32_t>(std::strlen(argument));
}

void SkipWord(CScript& s) {
    s.Position += static_cast<int32_t>(std::strlen(s.Token));
}

} // namespace

bool CScript::CmdRet(bool keepModes, bool endPage) {
    SkipWord(*this);
    if (AutoRet)
        return true;
    return WaitForClick(keepModes, endPage);
}

bool CScript::CmdChange(bool endsRecall) {
    SkipWord(*this);
    char name[kArgSize];
    ReadArgument(*this, name);
    if (endsRecall && StoryMode == 0) {
        FastForward = 0;
        ClearFadeBox();
        return false; // the recall replay ends here
    }
    // The name comes from the script; the file layer refuses any path that would leave the
    // game folder, which reads here as a missing script.
    char path[kScriptPathSize];
    std::snprintf(path, sizeof path, "scr\\%s.scr", name);
    if (!FileExists(path, false))
        return true;
    if (IgnoreBranches)
        return true;
    tagSAVE_DATA* state = State;
    if (!LoadScript(path, state, StoryMode))
        return false;
    if (State)
        CopyName(State->ScriptName, name);
    return true;
}

bool CScript::CmdGoto() {
    SkipWord(*this);
    char name[kArgSize];
    ReadArgument(*this, name);
    if (IgnoreBranches)
        return true;
    LineNumber = 1;
    Position = 1;
    LineLength = 0;
    // Every token counts, comments and text lines included. The search ends at the end of the
    // text or at a zero byte, where the dispatcher ends the script too; an empty quoted token
    // ("") is read past like any other.
    char token[kTokenSize];
    for (;;) {
        NextToken(token, kTokenSize);
        if (!token[0]) {
            if (Position >= Size || At(Position) == 0)
                break;
            continue;
        }
        Position += static_cast<int32_t>(std::strlen(token));
        if (token[0] == '@' && std::strcmp(token + 1, name) == 0)
            return true;
    }
    ReportError(CP932("ラベルが見つからない"), name);
    return false;
}

bool CScript::CmdTitle() {
    SkipWord(*this);
    if (IgnoreBranches)
        return true;
    AutoSelectChoices = 0;
    ShowAutoSelectChoicesOff();
    SetAutoMode(false);
    SetSkipMode(false);
    FastForward = 0;
    if (StoryMode == 0) {
        ReportError(CP932("Ｔｏｐスクリプトでは無いので title コマンドは使えません"), "");
        return true;
    }
    tagSAVE_DATA* state = State;
    if (state)
        state->Reset();
    if (!LoadScript("scr\\_Open.scr", state, 1))
        return false;
    if (State)
        CopyName(State->ScriptName, "_Open");
    ClearScreenObjects();
    ReleaseSoundChannels();
    return true;
}

bool CScript::CmdAutoRet(bool off) {
    SkipWord(*this);
    AutoRet = off ? 0 : 1;
    return true;
}

bool CScript::CmdKaisouEnd() {
    SkipWord(*this);
    if (StoryMode)
        return true;
    FastForward = 0;
    ClearFadeBox();
    return false; // the recall replay ends here
}

bool CScript::CmdDefSp(int element) {
    SkipWord(*this);
    char argument[kArgSize];
    ReadArgument(*this, argument);
    const int32_t x = Evaluate(argument);
    // The default positions belong to the main game, also while a recall script runs.
    if (element >= 0 && element < 5)
        SetDefSpX(SaveData, element, static_cast<int16_t>(x));
    return true;
}

bool CScript::CmdSetFf() {
    SkipWord(*this);
    char argument[kArgSize];
    ReadArgument(*this, argument);
    return true;
}

bool CScript::CmdRandom() {
    SkipWord(*this);
    char argument[kArgSize];
    ReadArgument(*this, argument);
    const int64_t n = Evaluate(argument);
    // The remainder of a non-negative number keeps its sign: 0 to |n| - 1 for either sign.
    const int64_t r = n == 0 ? 0 : platform::Random() % n;
    SetVariable('R' - 'A', static_cast<int32_t>(r));
    if (DeveloperMode)
        RefreshFlagViewer();
    return true;
}

bool CScript::CmdSetReadMode() {
    SkipWord(*this);
    char argument[kArgSize];
    ReadArgument(*this, argument);
    const int32_t value = Evaluate(argument);
    if (State)
        State->Flags[ReadModeOff] = static_cast<uint8_t>(value & 0xFF);
    return true;
}

bool CScript::CmdParamCalc() {
    SkipWord(*this);
    if (!State)
        return true;
    static constexpr std::array<int32_t, 5> kDivisors = {30, 28, 30, 32, 16};
    std::array<int32_t, 5> values{};
    std::array<uint8_t, 5> numbers{};
    for (size_t i = 0; i < values.size(); ++i) {
        values[i] = State->Flags[ParamCalcInputs + i] * 1000 / kDivisors[i];
        numbers[i] = static_cast<uint8_t>(i + 1);
    }
    // Five passes over the neighbouring pairs: descending, equal values keep their order.
    for (int pass = 0; pass < 5; ++pass) {
        for (size_t i = 0; i + 1 < values.size(); ++i) {
            if (values[i] < values[i + 1]) {
                std::swap(values[i], values[i + 1]);
                std::swap(numbers[i], numbers[i + 1]);
            }
        }
    }
    State->Flags[FLAG_PARAM_CALC_FIRST] = numbers[0];
    State->Flags[FLAG_PARAM_CALC_SECOND] = numbers[1];
    return true;
}

bool CScript::CmdBreak() {
    SkipWord(*this);
    SetAutoMode(false);
    SetSkipMode(false);
    EndFastForward();
    ReportError(CP932("break コマンドにより停止しました"), "");
    return true;
}

bool CScript::CmdNameCheck() {
    SkipWord(*this);
    SetVariable('V' - 'A', Settings.UserName[0] == 0 ? 1 : 0);
    return true;
}
