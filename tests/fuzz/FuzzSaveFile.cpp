// A player's save file made from a sound record by the edits of the input, then loaded into a
// running game: the size, checksum, version and field checks, the commit of the state, the
// script and its read position, the scene rebuilt on the screen objects, the sounds, the page
// and the backlog ring. A refused file must leave the running game's record as it was; a
// loaded one leaves no more pages in the ring than it holds, and the game then goes on: it saves,
// records a page, ends fast-forward (a second rebuild from the state) and loads again.
#include "graphics/CDIBSprite.h"
#include "graphics/CDIBitmap.h"
#include "platform/FakeWindowSystem.h"
#include "script/CList.h"
#include "script/CReadList.h"
#include "script/CScript.h"
#include "script/Globals.h"
#include "settings/Settings.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/SaveRecordEdits.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

namespace {

void WriteText(const std::string& relative, const std::string& text) {
    fuzz_support::WriteGameFile(relative, text.data(), text.size());
}

void Picture(const char* name, int32_t width, int32_t height, uint32_t colour) {
    CDIBitmap picture;
    if (!picture.Create(width, height, 2, false) || !picture.Fill(colour, 0) ||
        !picture.Fill(colour ^ 0xFFFFFF, 1) || !picture.SaveBmp(name, 0, 0))
        std::abort();
}

// The game folder of a small voiced game, made once: its scripts, two pictures, and the
// record a save of its second page holds.
const tagSAVE_DATA& Game() {
    static const std::unique_ptr<tagSAVE_DATA> record = [] {
        fuzz_support::QuietEnvironment();
        WriteText("scr/main.scr", "N\r\nvo a001\r\nline one\r\nret\r\nvo a002\r\nline two\r\n"
                                  "ret\r\nvo_sel 2\r\nsel\r\nchange next\r\n");
        WriteText("scr/next.scr", "N\r\nanother\r\nret\r\n");
        WriteText("scr/recall.scr", "N\r\nkaisou_end\r\n");
        std::filesystem::create_directories(platform::GameFolder() + "/cg");
        Picture("cg\\room.bmp", 40, 30, 0xFF204060);
        Picture("cg\\girl.bmp", 12, 20, 0xFFC08040);

        auto r = std::make_unique<tagSAVE_DATA>();
        CopyName(r->ScriptName, "main");
        CopyName(r->LayerName[0], "room");
        CopyName(r->LayerName[1], "girl");
        r->LayerX[1] = 300;
        r->LayerAlpha[0] = r->LayerAlpha[1] = 255;
        r->LayerBright[0] = r->LayerBright[1] = 255;
        r->LayerAnimMode[1] = 2;
        CopyName(r->BgmName, "theme");
        CopyName(r->SeBgmName, "rain");
        r->SeBgmLoop = 1;
        r->VoiceIndex = 1;
        CopyName(r->CurrentWindow.ImageName, "NULL");
        r->CurrentWindow.Y = 450;
        r->CurrentWindow.H = 150;
        r->CurrentWindow.Columns = 26;
        r->CurrentWindow.Rows = 4;
        r->WindowDefs[0] = r->CurrentWindow;
        r->Flags[FontSizeCode] = 1;
        r->Flags[LayerEffect] = 0x13;
        for (int32_t page = 0; page < 2; ++page) {
            tagLOG_ENTRY& e = r->Log[page];
            e.VoiceIndex = page;
            CopyName(e.PageText, page ? "line two" : "line one");
            CopyName(e.ScriptName, "main");
            for (int slot = 0; slot < kLayerSlots; ++slot)
                CopyName(e.LayerName[slot], r->LayerName[slot]);
            std::memcpy(e.LayerParams,
                        reinterpret_cast<uint8_t*>(r.get()) + offsetof(tagSAVE_DATA, LayerX),
                        kLayerParamsSize);
            e.WindowY = 450;
            e.Complete = 1;
        }
        r->LogWriteIndex = 2;
        r->LogCount = 2;
        return r;
    }();
    return *record;
}

bool SameRecord(const tagSAVE_DATA& a, const tagSAVE_DATA& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static platform::FakeWindowSystem windows;
    static const tagSAVE_DATA& game = Game();
    static const bool once = [] {
        InitScriptTables();
        CreateScreenObjects();
        platform::SetWindowSystem(&windows);
        return true;
    }();
    (void)once;
    ResetGlobals();
    ResetSettings();
    fuzz_support::QuietEnvironment();
    ClearScreenObjects();
    ReadList.Clear();

    fuzz_support::InputReader in(data, size);
    const uint8_t control = in.Byte();
    static tagSAVE_DATA file;
    file = game;
    fuzz_support::ApplyRecordEdits(file, in);
    if (!(control & 1))
        file.Checksum = ComputeChecksum(file);
    // Now and then a file of another size.
    const size_t length = sizeof file - (control & 2 ? 1 : 0);
    fuzz_support::WriteGameFile("Save001.dat", &file, length);
    if (control & 4)
        fuzz_support::WriteGameFile("Save001.dat", "", 0);
    Settings.SaveRecall = (control & 8) ? 1 : 0;

    // The running game: another script and scene.
    SaveData.Reset();
    CopyName(SaveData.ScriptName, "next");
    CopyName(SaveData.LayerName[0], "girl");
    SaveData.Flags[1500] = 7;
    CScript script;
    if (!script.LoadScript("scr\\next.scr", &SaveData, 1))
        std::abort();
    static tagSAVE_DATA before;
    before = SaveData;

    if (!script.LoadGame(1, control & 16)) {
        if (!SameRecord(SaveData, before))
            std::abort(); // a refused file changed the running game
        return 0;
    }
    // The write index is taken within the ring wherever it is used; the count bounds the pages.
    if (SaveData.LogCount < 0 || SaveData.LogCount > kLogEntries)
        std::abort();
    if (script.Position < 1 || (script.Size > 0 && script.Position > script.Size))
        std::abort();
    if (SaveData.Flags[1500] != 7)
        std::abort(); // the global flags keep their running values

    // The game goes on from the loaded state.
    script.StoryMode = 1;
    script.SaveGame(2);
    script.RecordBacklogEntry(false, "next page", true);
    script.FastForward = 1;
    script.EndFastForward();
    before = SaveData;
    if (!script.LoadGame(2, false) && !SameRecord(SaveData, before))
        std::abort();
    return 0;
}
