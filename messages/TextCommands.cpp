// The script commands of the message and name windows: window definitions, the novel layout,
// the speaker name and face, the text switches and line rules, the font size and the date.
#include "data/SystemError.h"
#include "graphics/CDIBSprite.h"
#include "graphics/MessageLayout.h"
#include "messages/FrameSeams.h"
#include "messages/MessageWindow.h"
#include "platform/Clock.h"
#include "platform/Font.h"
#include "platform/Text.h"
#include "script/CScript.h"
#include "script/Globals.h"
#include "shell/TMainForm.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

namespace {

// Moves Position past the command word in Token, so that the first ReadArgument starts behind it.
// Commands called with fromCode set have no word in the script to pass and leave this out.
void SkipWord(CScript& s) {
    s.Position += static_cast<int32_t>(std::strlen(s.Token));
}

// Takes the buffer size from the array itself. Position moves on by the bytes of the token just
// read, so the arguments must be read once each and in script order.
template <size_t N> void ReadArgument(CScript& s, char (&argument)[N]) {
    s.NextToken(argument, static_cast<int>(N));
    s.Position += static_cast<int32_t>(std::strlen(argument));
}

// A number outside the object table and an empty slot both give null, so callers need a single
// test.
CDIBSprite* Object(int32_t n) {
    return n >= 0 && n < kScreenObjectCount ? ScreenObjects[static_cast<size_t>(n)] : nullptr;
}

void ClearObject(int32_t n) {
    if (CDIBSprite* o = Object(n))
        o->Clear();
}

// The message font's cell height for a size code of the moji command.
int32_t MojiHeight(int32_t code) {
    // Codes without a case fall back to 24: code 4 gives 48, while 3 or 0 gives 24.
    switch (code) {
    case 2:
        return 36;
    case 4:
        return 48;
    case 6:
        return 60;
    case 9:
        return 72;
    default:
        return 24;
    }
}

// The message font in the face and style the player chose, as the main window makes it.
std::unique_ptr<platform::GlyphSource> MakeMessageFont(int32_t height) {
    platform::FontRequest request;
    request.Face = MainForm->FontName;
    request.Height = height;
    // FontStyle 1 is bold, 2 italic and 3 both; any other value is upright at normal weight.
    request.Weight = MainForm->FontStyle == 1 || MainForm->FontStyle == 3 ? 700 : 400;
    request.Italic = MainForm->FontStyle == 2 || MainForm->FontStyle == 3;
    return platform::Font::Create(request);
}

// Appends a number in full-width digits (0x82, digit + 0x1F), two of them at least when asked.
void AppendWideNumber(std::string& out, int value, bool twoDigits) {
    // Room for the longest 32-bit number: "-2147483648" is 11 characters and the terminator.
    char digits[16];
    std::snprintf(digits, sizeof digits, twoDigits ? "%02d" : "%d", value);
    for (const char* d = digits; *d; ++d) {
        // '7' (0x37) becomes the bytes 82 56. With two digits asked for, 5 is first printed as
        // "05" and becomes 82 4F 82 54.
        if (*d >= '0' && *d <= '9') {
            out += '\x82';
            out += static_cast<char>(*d + 0x1F);
        } else {
            // A minus sign stays a single-byte character.
            out += *d;
        }
    }
}

} // namespace

std::string FormatDateText(std::string_view format, const platform::LocalTime& now) {
    // The text ends at the first zero byte, as a C string does; without one, find gives npos and
    // substr keeps everything.
    format = format.substr(0, format.find('\0'));
    std::string text;
    const size_t length = format.size();
    for (size_t i = 0; i < length;) {
        const auto b = static_cast<uint8_t>(format[i]);
        // Two-byte characters are copied as a pair, so a second byte is never looked at as a
        // character of its own.
        if (CScript::IsLeadByte(b)) {
            if (i + 1 >= length)
                break; // a lead byte without its second byte is no character
            text.append(format.substr(i, 2));
            i += 2;
        } else if (b == '%' && i + 1 < length &&
                   std::isalpha(static_cast<uint8_t>(format[i + 1]))) {
            // Capital letters work like small ones. At 3:04, "%h:%n" gives full-width 03, the
            // colon as it stands and full-width 04.
            switch (std::tolower(static_cast<uint8_t>(format[i + 1]))) {
            case 'y':
                AppendWideNumber(text, now.year, false);
                break;
            case 'm':
                AppendWideNumber(text, now.month, false);
                break;
            case 'd':
                AppendWideNumber(text, now.day, false);
                break;
            case 'h':
                AppendWideNumber(text, now.hour, true);
                break;
            case 'n':
                AppendWideNumber(text, now.minute, true);
                break;
            case 's':
                AppendWideNumber(text, now.second, true);
                break;
            default:
                break;
            }
            i += 2;
        } else if (b == '%' && i + 1 >= length) {
            break;
        } else {
            // Also reached by a '%' before something other than a letter: "%%y" gives a plain '%'
            // and then the year.
            text += static_cast<char>(b);
            i += 1;
        }
    }
    // Cut only at the end, because the text can outgrow its format: a four-digit year takes 8
    // bytes in place of the 2 of "%y".
    return CutCp932(text, kDateTextSize - 1);
}

// Numbers 0, 2 and 3 go to WindowDefs[0], [1] and [2]; 1 is refused like any other number.
bool CScript::CmdWindow() {
    SkipWord(*this);
    // no, x, y, w, h, textX, textY, columns, rows, image, imageX, imageY
    std::array<char[kArgSize], 12> args{};
    // All twelve arguments are read before any check, so a refused command still leaves Position
    // behind them.
    for (auto& a : args)
        ReadArgument(*this, a);
    std::array<int32_t, 12> v{};
    // Argument 9 is the picture's file name, not an expression; v[9] stays 0 and is not used.
    for (size_t k = 0; k < args.size(); ++k)
        if (k != 9)
            v[k] = Evaluate(args[k]);
    const int32_t number = v[0];
    if (number != 0 && number != 2 && number != 3) {
        ReportError(CP932("現在サポートされていないウィンドウＮｏ．"), args[0]);
        SetInGame(true);
        return true;
    }
    // A window needs room for its picture and at least one cell of text; sizes no screen can
    // show are refused before anything is made from them.
    const std::array<std::pair<size_t, int32_t>, 4> sizes = {
        {{3, kMaxWindowPixels}, {4, kMaxWindowPixels}, {7, kMaxWindowCells}, {8, kMaxWindowCells}}};
    // Width, height, columns and rows must be 1 up to their limit; the first that is not gets
    // reported and no definition is changed. Positions and offsets are not checked here.
    for (const auto& [k, limit] : sizes) {
        if (v[k] <= 0 || v[k] > limit) {
            ReportBadParameter(args[k]);
            return true;
        }
    }
    tagWINDOW_DEF def{};
    CopyName(def.ImageName, args[9]);
    def.X = v[1];
    def.Y = v[2];
    def.W = v[3];
    def.H = v[4];
    def.TextX = v[5];
    def.TextY = v[6];
    def.Columns = v[7];
    def.Rows = v[8];
    def.ImageX = v[10];
    def.ImageY = v[11];
    tagSAVE_DATA& s = StageState();
    if (number == 0) {
        s.WindowDefs[0] = def;
        const uint8_t novel = s.Flags[NovelMode];
        // ApplyWindowLayout goes by the NovelMode flag. It is cleared for this call so that the
        // new definition itself is laid out, and put back before the window is drawn.
        s.Flags[NovelMode] = 0;
        ApplyWindowLayout();
        s.Flags[NovelMode] = novel;
        s.Flags[WindowHidden] = 0;
        PageText.assign(kPageTextSize, 0);
        DrawMessageWindow();
    } else if (number == 2) {
        s.WindowDefs[1] = def;
        // Forgetting the name makes the next CmdMsg2 work out its size limit again from the new
        // definition's rows.
        SpeakerName.clear();
        HasSpeakerName = false;
        SpeakerNameSize = 0;
    } else {
        s.WindowDefs[2] = def;
    }
    SetInGame(true);
    return true;
}

bool CScript::CmdWindow0Set() {
    SkipWord(*this);
    char arg[kArgSize];
    ReadArgument(*this, arg);
    tagSAVE_DATA& s = StageState();
    if (Evaluate(arg) != 0) {
        // The novel window's geometry without the novel layout itself.
        s.Flags[NovelMode] = 1;
        // The call must stand between the two flag writes. The flag ends at 0 whatever the
        // argument was; only the geometry differs.
        ApplyWindowLayout();
        s.Flags[NovelMode] = 0;
    } else {
        s.Flags[NovelMode] = 0;
        ApplyWindowLayout();
    }
    if (!FastForward)
        DrawMessageWindow();
    return true;
}

bool CScript::CmdNovel(bool on, int32_t) {
    SkipWord(*this);
    // Set before the layout call, which reads it. Unlike in CmdWindow0Set, the flag stays on
    // afterwards.
    StageState().Flags[NovelMode] = on ? 1 : 0;
    ApplyWindowLayout();
    if (CDIBSprite* o = Object(kMessageWindowObject))
        o->SetVisible(on ? 0 : 1);
    return true;
}

bool CScript::CmdWindowOnOff(bool fromCode, bool on) {
    if (!fromCode)
        SkipWord(*this);
    // The flag means hidden, so it is the opposite of `on`.
    StageState().Flags[WindowHidden] = on ? 0 : 1;
    SetMessageLayersVisible(on ? 1 : 3);
    return true;
}

bool CScript::CmdSelectCenter(bool on) {
    SkipWord(*this);
    SelectCenter = on ? 1 : 0;
    return true;
}

bool CScript::CmdNameCenter(bool on) {
    SkipWord(*this);
    NameCenter = on ? 1 : 0;
    return true;
}

bool CScript::CmdFontRim(bool on) {
    SkipWord(*this);
    FontRim = on ? 1 : 0;
    return true;
}

bool CScript::CmdMoji(bool fromCode, int32_t code) {
    if (!fromCode) {
        SkipWord(*this);
        char arg[kArgSize];
        ReadArgument(*this, arg);
        code = Evaluate(arg);
    }
    // The flag holds the code less one: code 4 is stored as 3. It is written before the font is
    // made, so it also stands when no font can be made yet.
    StageState().Flags[FontSizeCode] = static_cast<uint8_t>(code - 1);
    // Before the main window has made its fonts there is nothing to replace: it makes the
    // message font from the size flag.
    if (!MainForm->MessageFont)
        return true;
    // When the font cannot be made, the old one stays in use.
    if (auto font = MakeMessageFont(MojiHeight(code))) {
        MainForm->MessageFont = std::move(font);
        // The text object still holding the old font gets the new one before it is freed.
        if (CDIBSprite* text = Object(kMessageTextObject))
            text->SetFont(MainForm->MessageFont.get());
    }
    return true;
}

bool CScript::CmdMsg2() {
    SkipWord(*this);
    char name[kArgSize];
    ReadArgument(*this, name);
    if (!HasSpeakerName) {
        // The first name after a definition of window 2 fixes the limit: 1 row gives 22, so names
        // of up to 21 bytes. Zero or negative rows count as 0 and give 2, which keeps the
        // subtraction below from wrapping; rows above kMaxWindowCells count as that many.
        const int32_t savedRows = StageState().WindowDefs[1].Rows; // a packed field: copied
        const int64_t rows = std::max<int32_t>(savedRows, 0);
        SpeakerNameSize = static_cast<size_t>(std::min<int64_t>(rows, kMaxWindowCells) * 20 + 2);
        SpeakerName.clear();
        HasSpeakerName = true;
    }
    SpeakerName = CutCp932(name, SpeakerNameSize - 1);
    return true;
}

bool CScript::CmdMsg3() {
    SkipWord(*this);
    char name[kArgSize];
    ReadArgument(*this, name);
    // Tested only after the argument is read, so that Position is right when the picture is
    // skipped.
    if (FastForward)
        return true;
    CDIBSprite* face = Object(kFaceObject);
    if (!face)
        return true;
    // An empty name takes the face away.
    if (!name[0]) {
        face->Clear();
        return true;
    }
    const std::string path = std::string("cg\\") + name + ".psd";
    if (face->LoadPicture(path.c_str(), 0))
        face->SetPosition(0, 600 - face->GetHeight());
    return true;
}

bool CScript::CmdCls() {
    SkipWord(*this);
    ClearObject(kMessageTextObject);
    ClearObject(kPageObject);
    NewPage = 1;
    // Only the bytes are zeroed; the buffer keeps its size.
    std::fill(PageText.begin(), PageText.end(), 0);
    DrawNameWindow(false, kUnreadColour);
    ClearObject(kFaceObject);
    return true;
}

bool CScript::CmdDefIndent() {
    SkipWord(*this);
    char chars[kTokenSize];
    ReadArgument(*this, chars);
    SetIndentChars(chars);
    return true;
}

bool CScript::CmdDefKinsoku() {
    SkipWord(*this);
    char chars[kTokenSize];
    ReadArgument(*this, chars);
    SetKinsokuChars(chars);
    return true;
}

bool CScript::CmdDateDisp(bool withWait) {
    SkipWord(*this);
    char xs[kArgSize], ys[kArgSize], format[kTokenSize];
    ReadArgument(*this, xs);
    ReadArgument(*this, ys);
    ReadArgument(*this, format);
    const int32_t x = Evaluate(xs);
    const int32_t y = Evaluate(ys);
    if (FastForward)
        return true;
    // The time is taken once, so the text does not change during the wait below.
    const std::string text = FormatDateText(format, platform::GetClock().Now());
    if (CDIBSprite* label = Object(kMessageTextObject)) {
        // The date goes into the object that also carries the message text and takes the place of
        // what it showed.
        label->SetLabelText(text.c_str(), MainFormSystemFont(), kUnreadColour, 24, 0, 0, 0);
        label->SetPosition(x, y);
    }
    if (!withWait)
        return true;
    // Runs one frame per turn until TickFrame asks to stop, the decide input arrives or
    // IgnoreBranches is set; if that is set beforehand there is no wait.
    while (!IgnoreBranches) {
        if (TickFrame(true, true))
            break;
        if (LatchedInput & INPUT_DECIDE) {
            // The press is used up here, so that it does not also answer the next wait.
            LatchedInput = 0;
            break;
        }
    }
    return true;
}
