// The flag viewer "フラグ": 100 flags from a start number, the 26 variables, and a macro
// look-up. Modeless; it keeps its start number and macro text between showings, and its grids
// follow the game state (the engine calls RefreshFlagGrids after every change while developer
// mode is on, shown or not).
//
// A Qt window: a Qt application must exist while a TFlagForm does. Its widgets carry their
// names as object names ("EdStart", "BtPrev", "BtNext", "SgFlag", "SgSystem", "EdMacro",
// "EdDefine", "EdValue", "BtOk", "BtCancel"); the grids are QTableWidgets whose row 0 and
// column 0 are header cells like the others.
#pragma once

#include <memory>

class TFlagForm {
public:
    TFlagForm();
    ~TFlagForm();
    TFlagForm(const TFlagForm&) = delete;
    TFlagForm& operator=(const TFlagForm&) = delete;

    // Shows the viewer (refreshed) and returns at once.
    void Show();
    void RefreshFlagGrids();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
