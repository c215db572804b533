// What the main window reports, handed to the form's handlers: the listener the form installs
// on its window. A program that drives the form itself (a benchmark, a test of a former way of
// running) derives from it and takes over some of the messages.
#pragma once

#include "platform/GameWindow.h"

#include <cstdint>
#include <string>
#include <vector>

class TMainForm;

class FormEvents : public platform::WindowListener {
public:
    explicit FormEvents(TMainForm& form) : form_(form) {}
    void OnShown() override;
    void OnPostedMessage(uint32_t message, intptr_t param) override;
    bool OnCloseRequest() override;
    void OnActivationChanged(bool active) override;
    void OnMouseMove(const platform::MouseEvent& e) override;
    // Key preview: the menu items' shortcuts first, then the form's key handler.
    void OnKeyDown(const platform::KeyEvent& e) override;
    void OnKeyUp(const platform::KeyEvent& e) override;
    void OnMouseDown(const platform::MouseEvent& e) override;
    void OnMouseUp(const platform::MouseEvent& e) override;
    void OnWheel(const platform::WheelEvent& e) override;
    void OnContextMenu(const platform::MouseEvent& e) override;
    void OnFilesDropped(const std::vector<std::string>& paths) override;

protected:
    // The message that starts the main loop (WM_USER+1) comes here: the form's main loop.
    virtual void RunMainLoop();

    TMainForm& form_;
};
