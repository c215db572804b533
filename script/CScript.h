// The scenario-script interpreter: one loaded script text, the read position in it, the
// current token and source line, and the reading state that the message, choice and request
// code shares. The game state a save keeps is not here but in the record State points to.
//
// The command handlers are members of this class and live in source files by topic: script/
// (flow, expressions), messages/ (text, windows, choices), stage/ (pictures, effects, sound),
// saves/ (saves and game screens).
#pragma once

#include "script/SaveData.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class CScript {
public:
    static constexpr int kLineSize = 1024;
    static constexpr int kTokenSize = 1024;
    static constexpr int kArgSize = 64;
    static constexpr int kPageTextSize = 2000;
    static constexpr int kMaxChoices = 10;
    static constexpr int kScriptPathSize = 256;
    // Scripts above this size are refused as damaged; the largest shipped ones are far smaller.
    static constexpr int32_t kMaxScriptSize = 64 << 20;

    CScript();
    ~CScript();
    CScript(const CScript&) = delete;
    CScript& operator=(const CScript&) = delete;

    void Release();
    void Reset();
    bool LoadScript(const char* path, tagSAVE_DATA* state, uint8_t storyMode);

    // Tokenizer and line reader. NextToken does not move Position over the token itself: the
    // caller adds the token's length once it has taken it.
    void NextToken(char* buffer, int max);
    void ReadLine();
    uint8_t SkipNewlines();
    static bool IsLeadByte(uint8_t b) {
        return (b >= 0x81 && b <= 0xA0) || (b >= 0xC0 && b <= 0xFC);
    }
    static bool HasAssignment(const char* text);

    void ReportError(const char* message, const char* detail, const char* name, int32_t line,
                     const char* lineText);
    bool ReportBadParameter(const char* detail);
    bool FileExists(const char* name, bool quiet);
    int32_t GetLineNumber() const { return LineNumber; }
    const char* GetLineText() const { return LineText; }

    // Byte at a position of the text; 0 outside it (the text is followed by zero bytes).
    uint8_t At(int32_t pos) const {
        return pos >= 0 && pos < static_cast<int32_t>(Text.size()) ? Text[static_cast<size_t>(pos)]
                                                                   : 0;
    }

    // --- members (the names every handler uses) ---
    uint8_t FastForward = 0;
    int32_t TextCursorX = 0, TextCursorY = 0;
    int32_t HangingIndent = -1;
    void* WindowHandle = nullptr;
    tagSAVE_DATA* State = nullptr;
    std::vector<uint8_t> Text; // the script file, Size bytes, then at least 16 zero bytes
    char LineText[kLineSize] = {};
    char Token[kTokenSize] = {};
    int32_t LineNumber = 1;
    int32_t Position = 1;
    int32_t Size = 0;
    int32_t LineLength = 0;
    std::vector<char> PageText; // the page buffer; window 0's definition may resize it
    std::string SpeakerName;    // empty = none
    bool HasSpeakerName = false;
    int32_t NewPage = 1;
    int32_t MouseX = -1, MouseY = -1;
    int32_t ChoiceCount = 0;
    int32_t ChoiceSerial = 0;
    int32_t VisibleChoices = 0;
    std::array<std::string, kMaxChoices> ChoiceTexts; // empty = none
    std::array<int32_t, kMaxChoices> ChoiceNumbers = {};
    uint8_t StoryMode = 0;
    char ScriptPath[kScriptPathSize] = {};
    uint8_t BackToChoiceRequested = 0;
    uint8_t QuickLoadRequested = 0;
    uint8_t QuickSaveRequested = 0;
    uint8_t HideWindowRequested = 0;
    uint8_t NestedRun = 0;
    uint8_t TitleMenuRunning = 0;
    uint8_t ChoiceRunning = 0;
    int32_t BgEffectStart = 0;
    uint32_t TimerBase = 0;

private:
    void RegisterVoicePositions();
};
