// The game-disc dialog "ドライブの設定": a drop-down list of the machine's optical drives (their
// mount points) with the first one selected, and OK. The start-up shows it when the sound
// archive is not in the game folder and reads the sound archive from the chosen drive.
//
// A Qt window: a Qt application must exist while a TDrvForm does. Widgets by object name:
// "CBox", "BtOk".
#pragma once

#include <memory>
#include <string>

class TDrvForm {
public:
    TDrvForm();
    ~TDrvForm();
    TDrvForm(const TDrvForm&) = delete;
    TDrvForm& operator=(const TDrvForm&) = delete;

    // Modal; lists the drives anew each time. The native folder of the row selected when the
    // dialog closed (however it closed), or empty when there was none to select.
    std::string ShowModal();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
