// The save files "Save%03d.dat": the whole game-state record, written by safe replacement and
// read back only when its size, checksum, version and every field used as a name, index or
// count are sound. A refused file leaves the running game exactly as it was.
#include "data/CArcFile.h"
#include "data/CFile.h"
#include "data/SystemError.h"
#include "graphics/CDIB.h"
#include "graphics/CDIBSprite.h"
#include "platform/GameFolder.h"
#include "platform/Text.h"
#include "script/CReadList.h"
#include "script/CScript.h"
#include "script/Globals.h"
#include "settings/Settings.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>

namespace {

constexpr char kUnit[] = "SCRIPT";
constexpr char kSystemSave[] = "Save000.dat";
constexpr int32_t kRecordSize = static_cast<int32_t>(sizeof(tagSAVE_DATA));
constexpr uint32_t kWhite = 0xFFFFFF;

void SaveFileName(char (&out)[16], int32_t n) {
    std::snprintf(out, sizeof out, "Save%03d.dat", n);
}

// The page a save resumes: the newest backlog entry, whose snapshot is the scene at the start
// of the page. Before the first page there is none, and the state's own slots are the scene.
const tagLOG_ENTRY* ResumedPage(const tagSAVE_DATA& s) {
    return s.LogCount > 0 ? &s.Log[LogRingIndex(s.LogWriteIndex, 1)] : nullptr;
}

// Writes the record's image as the named file; the old file stays unless every byte arrived.
bool WriteRecord(tagSAVE_DATA& record, const char* name) {
    record.Checksum = ComputeChecksum(record);
    CFile file;
    if (!file.Open(name, CFile::ACCESS_WRITE))
        return false;
    if (file.Write(&record, kRecordSize) != kRecordSize) {
        file.Discard();
        file.Close();
        return false;
    }
    return file.Close();
}

// Reads a record of exactly the record's size; false when the file is missing (missing set),
// shorter or longer.
bool ReadRecord(const char* name, tagSAVE_DATA& out, bool& missing) {
    CFile file;
    missing = !file.Open(name, CFile::ACCESS_READ);
    if (missing)
        return false;
    if (file.GetSize() != static_cast<uint32_t>(kRecordSize))
        return false;
    return file.Read(&out, kRecordSize) == kRecordSize;
}

bool Terminated(const char* field, size_t size) {
    return std::memchr(field, 0, size) != nullptr;
}

// An empty name, or one that stays in the game folder inside its folder and extension.
bool SafeName(const char* field, size_t size, const char* folder) {
    if (!Terminated(field, size))
        return false;
    if (!field[0])
        return true;
    return platform::IsSafeEnginePath(std::string(folder) + field + ".x");
}

bool Finite(float v) {
    return std::isfinite(v);
}

// Everything of a loaded record that is later used as a name, index, count or size. Numbers
// that merely select among ring entries are masked where they are used; the rest must hold.
bool FieldsSound(const tagSAVE_DATA& s) {
    if (!SafeName(s.ScriptName, sizeof s.ScriptName, "scr\\") || !s.ScriptName[0])
        return false;
    for (int slot = 0; slot < kLayerSlots; ++slot) {
        if (!SafeName(s.LayerName[slot], sizeof s.LayerName[slot], "cg\\"))
            return false;
        const float zx = s.LayerZoomX[slot], zy = s.LayerZoomY[slot];
        const float sway = s.LayerSwaySpeed[slot], angle = s.LayerSwayAngle[slot];
        if (!Finite(zx) || !Finite(zy) || !Finite(sway) || !Finite(angle))
            return false;
    }
    for (const auto* name : {s.BgmName, s.SeName, s.SeBgmName, s.SeXName})
        if (!SafeName(name, 64, "wav\\"))
            return false;
    if (!Terminated(s.VoiceName, sizeof s.VoiceName) ||
        !Terminated(s.SaveComment, sizeof s.SaveComment))
        return false;
    const int32_t count = s.LogCount;
    if (count < 0 || count > kLogEntries)
        return false;
    const tagLOG_ENTRY* page = ResumedPage(s);
    if (!page)
        return true;
    for (int slot = 0; slot < kLayerSlots; ++slot)
        if (!SafeName(page->LayerName[slot], sizeof page->LayerName[slot], "cg\\"))
            return false;
    const tagLOG_ENTRY& before = s.Log[LogRingIndex(s.LogWriteIndex, 2)];
    return Terminated(page->PageText, sizeof page->PageText) &&
           Terminated(before.PageText, sizeof before.PageText);
}

bool ScriptAvailable(const char* path) {
    if (FileOpensForReading(path))
        return true;
    return EngineObjects.ScriptArchive && EngineObjects.ScriptArchive->Find(path);
}

void ClearObjects(int32_t first, int32_t last) {
    for (int32_t n = first; n <= last; ++n)
        if (CDIBSprite* sprite = ScreenObjects[static_cast<size_t>(n)])
            sprite->Clear();
}

void RestartSounds(CScript& script, const tagSAVE_DATA& s) {
    // The channel stores its name into the same record: hand it copies.
    const int32_t seLoop = s.SeLoop, seBgmLoop = s.SeBgmLoop, seXLoop = s.SeXLoop;
    char bgm[64], se[64], seBgm[64], seX[64];
    CopyName(bgm, s.BgmName);
    CopyName(se, s.SeName);
    CopyName(seBgm, s.SeBgmName);
    CopyName(seX, s.SeXName);
    script.RestartSoundChannel(0, bgm, true);
    script.RestartSoundChannel(1, se, seLoop != 0);
    script.RestartSoundChannel(3, seBgm, seBgmLoop != 0);
    script.RestartSoundChannel(4, seX, seXLoop != 0);
}

// The composed page text of the current window starts blank.
void PreparePageObject(const tagSAVE_DATA& s) {
    const int32_t windowY = s.CurrentWindow.Y, windowH = s.CurrentWindow.H;
    // A window never defined (or of a height no screen has) leaves the page object empty.
    CDIBSprite* page = ScreenObjects[34];
    if (page && windowH >= 1 && windowH <= 600 && page->CreateBox(800, windowH, 1, 0)) {
        page->SetPosition(0, windowY);
        page->SetHasAlpha(1);
    }
}

// The two layer effects kept in the flags: a slot in the high four bits, a code in the low.
void ApplyLayerEffects(CScript& script, const tagSAVE_DATA& live) {
    for (const int flag : {LayerEffect + 1, static_cast<int>(LayerEffect)}) {
        const uint8_t value = live.Flags[flag];
        const int32_t slot = value >> 4, code = value & 0x0F;
        if (code == 0 || slot >= kLayerSlots)
            continue;
        CDIBSprite* sprite = ScreenObjects[static_cast<size_t>(script.SlotToObject(slot))];
        if (!sprite)
            continue;
        if (code <= 7)
            sprite->SetEffect(1);
        else if (code == 9 || code == 11)
            sprite->SetEffect(code - 1);
        sprite->SetEffect(code);
    }
}

} // namespace

bool CScript::SaveGame(int32_t n) {
    if (!StoryMode || TitleMenuRunning)
        return true;
    std::unique_ptr<tagSAVE_DATA> copy(new (std::nothrow) tagSAVE_DATA);
    bool written = false;
    char name[16];
    SaveFileName(name, n);
    if (copy) {
        std::memcpy(static_cast<void*>(copy.get()), &StageState(), sizeof *copy);
        tagSAVE_DATA& s = *copy;
        if (const tagLOG_ENTRY* page = ResumedPage(s)) {
            for (int slot = 0; slot < kLayerSlots; ++slot)
                CopyName(s.LayerName[slot], page->LayerName[slot]);
            std::memcpy(reinterpret_cast<uint8_t*>(&s) + offsetof(tagSAVE_DATA, LayerX),
                        page->LayerParams, kLayerParamsSize);
            s.PanOffset = page->PanOffset;
        }
        s.Version = kSaveVersion;
        written = WriteRecord(s, name);
    }
    if (!written)
        ShowSystemError(kUnit, 9837, CP932("セーブできませんでした"), "");
    return written;
}

int32_t CScript::CmdFlagUpdate(bool advance) {
    if (advance)
        Position += static_cast<int32_t>(std::strlen(Token));
    // Always the live game, also while a replay runs on a copy of it.
    WriteRecord(SaveData, kSystemSave);
    return 1;
}

void CScript::LoadSystemSave() {
    std::unique_ptr<tagSAVE_DATA> loaded(new (std::nothrow) tagSAVE_DATA);
    if (!loaded)
        return;
    bool missing = false;
    const bool read = ReadRecord(kSystemSave, *loaded, missing);
    if (missing)
        return;
    tagSAVE_DATA& live = SaveData;
    if (!read || loaded->Checksum != ComputeChecksum(*loaded)) {
        ShowSystemError(kUnit, 508, CP932("セーブデータが壊れています"), kSystemSave);
        // The live record starts reset rather than all zero, keeping its engine flags.
        loaded->Reset();
    }
    ApplySystemSave(live, *loaded);
}

void CScript::SeekScript(int32_t offset) {
    if (offset < 1)
        offset = 1;
    if (offset > Size)
        offset = Size > 0 ? Size : 1;
    Position = offset;
    int32_t line = 1;
    for (int32_t i = 0; i < offset; ++i)
        if (At(i) == '\n')
            ++line;
    LineNumber = line;
}

void CScript::SeekVoiceLine(int32_t voiceIndex) {
    SeekScript(ReadList.GetPosition(ScriptPath, voiceIndex));
}

bool CScript::LoadGame(int32_t n, bool allowRecall) {
    std::unique_ptr<tagSAVE_DATA> loaded(new (std::nothrow) tagSAVE_DATA);
    if (!loaded)
        return false;
    char name[16];
    SaveFileName(name, n);
    bool missing = false;
    const bool read = ReadRecord(name, *loaded, missing);
    if (missing) {
        ShowSystemError(kUnit, 9870, CP932("セーブデータがありません"), name);
        return false;
    }
    const char* broken = CP932("セーブデータが壊れています");
    if (!read || loaded->Checksum != ComputeChecksum(*loaded)) {
        ShowSystemError(kUnit, 9884, broken, "");
        return false;
    }
    if (loaded->Version < kSaveVersion) {
        ShowSystemError(kUnit, 9889, CP932("セーブデータのバージョンが違います"), "");
        return false;
    }
    char scriptPath[kScriptPathSize];
    std::snprintf(scriptPath, sizeof scriptPath, "scr\\%s.scr", loaded->ScriptName);
    if (!FieldsSound(*loaded) || !ScriptAvailable(scriptPath)) {
        ShowSystemError(kUnit, 9884, broken, "");
        return false;
    }

    // From here on the load goes through: the file is sound and its script is there.
    ClearObjects(130, 395);
    tagSAVE_DATA& live = StageState();
    uint8_t kept[FlagCount];
    std::memcpy(kept, live.Flags, sizeof kept);
    std::memcpy(static_cast<void*>(&live), loaded.get(), sizeof live);
    LoadScript(scriptPath, &live, 1);
    SeekVoiceLine(live.VoiceIndex);

    DrawMessageWindow();
    ClearObjects(35, 35);
    DrawNameWindow(false, kWhite);
    CmdMoji(true, live.Flags[FontSizeCode] + 1);
    if (!PageText.empty())
        PageText[0] = 0;
    InGame = 1;
    if (Settings.SaveRecall && allowRecall) {
        UpdateSaveMenu(false);
        SetSaveLoadShown(false);
        ClearObjects(330, 389);
        ClearObjects(51, 55);
        PlayNestedScript("recall", 0, true);
        // The replay may have left its own window picture; the game resumes in its own.
        DrawMessageWindow();
    }
    UpdateSaveMenu(true);
    ClearObjects(10, 10);
    ClearObjects(16, 16);

    const tagLOG_ENTRY* page = ResumedPage(live);
    for (int32_t slot = 0; slot < kLayerSlots; ++slot) {
        const tagLAYER_VALUES own = LayerValuesOf(live, slot);
        tagLAYER_VALUES values = page ? LayerValuesOf(*page, slot) : own;
        std::memcpy(values.Name, own.Name, sizeof values.Name);
        values.X = own.X;
        values.Y = own.Y;
        values.VX = own.VX;
        values.VY = own.VY;
        values.ScrollMode = own.ScrollMode;
        values.RainCount = own.RainCount;
        values.RainAngle = own.RainAngle;
        values.RainDelay = own.RainDelay;
        values.RainColour = own.RainColour;
        RestoreLayerSlot(slot, values, RestoreVariant::Load);
    }
    if (EngineObjects.Display)
        EngineObjects.Display->SetScroll(live.PanOffset);
    std::memcpy(live.Flags + FirstGlobalFlag, kept + FirstGlobalFlag,
                LastLoadKeptFlag - FirstGlobalFlag + 1);

    RestartSounds(*this, live);

    // The newest page is recorded again when it is shown. Before the first page nothing is
    // dropped, and the page starts new.
    if (page) {
        const int32_t dropped = LogRingIndex(live.LogWriteIndex, 1);
        live.LogWriteIndex = dropped;
        live.LogCount = live.LogCount - 1;
        NewPage = page->Complete;
        if (!NewPage && !PageText.empty())
            CopyName(PageText.data(), PageText.size(), live.Log[LogRingIndex(dropped, 1)].PageText);
    }

    PreparePageObject(live);
    HangingIndent = -1;
    if (!PageText.empty() && PageText[0]) {
        CopyName(Token,
                 std::string(PageText.data(), ::strnlen(PageText.data(), PageText.size())).c_str());
        RenderMessageText(false, kWhite);
    }
    CmdKoukandoDisp(true);

    ApplyLayerEffects(*this, live);
    return true;
}

bool CScript::EndFastForward() {
    if (!FastForward)
        return true;
    tagSAVE_DATA& s = StageState();
    SetMessageLayersVisible(4);
    DrawMessageWindow();
    DrawNameWindow(true, kWhite);
    CmdWindowOnOff(true, s.Flags[WindowHidden] == 0);

    FastForward = 0;
    ClearObjects(297, 297);
    SetAutoMode(false);
    SetSkipMode(false);
    ClearObjects(10, 10);
    ClearObjects(16, 16);
    for (int32_t slot = 0; slot < kLayerSlots; ++slot)
        RestoreLayerSlot(slot, LayerValuesOf(s, slot), RestoreVariant::FastForwardEnd);
    if (EngineObjects.Display)
        EngineObjects.Display->SetScroll(s.PanOffset);
    RestartSounds(*this, s);

    CmdKoukandoDisp(true);
    FadeNovelDarkness(0);
    CaptureScreen();
    PreparePageObject(s);
    HangingIndent = -1;
    if (PageText.empty())
        Token[0] = 0;
    else
        CopyName(Token,
                 std::string(PageText.data(), ::strnlen(PageText.data(), PageText.size())).c_str());
    RenderMessageText(false, kWhite);
    ApplyLayerEffects(*this, s);
    DrawNameWindow(true, kWhite);
    return true;
}
