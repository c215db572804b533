// The main window's cursor: the settings name a cursor file that the start-up installs, a name
// in the game folder or a full path is read, and a file that does not load, an unsafe name or
// none leaves the standard arrow. The fake window system records what the window showed.
#include "tests/shell/ShellFixture.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// A 2 x 2 24-bit cursor of one colour, its hot spot at (1, 0), every pixel shown.
Bytes TinyCursor(uint8_t red) {
    Bytes b = {0, 0, 2, 0, 1, 0, 2, 2, 0, 0, 1, 0, 0, 0};
    const uint32_t imageSize = 40 + 2 * 8 + 2 * 4;
    for (uint32_t v : {imageSize, 22u})
        for (int i = 0; i < 4; ++i)
            b.push_back(static_cast<uint8_t>(v >> (8 * i)));
    const uint8_t header[40] = {40, 0, 0, 0, 2, 0, 0, 0, 4, 0, 0, 0, 1, 0, 24};
    b.insert(b.end(), header, header + 40);
    for (int row = 0; row < 2; ++row) {
        const uint8_t pixels[8] = {0, 0, red, 0, 0, red, 0, 0}; // two BGR pixels and padding
        b.insert(b.end(), pixels, pixels + 8);
    }
    b.resize(b.size() + 2 * 4, 0); // the AND mask: nothing masked
    return b;
}

class Cursor : public shell_test::ShellTest {
protected:
    const platform::CursorImage* Shown() const { return system.ShownCursor(); }
};

TEST_F(Cursor, TheStartUpInstallsTheCursorFileOfTheSettings) {
    struct Case {
        const char* name;
        const char* ini; // the [Mouse] section
        bool custom;
    };
    const Case cases[] = {
        {"a cursor file chosen", "Type=1\r\nName=cursors\\Hand.CUR\r\n", true},
        {"the standard cursor chosen", "Type=0\r\nName=cursors\\Hand.cur\r\n", false},
        {"no file named", "Type=1\r\nName=\r\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteGame({});
        folder.Write("cursors/hand.cur", TinyCursor(0xFF));
        folder.Write("orvel.ini", std::string("[Mouse]\r\n") + c.ini);
        const uint32_t before = system.CursorChanges();
        CloseAt(clock.NowMs() + 500);
        StartForm();
        Run();
        EXPECT_EQ(system.CursorChanges(), before + 1);
        ASSERT_EQ(form->Window()->Cursor() != nullptr, c.custom);
        if (c.custom) {
            EXPECT_EQ(form->Window()->Cursor()->frames[0].pixels[0], 0xFFFF0000u);
            EXPECT_EQ(form->Window()->Cursor()->frames[0].hotX, 1);
        }
        EndForm();
    }
}

TEST_F(Cursor, AFileThatDoesNotLoadOrMayNotBeReadGivesTheArrow) {
    form = std::make_unique<TMainForm>();
    MainForm = form.get();
    ASSERT_TRUE(form->FormCreate());
    folder.Write("good.cur", TinyCursor(0x80));
    Bytes damaged = TinyCursor(0x80);
    damaged[2] = 9; // no cursor type
    folder.Write("damaged.cur", damaged);
    folder.Write("sub/x.cur", TinyCursor(0x80));
    const std::string absolute = folder.Path() + "/good.cur";

    struct Case {
        const char* name;
        const char* path; // CP932
        bool custom;
    };
    const Case cases[] = {
        {"a name in the game folder", "GOOD.cur", true},
        {"a full path", absolute.c_str(), true},
        {"a damaged file", "damaged.cur", false},
        {"a missing file", "missing.cur", false},
        {"a name leaving the game folder", "sub\\..\\good.cur", false},
        {"a drive path of another system", "C:\\good.cur", false},
        {"an empty name", "", false},
        {"none", nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        form->ApplyCursorFile("good.cur");
        ASSERT_NE(Shown(), nullptr);
        const uint32_t before = system.CursorChanges();
        form->ApplyCursorFile(c.path);
        EXPECT_EQ(system.CursorChanges(), before + 1);
        EXPECT_EQ(Shown() != nullptr, c.custom);
        EXPECT_EQ(form->Window()->Cursor(), Shown());
    }
}

} // namespace
