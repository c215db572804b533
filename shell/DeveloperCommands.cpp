// The developer commands of the debug menu, its popup twins, the keys B and R, and dropped
// files. Outside developer mode the menus and keys never reach them; the commands that change
// the course of the game check the mode themselves as well.
#include "shell/DeveloperCommands.h"

#include "data/GameConfig.h"
#include "graphics/CDIBSprite.h"
#include "graphics/CDIBitmap.h"
#include "platform/Desktop.h"
#include "platform/Dialogs.h"
#include "platform/GameFolder.h"
#include "platform/Text.h"
#include "script/CScript.h"
#include "script/Globals.h"
#include "script/SaveData.h"
#include "settings/Settings.h"
#include "shell/DeveloperViews.h"
#include "shell/MenuItems.h"
#include "shell/TMainForm.h"
#include "sound/SoundChannels.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

DeveloperViews* DeveloperDialogs = nullptr;

namespace developer {

std::vector<std::string> PageLines(std::string_view page) {
    std::vector<std::string> lines;
    size_t start = 0;
    // Each search resumes just past the last line feed, so an empty line stays as an empty entry:
    // "A\n\nB" gives "A" and "", and the B is dropped.
    for (size_t lf = page.find('\n'); lf != std::string_view::npos; lf = page.find('\n', start)) {
        lines.emplace_back(page.substr(start, lf - start));
        start = lf + 1;
    }
    return lines;
}

namespace {

// The gap between the two ranges, 0xA0 to 0xDF, holds the half-width katakana, which are single
// bytes and must be counted as one.
bool IsCp932Lead(uint8_t b) {
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// The longest prefix within the limit that does not end in half a character.
std::string CutCp932(const std::string& text, size_t limit) {
    // Walks from the front because a trail byte can have the value of a lead byte, so the last
    // byte alone does not show where a character starts. With a limit of 1023 and a two-byte
    // character at offset 1022, 1022 + 2 is too long and the cut falls at 1022.
    size_t end = 0;
    while (end < text.size()) {
        const size_t n = IsCp932Lead(static_cast<uint8_t>(text[end])) ? 2 : 1;
        if (end + n > limit)
            break;
        // A lead byte with nothing after it counts as two and takes end one past the text; substr
        // clamps the length.
        end += n;
    }
    return text.substr(0, end);
}

} // namespace

std::string EditorParameters(std::string_view option, std::string_view scriptFile, int32_t line) {
    if (option.empty())
        return CutCp932(std::string(scriptFile), kMaxEditorParameters);
    const std::string number = std::to_string(line);
    std::string out;
    for (size_t i = 0; i < option.size() && out.size() <= kMaxEditorParameters; ++i) {
        if (option[i] != '%') {
            out += option[i];
            continue;
        }
        // The character after the percent sign is consumed either way.
        if (i + 1 < option.size() && option[i + 1] == 's')
            out += scriptFile;
        else
            out += number;
        ++i;
    }
    return CutCp932(out, kMaxEditorParameters);
}

std::vector<std::string> SplitParameters(std::string_view text) {
    std::vector<std::string> args;
    std::string current;
    // inArg is kept apart from current so that "" still yields an empty argument. Quotes may open
    // and close inside an argument: a "b c"d gives a and b cd. Backslashes are plain characters,
    // and an unclosed quote runs to the end of the text.
    bool inArg = false, quoted = false;
    for (const char c : text) {
        if (c == '"') {
            quoted = !quoted;
            inArg = true;
        } else if ((c == ' ' || c == '\t') && !quoted) {
            if (inArg)
                args.push_back(current);
            current.clear();
            inArg = false;
        } else {
            current += c;
            inArg = true;
        }
    }
    if (inArg)
        args.push_back(current);
    return args;
}

std::optional<int32_t> ParseWholeNumber(std::string_view text) {
    size_t i = 0, end = text.size();
    while (i < end && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    while (end > i && (text[end - 1] == ' ' || text[end - 1] == '\t'))
        --end;
    bool negative = false;
    if (i < end && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    // Turns down an empty or blank text and a sign with nothing after it.
    if (i == end)
        return std::nullopt;
    int64_t value = 0;
    for (; i < end; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return std::nullopt;
        value = value * 10 + (text[i] - '0');
        // One more than INT32_MAX passes here so that -2147483648 can be read; the test after the
        // sign is applied turns down +2147483648. Checking at each digit also keeps the 64-bit
        // value from overflowing on a long row of digits.
        if (value > int64_t{INT32_MAX} + 1)
            return std::nullopt;
    }
    value = negative ? -value : value;
    if (value > INT32_MAX)
        return std::nullopt;
    return static_cast<int32_t>(value);
}

std::optional<std::string> EnginePathOfNative(const std::string& nativePath) {
    std::string folder = platform::GameFolder();
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    // The character after the folder name must be a slash, or /game2/a.wav would pass as lying in
    // /game. The length test comes first, so that index is inside the string, and it also turns
    // down the folder itself.
    if (nativePath.size() <= folder.size() + 1 || nativePath.compare(0, folder.size(), folder) ||
        nativePath[folder.size()] != '/')
        return std::nullopt;
    std::string relative = nativePath.substr(folder.size() + 1);
    for (char& c : relative)
        if (c == '/')
            c = '\\';
    std::optional<std::string> engine = platform::Utf8ToCp932(relative);
    if (!engine || !platform::IsSafeEnginePath(*engine))
        return std::nullopt;
    return engine;
}

} // namespace developer

namespace {

using developer::PageLines;

std::string StateText(const char* field, size_t size) {
    // A field filled to its last byte has no terminator, so the search for one is bounded by the
    // field's size.
    return std::string(field, ::strnlen(field, size));
}

std::string ScriptName() {
    return StateText(SaveData.ScriptName, sizeof SaveData.ScriptName);
}

std::string LayerName(int slot) {
    return StateText(SaveData.LayerName[slot], sizeof SaveData.LayerName[slot]);
}

int32_t CurrentLine() {
    return EngineObjects.MainScript ? EngineObjects.MainScript->GetLineNumber() : 0;
}

std::string PageText() {
    return EngineObjects.MainScript ? EngineObjects.MainScript->GetPageText() : "";
}

std::string NameAndLine() {
    char text[128];
    // snprintf cuts the text at 127 bytes, so a long script name can cost the line number but
    // never overruns the buffer.
    std::snprintf(text, sizeof text, "%s (%d)", ScriptName().c_str(), CurrentLine());
    return text;
}

void ShowError(const std::string& text) {
    platform::ShowMessageBox(text, game::ProgramCaption, platform::BoxIcon::Error,
                             platform::BoxButtons::Ok, true);
}

// A developer switch and its two menu items. The main item's tick is the switch's state as
// the player sees it; a form without menus (tests) goes by the switch itself.
void Toggle(uint8_t& value, MenuId main, MenuId twin) {
    const bool ticked =
        MenuOf(main).Find(static_cast<int32_t>(main)) ? IsMenuChecked(main) : value != 0;
    // The new state comes from the tick, not from value, so both items and the switch agree after
    // the click even if they differed before.
    const bool next = !ticked;
    SetMenuChecked(main, next);
    SetMenuChecked(twin, next);
    value = next ? 1 : 0;
}

bool EndsWith(const std::string& path, const char* ending) {
    // Case is ignored, so A.WAV counts as .wav. The size test keeps the pointer from starting
    // before the text.
    const size_t n = std::strlen(ending);
    return path.size() >= n && strcasecmp(path.c_str() + path.size() - n, ending) == 0;
}

} // namespace

// Gathers everything from SaveData and the main script before the dialog opens. Layer 0 goes to Bg
// and layers 1 to 4 to Sp[0] to Sp[3]. Without a main script the line reads 0 and the memo is
// empty.
void TMainForm::MnNowLineClick() {
    tagDEBUG_VIEW view;
    view.Line = NameAndLine();
    view.Memo = PageLines(PageText());
    view.Bg = LayerName(0);
    for (int i = 0; i < 4; ++i)
        view.Sp[i] = LayerName(i + 1);
    view.Bgm = StateText(SaveData.BgmName, sizeof SaveData.BgmName);
    view.Se = StateText(SaveData.SeName, sizeof SaveData.SeName);
    view.Vo = StateText(SaveData.VoiceName, sizeof SaveData.VoiceName);
    if (DeveloperDialogs)
        DeveloperDialogs->ShowDebugView(view);
}

void TMainForm::MnDebugCopyClick() {
    if (!DeveloperMode)
        return;
    std::string text = NameAndLine() + "\r\n";
    for (const std::string& line : PageLines(PageText()))
        text += line + "\r\n";
    platform::GetDesktop().SetClipboardText(text);
}

// The layers go out in the order 2, 1, 3: with a, b and c in layers 1 to 3 the text is sp3_cf "b"
// "a" "c".
void TMainForm::MnGetSp3Click() {
    if (!DeveloperMode)
        return;
    const std::string text =
        "sp3_cf \"" + LayerName(2) + "\" \"" + LayerName(1) + "\" \"" + LayerName(3) + "\"\n";
    platform::GetDesktop().SetClipboardText(text);
}

void TMainForm::MnEditorClick() {
    const std::string scriptFile = Settings.EditorScrPath + ScriptName() + ".scr";
    const std::string parameters =
        developer::EditorParameters(Settings.EditorJumpOption, scriptFile, CurrentLine());
    // The text is split while it is still CP932 and each argument is converted afterwards. A
    // script path with blanks stays one argument only if the option puts quotes around its %s.
    std::vector<std::string> args;
    for (const std::string& arg : developer::SplitParameters(parameters))
        args.push_back(platform::Cp932ToUtf8(arg));
    const std::string program = platform::Cp932ToUtf8(Settings.EditorPath);
    // The message uses the unconverted EditorPath, because the rest of its text is CP932 as well.
    if (!platform::GetDesktop().StartProgram(program, args))
        ShowError(std::string(CP932("エディタを起動できませんでした。")) + "\n" +
                  Settings.EditorPath);
}

void TMainForm::MnFlagClick() {
    if (DeveloperDialogs)
        DeveloperDialogs->ShowFlagViewer();
}

void TMainForm::MnJumpClick() {
    if (!DeveloperMode || !DeveloperDialogs)
        return;
    const std::optional<std::string> text = DeveloperDialogs->AskJumpLine();
    if (!text || text->empty())
        return;
    // An entry such as 12a brings the error box, while 0 and negative numbers are dropped without
    // a word, as are Cancel and an empty field.
    const std::optional<int32_t> line = developer::ParseWholeNumber(*text);
    if (!line) {
        ShowError("'" + *text + "' is not a valid integer value");
        return;
    }
    if (*line <= 0)
        return;
    JumpTargetLine = *line;
    if (EngineObjects.MainScript)
        EngineObjects.MainScript->RequestSkipToNextChoice();
}

// Takes the same two steps as MnJumpClick, target first and then the skip request, but asks
// nothing and so works without DeveloperDialogs.
void TMainForm::MnNextScrClick() {
    if (!DeveloperMode)
        return;
    // Beyond the end of every script: the load of the next one makes it line 1.
    JumpTargetLine = 32000;
    if (EngineObjects.MainScript)
        EngineObjects.MainScript->RequestSkipToNextChoice();
}

void TMainForm::MnOmakeClick() {
    Toggle(ExtrasAllOn, MenuId::MnOmake, MenuId::CmOmake);
}

void TMainForm::MnMakeCgClick() {
    Toggle(MakePlaceholderPictures, MenuId::MnMakeCg, MenuId::CmMakeCg);
}

// Unlike the Toggle commands this one sets no variable and no popup twin: the menu tick itself is
// the state.
void TMainForm::MnAutoSaveClick() {
    SetMenuChecked(MenuId::MnAutoSave, !IsMenuChecked(MenuId::MnAutoSave));
}

// One handler serves three switches. A main item and its popup twin lead to the same Toggle call,
// so either one flips the shared state; any other sender is ignored.
void TMainForm::MnDebugRootClick(MenuId sender) {
    switch (sender) {
    case MenuId::MnDebugRoot:
    case MenuId::CmDebugRoot:
        Toggle(IgnoreBranches, MenuId::MnDebugRoot, MenuId::CmDebugRoot);
        break;
    case MenuId::MnDebugSelect:
    case MenuId::CmDebugSelect:
        Toggle(AutoSelectChoices, MenuId::MnDebugSelect, MenuId::CmDebugSelect);
        break;
    case MenuId::MnBackOff:
    case MenuId::CmBackOff:
        Toggle(BackgroundOff, MenuId::MnBackOff, MenuId::CmBackOff);
        break;
    default:
        break;
    }
}

// Returns true for B and R even when nothing changes, and false for other keys. Auto-repeat is
// ignored, or holding a key would keep flipping its effect.
bool TMainForm::DeveloperKeyDown(const platform::KeyEvent& e) {
    if (e.key == platform::CharKey('B')) {
        if (!e.repeat)
            MnDebugRootClick(MenuId::MnBackOff);
        return true;
    }
    if (e.key != platform::CharKey('R'))
        return false;
    // The background's negative: the colour bytes of every pixel inverted, alpha kept.
    CDIBSprite* background = ScreenObjects[0];
    CDIBitmap* picture = background ? background->GetPicture() : nullptr;
    tagDIB_LOCK lock;
    // The tests run left to right, so Lock is called only on a first press with a picture present.
    // Every early return here happens without a lock held; past this point Unlock must follow.
    if (e.repeat || !picture || picture->Lock(&lock, 0) != 0)
        return true;
    const int32_t width = picture->GetWidth(), height = picture->GetHeight();
    for (int32_t y = 0; y < height; ++y) {
        // The row address is counted in bytes by Pitch, as a row may take more room than its
        // pixels. The XOR turns 0xFF102030 into 0xFFEFDFCF, and a second press of R turns it back.
        uint32_t* row = reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(lock.Bits) +
                                                    static_cast<ptrdiff_t>(y) * lock.Pitch);
        for (int32_t x = 0; x < width; ++x)
            row[x] ^= 0x00FFFFFFu;
    }
    picture->Unlock(0);
    return true;
}

// Files are handled in the order given and each is judged by its ending alone. All sounds go to
// the first voice channel and all pictures to screen object 12.
void TMainForm::WMDropFiles(const std::vector<std::string>& nativePaths) {
    for (const std::string& path : nativePaths) {
        const bool sound = EndsWith(path, ".wav");
        const bool picture = EndsWith(path, ".bmp") || EndsWith(path, ".psd");
        if (!sound && !picture)
            continue;
        // The loaders read engine paths only: a file from outside the game folder cannot be
        // named to them and is left alone.
        const std::optional<std::string> name = developer::EnginePathOfNative(path);
        if (!name)
            continue;
        if (sound) {
            if (CDSB* voice = SoundChannels[kFirstVoiceChannel]) {
                if (voice->LoadStatic(name->c_str())) {
                    // The level is set between loading and playing, so the sound starts at the
                    // voice volume from Settings.
                    voice->SetLevel(Settings.VolumeVoice, 1);
                    voice->Play(0);
                }
            }
            continue;
        }
        // These objects are cleared before the picture is loaded, and stay cleared whether or not
        // the load succeeds.
        for (const int32_t n : {10, 14, 16, 18, 20})
            if (ScreenObjects[static_cast<size_t>(n)])
                ScreenObjects[static_cast<size_t>(n)]->Clear();
        if (CDIBSprite* target = ScreenObjects[12])
            target->LoadPicture(name->c_str(), 0);
    }
}
