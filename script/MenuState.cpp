// What the interpreter shows in the menus: the save-related items, the next-choice items, the
// captions that name the running mode and the automatic-choice ticks. Each does nothing while
// the main window has no menus (a default form in tests).
#include "data/CFile.h"
#include "platform/Text.h"
#include "script/CScript.h"
#include "shell/MenuItems.h"

#include <array>
#include <string>

namespace {

constexpr std::array<MenuId, 8> kSaveItems = {MenuId::MnNext,  MenuId::CmNext,  MenuId::MnPrev,
                                              MenuId::CmPrev,  MenuId::MnQLoad, MenuId::CmQLoad,
                                              MenuId::MnQSave, MenuId::CmQSave};

// The pair of items that load a save file: captioned with the file's time and enabled while
// the file opens, disabled (their captions kept) while it does not.
void ShowSaveFile(const char* name, const char* caption, MenuId main, MenuId popup) {
    CFile file;
    char time[32] = {};
    const bool there = file.Open(name, CFile::ACCESS_READ) && file.GetTimeText(time, sizeof time);
    if (there) {
        const std::string text = std::string(caption) + " " + time;
        SetMenuCaption(main, text);
        SetMenuCaption(popup, text);
    }
    SetMenuEnabled(main, there);
    SetMenuEnabled(popup, there);
}

} // namespace

void CScript::UpdateSaveMenu(bool on) {
    if (!on || !StoryMode) {
        EnableSaveMenu(on);
        return;
    }
    EnableNextChoiceMenu(true);
    ShowSaveFile("Save900.dat", CP932("最後に選択した選択肢へ(&U)"), MenuId::MnPrev,
                 MenuId::CmPrev);
    ShowSaveFile("Save800.dat", CP932("クイックロード(&1)"), MenuId::MnQLoad, MenuId::CmQLoad);
    SetMenuEnabled(MenuId::MnQSave, true);
    SetMenuEnabled(MenuId::CmQSave, true);
}

void CScript::EnableSaveMenu(bool on) {
    for (const MenuId id : kSaveItems)
        SetMenuEnabled(id, on);
}

void CScript::EnableNextChoiceMenu(bool on) {
    SetMenuEnabled(MenuId::MnNext, on);
    SetMenuEnabled(MenuId::CmNext, on);
}

void CScript::ShowRunModeInMenu() {
    SetMenuCaption(MenuId::MnSkip, IsAutoMode() ? CP932("自動再生中(&A)") : CP932("自動再生(&A)"));
    SetMenuCaption(MenuId::MnSkip2, IsSkipMode() ? CP932("スキップ中(&S)") : CP932("スキップ(&S)"));
}

void CScript::ShowAutoSelectChoicesOff() {
    SetMenuChecked(MenuId::MnDebugSelect, false);
    SetMenuChecked(MenuId::CmDebugSelect, false);
}

void CScript::EnableTitleMenu(bool on) {
    SetMenuEnabled(MenuId::MnTitle, on);
}
