// Random bytes as the settings file. Every value that indexes a table or has a documented range
// must come out inside it, the texts inside their fields, and what was read must be a fixed
// point of writing and reading again. The commands that take numbers straight from the
// settings then run on what was read.
#include "graphics/CDIB.h"
#include "platform/GameFolder.h"
#include "script/CScript.h"
#include "script/Globals.h"
#include "settings/Settings.h"
#include "tests/fuzz/FuzzSupport.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

namespace {

std::string Native(const char* name) {
    return platform::GameFolder() + "/" + name;
}

std::string Read(const char* name) {
    std::ifstream in(Native(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool In(int32_t v, int32_t lo, int32_t hi) {
    return v >= lo && v <= hi;
}

// A text field holds its terminator. (A text may still end in half a character when the
// file itself broke it off; only a cut to the field's size must not.)
bool Terminated(const char* field, size_t size) {
    return ::strnlen(field, size) < size;
}

// The ranges of the values that index tables or that the program relies on.
void CheckRanges(std::span<const tagDISPLAY_MODE> modes) {
    const tagSETTINGS& s = Settings;
    if (!In(s.DisplayPage, 0, 13) || !In(s.DisplayRefresh, 0, int32_t(modes.size()) - 1) ||
        !In(s.EffectSpeed, 1 - int32_t(EffectStepTable.size()), 0) ||
        !In(s.MessageReadedLumi, 0, 255) || !In(s.MessageReadedLumi2, 0, 255) ||
        !In(s.MessageSpeed, 0, 240) || !In(s.FontStyle, 0, 3) || !In(s.WindowAlpha, 0, 255) ||
        !In(s.VolumeBgm, 0, 255) || !In(s.VolumeSe, 0, 255) || !In(s.VolumeVoice, 0, 255) ||
        !In(s.VolumeSeX, 0, 255) || !In(s.BgmBgmDownRate, 0, 10) || !In(s.LogLumi, 0, 255) ||
        !In(s.MoviePlay, 0, 2) || !In(s.MouseType, 0, 1) || !In(s.KoukandoAlpha, 0, 255) ||
        !In(s.NovelNovelRate, 0, 255))
        std::abort();
    for (size_t n = 0; n < game::CharacterVoiceCount(); ++n)
        if (!In(s.CharaVolume[n], 0, 255) || s.CharaVoice[n] > 1)
            std::abort();
    if (!Terminated(s.UserName, sizeof s.UserName) ||
        !Terminated(s.UserFamily, sizeof s.UserFamily) ||
        !Terminated(s.SystemSound, sizeof s.SystemSound) ||
        !Terminated(s.MouseName, sizeof s.MouseName))
        std::abort();
}

// A text that reads back as written: profile files drop the blanks around a value and one
// pair of enclosing quotes, as the system's own reader does, and the writer ends a value at a
// line break that a hand-made file may hold.
bool ReadsBackAsWritten(std::string_view v) {
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    if (v.find('\r') != std::string_view::npos)
        return false;
    if (!v.empty() && (blank(v.front()) || blank(v.back())))
        return false;
    return !(v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front());
}

bool TextsReadBack() {
    const tagSETTINGS& s = Settings;
    for (std::string_view v :
         {std::string_view(s.UserName), std::string_view(s.UserFamily),
          std::string_view(s.SystemSound), std::string_view(s.MouseName),
          std::string_view(s.FontName), std::string_view(s.EditorPath),
          std::string_view(s.EditorScrPath), std::string_view(s.EditorJumpOption)})
        if (!ReadsBackAsWritten(v))
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ResetGlobals();
    fuzz_support::QuietEnvironment();
    static const std::array<tagDISPLAY_MODE, 4> modes = {
        {{640, 480, 32, 60}, {1024, 768, 32, 60}, {800, 600, 16, 60}, {800, 600, 32, 60}}};
    // Now and then fewer modes than the stored index names.
    const std::span<const tagDISPLAY_MODE> listed(modes.data(), size % 5 == 0 ? 1 : modes.size());
    fuzz_support::WriteGameFile("Game.ini", data, size);

    ResetSettings();
    DeveloperMode = size % 3 == 0;
    LoadSettings("Game.ini", listed);
    CheckRanges(listed);
    std::remove(Native("Copy.ini").c_str());
    const bool stable = TextsReadBack();
    if (!SaveSettings("Copy.ini", Settings.DisplayWindow, DeveloperMode))
        std::abort();
    const std::string first = Read("Copy.ini");
    ResetSettings();
    LoadSettings("Copy.ini", listed);
    CheckRanges(listed);
    if (!SaveSettings("Copy.ini", Settings.DisplayWindow, DeveloperMode) ||
        (stable && Read("Copy.ini") != first))
        std::abort(); // what was read did not survive writing and reading again

    // The numbers the commands take from the settings without a range.
    CDIB::FrameInterval(Settings.DisplayDrawWait);
    static tagSAVE_DATA state;
    CScript script;
    script.State = &state;
    static const std::string text = "Nvol a\r\nvor a\r\n";
    script.Text.assign(text.begin(), text.end());
    script.Text.resize(text.size() + 16, 0);
    script.Size = static_cast<int32_t>(text.size());
    script.Position = 1;
    for (int step = 0; step < 2 && script.Step(); ++step) {
    }
    DeveloperMode = 0;
    ResetSettings();
    return 0;
}
