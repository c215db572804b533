// A menu as the program sees it, apart from any toolkit: the menu bar of the main window and
// the popup menu are trees of these items. The program changes captions, enabled states, ticks
// and visibility at any time (also from engine code); the backend shows what the model holds
// and reports the player's choice back through Choose.
//
// A shortcut here is only the text shown beside the caption: the keys themselves are taken by
// the program before the window's key handler, so that they work while an item is hidden and
// a disabled item swallows its key.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct MenuItem {
    int32_t id = 0;       // unique in its menu; 0 for separators
    std::string caption;  // CP932; "&" marks the mnemonic letter
    std::string shortcut; // the key as shown, such as "Shift+F1"
    bool separator = false;
    bool submenu = false;
    bool visible = true;
    bool enabled = true;
    bool checked = false;
    std::function<void()> onClick;
    std::vector<MenuItem> items; // a submenu's entries
};

class Menu {
public:
    // Appends an item to the submenu `parent` (0: the top level) and returns it. An id of 0,
    // an id already used or a parent that is no submenu adds nothing and returns null.
    MenuItem* Add(int32_t parent, MenuItem item);
    MenuItem* AddSubmenu(int32_t parent, int32_t id, std::string_view cp932);
    void AddSeparator(int32_t parent);

    MenuItem* Find(int32_t id);
    const MenuItem* Find(int32_t id) const;
    const std::vector<MenuItem>& Items() const { return items_; }

    // Each setter of an item that does not exist does nothing; a change that changes something
    // tells the observer.
    void SetCaption(int32_t id, std::string_view cp932);
    void SetEnabled(int32_t id, bool enabled);
    void SetVisible(int32_t id, bool visible);
    void SetChecked(int32_t id, bool checked);
    // The handler that a choice of the item runs (none: the item does nothing).
    void SetOnClick(int32_t id, std::function<void()> onClick);
    // An item that does not exist is none of these.
    bool IsEnabled(int32_t id) const;
    bool IsVisible(int32_t id) const;
    bool IsChecked(int32_t id) const;
    // Empty for an item that does not exist.
    std::string Caption(int32_t id) const;

    // The player chose the item: its handler runs when the item and every submenu above it are
    // visible and enabled. False when nothing ran.
    bool Choose(int32_t id);

    // Told after every change (the backend shows the menu anew).
    void SetObserver(std::function<void()> observer) { observer_ = std::move(observer); }
    // Changes whenever an item is added, so a backend knows when to build its widgets anew.
    uint32_t Layout() const { return layout_; }

    // What shows of a list of entries: hidden items are left out, and a separator shows only
    // between two shown items, once for a run of them (no separator first, last or doubled).
    static std::vector<const MenuItem*> Shown(const std::vector<MenuItem>& items);
    // The shown entries of a list as UTF-8 text, "-" for a separator; a submenu's entries
    // follow it indented by two blanks. Disabled items are marked "(disabled)", ticked ones
    // "[x]". For logs and tests.
    static std::vector<std::string> Describe(const std::vector<MenuItem>& items);

private:
    void Changed();

    std::vector<MenuItem> items_;
    std::function<void()> observer_;
    uint32_t layout_ = 0;
};

} // namespace platform
