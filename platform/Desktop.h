// What the program asks of the desktop beyond its windows: starting another program, opening a
// web address and putting text on the clipboard. The shell backs it with the real desktop, tests
// with a recorder.
#pragma once

#include <string>
#include <vector>

namespace platform {

class Desktop {
public:
    virtual ~Desktop() = default;
    // Starts the program (a native path, or a name looked up in PATH) with these arguments,
    // as an argument vector: no shell ever sees them, so no text of a setting or a script can
    // become a command. The child is reaped when it ends. False when it could not start.
    virtual bool StartProgram(const std::string& program, const std::vector<std::string>& args);
    // Opens a web address with the desktop's handler for it (xdg-open, started in the same way
    // with the address as its one argument). False when the handler could not start or said
    // that it could not open the address; waits for that answer a short while at most.
    virtual bool OpenWebPage(const std::string& address);
    // The clipboard's text becomes this (CP932, line ends kept as given). The plain desktop
    // has no clipboard and drops it.
    virtual void SetClipboardText(const std::string& /*cp932*/) {}
};

// Never null: without an installed one, the plain desktop (real program starts, no clipboard).
Desktop& GetDesktop();
// Installs a desktop (not owned); null restores the plain one.
void SetDesktop(Desktop* desktop);

// For tests: records every request and starts nothing.
class RecordingDesktop : public Desktop {
public:
    struct Start {
        std::string program;
        std::vector<std::string> args;
    };
    bool StartProgram(const std::string& program, const std::vector<std::string>& args) override {
        starts.push_back({program, args});
        return startResult;
    }
    bool OpenWebPage(const std::string& address) override {
        webPages.push_back(address);
        return webPageResult;
    }
    void SetClipboardText(const std::string& cp932) override { clipboard.push_back(cp932); }

    bool startResult = true;
    bool webPageResult = true;
    std::vector<Start> starts;
    std::vector<std::string> webPages;
    std::vector<std::string> clipboard;
};

} // namespace platform
