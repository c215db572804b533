// The message and name windows: the text statement that adds a line to the page and shows it
// character by character, the page layout, the speaker name, and the window definitions that
// the game state keeps.
#include "messages/MessageWindow.h"

#include "data/GameConfig.h"
#include "data/SystemError.h"
#include "graphics/CDIBSprite.h"
#include "graphics/CDIBitmap.h"
#include "graphics/MessageLayout.h"
#include "messages/FrameSeams.h"
#include "platform/Text.h"
#include "script/CReadList.h"
#include "script/CScript.h"
#include "script/Globals.h"
#include "settings/Settings.h"
#include "shell/TMainForm.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

// Turns text statements of the script into a message page: CmdMsg joins the script lines, keeps
// them in PageText and puts the version with names substituted into Token, from which
// RenderMessageText then paints glyphs onto the page object. The window the layout uses is
// CurrentWindow, a copy that ApplyWindowLayout takes from the saved definitions, and the name
// window is placed relative to it. The text cursor and the hanging indent carry over from one
// statement to the next and start again with a new page. While FastForward is set, the text and
// the script position still advance, but CmdMsg draws and plays nothing.
uint8_t SelectCenter = 1;
uint8_t NameCenter = 1;
// Visibility of each message layer as modes 3 and 4 of SetMessageLayersVisible last stored it. It
// starts as zeros, so a mode 1 with nothing stored before it hides the layers.
std::array<uint8_t, kMessageLayerCount> MessageLayerVisibility = {};
// Storage behind the pointer that GetPageText returns; the next call overwrites it.
std::array<char, kPageTextCopySize> PageTextCopy = {};

void ResetMessageWindowGlobals() {
    SelectCenter = 1;
    NameCenter = 1;
    FontRim = 1;
    MessageLayerVisibility = {};
    PageTextCopy = {};
    ResetLineRules();
}

namespace {

constexpr int32_t kCell = 24;
constexpr int32_t kLineHeight = 32;
constexpr int32_t kPageWidth = 800;
constexpr size_t kSpeakerShown = 63;

// Null both for a number out of range and for an empty slot, so callers test the result before
// they use it.
CDIBSprite* Object(int32_t n) {
    return n >= 0 && n < kScreenObjectCount ? ScreenObjects[static_cast<size_t>(n)] : nullptr;
}

void ClearObject(int32_t n) {
    if (CDIBSprite* o = Object(n))
        o->Clear();
}

tagWINDOW_DEF& NameWindow(tagSAVE_DATA& s) {
    return s.WindowDefs[1];
}
tagWINDOW_DEF& NovelWindow(tagSAVE_DATA& s) {
    return s.WindowDefs[2];
}

// The length is bounded by the array because a name that fills it has no terminator.
std::string ImageOf(const tagWINDOW_DEF& w) {
    return std::string(w.ImageName, ::strnlen(w.ImageName, sizeof w.ImageName));
}

// Sizes a saved or scripted definition may carry without making absurd pictures.
bool BoxFits(int64_t width, int64_t height) {
    // The sizes are 64-bit so that a caller can add its margin to a huge saved width without
    // overflow and still have it refused here.
    return width > 0 && height > 0 && width <= kMaxWindowPixels && height <= kMaxWindowPixels;
}

std::string CgName(const std::string& image, const char* suffix) {
    return "cg\\" + image + suffix;
}

// A window picture with its look: black with its alpha kept when the player wants the windows
// black (or the developer switched the backgrounds off), at the window opacity.
void ShowWindowPicture(CDIBSprite& o, const std::string& name, int32_t x, int32_t y) {
    if (!o.LoadPicture(name.c_str(), 0))
        return;
    if (Settings.WindowBlack || BackgroundOff)
        o.AdjustRgb(-100, -100, -100);
    o.SetPosition(x, y);
    o.SetOpacity(Settings.WindowAlpha);
}

// Appends whole characters of text while the buffer keeps its terminator.
void AppendBounded(std::vector<char>& buffer, const std::string& text) {
    if (buffer.empty())
        return;
    const size_t used = ::strnlen(buffer.data(), buffer.size());
    // A buffer without a terminator has no room to offer; going on would make the unsigned room
    // below wrap round to a huge value.
    if (used >= buffer.size())
        return;
    const std::string fit = CutCp932(text, buffer.size() - 1 - used);
    std::memcpy(buffer.data() + used, fit.data(), fit.size());
    buffer[used + fit.size()] = 0;
}

// Zeroes the bytes but keeps the size: an empty PageText means that no window is defined, and
// CmdMsg would then report an error.
void EmptyPage(std::vector<char>& page) {
    std::fill(page.begin(), page.end(), 0);
}

} // namespace

// Adds in 64 bits and clamps, so extreme coordinates from a definition stop at the limit:
// 2147483647 + 10 gives 2147483647 instead of overflowing.
int32_t WindowSum(int64_t a, int64_t b, int64_t c) {
    return static_cast<int32_t>(std::clamp<int64_t>(a + b + c, INT32_MIN, INT32_MAX));
}

// Fills what the name and message layouts share. Wait, Indent and LineStart keep their defaults
// here; RenderMessageText sets them afterwards.
MessageLayoutParams WindowTextGrid(int32_t x, int32_t y, int32_t columns, int32_t rows,
                                   int32_t fontSize, int32_t lineHeight, bool messageMode) {
    MessageLayoutParams params;
    params.X = x;
    params.Y = y;
    params.Columns = columns;
    params.Rows = rows;
    params.FontSize = fontSize;
    params.LineHeight = lineHeight;
    params.MessageMode = messageMode;
    params.GivenName = Settings.UserName;
    params.FamilyName = Settings.UserFamily;
    return params;
}

GlyphStyle WindowTextStyle(uint32_t colour) {
    return MakeGlyphStyle(colour, Settings.MessageReadedLumi, Settings.MessageReadedLumi2);
}

// The multiplication repeats one brightness in three bytes: 128 becomes 0x808080. The limit of 254
// keeps the result below full white.
uint32_t CScript::ReadGreyColour() {
    const uint32_t g = static_cast<uint32_t>(std::clamp(Settings.MessageReadedLumi, 0, 254));
    return g * 0x010101u;
}

// The definition is copied, so a later change to WindowDefs has no effect on drawing until this
// runs again.
void CScript::ApplyWindowLayout() {
    tagSAVE_DATA& s = StageState();
    s.CurrentWindow = s.Flags[NovelMode] ? NovelWindow(s) : s.WindowDefs[0];
}

// Prefers the .bmp. The .psd path is returned without a check that it exists, so the caller has to
// test it or cope with a failed load.
std::string CScript::WindowPicturePath(const std::string& image) {
    const std::string bmp = CgName(image, ".bmp");
    return FileExists(bmp.c_str(), true) ? bmp : CgName(image, ".psd");
}

// Both objects are cleared first, so a definition without an image also removes the picture of the
// window before it.
void CScript::DrawMessageWindow() {
    ClearObject(kMessageWindowObject);
    ClearObject(kMessageFrameObject);
    tagSAVE_DATA& s = StageState();
    const tagWINDOW_DEF w = s.CurrentWindow;
    const std::string image = ImageOf(w);
    const int32_t x = WindowSum(w.X, w.ImageX);
    const int32_t y = WindowSum(w.Y, w.ImageY);
    CDIBSprite* picture = Object(kMessageWindowObject);
    if (picture && !image.empty() && image != "NULL") {
        const std::string name = WindowPicturePath(image);
        FileExists(name.c_str(), false); // the load below reports its own failure too
        ShowWindowPicture(*picture, name, x, y);
    }
    if (CDIBSprite* frame = Object(kMessageFrameObject)) {
        const std::string name = CgName(image, "_F.psd");
        if (!image.empty() && FileExists(name.c_str(), true))
            frame->LoadPicture(name.c_str(), 0);
        frame->SetPosition(x, y);
    }
    // In novel mode the picture is loaded and placed but kept hidden; the frame object is not
    // touched here.
    if (s.Flags[NovelMode] && picture)
        picture->SetVisible(0);
}

// Hiding also forgets the speaker, so a later call with show set does nothing until a new name is
// stored. Showing without a name leaves the objects as they are.
void CScript::DrawNameWindow(bool show, uint32_t colour) {
    if (!show) {
        SpeakerName.clear();
        HasSpeakerName = false;
        SpeakerNameSize = 0;
        for (int32_t n : {kNameBoardObject, kNameBoxObject, kNameWindowObject, kNameFrameObject})
            ClearObject(n);
        return;
    }
    if (!HasSpeakerName || SpeakerName.empty())
        return;
    tagSAVE_DATA& s = StageState();
    const tagWINDOW_DEF cur = s.CurrentWindow;
    const tagWINDOW_DEF w = NameWindow(s);
    CDIBSprite* box = Object(kNameBoxObject);
    CDIBSprite* text = Object(kNameTextObject);
    if (!box || !text)
        return;
    const int64_t width = int64_t{w.W} + kCell;
    const int64_t height = int64_t{w.H} + kCell;
    if (!BoxFits(width, height) ||
        !box->CreateBox(static_cast<int32_t>(width), static_cast<int32_t>(height), 1, 0)) {
        box->Clear();
        return;
    }
    box->SetHasAlpha(1);
    const std::string name = CutCp932(SpeakerName, kSpeakerShown);
    text->SetMessageText(name.c_str(), MainFormSystemFont(), colour, kCell, kLineHeight, w.Columns,
                         w.Rows, 0);
    MessageLayoutEnd end;
    LayoutMessageInto(box->GetPicture(), *text->GetText(),
                      WindowTextGrid(0, 0, w.Columns, w.Rows, kCell, kLineHeight, false),
                      MainFormSystemFont(), WindowTextStyle(colour), {}, end);
    // The text object only carried the string into the layout. The glyphs are now in the box
    // picture, so it is emptied again.
    text->Clear();

    int64_t x = int64_t{cur.X} + w.X + w.TextX;
    if (NameCenter) {
        // A byte is half a cell: the name's width is half of its length in cells.
        const int64_t length = GetSpeakerNameLength();
        // With 10 columns and a name of 6 bytes: half the window is 120 pixels, the name is 72
        // wide and half of that is 36, so x moves right by 84, leaving 84 pixels on either side.
        x += int64_t{w.Columns} * kCell / 2 - (length * kCell / 2) / 2;
    }
    box->SetPosition(WindowSum(x, 0), WindowSum(cur.Y, w.Y, w.TextY));

    const std::string image = ImageOf(w);
    // Without a picture the name text stands alone; it has already been placed above.
    if (image == "NULL" || image.empty())
        return;
    const std::string picture = WindowPicturePath(image);
    if (!FileExists(picture.c_str(), false))
        return;
    const int32_t px = WindowSum(cur.X, w.X, w.ImageX);
    const int32_t py = WindowSum(cur.Y, w.Y, w.ImageY);
    if (CDIBSprite* o = Object(kNameWindowObject))
        ShowWindowPicture(*o, picture, px, py);
    const std::string frame = CgName(image, "_F.psd");
    if (CDIBSprite* o = Object(kNameFrameObject); o && FileExists(frame.c_str(), true)) {
        if (o->LoadPicture(frame.c_str(), 0))
            o->SetPosition(px, py);
    }
}

// Holds the text back between glyphs. A value of 0 returns at once, so writing 0 through the
// reference ends the delay for further calls with the same variable.
void CScript::WaitGlyphFrames(int32_t& frames) {
    if (FastForward || frames == 0)
        return;
    const auto clicked = [&] {
        if (!(LatchedInput & INPUT_DECIDE))
            return false;
        // The press is used up here, so the click that completes the text is not seen again as a
        // request to go on.
        LatchedInput = 0;
        SetAutoMode(false);
        SetSkipMode(false);
        frames = 0;
        return true;
    };
    // This tick comes on top of the counted ones: a delay of 3 runs four ticks when nothing
    // interrupts it.
    Tick();
    if (clicked())
        return;
    if ((HeldInput & INPUT_CTRL) || IsSkipMode()) {
        frames = 0;
        return;
    }
    for (int32_t k = 0; k < frames; ++k) {
        const bool alive = Tick();
        Redraw();
        if (!alive || MainForm->Terminating || MainForm->TitleRequested) {
            frames = 0;
            return;
        }
        if (clicked())
            return;
    }
}

// Lays out the text in Token, which the caller must have filled in both cases. For a whole page
// the colour argument is replaced, the cell stays at 24 pixels and there is no delay; otherwise
// the text goes on from the cursor.
void CScript::RenderMessageText(bool wholePage, uint32_t colour) {
    tagSAVE_DATA& s = StageState();
    const tagWINDOW_DEF cur = s.CurrentWindow;
    const int32_t margin = WindowSum(cur.X, cur.TextX);
    int32_t x = TextCursorX;
    int32_t y = TextCursorY;
    int32_t cell = kCell;
    int32_t wait = 0;
    bool lineStart = TextCursorX == margin;
    std::string text(Token, ::strnlen(Token, sizeof Token));
    if (wholePage) {
        colour = StoryMode && Settings.MessageReaded ? ReadGreyColour() : kUnreadColour;
        const tagWINDOW_DEF& novel = NovelWindow(s);
        x = s.Flags[NovelMode] ? novel.TextX : margin;
        y = s.Flags[NovelMode] ? novel.TextY : cur.TextY;
        // A page redrawn from its start lays out as it did when its first line was shown.
        lineStart = true;
    } else {
        // The codes enlarge the 24-pixel cell by 1.5, 2, 2.5 and 3 times; other values keep the
        // normal size.
        switch (s.Flags[FontSizeCode]) {
        case 1:
            cell = 36;
            break;
        case 3:
            cell = 48;
            break;
        case 5:
            cell = 60;
            break;
        case 8:
            cell = 72;
            break;
        default:
            break;
        }
        if (!lineStart) {
            // Text that resumes in the middle of a line is padded to where the line stopped.
            int64_t pad = (int64_t{TextCursorX} - margin) / kCell;
            // With the margin at 100 and the cursor at 220 the pad is 120 / 24 = 5 cells, or 4
            // while a hanging indent is set; -1 stands for none.
            if (HangingIndent != -1)
                pad -= 1;
            // A blank takes two bytes, so half the token size is the most that could fit. A cursor
            // left of the margin gives no padding.
            pad = std::clamp<int64_t>(pad, 0, kTokenSize / 2);
            std::string spaces;
            for (int64_t k = 0; k < pad; ++k)
                spaces += CP932("　");
            text = CutCp932(spaces + text, kTokenSize - 1);
            // The padded text starts at the margin like any line: the hanging-indent column
            // shifts it as it shifted the line it continues (the one blank fewer above).
            x = margin;
            lineStart = true;
        }
        // Integer division: a speed of 20 gives 2, and one below 8 shows the text without delay.
        wait = FastForward ? 0 : Settings.MessageSpeed / 8;
    }
    CDIBSprite* object = Object(kMessageTextObject);
    CDIBSprite* page = Object(kPageObject);
    if (!object || !page)
        return;
    platform::GlyphSource* font = MainFormMessageFont();
    object->SetMessageText(text.c_str(), font, colour, cell, kLineHeight, cur.Columns, cur.Rows, 1);
    object->SetPosition(x, y);
    // This object stays hidden and only holds the text and where it ended; the visible glyphs are
    // painted into the page picture.
    object->SetVisible(0);
    MessageLayoutParams params =
        WindowTextGrid(x, y, cur.Columns, cur.Rows, cell, kLineHeight, true);
    params.Wait = wait;
    params.Indent = HangingIndent;
    params.LineStart = lineStart;
    MessageLayoutEnd end;
    if (LayoutMessageInto(
            page->GetPicture(), *object->GetText(), params, font, WindowTextStyle(colour),
            [this](int32_t& frames) { WaitGlyphFrames(frames); }, end)) {
        object->SetTextEnd(end.X, end.Y);
        object->SetHangingIndent(end.Indent);
    }
    // The cursor is read back from the object so that the next statement on this page resumes
    // where this one stopped.
    TextCursorX = object->GetTextEndX();
    TextCursorY = object->GetTextEndY();
    HangingIndent = object->GetHangingIndent();
}

// Handles one text statement. It fails only when no window is defined.
bool CScript::CmdMsg() {
    if (PageText.empty()) {
        ReportError(CP932("window が定義されていません"), "");
        return false;
    }
    tagSAVE_DATA& s = StageState();
    uint32_t colour = kUnreadColour;
    if (StoryMode) {
        // The modes are settled before anything is shown, because PlayLineVoices and
        // WaitGlyphFrames test them: stopping skip mode here lets an unread line be voiced and
        // typed out.
        if (!ReadList.IsRead(ScriptPath, s.VoiceIndex, false)) {
            if (Settings.SkipUnread && IsAutoMode())
                SetAutoMode(false);
            if (Settings.Skip2Unread && IsSkipMode())
                SetSkipMode(false);
        } else if (Settings.MessageReaded && s.Flags[ReadModeOff] == 0) {
            colour = ReadGreyColour();
        }
    }
    // The statement may begin with the keyword or directly with its text. With the keyword, Token
    // is replaced by the text, so the step over the token below fits both forms.
    if (std::strcmp(Token, "msg") == 0) {
        Position += 3;
        NextToken(Token, kTokenSize);
    }
    Position += static_cast<int32_t>(std::strlen(Token));

    const tagWINDOW_DEF cur = s.CurrentWindow;
    if (NewPage) {
        EmptyPage(PageText);
        if (CDIBSprite* page = Object(kPageObject)) {
            // An existing page picture is wiped and reused. A new one is made only if its size is
            // acceptable, and then spans the full page width at the height of the window.
            if (page->IsReady()) {
                page->GetPicture()->Fill(0, 0);
            } else if (BoxFits(kPageWidth, cur.H) && page->CreateBox(kPageWidth, cur.H, 1, 0)) {
                page->SetPosition(0, cur.Y);
                page->SetHasAlpha(1);
            }
        }
        TextCursorX = WindowSum(cur.X, cur.TextX);
        TextCursorY = cur.TextY;
        HangingIndent = -1;
    }

    // The lines that follow on the next script lines belong to the same statement.
    std::string joined(Token, ::strnlen(Token, sizeof Token));
    char next[kTokenSize];
    for (;;) {
        // The end of the script reads as 0 and so counts as a line end: it adds one last newline
        // before the loop stops.
        const uint8_t b = Position < Size ? At(Position) : 0;
        if (b != '\n' && b != '\r' && b != 0)
            break;
        joined += '\n';
        if (Position >= Size)
            break;
        NextToken(next, kTokenSize);
        // Only a token that starts with a two-byte character continues the text; anything else is
        // left for the next statement. The newline is already added, so later text starts on a new
        // line.
        if (!IsLeadByte(static_cast<uint8_t>(next[0])))
            break;
        joined += next;
        Position += static_cast<int32_t>(std::strlen(next));
    }
    joined = CutCp932(joined, kTokenSize - 1);
    AppendBounded(PageText, joined);

    const int32_t placeholder = FindNamePlaceholder();
    SubstituteNamePlaceholders(Token, sizeof Token, joined.c_str());

    // Placeholder 1 goes with UserName and 2 with UserFamily. If the matching name is empty, the
    // plain recording stays in use.
    const bool nameEntered =
        (placeholder == 1 && Settings.UserName[0]) || (placeholder == 2 && Settings.UserFamily[0]);
    const size_t voiceLength = ::strnlen(s.VoiceName, sizeof s.VoiceName);
    // The line recorded without the name; a name with no room for the suffix keeps the plain
    // recording rather than naming a file that does not exist.
    if (nameEntered && voiceLength > 0 && voiceLength + 2 < sizeof s.VoiceName) {
        // A voice name "abc" becomes "abc-2". This has to happen before PlayLineVoices below,
        // which reads VoiceName.
        s.VoiceName[voiceLength] = '-';
        s.VoiceName[voiceLength + 1] = '2';
        s.VoiceName[voiceLength + 2] = 0;
    }
    if (!FastForward)
        FadeNovelDarkness(0);
    if (NewPage) {
        // Cleared even when fast-forwarding, so further statements add to this page. Voices start
        // only with the first statement of a page.
        NewPage = 0;
        if (!FastForward)
            PlayLineVoices(false, 0, false, nullptr);
    }
    if (!FastForward) {
        // The name is drawn first because the text may take many ticks to appear, and the speaker
        // should be visible meanwhile.
        DrawNameWindow(true, colour);
        RenderMessageText(false, colour);
    }
    return true;
}

// Mode 3 stores the visibility of the layers and hides them, 4 only stores it, 1 restores it, and
// other modes do nothing. A second 3 in a row stores the layers as already hidden.
void CScript::SetMessageLayersVisible(int32_t mode) {
    if (mode == 1) {
        for (int32_t k = 0; k < kMessageLayerCount; ++k)
            if (CDIBSprite* o = Object(kMessageLayerFirst + k))
                o->SetVisible(MessageLayerVisibility[static_cast<size_t>(k)]);
        SetInGame(true);
        return;
    }
    if (mode != 3 && mode != 4)
        return;
    for (int32_t k = 0; k < kMessageLayerCount; ++k) {
        CDIBSprite* o = Object(kMessageLayerFirst + k);
        MessageLayerVisibility[static_cast<size_t>(k)] = o ? o->IsVisible() : 0;
        if (o && mode == 3)
            o->SetVisible(0);
    }
    if (mode == 3)
        SetInGame(false);
}

// Puts the speaker name directly before the page text and cuts the result to the copy buffer.
// Placeholders stay as written, since PageText holds the text before substitution.
const char* CScript::GetPageText() {
    std::string all = HasSpeakerName ? SpeakerName : std::string();
    if (!PageText.empty())
        all.append(PageText.data(), ::strnlen(PageText.data(), PageText.size()));
    const std::string fit = CutCp932(all, PageTextCopy.size() - 1);
    std::memcpy(PageTextCopy.data(), fit.data(), fit.size());
    PageTextCopy[fit.size()] = 0;
    return PageTextCopy.data();
}

// Gives the table row of the earliest placeholder on the page, counted from 1, or 0 if there is
// none.
int32_t CScript::FindNamePlaceholder() const {
    if (PageText.empty())
        return 0;
    const std::string_view page(PageText.data(), ::strnlen(PageText.data(), PageText.size()));
    std::array<std::string_view, 2> placeholders;
    for (size_t row = 0; row < placeholders.size(); ++row) {
        const game::tagNAME_SUBST& r = game::NameSubstitutionTable[row];
        placeholders[row] = {r.Placeholder, ::strnlen(r.Placeholder, sizeof r.Placeholder)};
    }
    for (size_t i = 0; i < page.size();) {
        for (size_t row = 0; row < placeholders.size(); ++row) {
            const std::string_view p = placeholders[row];
            if (!p.empty() && page[i] == p[0] && page.compare(i, p.size(), p) == 0)
                return static_cast<int32_t>(row + 1);
        }
        // Two-byte characters are stepped over whole; otherwise a second byte that equals the
        // start of a placeholder could give a false match.
        i += IsLeadByte(static_cast<uint8_t>(page[i])) ? 2 : 1;
    }
    return 0;
}

// Length in bytes of the name as displayed, which DrawNameWindow needs for centring. Only a
// placeholder at the very start is replaced: a 10-byte name with a 4-byte placeholder and a 6-byte
// value counts as 6 + 10 - 4 = 12.
int32_t CScript::GetSpeakerNameLength() const {
    if (!HasSpeakerName)
        return 0;
    for (const game::tagNAME_SUBST& r : game::NameSubstitutionTable) {
        const std::string_view p(r.Placeholder, ::strnlen(r.Placeholder, sizeof r.Placeholder));
        if (!p.empty() && std::string_view(SpeakerName).substr(0, p.size()) == p)
            return static_cast<int32_t>(::strnlen(r.Value, sizeof r.Value) + SpeakerName.size() -
                                        p.size());
    }
    return static_cast<int32_t>(SpeakerName.size());
}
