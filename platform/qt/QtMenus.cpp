/*
 * Makes Qt menus from the Menu model in two ways. MenuBarBinding keeps a tree of nodes parallel to
 * the model's items, with one set of actions shared by its bars; Sync rebuilds the tree when the
 * layout number differs and then refreshes texts, ticks and visibility in place. ExecPopupMenu
 * builds a short-lived QMenu from the shown items and maps the chosen action back to its id.
 */
#include "platform/qt/QtMenus.h"

#include "platform/Text.h"

#include <algorithm>
#include <map>

namespace platform::qt {
namespace {

// Compares addresses, not contents, so shown must point into the very vector that holds the item.
bool IsShown(const std::vector<const MenuItem*>& shown, const MenuItem& item) {
    return std::find(shown.begin(), shown.end(), &item) != shown.end();
}

void ApplyState(QAction* action, const MenuItem& item, bool visible) {
    if (!item.separator) {
        action->setText(MenuText(item));
        action->setEnabled(item.enabled);
        // A tick shows only where there is one, as on the program's home system.
        action->setCheckable(item.checked);
        // Comes after setCheckable, because an action that is not checkable cannot be ticked.
        action->setChecked(item.checked);
    }
    action->setVisible(visible);
}

// All levels share one ids map, because exec on the outermost popup returns the action chosen at
// any depth. Actions that open a submenu get no entry.
void FillPopup(const std::vector<MenuItem>& items, QMenu* into,
               std::map<const QAction*, int32_t>& ids) {
    for (const MenuItem* item : Menu::Shown(items)) {
        if (item->separator) {
            into->addSeparator();
            continue;
        }
        QAction* action = nullptr;
        if (item->submenu) {
            QMenu* sub = into->addMenu(MenuText(*item));
            FillPopup(item->items, sub, ids);
            action = sub->menuAction();
        } else {
            action = into->addAction(MenuText(*item));
            ids[action] = item->id;
        }
        ApplyState(action, *item, true);
    }
}

} // namespace

QString MenuText(const MenuItem& item) {
    QString text = QString::fromStdString(Cp932ToUtf8(item.caption));
    if (!item.shortcut.empty())
        text += QLatin1Char('\t') + QString::fromStdString(item.shortcut);
    return text;
}

MenuBarBinding::MenuBarBinding(GameWindow& window, std::vector<QMenuBar*> bars) : window_(window) {
    for (QMenuBar* bar : bars)
        bars_.emplace_back(bar);
}

MenuBarBinding::~MenuBarBinding() {
    Clear(true);
}

void MenuBarBinding::Sync(const Menu& menu) {
    // built_ forces the first build whatever the layout number is, since layout_ starts at 0
    // without standing for any menu.
    if (!built_ || layout_ != menu.Layout()) {
        Clear();
        Build(menu.Items(), nullptr, nodes_);
        built_ = true;
        layout_ = menu.Layout();
    }
    Update(menu.Items(), nodes_);
}

void MenuBarBinding::Clear(bool now) {
    // The actions leave the bars at once; with deletion deferred, the old entries would otherwise
    // stand beside the new ones for a while.
    for (const QPointer<QMenuBar>& bar : bars_)
        if (bar)
            for (const Node& node : nodes_)
                if (node.action)
                    bar->removeAction(node.action);
    // Possibly from inside one of these actions' own signals: they go once it has returned.
    for (Node& node : nodes_) {
        // A submenu's action belongs to its QMenu, so the menu is what gets deleted. Entries below
        // it have it as their parent and go with it, which is why only the top-level nodes are
        // walked.
        QObject* gone = node.menu ? static_cast<QObject*>(node.menu.data())
                                  : static_cast<QObject*>(node.action.data());
        if (gone && now)
            delete gone;
        else if (gone)
            gone->deleteLater();
    }
    nodes_.clear();
    built_ = false;
}

void MenuBarBinding::Build(const std::vector<MenuItem>& items, QMenu* into,
                           std::vector<Node>& nodes) {
    for (const MenuItem& item : items) {
        Node node;
        if (item.submenu) {
            // The top-level menus belong to no bar: two bars show the same ones.
            node.menu = new QMenu(MenuText(item), into);
            node.action = node.menu->menuAction();
            // The menu must exist before its entries, which take it as their parent.
            Build(item.items, node.menu, node.children);
        } else {
            // A plain top-level item is owned by the first bar, although every bar shows it. If
            // that bar is destroyed first, the node's QPointer turns null and Clear skips it.
            QObject* owner = into ? static_cast<QObject*>(into)
                                  : static_cast<QObject*>(bars_.empty() ? nullptr : bars_[0]);
            node.action = new QAction(owner);
            node.action->setSeparator(item.separator);
            if (!item.separator) {
                // The handler outlives this reference into the model, so it keeps the id by value.
                const int32_t id = item.id;
                QObject::connect(node.action, &QAction::triggered, node.action, [this, id] {
                    // The menu is looked up only after the choice was handled, so that Sync sees
                    // what the choice changed.
                    window_.ChooseMenuItem(id);
                    // Qt flips a tickable action by itself: the model has the last word.
                    if (const Menu* menu = window_.MenuBar())
                        Sync(*menu);
                });
            }
        }
        if (into) {
            into->addAction(node.action);
        } else {
            for (const QPointer<QMenuBar>& bar : bars_)
                if (bar)
                    bar->addAction(node.action);
        }
        nodes.push_back(std::move(node));
    }
}

void MenuBarBinding::Update(const std::vector<MenuItem>& items, std::vector<Node>& nodes) {
    const std::vector<const MenuItem*> shown = Menu::Shown(items);
    // Node i was built from item i, hidden items included, so the two are paired by position. The
    // minimum keeps the walk in range should the counts differ.
    const size_t n = std::min(items.size(), nodes.size());
    for (size_t i = 0; i < n; ++i) {
        const MenuItem& item = items[i];
        Node& node = nodes[i];
        if (!node.action)
            continue;
        ApplyState(node.action, item, IsShown(shown, item));
        if (item.submenu)
            Update(item.items, node.children);
    }
}

int32_t ExecPopupMenu(const Menu& menu, const QPoint& global, QWidget* parent) {
    QMenu popup(parent);
    std::map<const QAction*, int32_t> ids;
    FillPopup(menu.Items(), &popup, ids);
    if (popup.actions().isEmpty())
        return 0;
    const QAction* chosen = popup.exec(global);
    const auto found = ids.find(chosen);
    // A dismissed popup gives a null action, which is not in the map, so the result is 0.
    return found == ids.end() ? 0 : found->second;
}

} // namespace platform::qt
