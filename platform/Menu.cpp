/*
 * Keeps a tree of menu items and answers questions about it by searching depth first for an id.
 * Changes go through the setters and Add, which end in Changed so that the observer runs before
 * the call returns. A choice comes back through Choose, which walks the chain from the top level
 * to the item before running its handler. Shown decides which entries of one list are displayed,
 * and Describe builds its text on that same selection.
 */
#include "platform/Menu.h"

#include "platform/Text.h"

namespace platform {
namespace {

MenuItem* FindIn(std::vector<MenuItem>& items, int32_t id) {
    for (MenuItem& item : items) {
        // Separators carry no id of their own, so they never match.
        if (item.id == id && !item.separator)
            return &item;
        if (MenuItem* found = FindIn(item.items, id))
            return found;
    }
    return nullptr;
}

// The chain from the top level down to the item, the item last; empty when it is not there.
bool PathTo(std::vector<MenuItem>& items, int32_t id, std::vector<MenuItem*>& path) {
    for (MenuItem& item : items) {
        if (item.separator)
            continue;
        path.push_back(&item);
        if (item.id == id || PathTo(item.items, id, path))
            return true;
        // Undo the step, so that after a failed search the path is as the caller passed it.
        path.pop_back();
    }
    return false;
}

void DescribeInto(const std::vector<MenuItem>& items, const std::string& indent,
                  std::vector<std::string>& out) {
    for (const MenuItem* item : Menu::Shown(items)) {
        if (item->separator) {
            out.push_back(indent + "-");
            continue;
        }
        // The parts come in a fixed order: a ticked, disabled item "Full" with shortcut "F4" gives
        // "Full", a tab, then "F4 [x] (disabled)".
        std::string line = indent + Cp932ToUtf8(item->caption);
        if (!item->shortcut.empty())
            line += "\t" + item->shortcut;
        if (item->checked)
            line += " [x]";
        if (!item->enabled)
            line += " (disabled)";
        out.push_back(line);
        if (item->submenu)
            DescribeInto(item->items, indent + "  ", out);
    }
}

} // namespace

MenuItem* Menu::Add(int32_t parent, MenuItem item) {
    // Separators skip the id check, as they all share id 0.
    if (!item.separator && (item.id == 0 || Find(item.id)))
        return nullptr;
    std::vector<MenuItem>* list = &items_;
    if (parent != 0) {
        MenuItem* owner = Find(parent);
        if (!owner || !owner->submenu)
            return nullptr;
        list = &owner->items;
    }
    // Growing the list may move its items, so pointers from an earlier Add or Find into this list
    // must not be kept across it.
    list->push_back(std::move(item));
    // Counted before Changed, so the observer already sees the new layout number.
    ++layout_;
    MenuItem* added = &list->back();
    Changed();
    return added;
}

MenuItem* Menu::AddSubmenu(int32_t parent, int32_t id, std::string_view cp932) {
    MenuItem item;
    item.id = id;
    item.caption = std::string(cp932);
    item.submenu = true;
    return Add(parent, std::move(item));
}

void Menu::AddSeparator(int32_t parent) {
    MenuItem item;
    item.separator = true;
    Add(parent, std::move(item));
}

MenuItem* Menu::Find(int32_t id) {
    return id == 0 ? nullptr : FindIn(items_, id);
}

const MenuItem* Menu::Find(int32_t id) const {
    // The cast is harmless: the search only reads, and the result is const again.
    return const_cast<Menu*>(this)->Find(id);
}

void Menu::SetCaption(int32_t id, std::string_view cp932) {
    MenuItem* item = Find(id);
    // An equal value returns early, so an observer is not run for nothing.
    if (!item || item->caption == cp932)
        return;
    item->caption = std::string(cp932);
    Changed();
}

void Menu::SetEnabled(int32_t id, bool enabled) {
    MenuItem* item = Find(id);
    if (!item || item->enabled == enabled)
        return;
    item->enabled = enabled;
    Changed();
}

void Menu::SetVisible(int32_t id, bool visible) {
    MenuItem* item = Find(id);
    if (!item || item->visible == visible)
        return;
    item->visible = visible;
    Changed();
}

void Menu::SetChecked(int32_t id, bool checked) {
    MenuItem* item = Find(id);
    if (!item || item->checked == checked)
        return;
    item->checked = checked;
    Changed();
}

void Menu::SetOnClick(int32_t id, std::function<void()> onClick) {
    if (MenuItem* item = Find(id))
        item->onClick = std::move(onClick);
}

bool Menu::IsEnabled(int32_t id) const {
    const MenuItem* item = Find(id);
    return item && item->enabled;
}

bool Menu::IsVisible(int32_t id) const {
    const MenuItem* item = Find(id);
    return item && item->visible;
}

bool Menu::IsChecked(int32_t id) const {
    const MenuItem* item = Find(id);
    return item && item->checked;
}

std::string Menu::Caption(int32_t id) const {
    const MenuItem* item = Find(id);
    return item ? item->caption : std::string();
}

bool Menu::Choose(int32_t id) {
    std::vector<MenuItem*> path;
    if (id == 0 || !PathTo(items_, id, path))
        return false;
    // The chain includes the item itself, so an enabled item inside a disabled submenu is refused
    // here too.
    for (const MenuItem* step : path)
        if (!step->visible || !step->enabled)
            return false;
    const MenuItem* item = path.back();
    if (item->submenu || !item->onClick)
        return false;
    // The handler may change the menu (captions, even items): it runs from a copy.
    const std::function<void()> action = item->onClick;
    // The handler may have moved or replaced the items, so path and item are not touched after
    // this.
    action();
    return true;
}

// A separator is held back until a visible item follows it. For separator, A, separator, hidden B,
// separator, C, separator the result is A, the third separator, C. The pointers refer into the
// list passed in and last only as long as it stays unchanged.
std::vector<const MenuItem*> Menu::Shown(const std::vector<MenuItem>& items) {
    std::vector<const MenuItem*> shown;
    const MenuItem* separatorDue = nullptr;
    for (const MenuItem& item : items) {
        if (item.separator) {
            if (!shown.empty())
                separatorDue = &item;
            continue;
        }
        if (!item.visible)
            continue;
        if (separatorDue)
            shown.push_back(separatorDue);
        separatorDue = nullptr;
        shown.push_back(&item);
    }
    return shown;
}

std::vector<std::string> Menu::Describe(const std::vector<MenuItem>& items) {
    std::vector<std::string> out;
    DescribeInto(items, "", out);
    return out;
}

void Menu::Changed() {
    if (observer_)
        observer_();
}

} // namespace platform
