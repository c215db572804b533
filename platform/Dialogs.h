// Message boxes and the modal views the engine opens, behind one interface: the shell backs it
// with real windows, tests with a responder that records the text and answers.
// All texts are CP932 byte strings.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace platform {

enum class BoxIcon { None, Error, Question, Warning, Information };
enum class BoxButtons { Ok, YesNo }; // Yes/No boxes have No as the default button
enum class BoxResult { Ok, Yes, No };

struct MessageBoxRequest {
    std::string text;
    std::string caption;
    BoxIcon icon = BoxIcon::None;
    BoxButtons buttons = BoxButtons::Ok;
    bool ownedByMainWindow = false;
};

// A face of the font chooser and its style; the face is CP932.
struct FontChoice {
    std::string face;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    friend bool operator==(const FontChoice&, const FontChoice&) = default;
};

// The file-open dialog: the chosen file must exist. Paths are native (UTF-8); the texts are
// CP932. Choosing a file never changes the process's current folder.
struct OpenFileRequest {
    std::string filterName;            // e.g. "マウスカーソル (*.cur,*.ani)"
    std::vector<std::string> patterns; // e.g. "*.cur", "*.ani"
    std::string defaultExtension;      // without the dot; added to a name typed without one
    std::string folder;                // where the dialog starts
    std::string fileName;              // the name preset in the dialog
};

class DialogBackend {
public:
    virtual ~DialogBackend() = default;
    virtual BoxResult ShowMessageBox(const MessageBoxRequest& request) = 0;
    // The modal script-error view: a caption line ("name (line)") and the memo lines.
    virtual void ShowScriptError(const std::string& lineCaption,
                                 const std::vector<std::string>& memoLines) = 0;
    // The modal font chooser, limited to scalable fonts, starting at `current`. None when the
    // player cancels (and by default, where a backend has no chooser).
    virtual std::optional<FontChoice> ChooseFont(const FontChoice& /*current*/) {
        return std::nullopt;
    }
    // While the font chooser is open: it becomes the foreground window, and true.
    virtual bool BringFontChooserForward() { return false; }
    // The modal file-open dialog: the full native path of the chosen file, none when the
    // player cancels (and by default).
    virtual std::optional<std::string> ChooseOpenFile(const OpenFileRequest& /*request*/) {
        return std::nullopt;
    }
};

// Never null: without a backend, boxes are written to standard error and answered with the
// default button (No for Yes/No questions).
DialogBackend& GetDialogs();
// Installs a backend (not owned); null restores the default.
void SetDialogBackend(DialogBackend* backend);

BoxResult ShowMessageBox(const std::string& text, const std::string& caption, BoxIcon icon,
                         BoxButtons buttons = BoxButtons::Ok, bool ownedByMainWindow = false);

// The program's own script-error view (the developer's debug view) while its forms exist: the
// real dialogs show script errors there in place of their plain view. Null: the plain view.
using ScriptErrorViewFn = void (*)(const std::string& lineCaption,
                                   const std::vector<std::string>& memoLines);
extern ScriptErrorViewFn ScriptErrorView;

// For tests: records every box and view, answers Yes/No boxes with a chosen result.
class RecordingDialogs : public DialogBackend {
public:
    struct ScriptError {
        std::string lineCaption;
        std::vector<std::string> memoLines;
    };
    BoxResult ShowMessageBox(const MessageBoxRequest& request) override {
        boxes.push_back(request);
        if (request.buttons == BoxButtons::Ok)
            return BoxResult::Ok;
        return answer;
    }
    void ShowScriptError(const std::string& lineCaption,
                         const std::vector<std::string>& memoLines) override {
        scriptErrors.push_back({lineCaption, memoLines});
    }
    std::optional<FontChoice> ChooseFont(const FontChoice& current) override {
        fontRequests.push_back(current);
        return fontAnswer;
    }
    std::optional<std::string> ChooseOpenFile(const OpenFileRequest& request) override {
        fileRequests.push_back(request);
        return fileAnswer;
    }
    void Clear() {
        boxes.clear();
        scriptErrors.clear();
        fontRequests.clear();
        fileRequests.clear();
    }

    BoxResult answer = BoxResult::No;
    std::optional<FontChoice> fontAnswer;  // none: the player cancels
    std::optional<std::string> fileAnswer; // none: the player cancels
    std::vector<MessageBoxRequest> boxes;
    std::vector<ScriptError> scriptErrors;
    std::vector<FontChoice> fontRequests;
    std::vector<OpenFileRequest> fileRequests;
};

} // namespace platform
