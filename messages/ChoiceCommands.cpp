// The statements that build a choice: the choice window, the choices themselves, the question
// and its speaker, and the layout that puts the choices on the screen objects.
#include "graphics/CDIBSprite.h"
#include "messages/Choice.h"
#include "messages/FrameSeams.h"
#include "messages/MessageWindow.h"
#include "platform/Text.h"
#include "script/CReadList.h"
#include "script/CScript.h"
#include "script/Globals.h"
#include "settings/Settings.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

char ChoicePrompt[kChoiceMessageSize] = {};
char ChoiceSpeaker[kChoiceMessageSize] = {};

void ResetChoiceState() {
    ChoicePrompt[0] = 0;
    ChoiceSpeaker[0] = 0;
}

CDIBSprite* ChoiceObject(int32_t n) {
    return n >= 0 && n < kScreenObjectCount ? ScreenObjects[static_cast<size_t>(n)] : nullptr;
}

int32_t ChoiceReadIndex(int32_t voiceIndex, int64_t offset) {
    const int64_t index = static_cast<int64_t>(voiceIndex) + offset;
    return index >= 0 && index <= INT32_MAX ? static_cast<int32_t>(index) : -1;
}

namespace {

void SkipWord(CScript& s) {
    s.Position += static_cast<int32_t>(std::strlen(s.Token));
}

template <size_t N> void ReadArgument(CScript& s, char (&argument)[N]) {
    s.NextToken(argument, static_cast<int>(N));
    s.Position += static_cast<int32_t>(std::strlen(argument));
}

// def_selmes and def_selmes2: the word, then one text that replaces the kept one.
void ReadChoiceMessage(CScript& s, char (&kept)[kChoiceMessageSize]) {
    SkipWord(s);
    char text[CScript::kTokenSize];
    ReadArgument(s, text);
    CopyName(kept, text);
}

} // namespace

bool CScript::CmdWindowSel() {
    SkipWord(*this);
    // no, value 1 to value 10, image, value 11, value 12
    std::array<char[kArgSize], 14> tokens{};
    for (auto& token : tokens)
        ReadArgument(*this, token);
    if (Evaluate(tokens[0]) != 1)
        ReportError(CP932("現在サポートされていないウィンドウＮｏ．"), tokens[0]);
    tagSELECT_WINDOW window{};
    for (int i = 0; i < 10; ++i)
        window.Values[i] = Evaluate(tokens[1 + static_cast<size_t>(i)]);
    CopyName(window.ImageName, tokens[11]);
    window.Extra[0] = Evaluate(tokens[12]);
    window.Extra[1] = Evaluate(tokens[13]);
    if (State)
        State->SelectWindow = window;
    return true;
}

bool CScript::CmdDefSel(bool withPictures) {
    SkipWord(*this);
    char text[kTokenSize];
    ReadArgument(*this, text);
    const bool full = ChoiceCount >= kMaxChoices;
    if (full)
        ReportError(CP932("選択肢はこれ以上登録できない"), "");
    if (withPictures) {
        // The picture names are not used, but they belong to the statement: a refused choice
        // takes them too, so that they do not run as statements of their own.
        char picture[kArgSize];
        for (int i = 0; i < kMaxChoices; ++i) {
            ReadArgument(*this, picture);
            if (std::strcmp(picture, "NULL") == 0 || !picture[0])
                break;
        }
    }
    if (full)
        return true;
    const auto slot = static_cast<size_t>(std::max(ChoiceCount, 0));
    if (std::strcmp(text, "NULL") != 0) {
        // A text longer than its buffer is cut on a character boundary.
        char kept[kChoiceTextSize];
        CopyName(kept, text);
        ChoiceTexts[slot] = kept;
        ChoiceNumbers[slot] = ChoiceSerial;
        ++ChoiceCount;
    }
    // "NULL" keeps its number, so the choices after it report higher values.
    ++ChoiceSerial;
    return true;
}

bool CScript::CmdDefSelMes() {
    ReadChoiceMessage(*this, ChoicePrompt);
    return true;
}

bool CScript::CmdDefSelMes2() {
    ReadChoiceMessage(*this, ChoiceSpeaker);
    return true;
}

void CScript::LayoutChoices() {
    tagSELECT_WINDOW window = State ? State->SelectWindow : tagSELECT_WINDOW{};
    window.ImageName[sizeof window.ImageName - 1] = 0; // a save's name may lack its end
    const int32_t n = std::clamp(ChoiceCount, 0, kMaxChoices);
    // The choices share 383 pixels evenly; a single one sits in the middle.
    const int32_t d = n == 1 ? 0 : 383 / (n + 1);
    const int32_t e = n == 1 ? 182 : d + 11;
    const bool marksRead = StoryMode && State && !State->Flags[ReadModeOff];
    const int32_t voiceIndex = State ? State->VoiceIndex : 0;

    char bmp[kArgSize + 16], psd[kArgSize + 16];
    std::snprintf(bmp, sizeof bmp, "cg\\%s.bmp", window.ImageName);
    std::snprintf(psd, sizeof psd, "cg\\%s.psd", window.ImageName);

    for (int32_t i = 0; i < n; ++i) {
        const auto slot = static_cast<size_t>(i);
        const std::string& text = ChoiceTexts[slot];
        uint32_t colour = kUnreadColour;
        if (marksRead && Settings.SelectSelected &&
            ReadList.IsRead(ScriptPath, ChoiceReadIndex(voiceIndex, ChoiceNumbers[slot] + 1LL),
                            false))
            colour = ReadGreyColour();

        const int32_t y = Wrap32(static_cast<int64_t>(i) * d + e);
        if (CDIBSprite* label = ChoiceObject(kChoiceLabelObject + i)) {
            label->SetLabelText(text.c_str(), MainFormSystemFont(), colour, 24, 0, 0, 1);
            int64_t x = static_cast<int64_t>(window.Values[0]) +
                        static_cast<int64_t>(window.Values[8]) * i + window.Values[4];
            if (SelectCenter) {
                // A byte is half a 24-pixel cell.
                const auto length = static_cast<int64_t>(text.size());
                x +=
                    Wrap32(static_cast<int64_t>(window.Values[6]) * 24) / 2 - (length * 24 / 2) / 2;
            }
            label->SetPosition(Wrap32(x), Wrap32(static_cast<int64_t>(y) + window.Values[5]));
        }

        const char* frame = FileExists(bmp, true) ? bmp : (FileExists(psd, false) ? psd : nullptr);
        CDIBSprite* picture = ChoiceObject(kChoiceFrameObject + i);
        if (frame && picture && picture->LoadPicture(frame, 0)) {
            picture->SetPosition(0, Wrap32(static_cast<int64_t>(y) + window.Extra[1] - 2));
            picture->SetAnimationStopped(1);
            picture->SetFrame(0);
            picture->SetOpacity(Settings.WindowAlpha);
        }
    }
    VisibleChoices = n;

    char highlight[kArgSize + 16];
    std::snprintf(highlight, sizeof highlight, "cg\\%s_S.psd", window.ImageName);
    if (CDIBSprite* mark = ChoiceObject(kChoiceHighlightObject)) {
        if (mark->LoadPicture(highlight, 1))
            mark->SetOpacity(255);
    }
}
