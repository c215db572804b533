// The statement dispatcher: reads one statement, decides what kind it is and runs it, and
// decides what happens once the script has run out.
#include "data/CArcFile.h"
#include "platform/Clock.h"
#include "platform/GameFolder.h"
#include "platform/Text.h"
#include "script/CScript.h"
#include "script/CommandTable.h"
#include "script/Globals.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

bool RunCommand(CScript& s, const tagCOMMAND& command) {
    if (command.Marks & MARK_DIM)
        s.FadeNovelDarkness(1);
    if (command.Marks & MARK_HOOK)
        s.OnDisplayCommand();
    if (command.Marks & MARK_ADVANCED)
        s.Position += static_cast<int32_t>(std::strlen(s.Token));
    return command.Handler(s);
}

// The name of the archive entry that follows `current` (compared without case), stepping once
// over "_Open.scr"; empty when `current` is the last entry or not in the directory.
std::string NextScriptIn(const CArcFile* archive, const char* current) {
    const int32_t count = archive->GetCount();
    for (int32_t k = 0; k < count; ++k) {
        const char* name = archive->GetName(k);
        if (!name || !platform::FileNameEquals(name, current))
            continue;
        const char* after = archive->GetName(k + 1);
        if (after && platform::FileNameEquals(after, "_Open.scr"))
            after = archive->GetName(++k + 1);
        return after ? after : "";
    }
    return {};
}

} // namespace

void CScript::ReportError(const char* message, const char* detail) {
    ReportError(message, detail, State ? State->ScriptName : "", LineNumber, LineText);
}

bool CScript::Step() {
    NextToken(Token, kTokenSize);
    ReadLine();
    if (DeveloperMode) {
        char caption[kLineSize + 100];
        std::snprintf(caption, sizeof caption, "%.63s (%d) : %s", State ? State->ScriptName : "",
                      GetLineNumber(), GetLineText());
        ShowDeveloperCaption(caption);
    }
    const auto first = static_cast<uint8_t>(Token[0]);
    if (first == 0)
        return EndOfScript();
    if (first == ';')
        return SkipComment();
    if (first == '}')
        return SkipToken(false);
    if (first == '[')
        return ExecCondition();
    if (HasAssignment(Token))
        return ExecAssignment();
    if (first == '$' || IsLeadByte(first)) {
        static const tagCOMMAND* const text = FindCommand("msg");
        return RunCommand(*this, *text);
    }
    if (const tagCOMMAND* command = FindCommand(Token))
        return RunCommand(*this, *command);
    if (first == '@')
        return SkipToken(true);
    return ReportUnknownCommand(Token);
}

bool CScript::SkipComment() {
    Position += static_cast<int32_t>(std::strlen(Token));
    while (Position < Size && At(Position) != '\r') {
        if (At(Position) == '\n') {
            ++LineNumber;
            LineLength = 0;
        }
        ++Position;
    }
    return true;
}

bool CScript::SkipToken(bool whole) {
    Position += whole ? static_cast<int32_t>(std::strlen(Token)) : 1;
    return true;
}

bool CScript::ReportUnknownCommand(const char* token) {
    ReportError(CP932("未定義のコマンド"), token);
    Position += static_cast<int32_t>(std::strlen(token));
    return true;
}

bool CScript::EndOfScript() {
    if (EndOfScriptLatch && IgnoreBranches) {
        if (ChainToNextScript())
            return true;
        TickFrame(false, true);
        return true;
    }
    if (EndOfScriptLatch) {
        ReportError(CP932("最後まで実行しました"), "");
        EndOfScriptLatch = 0;
        TickFrame(false, true);
        return true;
    }
    platform::GetClock().SleepMs(100);
    TickFrame(false, true);
    return true;
}

// Reading through the game with branches ignored goes on with the script that follows the
// current one in the script archive's directory (the main archive's, not the patch's).
bool CScript::ChainToNextScript() {
    CArcFile* archive = EngineObjects.ScriptArchive;
    if (!State || !State->ScriptName[0] || !archive || !archive->IsOpen())
        return false;
    char current[sizeof State->ScriptName + 8];
    std::snprintf(current, sizeof current, "%.63s.scr", State->ScriptName);
    std::string next = NextScriptIn(archive, current);
    if (next.empty())
        return false;

    const size_t dot = next.rfind('.');
    if (dot != std::string::npos && dot > 0)
        next.resize(dot);
    CopyName(State->ScriptName, next.c_str());
    char path[kScriptPathSize];
    std::snprintf(path, sizeof path, "scr\\%.63s.scr", State->ScriptName);
    tagSAVE_DATA* state = State;
    const uint8_t storyMode = StoryMode;
    LoadScript(path, state, storyMode); // a failure has been reported by the load
    return true;
}
