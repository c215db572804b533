/*
 * Turns numeric sound results into readable names and shows them in message boxes. A Show function
 * looks the code up in the constant tables, has FormatSoundError build the text, and passes that
 * to the shared Show helper with its caption. Codes found in no table still produce a box, with a
 * generic text in place of the name. No state is kept between calls.
 */
#include "sound/SoundErrors.h"

#include "platform/Dialogs.h"
#include "platform/Text.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <utility>

namespace {

struct CodeName {
    uint32_t code;
    const char* name;
};

// The array size is part of the type, so a new entry needs the count raised with it. The codes
// here do not overlap those of kWaveOutTexts, so the order in which the two tables are searched
// does not change a result.
constexpr std::array<CodeName, 21> kMMSystemNames{{
    {256, "MMIOERR_BASE"},         {257, "MMIOERR_FILENOTFOUND"},
    {258, "MMIOERR_OUTOFMEMORY"},  {259, "MMIOERR_CANNOTOPEN"},
    {260, "MMIOERR_CANNOTCLOSE"},  {261, "MMIOERR_CANNOTREAD"},
    {262, "MMIOERR_CANNOTWRITE"},  {263, "MMIOERR_CANNOTSEEK"},
    {264, "MMIOERR_CANNOTEXPAND"}, {265, "MMIOERR_CHUNKNOTFOUND"},
    {266, "MMIOERR_UNBUFFERED"},   {267, "MMIOERR_PATHNOTFOUND"},
    {268, "MMIOERR_ACCESSDENIED"}, {269, "MMIOERR_SHARINGVIOLATION"},
    {270, "MMIOERR_NETWORKERROR"}, {271, "MMIOERR_TOOMANYOPENFILES"},
    {272, "MMIOERR_INVALIDFILE"},  {512, "ACMERR_NOTPOSSIBLE"},
    {513, "ACMERR_BUSY"},          {514, "ACMERR_UNPREPARED"},
    {515, "ACMERR_CANCELED"},
}};

// The codes are written as unsigned 32-bit values, the form in which the lookup compares them. A
// signed result has to be converted to uint32_t first, which keeps its bits.
constexpr std::array<CodeName, 17> kDirectSoundNames{{
    {0x80004001, "DSERR_UNSUPPORTED"},
    {0x80004002, "DSERR_NOINTERFACE"},
    {0x80004005, "DSERR_GENERIC"},
    {0x80040110, "DSERR_NOAGGREGATION"},
    {0x80070005, "DSERR_ACCESSDENIED"},
    {0x8007000E, "DSERR_OUTOFMEMORY"},
    {0x80070057, "DSERR_INVALIDPARAM"},
    {0x8878000A, "DSERR_ALLOCATED"},
    {0x8878001E, "DSERR_CONTROLUNAVAIL"},
    {0x88780032, "DSERR_INVALIDCALL"},
    {0x88780046, "DSERR_PRIOLEVELNEEDED"},
    {0x88780064, "DSERR_BADFORMAT"},
    {0x88780078, "DSERR_NODRIVER"},
    {0x88780082, "DSERR_ALREADYINITIALIZED"},
    {0x88780096, "DSERR_BUFFERLOST"},
    {0x887800A0, "DSERR_OTHERAPPHASPRIO"},
    {0x887800AA, "DSERR_UNINITIALIZED"},
}};

// The wave-output texts of the common system results (UTF-8 here, CP932 when shown).
constexpr std::array<std::pair<uint32_t, const char*>, 8> kWaveOutTexts{{
    {1, "不明なエラーが発生しました。"},
    {2, "デバイス ID が範囲外です。"},
    {4, "デバイスは既に使用されています。"},
    {5, "無効なハンドルです。"},
    {6, "ドライバがインストールされていません。"},
    {7, "メモリが不足しています。"},
    {8, "この機能はサポートされていません。"},
    {11, "無効なパラメータが渡されました。"},
}};

// Linear search that needs no sorted table. Null means the code is not listed, and the caller then
// picks its own fallback.
template <size_t N> const char* Lookup(const std::array<CodeName, N>& table, uint32_t code) {
    for (const CodeName& entry : table)
        if (entry.code == code)
            return entry.name;
    return nullptr;
}

void Show(const std::string& text, const char* caption, bool owned) {
    platform::ShowMessageBox(text, caption, platform::BoxIcon::None, platform::BoxButtons::Ok,
                             owned);
}

} // namespace

// The names of the first table are plain ASCII and are returned as they are, while the wave-output
// texts must be converted from UTF-8. Code 0 is in neither table and gets the generic text.
std::string MMSystemErrorName(uint32_t code) {
    if (const char* name = Lookup(kMMSystemNames, code))
        return name;
    for (const auto& [value, text] : kWaveOutTexts)
        if (value == code)
            return platform::Utf8ToCp932Lossy(text);
    return CP932("未定義のエラー");
}

std::string DirectSoundErrorName(uint32_t code) {
    if (const char* name = Lookup(kDirectSoundNames, code))
        return name;
    return CP932("未定義のエラー");
}

// Tag "a\b", site 12 and code 261 give "b (12)", a line break, then "MMIOERR_CANNOTREAD :
// 0x00000105". A null tag counts as empty.
std::string FormatSoundError(const char* tag, int32_t site, const std::string& name,
                             uint32_t code) {
    const char* unit = tag ? tag : "";
    if (const char* slash = std::strrchr(unit, '\\'))
        unit = slash + 1;
    char head[160];
    // The precision cuts the tag at 100 bytes, so the head fits its buffer with any site number.
    // The name is joined as a std::string and has no such limit.
    std::snprintf(head, sizeof head, "%.100s (%d)\n", unit, static_cast<int>(site));
    char tail[24];
    std::snprintf(tail, sizeof tail, " : 0x%08X", static_cast<unsigned>(code));
    return std::string(head) + name + tail;
}

void ShowMMSystemError(const char* tag, int32_t site, uint32_t code) {
    Show(FormatSoundError(tag, site, MMSystemErrorName(code), code), "MMSystem Error", false);
}

bool FailWithMMSystemError(int32_t site, uint32_t code) {
    ShowMMSystemError("MMSystem", site, code);
    return false;
}

void ShowDirectSoundError(bool ownedByMainWindow, const char* tag, int32_t site, uint32_t code) {
    Show(FormatSoundError(tag, site, DirectSoundErrorName(code), code), "DirectSound Error",
         ownedByMainWindow);
}
