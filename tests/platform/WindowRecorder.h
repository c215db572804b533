// A window listener for tests that writes what it is told as lines of text.
#pragma once

#include "platform/GameWindow.h"

#include <functional>
#include <string>
#include <vector>

namespace window_test {

using Log = std::vector<std::string>;

// Records what the window told it, as text, and runs optional hooks.
class Recorder : public platform::WindowListener {
public:
    void OnShown() override {
        // The line is written before the hook runs, here and in the other callbacks with hooks, so
        // whatever a hook logs or pumps comes after the event that caused it.
        log.push_back("shown");
        if (onShown)
            onShown();
    }
    void OnPostedMessage(uint32_t message, intptr_t param) override {
        // Messages are numbered from WM_USER, and a parameter of 0 is left out: WM_USER gives "msg
        // 0", WM_USER + 13 with 5 gives "msg 13:5".
        log.push_back("msg " + std::to_string(message - platform::WM_USER) +
                      (param ? ":" + std::to_string(param) : ""));
        if (onMessage)
            onMessage(message, param);
    }
    bool OnCloseRequest() override {
        log.push_back("close?");
        // Without a hook the answer is yes, so a close request goes through.
        return onClose ? onClose() : true;
    }
    void OnActivationChanged(bool active) override {
        if (logActivation)
            log.push_back(active ? "active" : "inactive");
    }
    void OnKeyDown(const platform::KeyEvent& e) override {
        log.push_back("down " + KeyName(e) + (e.repeat ? " repeat" : ""));
        // The whole event is kept as well, because the text says nothing of modifiers or the
        // keypad.
        keys.push_back({true, e});
        if (onKey)
            onKey(e);
    }
    void OnKeyUp(const platform::KeyEvent& e) override {
        log.push_back("up " + KeyName(e));
        keys.push_back({false, e});
    }
    void OnMouseDown(const platform::MouseEvent& e) override { log.push_back("press " + Pos(e)); }
    void OnMouseUp(const platform::MouseEvent& e) override { log.push_back("release " + Pos(e)); }
    void OnMouseMove(const platform::MouseEvent& e) override { log.push_back("move " + Pos(e)); }
    void OnWheel(const platform::WheelEvent& e) override {
        // Only the sign of the direction is written, and a direction of 0 would read as "wheel
        // down".
        log.push_back(std::string(e.direction > 0 ? "wheel up" : "wheel down") +
                      (e.modifiers & platform::MOD_SHIFT ? " shift" : ""));
    }
    void OnContextMenu(const platform::MouseEvent& e) override { log.push_back("menu " + Pos(e)); }
    void OnFilesDropped(const std::vector<std::string>& paths) override {
        std::string s = "drop";
        for (const auto& p : paths)
            s += " " + p;
        log.push_back(s);
    }

    static std::string KeyName(const platform::KeyEvent& e) {
        // A letter key's code is the letter itself, so S is written as "S". Other keys, digits
        // included, appear as the decimal value of their code.
        if (platform::IsLetterKey(e.key))
            return std::string(1, static_cast<char>(e.key));
        return std::to_string(static_cast<int>(e.key));
    }
    static std::string Pos(const platform::MouseEvent& e) {
        // A button that is neither Left nor Right is written as M.
        const char* b = e.button == platform::MouseButton::Left    ? "L"
                        : e.button == platform::MouseButton::Right ? "R"
                                                                   : "M";
        return std::string(b) + " " + std::to_string(e.game.x) + "," + std::to_string(e.game.y);
    }

    struct KeyRecord {
        bool down;
        platform::KeyEvent event;
    };
    std::vector<std::string> log;
    // Tests turn this off where activation changes come at times they do not control and would
    // upset an exact log.
    bool logActivation = true;
    std::vector<KeyRecord> keys;
    std::function<void(const platform::KeyEvent&)> onKey;
    std::function<void()> onShown;
    std::function<void(uint32_t, intptr_t)> onMessage;
    std::function<bool()> onClose;
};

} // namespace window_test
