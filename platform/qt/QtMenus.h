// Qt menus made from the window layer's menu model: the menu bar of the main window (and its
// copy over the top of the screen in full screen) kept in step with the model, and the popup.
#pragma once

#include "platform/GameWindow.h"
#include "platform/Menu.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

#include <vector>

namespace platform::qt {

// The text of an item as Qt shows it: the caption in UTF-8 (the "&" mnemonic kept) and the
// shortcut after a tab, which Qt draws in the shortcut column without taking the key.
QString MenuText(const MenuItem& item);

class MenuBarBinding {
public:
    // The actions go on every bar given; a choice goes to the window.
    MenuBarBinding(GameWindow& window, std::vector<QMenuBar*> bars);
    ~MenuBarBinding();
    MenuBarBinding(const MenuBarBinding&) = delete;
    MenuBarBinding& operator=(const MenuBarBinding&) = delete;

    // Builds the actions anew when items were added, else brings their state up to date.
    void Sync(const Menu& menu);

private:
    struct Node {
        QPointer<QAction> action;
        QPointer<QMenu> menu; // a submenu's own
        std::vector<Node> children;
    };
    // Now: from the destructor, where no signal of an action is running.
    void Clear(bool now = false);
    void Build(const std::vector<MenuItem>& items, QMenu* into, std::vector<Node>& nodes);
    static void Update(const std::vector<MenuItem>& items, std::vector<Node>& nodes);

    GameWindow& window_;
    std::vector<QPointer<QMenuBar>> bars_;
    std::vector<Node> nodes_;
    bool built_ = false;
    uint32_t layout_ = 0;
};

// Shows the menu's shown entries at the global point and waits: the chosen item's id, or 0.
int32_t ExecPopupMenu(const Menu& menu, const QPoint& global, QWidget* parent);

} // namespace platform::qt
