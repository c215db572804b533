// Fast-forward through a script of many pages in the real main loop, against the same run the
// way the main loop used to go: the window's messages looked at after every statement, every
// picture's pixels written at once, the developer caption set for every statement. The game
// state, the interpreter's page and position, the read marks, every screen object and the
// caption come out the same, and as the script has them.
#include "graphics/CDIBSprite.h"
#include "graphics/CDIBitmap.h"
#include "platform/Text.h"
#include "script/CReadList.h"
#include "script/CScript.h"
#include "shell/FormEvents.h"
#include "tests/graphics/PictureTestUtil.h"
#include "tests/shell/ShellFixture.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using shell_test::Script;

constexpr int kPages = 30;

// The fixture, line by line (UTF-8): a first page whose click wait starts the fast-forward,
// pages of text with names, placeholders, voices, stage commands, assignments, conditions and
// labels, then a sleep that ends the fast-forward and a wait during which the state is taken.
std::vector<std::string> FixtureLines() {
    std::vector<std::string> lines = {
        "window 0 0 420 800 180 40 40 30 4 NULL 0 0",
        "window 2 24 -20 168 16 0 0 7 1 NULL 0 0",
        "define 青空 bg01",
        "msg2 陽菜",
        "最初のページ。",
        "ret",
    };
    for (int page = 0; page < kPages; ++page) {
        const std::string n = std::to_string(page);
        lines.push_back("; ページ " + n);
        lines.push_back("cls");
        if (page % 5 == 0) {
            lines.push_back(page % 10 == 0 ? "bg1_fi 青空" : "bg1 bg01");
            lines.push_back("sp1_fi chara01");
        }
        lines.push_back("vo v" + n);
        lines.push_back(page % 7 == 0 ? "msg2 ●名●" : "msg2 陽菜");
        lines.push_back("「●名●さん、" + n + "日目だね」");
        lines.push_back("丘の上まで歩いていこう。");
        lines.push_back("A=A+1");
        lines.push_back("[A>3]");
        lines.push_back("{");
        lines.push_back("\tB=B+1");
        lines.push_back("}");
        lines.push_back("@p" + n);
        lines.push_back("ret");
    }
    for (const char* line :
         {"cls", "msg2 奏", "最後のページ", "sleep 1", "@end", "wait 5", "goto end"}) {
        lines.push_back(line);
    }
    return lines;
}

// What the run leaves, in comparable form.
struct Snapshot {
    std::vector<uint8_t> state;
    int32_t position = 0, line = 0, newPage = 0, cursorX = 0, cursorY = 0, indent = 0;
    uint8_t fastForward = 0;
    std::string page, speaker, readMarks, caption;
    std::vector<std::string> objects;
    bool operator==(const Snapshot&) const = default;
};

uint64_t PixelDigest(const CDIBitmap& picture) {
    uint64_t h = 1469598103934665603ull;
    for (int32_t f = 0; f < picture.GetFrameCount(); ++f) {
        for (const uint32_t p : picture_test::FramePixels(picture, f)) {
            h = (h ^ p) * 1099511628211ull;
        }
    }
    return h;
}

std::string Describe(const CDIBSprite& o) {
    char text[512];
    const CDIBitmap* picture = o.GetPicture();
    std::snprintf(text, sizeof text,
                  "ready %d visible %d at %d,%d opacity %d brightness %d scale %g,%g frame %d "
                  "size %dx%d alpha %d file %s pixels %016llx",
                  o.IsReady(), o.IsVisible(), o.GetFixedX(), o.GetFixedY(), o.GetOpacity(),
                  o.GetBrightness(), o.GetScaleX(), o.GetScaleY(), o.GetFrame(), o.GetWidth(),
                  o.GetHeight(), o.HasAlpha(), o.GetFileName().c_str(),
                  static_cast<unsigned long long>(picture ? PixelDigest(*picture) : 0));
    return text;
}

class FastForward : public shell_test::ShellTest, public ::testing::WithParamInterface<bool> {
protected:
    // The way the main loop used to run: the messages after every statement, each picture's
    // pixels written after every statement, the caption of every statement shown.
    class FormerMainLoop : public FormEvents {
    public:
        using FormEvents::FormEvents;
        void RunMainLoop() override {
            while (!form_.Terminating) {
                platform::PumpEvents();
                if (form_.Terminating)
                    break;
                CScript* script = EngineObjects.MainScript;
                if (!script || !script->Step()) {
                    form_.Terminating = 1;
                    form_.Window()->RequestClose();
                    return;
                }
                for (CDIBSprite* object : ScreenObjects)
                    if (const CDIBitmap* picture = object->GetPicture())
                        for (int32_t f = 0; f < picture->GetFrameCount(); ++f)
                            picture->GetBits(f);
                CScript::ShowPendingDeveloperCaption();
            }
        }
    };

    Snapshot Take() {
        Snapshot s;
        const auto* bytes = reinterpret_cast<const uint8_t*>(&SaveData);
        s.state.assign(bytes, bytes + sizeof SaveData);
        const CScript& script = *EngineObjects.MainScript;
        s.position = script.Position;
        s.line = script.LineNumber;
        s.newPage = script.NewPage;
        s.cursorX = script.TextCursorX;
        s.cursorY = script.TextCursorY;
        s.indent = script.HangingIndent;
        s.fastForward = script.FastForward;
        s.page.assign(script.PageText.data(),
                      ::strnlen(script.PageText.data(), script.PageText.size()));
        s.speaker = script.SpeakerName;
        ReadList.Save("marks.dat");
        s.readMarks = folder.Read("marks.dat");
        s.caption = form->Window()->CaptionUtf8();
        for (const CDIBSprite* object : ScreenObjects)
            s.objects.push_back(Describe(*object));
        return s;
    }

    // One run: the fast-forward asked for at the first click wait (as the menu does), the
    // state taken during the wait after it.
    Snapshot Run(bool former) {
        WriteGame({.firstScript = Script(FixtureLines())});
        folder.Write("cg/bg01.bmp", Bmp(800, 600, 0x40));
        folder.Write("cg/chara01.bmp", Bmp(200, 300, 0x90));
        // Unread voice lines would end the fast-forward at the first page.
        folder.Write("orvel.ini", "[Select]\r\nUnread=0\r\n");
        // The clock goes on from the run before.
        const uint32_t start = clock.NowMs();
        system.AtTime(start + 500, [] { EngineObjects.MainScript->RequestSkipToNextChoice(); });
        Snapshot taken;
        system.AtTime(start + 3000, [&] { taken = Take(); });
        CloseAt(start + 3500);
        StartForm(GetParam() ? std::vector<std::string>{"OpenDebugMode"}
                             : std::vector<std::string>{});
        FormerMainLoop formerLoop(*form);
        if (former)
            form->Window()->SetListener(&formerLoop);
        ShellTest::Run();
        EndForm();
        return taken;
    }
    // A 24-bit picture of one grey.
    static std::vector<uint8_t> Bmp(int32_t w, int32_t h, uint8_t grey) {
        const size_t row = (static_cast<size_t>(w) * 3 + 3) / 4 * 4;
        return picture_test::MakeBmp(w, h, 24, 0, {}, std::vector<uint8_t>(row * h, grey));
    }
    // Back to a fresh game between the two runs: the read marks and settings the first one
    // wrote at its end go too.
    void Again() {
        ShellTest::TearDown();
        std::filesystem::remove(folder.Path() + "/SaveXXX.dat");
        std::filesystem::remove(folder.Path() + "/orvel.ini");
        ShellTest::SetUp();
        dialogs.boxes.clear();
        dialogs.scriptErrors.clear();
    }
};

TEST_P(FastForward, EndsInTheStateOfTheFormerMainLoop) {
    const Snapshot now = Run(false);
    Again();
    const Snapshot before = Run(true);

    ASSERT_FALSE(now.state.empty());
    EXPECT_EQ(now.state == before.state, true) << "the game state differs";
    EXPECT_EQ(now.position, before.position);
    EXPECT_EQ(now.line, before.line);
    EXPECT_EQ(now.page, before.page);
    EXPECT_EQ(now.speaker, before.speaker);
    EXPECT_EQ(now.readMarks, before.readMarks);
    EXPECT_EQ(now.caption, before.caption);
    for (size_t n = 0; n < now.objects.size(); ++n)
        EXPECT_EQ(now.objects[n], before.objects[n]) << "object " << n;
    EXPECT_TRUE(now == before);

    // And as the script has it: every page counted, the last page's text and speaker, the
    // picture of the last background, the wait after the fast-forward.
    const std::vector<std::string> lines = FixtureLines();
    int32_t waitLine = 0;
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i] == "wait 5")
            waitLine = static_cast<int32_t>(i + 1);
    EXPECT_EQ(now.line, waitLine);
    EXPECT_EQ(now.fastForward, 0);
    const auto* state = reinterpret_cast<const tagSAVE_DATA*>(now.state.data());
    EXPECT_EQ(state->Variables[0], kPages);
    EXPECT_EQ(state->Variables[1], kPages - 3);
    EXPECT_STREQ(state->LayerName[0], "bg01");
    EXPECT_EQ(platform::Cp932ToUtf8(now.page), "最後のページ\n");
    EXPECT_EQ(platform::Cp932ToUtf8(now.speaker), "奏");
    EXPECT_NE(now.objects[0].find("file cg\\bg01.bmp"), std::string::npos) << now.objects[0];
    if (GetParam()) {
        EXPECT_EQ(now.caption, "_Open (" + std::to_string(waitLine) + ") : wait 5");
    }
}

INSTANTIATE_TEST_SUITE_P(PlayerAndDeveloper, FastForward, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) {
                             return p.param ? "Developer" : "Player";
                         });

} // namespace
