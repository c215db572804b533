/*
 * Checks the text built for a system error and the message box that shows it. FormatSystemError
 * joins unit, site number, message and detail, drops the folder from the unit and limits the
 * length; ShowSystemError puts the same layout into a box, which a recording environment captures
 * for inspection.
 */
#include "data/SystemError.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

using testing_support::Sj;

namespace {

TEST(SystemError, FormatsUnitSiteMessageAndDetail) {
    struct Case {
        std::string unit, message, detail, expected;
    };
    const Case cases[] = {
        {"SCRIPT", "msg", "detail", "SCRIPT (9837)\nmsg detail"},
        {"c:\\src\\graphics\\DIB.cpp", "a", "b", "DIB.cpp (9837)\na b"},
        {"", "", "", " (9837)\n "},
        // A backslash that is the trail byte of "表" does not cut the name.
        {Sj("表"), "m", "d", Sj("表") + " (9837)\nm d"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatSystemError(c.unit.c_str(), 9837, c.message.c_str(), c.detail.c_str()),
                  c.expected);
}

TEST(SystemError, LongTextIsCutOnACharacterBoundary) {
    std::string detail;
    for (int i = 0; i < 200; ++i)
        detail += Sj("あ");
    // The detail alone is 400 bytes, so a cut is certain: after the 13-byte start, 242 bytes
    // remain, room for at most 121 characters.
    std::string text = FormatSystemError("SCRIPT", 1, "x", detail.c_str());
    EXPECT_LE(text.size(), 255u);
    // "SCRIPT (1)\nx " is 13 bytes, then whole two-byte characters only.
    EXPECT_EQ((text.size() - 13) % 2, 0u);
}

TEST(SystemError, ShowsTheBoxCaptionedSystemError) {
    // Has to exist before the call below, so that the box is recorded.
    testing_support::RecordedEnvironment env;
    ShowSystemError("SCRIPT", 42, "m", "d");
    ASSERT_EQ(env.dialogs.boxes.size(), 1u);
    EXPECT_EQ(env.dialogs.boxes[0].caption, "System Error");
    EXPECT_EQ(env.dialogs.boxes[0].text, "SCRIPT (42)\nm d");
    EXPECT_EQ(env.dialogs.boxes[0].buttons, platform::BoxButtons::Ok);
    EXPECT_FALSE(env.dialogs.boxes[0].ownedByMainWindow);
}

} // namespace
