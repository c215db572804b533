/*
 * Passes the window's reports on to the form and keeps no state but the reference to it. A key
 * press goes to the menu shortcuts first, and the posted message WM_USER+1 goes through a virtual
 * hook that a derived listener can replace.
 */
#include "shell/FormEvents.h"

#include "shell/Shortcuts.h"
#include "shell/TMainForm.h"

void FormEvents::OnShown() {
    form_.FormShow();
}

void FormEvents::OnPostedMessage(uint32_t message, intptr_t) {
    if (message == platform::WM_USER + 1)
        RunMainLoop();
    else
        form_.Dispatch(message);
}

void FormEvents::RunMainLoop() {
    // By default this ends in the same Dispatch as the other messages.
    form_.Dispatch(platform::WM_USER + 1);
}

bool FormEvents::OnCloseRequest() {
    return form_.FormCloseQuery();
}

void FormEvents::OnActivationChanged(bool active) {
    if (active)
        form_.AppActivate();
    else
        form_.AppDeactivate();
}

void FormEvents::OnMouseMove(const platform::MouseEvent& e) {
    form_.FormMouseMove(e.client.x, e.client.y);
}

void FormEvents::OnKeyDown(const platform::KeyEvent& e) {
    // A press taken by a shortcut sets no input bit; its release still reaches the form, which
    // only clears bits.
    if (!TakeMenuShortcut(e))
        form_.FormKeyDown(e);
}

void FormEvents::OnKeyUp(const platform::KeyEvent& e) {
    form_.FormKeyUp(e);
}

void FormEvents::OnMouseDown(const platform::MouseEvent& e) {
    form_.FormMouseDown(e);
}

void FormEvents::OnMouseUp(const platform::MouseEvent& e) {
    form_.FormMouseUp(e);
}

void FormEvents::OnWheel(const platform::WheelEvent& e) {
    if (e.direction > 0)
        form_.FormMouseWheelUp(e.modifiers);
    else
        form_.FormMouseWheelDown(e.modifiers);
}

void FormEvents::OnContextMenu(const platform::MouseEvent& e) {
    if (form_.FormContextPopup(e))
        form_.ShowPopupMenu(e.client);
}

void FormEvents::OnFilesDropped(const std::vector<std::string>& paths) {
    form_.WMDropFiles(paths);
}
