/*
 * Builds the CP932 text of an error box and shows it. ShowSystemError hands its arguments to
 * FormatSystemError, which joins the parts and lets CutCp932 limit the length.
 */
#include "data/SystemError.h"

#include "platform/Dialogs.h"
#include "platform/Text.h"

#include <cstring>

std::string CutCp932(const std::string& text, size_t maxBytes) {
    size_t i = 0;
    while (i < text.size()) {
        size_t n = platform::IsCp932Lead(static_cast<unsigned char>(text[i])) ? 2 : 1;
        // A two-byte character that would cross the limit is dropped whole: with a limit of 255
        // and a lead byte at index 254, 254 bytes remain.
        if (i + n > maxBytes)
            break;
        i += n;
    }
    // A lone lead byte at the end leaves i one past the size; substr clamps the length.
    return text.substr(0, i);
}

std::string FormatSystemError(const char* unit, int32_t site, const char* message,
                              const char* detail) {
    std::string u = unit ? unit : "";
    // The unit name is cut after its last backslash; a backslash that is the trail byte of a
    // two-byte character is not a separator.
    size_t cut = 0;
    for (size_t i = 0; i < u.size(); ++i) {
        if (platform::IsCp932Lead(static_cast<unsigned char>(u[i]))) {
            ++i;
            continue;
        }
        if (u[i] == '\\')
            cut = i + 1;
    }
    std::string text = u.substr(cut) + " (" + std::to_string(site) + ")\n" +
                       (message ? message : "") + " " + (detail ? detail : "");
    return CutCp932(text, 255);
}

void ShowSystemError(const char* unit, int32_t site, const char* message, const char* detail) {
    platform::ShowMessageBox(FormatSystemError(unit, site, message, detail), "System Error",
                             platform::BoxIcon::None, platform::BoxButtons::Ok);
}
