// The developer's dialogs as the Qt-free shell sees them. The Qt forms (the debug view, the
// flag viewer and the jump dialog, settings/DeveloperForms.h) install themselves here while
// they exist; without them, as in tests on the fake window system, nothing opens.
#pragma once

#include <optional>
#include <string>
#include <vector>

// What the debug view shows; CP932 texts.
struct tagDEBUG_VIEW {
    std::string Line;              // EdLine: "name (line)"
    std::vector<std::string> Memo; // Memo, one entry per line
    std::string Bg;                // EdBg
    std::string Sp[4];             // EdSp0-EdSp3
    std::string Bgm, Se, Vo;       // EdBgm, EdSe, EdVo
};

class DeveloperViews {
public:
    virtual ~DeveloperViews() = default;
    // The debug view with these contents, modal.
    virtual void ShowDebugView(const tagDEBUG_VIEW& view) = 0;
    // The flag viewer, modeless.
    virtual void ShowFlagViewer() = 0;
    // The jump dialog, modal: the text of its field after OK, none otherwise.
    virtual std::optional<std::string> AskJumpLine() = 0;
};

// Null while no forms exist.
extern DeveloperViews* DeveloperDialogs;
