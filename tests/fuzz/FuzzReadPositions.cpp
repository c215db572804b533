// The read marks together with the script whose voice lines they index: a marks file and a
// script from the input, the script loaded (its voice positions registered over the loaded
// flags), then the lookups that a load and a backlog return make (the position of a saved
// voice index, the seek there, a few statements from it) and the marks of the click wait.
// Every position found lies inside the script, finds its own voice index again, and the
// flags survive a save and a reload of the marks.
//
// Input: a control byte, two bytes of marks length, the marks, two 16-bit voice indexes, then
// the script text.
#include "platform/GameFolder.h"
#include "script/CReadList.h"
#include "script/CScript.h"
#include "script/Globals.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/SaveRecordEdits.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr char kPath[] = "scr\\main.scr";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ResetGlobals();
    fuzz_support::QuietEnvironment();
    fuzz_support::InputReader in(data, size);
    const uint8_t control = in.Byte();
    std::vector<uint8_t> marks(in.Byte() | in.Byte() << 8);
    marks.resize(in.Take(marks.data(), marks.size()));
    const int16_t saved[2] = {static_cast<int16_t>(in.Byte() | in.Byte() << 8),
                              static_cast<int16_t>(in.Byte() | in.Byte() << 8)};
    std::vector<uint8_t> text;
    if (!(control & 1))
        text.push_back('N');
    for (uint8_t b; !in.Empty();)
        text.push_back(b = in.Byte());
    fuzz_support::WriteGameFile("SaveXXX.dat", marks.data(), marks.size());
    fuzz_support::WriteGameFile("scr/main.scr", text.data(), text.size());

    ReadList.Clear();
    if (!ReadList.Load(kReadMarksFile))
        std::abort();
    static tagSAVE_DATA state;
    state.Reset();
    state.Flags[ReadModeOff] = (control & 2) ? 1 : 0;
    CScript script;
    if (!script.LoadScript(kPath, &state, 1))
        return 0;

    const tagREAD_ENTRY* entry = nullptr;
    for (int32_t i = 0; i < ReadList.GetCount(); ++i)
        if (platform::FileNameEquals(ReadList.GetEntry(i)->Script, kPath))
            entry = ReadList.GetEntry(i);
    const int32_t count = entry ? entry->Count : 0;
    const int32_t indexes[] = {saved[0],
                               saved[1],
                               -1,
                               0,
                               count - 1,
                               count,
                               CReadList::kMaxPositions - 1,
                               CReadList::kMaxPositions};
    for (const int32_t index : indexes) {
        const int32_t position = ReadList.GetPosition(kPath, index);
        if (position < 1 || (position != 1 && position >= script.Size))
            std::abort();
        if (index >= 0 && index < count) {
            const int32_t found = ReadList.FindIndex(kPath, position);
            if (found < 0 || found > index)
                std::abort(); // a registered position finds its voice index (or an earlier one)
        }
        // The load and the backlog return ask under the script's name.
        ReadList.GetPosition("main", index);
        script.SeekScript(position);
        if (script.Position < 1 || script.Position > std::max(script.Size, 1) ||
            script.LineNumber < 1)
            std::abort();
        // The click wait of the resumed page marks its line (a script not yet listed is only
        // added by the first look).
        const bool wasRead = ReadList.IsRead(kPath, index, true);
        if (entry && index >= 0 && index < CReadList::kMaxPositions && !wasRead &&
            !ReadList.IsRead(kPath, index, false))
            std::abort();
    }
    // The game runs on from the saved line for a few statements.
    script.SeekScript(ReadList.GetPosition(kPath, saved[0]));
    for (int steps = 0; steps < 4; ++steps) {
        const int32_t before = script.Position;
        if (!script.Step() || script.Position == before)
            break;
    }

    // The marks go to the file at the end of the game and come back the same.
    if (!ReadList.Save("copy.dat"))
        std::abort();
    static CReadList again;
    again.Clear();
    if (ReadList.GetCount() > 0 && !again.Load("copy.dat"))
        std::abort();
    if (again.GetCount() != ReadList.GetCount())
        std::abort();
    for (int32_t i = 0; i < ReadList.GetCount(); ++i) {
        const tagREAD_ENTRY* a = ReadList.GetEntry(i);
        const tagREAD_ENTRY* b = again.GetEntry(i);
        if (b->Count != a->Count ||
            std::memcmp(a->Read.data(), b->Read.data(), static_cast<size_t>(a->Count)) != 0)
            std::abort();
    }
    return 0;
}
