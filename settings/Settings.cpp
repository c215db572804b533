/*
 * Keeps the global Settings and moves it to and from a profile file. One table, kKeys, drives all
 * three operations: ResetSettings stores the defaults, LoadSettings reads, checks and stores each
 * key, and SaveSettings writes the fields over what the file already holds. A new setting
 * therefore needs a field and a table row, and the row's type must match the field, because the
 * fields are reached through void pointers. The defaults are also applied during static
 * initialisation, so Settings and kKeys must stay defined before kDefaultsApplied.
 */
#include "settings/Settings.h"

#include "data/SystemError.h"
#include "platform/Dialogs.h"
#include "platform/GameFolder.h"
#include "platform/Text.h"
#include "settings/CProfileFile.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <optional>

tagSETTINGS Settings;

namespace {

// The type decides the cast made on the field pointer: Int needs an int32_t, Switch a uint8_t, and
// Text a char array or a std::string. CharaRows has no field of its own and stands for the two
// per-character arrays.
enum class Type : uint8_t { Int, Switch, Text, CharaRows };
// Developer keys are written only when the caller asks for the editor keys; No keys are read but
// never written. Loading ignores this value.
enum class Write : uint8_t { Yes, Developer, No };
// Checked applies Range, Refresh, EffectSpeed and GuideNo to numbers. Path concerns texts and is
// looked at by FitText alone.
enum class Check : uint8_t { None, Range, Refresh, EffectSpeed, GuideNo, Path };

// One key of the file. Text fields are either fixed buffers (size with the NUL) or strings.
struct Key {
    const char* section;
    const char* key;
    Type type;
    Write write;
    int32_t def;
    Check check;
    int32_t min, max;    // Check::Range
    const char* textDef; // UTF-8; null = empty
    size_t size;         // text buffer size; 0 = std::string
    // A function instead of a pointer; the lambdas capture nothing and so convert to it. Null for
    // the CharaRows row, which must be handled before field is called.
    void* (*field)();
};

// Texts are read through a buffer of 2,048 bytes.
constexpr size_t kMaxTextRead = 2047;

#define FIELD(name) [] { return static_cast<void*>(&Settings.name); }
#define INT(sec, key, name, def)                                                                   \
    { sec, key, Type::Int, Write::Yes, def, Check::None, 0, 0, nullptr, 0, FIELD(name) }
#define RANGE(sec, key, name, def, lo, hi)                                                         \
    { sec, key, Type::Int, Write::Yes, def, Check::Range, lo, hi, nullptr, 0, FIELD(name) }
#define SPECIAL(sec, key, name, def, check)                                                        \
    { sec, key, Type::Int, Write::Yes, def, check, 0, 0, nullptr, 0, FIELD(name) }
#define SWITCH(sec, key, name, def)                                                                \
    { sec, key, Type::Switch, Write::Yes, def, Check::None, 0, 0, nullptr, 0, FIELD(name) }
// sizeof gives the buffer size only for a char array. A std::string field must use STRING, whose
// size of 0 selects the string branch in StoreText, TextOf and FitText.
#define TEXT(sec, key, name, def, check)                                                           \
    { sec, key, Type::Text, Write::Yes, 0, check, 0, 0, def, sizeof Settings.name, FIELD(name) }
#define STRING(sec, key, name, def)                                                                \
    { sec, key, Type::Text, Write::Yes, 0, Check::None, 0, 0, def, 0, FIELD(name) }

// clang-format off
// In the order of writing: a file that the writer creates has its sections and keys in this
// order (Key, written twice, gets Space, Enter and Esc at its end).
const Key kKeys[] = {
    RANGE("Display", "Page", DisplayPage, 0, 0, 13),
    SWITCH("Display", "Window", DisplayWindow, 1),
    RANGE("Display", "Time", DisplayTime, 0, 0, 2),
    SWITCH("Display", "Date", DisplayDate, 0),
    RANGE("Display", "TimeTop", DisplayTimeTop, 0, 0, 3),
    INT("Display", "DrawWait", DisplayDrawWait, 3), // any value outside 0-4 paces like 3
    SWITCH("Display", "VoicePan", DisplayVoicePan, 1),
    SPECIAL("Display", "Refresh", DisplayRefresh, -1, Check::Refresh),
    RANGE("Display", "FullType", DisplayFullType, 0, 0, 2),
    STRING("Font", "Name", FontName, "ＭＳ ゴシック"),
    RANGE("Font", "Style", FontStyle, 0, 0, 3),
    TEXT("User", "Name", UserName, nullptr, Check::None),
    TEXT("User", "Family", UserFamily, nullptr, Check::None),
    RANGE("Message", "Speed", MessageSpeed, 0, 0, 240),
    SWITCH("Message", "Readed", MessageReaded, 1),
    RANGE("Message", "ReadedLumi", MessageReadedLumi, 128, 0, 255),
    RANGE("Message", "ReadedLumi2", MessageReadedLumi2, 128, 0, 255),
    RANGE("Message", "MojiType", MessageMojiType, 0, 0, 2),
    RANGE("Message", "RetPosi", MessageRetPosi, 0, 0, 1),
    SWITCH("Skip2", "Cancel", Skip2Cancel, 1),
    SWITCH("Skip2", "Unread", Skip2Unread, 1),
    RANGE("Skip2", "Wait", Skip2Wait, 5, 0, 255),
    SWITCH("Select", "Unread", SelectUnread, 1),
    SWITCH("Select", "Selected", SelectSelected, 1),
    RANGE("Skip", "Wait", SkipWait, 5, 0, 255),
    SWITCH("Skip", "Voice", SkipVoice, 0),
    SWITCH("Skip", "Effect", SkipEffect, 0),
    SWITCH("Skip", "Cancel", SkipCancel, 1),
    SWITCH("Skip", "Unread", SkipUnread, 1),
    INT("Window", "Red", WindowRed, 0),
    INT("Window", "Green", WindowGreen, 0),
    INT("Window", "Blue", WindowBlue, 0),
    RANGE("Window", "Alpha", WindowAlpha, 128, 0, 255),
    SWITCH("Window", "Guide", WindowGuide, 1),
    RANGE("Window", "Drag", WindowDrag, 1, 0, 2),
    SWITCH("Window", "Window", WindowWindow, 1),
    SWITCH("Window", "Board", WindowBoard, 1),
    SWITCH("Window", "Icon", WindowIcon, 1),
    SWITCH("Window", "Black", WindowBlack, 0),
    RANGE("Volume", "Bgm", VolumeBgm, 100, 0, 255),
    RANGE("Volume", "Se", VolumeSe, 100, 0, 255),
    RANGE("Volume", "Voice", VolumeVoice, 100, 0, 255),
    INT("Volume", "Pan", VolumePan, 10),
    RANGE("Volume", "SeX", VolumeSeX, 100, 0, 255),
    SWITCH("Volume", "BgmOn", VolumeBgmOn, 1),
    SWITCH("Volume", "SeOn", VolumeSeOn, 1),
    SWITCH("Volume", "VoOn", VolumeVoOn, 1),
    SWITCH("Volume", "SeXOn", VolumeSeXOn, 1),
    SWITCH("Volume", "SexOff", VolumeSexOff, 0),
    SWITCH("Voice", "Next", VoiceNext, 0),
    RANGE("Voice", "Rate", VoiceRate, 0, 0, 3),
    SWITCH("Voice", "Guide", VoiceGuide, 1),
    SPECIAL("Voice", "GuideNo", VoiceGuideNo, 0, Check::GuideNo),
    SWITCH("Bgm", "AllBgm", BgmAllBgm, 0),
    SWITCH("Bgm", "BgmDown", BgmBgmDown, 1),
    RANGE("Bgm", "BgmDownRate", BgmBgmDownRate, 2, 0, 10),
    INT("Key", "Repeat", KeyRepeat, 2),
    SWITCH("Key", "Context", KeyContext, 1),
    SWITCH("Save", "OverWriteCheck", SaveOverWriteCheck, 1),
    SWITCH("Save", "Recall", SaveRecall, 0),
    SWITCH("Save", "SamWin", SaveSamWin, 1),
    SWITCH("Save", "SamSaveBig", SaveSamSaveBig, 1),
    SPECIAL("Effect", "Speed", EffectSpeed, -4, Check::EffectSpeed),
    SWITCH("Effect", "ClickCancel", EffectClickCancel, 0),
    SWITCH("Effect", "WaitCancel", EffectWaitCancel, 0),
    RANGE("Log", "Lumi", LogLumi, 160, 0, 255),
    SWITCH("Log", "Exit", LogExit, 1),
    SWITCH("Log", "Cg", LogCg, 1),
    SWITCH("Log", "Bgm", LogBgm, 1),
    SWITCH("Log", "Voice", LogVoice, 1),
    RANGE("Log", "Icon", LogIcon, 0, 0, 1),
    RANGE("Log", "Wheel", LogWheel, 1, 0, 1),
    SWITCH("Log", "Old", LogOld, 1),
    RANGE("Movie", "Play", MoviePlay, 1, 0, 2),
    SWITCH("System", "NoActive", SystemNoActive, 0),
    TEXT("System", "Sound", SystemSound, "プライマリ サウンド ドライバ", Check::None),
    RANGE("Key", "Space", KeySpace, 1, 0, 1),
    RANGE("Key", "Enter", KeyEnter, 0, 0, 1),
    RANGE("Key", "Esc", KeyEsc, 1, 0, 1),
    RANGE("Wheel", "UoDown", WheelUoDown, 0, 0, 1),
    RANGE("Wheel", "ShiftUoDown", WheelShiftUoDown, 1, 0, 1),
    {"CharaVoice", nullptr, Type::CharaRows, Write::Yes, 0, Check::None, 0, 0, nullptr, 0, nullptr},
    RANGE("Mouse", "Type", MouseType, 0, 0, 1),
    TEXT("Mouse", "Name", MouseName, nullptr, Check::Path),
    RANGE("Novel", "NovelRate", NovelNovelRate, 128, 0, 255),
    INT("Novel", "NovelSpd", NovelNovelSpd, 3),
    SWITCH("Novel", "NovelDisp", NovelNovelDisp, 1),
    SWITCH("Novel", "NovelMoji", NovelNovelMoji, 1),
    SWITCH("Novel", "NovelPage", NovelNovelPage, 0),
    {"Editor", "Path", Type::Text, Write::Developer, 0, Check::Path, 0, 0, nullptr, 0, FIELD(EditorPath)},
    {"Editor", "Scr Path", Type::Text, Write::Developer, 0, Check::Path, 0, 0, nullptr, 0, FIELD(EditorScrPath)},
    {"Editor", "Jump Option", Type::Text, Write::Developer, 0, Check::None, 0, 0, nullptr, 0, FIELD(EditorJumpOption)},
    {"Koukando", "Alpha", Type::Int, Write::No, 128, Check::Range, 0, 255, nullptr, 0, FIELD(KoukandoAlpha)},
    {"Niji", "Rain1", Type::Switch, Write::No, 1, Check::None, 0, 0, nullptr, 0, FIELD(NijiRain1)},
    {"Niji", "Rain2", Type::Switch, Write::No, 0, Check::None, 0, 0, nullptr, 0, FIELD(NijiRain2)},
};
// clang-format on

#undef FIELD
#undef INT
#undef RANGE
#undef SPECIAL
#undef SWITCH
#undef TEXT
#undef STRING

// Used for each character row that the file does not list: voice on, at full volume.
constexpr int32_t kCharaVoiceDefault = 1;
constexpr int32_t kCharaVolumeDefault = 255;

// The number as the profile reader takes it: decimal with an optional sign, or "0x" and up to
// eight hex digits (taken as the 32 bits of the number). Anything else is no number.
std::optional<int32_t> ParseNumber(const std::string& text) {
    size_t i = 0;
    // A bare "0x" is too short for this branch and fails below at the "x". A sign before the
    // prefix is not accepted either, so "-0x10" is no number.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        uint32_t v = 0;
        const size_t digits = text.size() - 2;
        if (digits > 8)
            return std::nullopt;
        for (i = 2; i < text.size(); ++i) {
            const char c = text[i];
            uint32_t d;
            if (c >= '0' && c <= '9')
                d = static_cast<uint32_t>(c - '0');
            else if (c >= 'a' && c <= 'f')
                d = static_cast<uint32_t>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                d = static_cast<uint32_t>(c - 'A' + 10);
            else
                return std::nullopt;
            v = v << 4 | d;
        }
        // The 32 bits are kept as they are: "0xFFFFFFFF" becomes -1.
        return static_cast<int32_t>(v);
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    // Catches the empty text and a sign without digits.
    if (i == text.size())
        return std::nullopt;
    int64_t v = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return std::nullopt;
        v = v * 10 + (text[i] - '0');
        // One more than INT32_MAX may pass, so that "-2147483648" can still be negated into range.
        // Stopping here also keeps v from overflowing on a long row of digits.
        if (v > static_cast<int64_t>(INT32_MAX) + 1)
            return std::nullopt;
    }
    if (negative)
        v = -v;
    // Refuses "2147483648" without a minus sign, which the loop let through.
    if (v < INT32_MIN || v > INT32_MAX)
        return std::nullopt;
    return static_cast<int32_t>(v);
}

// A missing key and a text that is no number both give the default, so a damaged entry never fails
// the whole load.
int32_t ReadInt(const CProfileFile& file, const char* section, const char* key, int32_t def) {
    auto text = file.Get(section, key);
    if (!text)
        return def;
    return ParseNumber(*text).value_or(def);
}

// A positive stored speed is a per-frame step: the speed whose step is the smallest one that
// is at least as large.
int32_t SpeedFromStep(int32_t v) {
    // Zero and negative values are speeds already and pass unchanged; Checked tests their lower
    // bound afterwards.
    if (v <= 0)
        return v;
    // Searches from the last index down and stops at the first step that reaches v. That is the
    // smallest sufficient step only while the steps do not grow with the index. A match at index i
    // gives speed -i.
    for (size_t i = EffectStepTable.size(); i-- > 0;)
        if (EffectStepTable[i] >= v)
            return -static_cast<int32_t>(i);
    // v is larger than every step in the table, so the speed of index 0 is used.
    return 0;
}

int32_t CorrectRefresh(int32_t v, std::span<const tagDISPLAY_MODE> modes) {
    // An index past the modes listed now falls back to the default, which is then searched.
    if (v >= static_cast<int32_t>(modes.size()))
        v = -1;
    if (v > 0)
        return v;
    v = 0;
    // Takes the first 800 x 600 entry among indexes 1 to 29. Index 0 is left out because 0 is the
    // answer when nothing matches.
    for (size_t i = 1; i < modes.size() && i < 30; ++i)
        if (modes[i].Width == 800 && modes[i].Height == 600)
            return static_cast<int32_t>(i);
    return v;
}

int32_t Checked(const Key& k, int32_t v, std::span<const tagDISPLAY_MODE> modes) {
    switch (k.check) {
    case Check::Range:
        // A value out of range goes back to the default, not to the nearer bound: a window opacity
        // of 300 becomes 128, not 255.
        return v < k.min || v > k.max ? k.def : v;
    case Check::Refresh:
        return CorrectRefresh(v, modes);
    case Check::EffectSpeed:
        // Steps are turned into speeds first, because the bound below is meant for speeds. The
        // lowest speed is minus the last table index, so a result can be negated and used as an
        // index.
        v = SpeedFromStep(v);
        return v < -static_cast<int32_t>(EffectStepTable.size() - 1) ? k.def : v;
    case Check::GuideNo: {
        const auto rows = static_cast<int32_t>(game::GuideVoiceCount());
        // The default is accepted even when there are no guide rows. With 3 rows, 0 to 2 are kept
        // and 3 becomes 0.
        return v == k.def || (v >= 0 && v < rows) ? v : k.def;
    }
    default:
        return v;
    }
}

// The returned pointer belongs to storage, so the caller's string must outlive its use and must
// not be changed in between.
const char* TextDefault(const Key& k, std::string& storage) {
    storage = k.textDef ? platform::Utf8ToCp932Lossy(k.textDef) : std::string();
    return storage.c_str();
}

void StoreText(const Key& k, const std::string& value) {
    // The string branch keeps the whole value. The buffer branch cuts to the size and always
    // terminates, but it counts bytes and could split a two-byte character; loaded values have
    // been through FitText before.
    if (k.size == 0)
        *static_cast<std::string*>(k.field()) = value;
    else
        std::snprintf(static_cast<char*>(k.field()), k.size, "%s", value.c_str());
}

// The text as it goes into its field: cut at a character boundary to what the field and the
// reader's buffer hold, or the default when it is a path that would be cut (a shortened path
// names another file).
std::string FitText(const Key& k, std::string value) {
    value.resize(std::strlen(value.c_str())); // a NUL in the file ends the text
    // The terminator takes one byte of a buffer: a field of 64 bytes would hold 63 bytes of text.
    // Strings are limited by kMaxTextRead alone.
    const size_t room = k.size == 0 ? kMaxTextRead : std::min(k.size - 1, kMaxTextRead);
    if (value.size() <= room)
        return value;
    // The keys checked as paths have no default text, so a path that is too long ends up empty.
    // The return copies the text into a new string before storage goes away.
    if (k.check == Check::Path) {
        std::string storage;
        return TextDefault(k, storage);
    }
    return CutCp932(value, room);
}

// The counterpart of StoreText: size 0 means a std::string, anything else a terminated buffer.
std::string TextOf(const Key& k) {
    if (k.size == 0)
        return *static_cast<std::string*>(k.field());
    return static_cast<const char*>(k.field());
}

// Writes the default without passing it through Checked or FitText, so the defaults in the table
// must be valid as they stand.
void SetDefault(const Key& k) {
    switch (k.type) {
    case Type::Int:
        *static_cast<int32_t*>(k.field()) = k.def;
        break;
    case Type::Switch:
        *static_cast<uint8_t*>(k.field()) = static_cast<uint8_t>(k.def ? 1 : 0);
        break;
    case Type::Text: {
        std::string storage;
        StoreText(k, TextDefault(k, storage));
        break;
    }
    case Type::CharaRows:
        // The row count comes from the game's data, and CharaVoice and CharaVolume must have room
        // for that many entries.
        for (size_t n = 0; n < game::CharacterVoiceCount(); ++n) {
            Settings.CharaVoice[n] = kCharaVoiceDefault;
            Settings.CharaVolume[n] = kCharaVolumeDefault;
        }
        break;
    }
}

// Settings start at their defaults, also for code that runs before the first read.
const bool kDefaultsApplied = (ResetSettings(), true);

} // namespace

// Also run during static initialisation, through kDefaultsApplied.
void ResetSettings() {
    for (const Key& k : kKeys)
        SetDefault(k);
}

// Replaces every field that the table names, so values changed in memory and not saved are lost.
// displayModes must be the list that the stored Refresh index refers to. Returns the window
// switch, 1 for window mode.
uint8_t LoadSettings(const char* path, std::span<const tagDISPLAY_MODE> displayModes) {
    (void)kDefaultsApplied;
    CProfileFile file;
    file.Load(path); // a missing or unreadable file leaves every key at its default
    for (const Key& k : kKeys) {
        switch (k.type) {
        case Type::Int: {
            const int32_t v = ReadInt(file, k.section, k.key, k.def);
            *static_cast<int32_t*>(k.field()) = Checked(k, v, displayModes);
            break;
        }
        // Any number other than 0 switches on, so 2 or -1 in the file is stored as 1.
        case Type::Switch:
            *static_cast<uint8_t*>(k.field()) = ReadInt(file, k.section, k.key, k.def) != 0;
            break;
        case Type::Text: {
            auto value = file.Get(k.section, k.key);
            if (value) {
                // The value is cut to the field first, so StoreText does not have to shorten it.
                StoreText(k, FitText(k, *value));
            } else {
                std::string storage;
                StoreText(k, TextDefault(k, storage));
            }
            break;
        }
        case Type::CharaRows:
            // Characters are keyed by their plain number from 0, in the two sections CharaVoice
            // and CharaVolume.
            for (size_t n = 0; n < game::CharacterVoiceCount(); ++n) {
                const std::string key = std::to_string(n);
                Settings.CharaVoice[n] =
                    ReadInt(file, "CharaVoice", key.c_str(), kCharaVoiceDefault) != 0;
                const int32_t volume =
                    ReadInt(file, "CharaVolume", key.c_str(), kCharaVolumeDefault);
                // As with the range checks, a volume outside 0-255 becomes 255, so -5 gives full
                // volume and not silence.
                Settings.CharaVolume[n] = volume < 0 || volume > 255 ? kCharaVolumeDefault : volume;
            }
            break;
        }
    }
    return Settings.DisplayWindow;
}

// Works on the file's present content: load, replace the known keys, write back. windowMode is the
// mode to store, and editorKeys lets the developer keys be written too. Returns false after
// showing the error box.
bool SaveSettings(const char* path, uint8_t windowMode, bool editorKeys) {
    CProfileFile file;
    // Keys the program does not know must survive, so a file that is there but cannot be
    // read is not replaced.
    bool ok = file.Load(path) != CProfileFile::LoadResult::Unreadable;
    if (ok) {
        for (const Key& k : kKeys) {
            // Skipped keys are not removed; whatever the file holds for them is written back as it
            // was.
            if (k.write == Write::No || (k.write == Write::Developer && !editorKeys))
                continue;
            switch (k.type) {
            case Type::Int:
                // Always written in decimal, so a number that was read as hex comes back in
                // decimal, and a positive effect step as the speed it was turned into.
                file.Set(k.section, k.key, std::to_string(*static_cast<int32_t*>(k.field())));
                break;
            case Type::Switch: {
                uint8_t v = *static_cast<uint8_t*>(k.field());
                // The window switch is found by its field address. The file gets the caller's
                // mode, while Settings.DisplayWindow keeps its value.
                if (k.field() == static_cast<void*>(&Settings.DisplayWindow))
                    v = windowMode;
                file.Set(k.section, k.key, v ? "1" : "0");
                break;
            }
            case Type::Text:
                file.Set(k.section, k.key, TextOf(k));
                break;
            // Only rows of characters that the game has now are set; entries for higher numbers
            // stay in the file.
            case Type::CharaRows:
                for (size_t n = 0; n < game::CharacterVoiceCount(); ++n) {
                    const std::string key = std::to_string(n);
                    file.Set("CharaVoice", key, Settings.CharaVoice[n] ? "1" : "0");
                    file.Set("CharaVolume", key, std::to_string(Settings.CharaVolume[n]));
                }
                break;
            }
        }
        ok = file.Save(path);
    }
    // An unreadable file and a failed write end in the same message.
    if (!ok) {
        // The path as given is the fallback; when it can be resolved, the box names the real
        // location, converted to CP932 like the rest of the message. A null path leaves the name
        // empty.
        std::string shown = path ? path : "";
        if (path)
            if (auto native = platform::ResolveGamePath(path, platform::PathUse::Create))
                shown = platform::Utf8ToCp932Lossy(*native);
        platform::ShowMessageBox(shown + CP932(" に書き込めません"), game::GameTitle(),
                                 platform::BoxIcon::Error);
    }
    return ok;
}
