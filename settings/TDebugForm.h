// The debug view "デバッグ": the current line or a script error, the pictures and sounds on
// stage, the search for the first voice line not yet read (developer mode only), and the
// external editor's settings with the button that opens the script in it. Modal; its contents
// are whatever the last caller or search put in.
//
// The three editor fields show and set Settings.EditorPath, Settings.EditorScrPath and
// Settings.EditorJumpOption: what is typed there is what the settings file keeps.
//
// A Qt window: a Qt application must exist while a TDebugForm does. Widgets by object name:
// "EdLine", "Memo", "EdBg", "EdSp0"-"EdSp3", "EdBgm", "EdSe", "EdVo", "BtUnread",
// "EdEditorPath", "EdScrPath", "EdJumpOption", "BtEdJump", "BtClose".
#pragma once

#include "shell/DeveloperViews.h"

#include <memory>
#include <string>
#include <vector>

class TDebugForm {
public:
    TDebugForm();
    ~TDebugForm();
    TDebugForm(const TDebugForm&) = delete;
    TDebugForm& operator=(const TDebugForm&) = delete;

    // The current-line view: every field from the contents, then shown.
    void ShowModal(const tagDEBUG_VIEW& view);
    // The script-error view: the line and the memo; the name fields keep what they held.
    void ShowModal(const std::string& line, const std::vector<std::string>& memo);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
