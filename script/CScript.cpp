/*
 * Loads a script into memory, resets the reading state around it and shows script errors in a
 * dialog. LoadScript drops the old text first, fetches the new one, turns scrambled text into
 * plain text and then has the voice positions registered. FileExists searches in the same order,
 * loose files before archives, and reports a miss with the script name from State and the current
 * source line.
 */
#include "script/CScript.h"

#include "data/CArcFile.h"
#include "data/CFile.h"
#include "data/GameConfig.h"
#include "platform/Dialogs.h"
#include "platform/Text.h"
#include "script/CReadList.h"
#include "script/Globals.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

// InGame, LogShown and SaveLoadShown are not members: constructing a second interpreter resets
// them for the first one too.
CScript::CScript() : PageText(kPageTextSize, 0) {
    InGame = 0;
    LogShown = 0;
    SaveLoadShown = 0;
}

CScript::~CScript() {
    Release();
}

// The page buffer is given up here and LoadScript does not allocate it again.
void CScript::Release() {
    Reset();
    PageText.clear();
    PageText.shrink_to_fit();
    SpeakerName.clear();
    HasSpeakerName = false;
    ScriptPath[0] = 0;
}

// State, StoryMode, ScriptPath, NestedRun, the page text and the speaker name are left as they
// are.
void CScript::Reset() {
    Text.clear();
    Size = 0;
    LineText[0] = 0;
    Token[0] = 0;
    LineNumber = 1;
    // Reading starts at 1 because byte 0 of the text is the marker byte, not script.
    Position = 1;
    LineLength = 0;
    NewPage = 1;
    ChoiceCount = 0;
    ChoiceSerial = 0;
    for (auto& t : ChoiceTexts)
        t.clear();
    BackToChoiceRequested = QuickLoadRequested = QuickSaveRequested = 0;
    HideWindowRequested = 0;
    TitleMenuRunning = 0;
    ChoiceRunning = 0;
    LogShown = 0;
    SaveLoadShown = 0;
}

bool CScript::LoadScript(const char* path, tagSAVE_DATA* state, uint8_t storyMode) {
    Reset();
    if (JumpTargetLine != 0)
        JumpTargetLine = 1; // a running developer jump ends at its first stop in the new script
    StoryMode = storyMode;
    State = state;

    // State and StoryMode are already the new ones when a load fails, but ScriptPath still names
    // the previous script.
    auto fail = [&](const char* message, int32_t site) {
        Text.clear();
        Size = 0;
        ReportError(message, "", "SCRIPT", site, path ? path : "");
        return false;
    };
    if (!path)
        return fail(CP932("オープンできません"), 604);

    // A loose file takes precedence over the archive entry of the same name.
    CFile file;
    int64_t size = -1;
    bool fromArchive = false;
    if (file.Open(path, CFile::ACCESS_READ)) {
        size = file.GetSize();
    } else if (EngineObjects.ScriptArchive && EngineObjects.ScriptArchive->Find(path)) {
        size = EngineObjects.ScriptArchive->GetSize();
        fromArchive = true;
    } else {
        return fail(CP932("オープンできません"), 604);
    }
    // An empty file is refused too, so Text[0] exists below, and the upper limit lets the size fit
    // 32 bits.
    if (size <= 0 || size > kMaxScriptSize)
        return fail(CP932("サイズがおかしい"), 611);
    Text.assign(static_cast<size_t>(size) + 16, 0);
    const auto want = static_cast<int32_t>(size);
    // The archive reads the entry that Find selected above; EndRead follows even after a short
    // read.
    int32_t got = fromArchive ? EngineObjects.ScriptArchive->Read(Text.data(), want)
                              : file.Read(Text.data(), want);
    if (fromArchive)
        EngineObjects.ScriptArchive->EndRead();
    if (got != want)
        return fail(CP932("読み取りサイズがおかしい"), 625);
    Size = want;

    // A leading 'X' marks a scrambled text: the Size - 1 bytes after it are decoded in place, and
    // the marker becomes 'N'.
    if (Text[0] == 'X') {
        Descramble(Text.data() + 1, static_cast<size_t>(Size - 1));
        Text[0] = 'N';
    }

    CopyName(ScriptPath, path);
    BackToChoiceRequested = QuickLoadRequested = QuickSaveRequested = 0;
    LogShown = 0;
    SaveLoadShown = 0;
    NestedRun = 0;
    TitleMenuRunning = 0;
    ChoiceRunning = 0;

    // Without a state the positions are registered as well; only a set ReadModeOff flag prevents
    // it.
    if (!State || !State->Flags[ReadModeOff])
        RegisterVoicePositions();
    return true;
}

void CScript::ReportError(const char* message, const char* detail, const char* name, int32_t line,
                          const char* lineText) {
    char caption[300];
    std::snprintf(caption, sizeof caption, "%s (%d)", name ? name : "", line);
    std::vector<std::string> lines;
    lines.emplace_back(CP932("スクリプトエラー"));
    lines.push_back(std::string(message ? message : "") + " " + (detail ? detail : ""));
    lines.emplace_back(lineText ? lineText : "");
    platform::GetDialogs().ShowScriptError(caption, lines);
}

// Gives false in every case, so that a handler can return its result directly.
bool CScript::ReportBadParameter(const char* detail) {
    ReportError(CP932("パラメータが不正"), detail, State ? State->ScriptName : "", LineNumber,
                LineText);
    return false;
}

bool CScript::FileExists(const char* name, bool quiet) {
    if (!name)
        return false;
    if (FileOpensForReading(name))
        return true;
    const size_t len = std::strlen(name);
    // A name under four bytes gets an empty ending, as name + len - 4 would point before its
    // start. It then matches no archive.
    const char* ending = len >= 4 ? name + len - 4 : "";
    CArcFile* archive = nullptr;
    if (strcasecmp(ending, ".scr") == 0)
        archive = EngineObjects.ScriptArchive;
    else if (strcasecmp(ending, ".wav") == 0)
        archive = EngineObjects.SoundArchive;
    else if (strcasecmp(ending, ".bmp") == 0 || strcasecmp(ending, ".psd") == 0)
        archive = EngineObjects.ImageArchive;
    if (archive && archive->Find(name)) {
        archive->EndRead();
        return true;
    }
    if (!quiet)
        ReportError(CP932("ファイルが存在しない"), name, State ? State->ScriptName : "", LineNumber,
                    LineText);
    return false;
}
