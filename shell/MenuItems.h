// The items of the main window's menu bar and popup menu by name, and the few operations the
// engine uses to change them (captions, enabled states, ticks). Plain code without a toolkit:
// engine code includes this, the menus themselves are shown by the window layer. Every
// operation does nothing while the main window has no menus yet (a default form in tests).
#pragma once

#include "platform/Menu.h"
#include "shell/TMainForm.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

enum class MenuId : int32_t {
    // The menu bar.
    MnFile = 1,
    MnTitle,
    MnQLoad,
    MnQSave,
    MnExit,
    MnMove,
    MnSkip2,
    MnSkip,
    MnNext,
    MnPrev,
    MnView,
    MnWindow,
    MnFull16,
    MnSetting,
    MnOption,
    MnHelp,
    MnKeyHelp,
    MnHP,
    MnAbout,
    // The debug menu, developer mode only.
    MnDebug,
    MnNowLine,
    MnDebugCopy,
    MnGetSp3,
    MnEditor,
    MnFlag,
    MnJump,
    MnNextScr,
    MnOmake,
    MnMakeCg,
    MnAutoSave,
    MnDebugRoot,
    MnDebugSelect,
    MnBackOff,

    // The popup menu.
    CmCancel = 100,
    CmHide,
    CmQLoad,
    CmQSave,
    CmNext,
    CmPrev,
    CmOption,
    CmDisp,
    CmKeyHelp,
    CmTitle,
    CmExit,
    // The twins of the debug menu, developer mode only.
    CmNowLine,
    CmDebugCopy,
    CmGetSp3,
    CmEditor,
    CmFlag,
    CmJump,
    CmNextScr,
    CmOmake,
    CmMakeCg,
    CmDebugRoot,
    CmDebugSelect,
    CmBackOff,
};

inline constexpr int32_t kFirstPopupMenuId = static_cast<int32_t>(MenuId::CmCancel);

// The menu the item belongs to.
inline platform::Menu& MenuOf(MenuId id) {
    return static_cast<int32_t>(id) >= kFirstPopupMenuId ? MainForm->PopupMenu1
                                                         : MainForm->MainMenu;
}

inline void SetMenuCaption(MenuId id, std::string_view cp932) {
    MenuOf(id).SetCaption(static_cast<int32_t>(id), cp932);
}
inline void SetMenuEnabled(MenuId id, bool enabled) {
    MenuOf(id).SetEnabled(static_cast<int32_t>(id), enabled);
}
inline void SetMenuVisible(MenuId id, bool visible) {
    MenuOf(id).SetVisible(static_cast<int32_t>(id), visible);
}
inline void SetMenuChecked(MenuId id, bool checked) {
    MenuOf(id).SetChecked(static_cast<int32_t>(id), checked);
}
// The handler of an item (the developer commands give theirs this way).
inline void SetMenuHandler(MenuId id, std::function<void()> onClick) {
    MenuOf(id).SetOnClick(static_cast<int32_t>(id), std::move(onClick));
}
inline bool IsMenuEnabled(MenuId id) {
    return MenuOf(id).IsEnabled(static_cast<int32_t>(id));
}
inline bool IsMenuVisible(MenuId id) {
    return MenuOf(id).IsVisible(static_cast<int32_t>(id));
}
inline bool IsMenuChecked(MenuId id) {
    return MenuOf(id).IsChecked(static_cast<int32_t>(id));
}
inline std::string MenuCaption(MenuId id) {
    return MenuOf(id).Caption(static_cast<int32_t>(id));
}
