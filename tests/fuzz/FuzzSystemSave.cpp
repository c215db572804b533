// The system save "Save000.dat" made from a sound record by the edits of the input, read as the
// title menu reads it. A file of the wrong size or checksum leaves a reset record (the engine
// flags kept); any other is taken whole except the engine flags. What was read is written back
// by flag_update and reads back unchanged, and a new game started from it keeps only the
// global flags.
#include "script/CScript.h"
#include "script/Globals.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/SaveRecordEdits.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The record as the reader must leave it: the file's bytes (or a reset record) with the
// running game's engine flags.
void Expect(const tagSAVE_DATA& taken, const tagSAVE_DATA& running) {
    static tagSAVE_DATA expected;
    expected = taken;
    std::memcpy(expected.Flags + NovelDimLevel, running.Flags + NovelDimLevel,
                FlagCount - NovelDimLevel);
    if (std::memcmp(&expected, &SaveData, sizeof expected) != 0)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ResetGlobals();
    fuzz_support::QuietEnvironment();
    fuzz_support::InputReader in(data, size);
    const uint8_t control = in.Byte();

    static tagSAVE_DATA file;
    file.Reset();
    CopyName(file.ScriptName, "main");
    file.Flags[1100] = 3;
    file.Flags[NovelMode] = 1;
    fuzz_support::ApplyRecordEdits(file, in);
    if (!(control & 1))
        file.Checksum = ComputeChecksum(file);
    fuzz_support::WriteGameFile("Save000.dat", &file, sizeof file - (control & 2 ? 1 : 0));

    // The running game carries engine flags of its own.
    SaveData.Reset();
    SaveData.Flags[NovelDimLevel] = 9;
    SaveData.Flags[FlagCount - 1] = 4;
    SaveData.Flags[100] = 5;
    static tagSAVE_DATA running;
    running = SaveData;

    CScript script;
    script.State = &SaveData;
    script.LoadSystemSave();
    static tagSAVE_DATA reset;
    reset.Reset();
    const bool whole = !(control & 2) && file.Checksum == ComputeChecksum(file);
    Expect(whole ? file : reset, running);

    // Written back and read again, nothing changes.
    static tagSAVE_DATA read;
    read = SaveData;
    script.CmdFlagUpdate(false);
    script.LoadSystemSave();
    if (std::memcmp(&read.Flags, &SaveData.Flags, sizeof read.Flags) != 0 ||
        std::memcmp(reinterpret_cast<const uint8_t*>(&read) + 4,
                    reinterpret_cast<const uint8_t*>(&SaveData) + 4, sizeof read - 4) != 0)
        std::abort();

    ResetForNewGame(SaveData);
    if (std::memcmp(SaveData.Flags + FirstGlobalFlag, read.Flags + FirstGlobalFlag,
                    FlagCount - FirstGlobalFlag) != 0 ||
        SaveData.Flags[0] != 0 || std::strcmp(SaveData.ScriptName, "_Open") != 0)
        std::abort();
    return 0;
}
