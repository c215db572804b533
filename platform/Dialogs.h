// Message boxes and the modal views the engine opens, behind one interface: the shell backs it
// with real windows, tests with a responder that records the text and answers.
// All texts are CP932 byte strings.
#pragma once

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

class DialogBackend {
public:
    virtual ~DialogBackend() = default;
    virtual BoxResult ShowMessageBox(const MessageBoxRequest& request) = 0;
    // The modal script-error view: a caption line ("name (line)") and the memo lines.
    virtual void ShowScriptError(const std::string& lineCaption,
                                 const std::vector<std::string>& memoLines) = 0;
};

// Never null: without a backend, boxes are written to standard error and answered with the
// default button (No for Yes/No questions).
DialogBackend& GetDialogs();
// Installs a backend (not owned); null restores the default.
void SetDialogBackend(DialogBackend* backend);

BoxResult ShowMessageBox(const std::string& text, const std::string& caption, BoxIcon icon,
                         BoxButtons buttons = BoxButtons::Ok, bool ownedByMainWindow = false);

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
    void Clear() {
        boxes.clear();
        scriptErrors.clear();
    }

    BoxResult answer = BoxResult::No;
    std::vector<MessageBoxRequest> boxes;
    std::vector<ScriptError> scriptErrors;
};

} // namespace platform
