// What the settings dialog does to the running game, without its widgets: the sound switches
// and test voices on the fake sound device, the window pictures painted black or loaded again,
// the settings that showing forces, the dialog's place, and the main window's font command.
#include "graphics/CDIBSprite.h"
#include "graphics/CDIBitmap.h"
#include "script/CScript.h"
#include "script/Globals.h"
#include "script/SaveData.h"
#include "settings/OptionEffects.h"
#include "settings/Settings.h"
#include "shell/TMainForm.h"
#include "tests/settings/OptionTestSupport.h"
#include "tests/sound/SoundFixtures.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

// fontconfig keeps its configuration for the life of the process (the font command's test).
extern "C" const char* __lsan_default_suppressions() {
    // LeakSanitizer looks this function up by its plain C name, hence extern "C". The returned
    // line makes it ignore leaks whose call stack passes through fontconfig's library. In a build
    // without the sanitizer nothing calls it.
    return "leak:libfontconfig.so\n";
}

namespace {

using testing_support::Sj;

// Bases are built before members and destroyed after them, so FreshGlobals surrounds the whole
// life of the folder, the recorded dialogs and the fake sound device.
class OptionEffectsTest : public ::testing::Test, private option_test::FreshGlobals {
protected:
    OptionEffectsTest() {
        // The members exist before this body runs, so the screen objects are created with the
        // temporary folder and the fake sound device already in place.
        CreateScreenObjects();
        ClearScreenObjects();
        // Writing a placeholder makes the cg folder, which the tests need before they save or
        // convert pictures into it.
        folder.Write("cg/.keep", std::string());
    }
    // Runs before the members are destroyed, so the objects go while the folder and the fake
    // device still exist.
    ~OptionEffectsTest() override { DeleteScreenObjects(); }
    // A short sound "wav\<name>.wav" loaded into the channel with its loop flag.
    CDSB& Loaded(int n, const std::string& name, uint8_t loop) {
        // 8000 samples at 22050 per second last about 0.36 seconds.
        folder.Write("wav/" + name + ".wav",
                     sound_fixtures::PcmWave(std::vector<int16_t>(8000, 100), 1, 22050, false));
        CDSB& c = *SoundChannels[static_cast<size_t>(n)];
        // The load uses the game's backslash path for the file written with a slash above. The
        // channel is left loaded but silent; a test that needs it playing starts it itself.
        EXPECT_TRUE(c.LoadStatic(("wav\\" + name + ".wav").c_str()));
        c.SetLoopFlag(loop);
        return c;
    }
    CDIBSprite& Object(int32_t n) { return *ScreenObjects[static_cast<size_t>(n)]; }

    testing_support::TempGameFolder folder;
    testing_support::RecordedEnvironment env;
    sound_fixtures::FakeSound sound;
};

// The loop flag of what is loaded decides whether switching on starts a channel. Switching off
// must silence it either way.
TEST_F(OptionEffectsTest, MusicSwitchReplaysOnlyLoopingMusicAndEffectSwitchStopsBoth) {
    struct Case {
        uint8_t loop;
        bool on;
        bool playing;
    };
    // Switching music on while the channel holds a one-off sound stops that sound.
    for (const Case& c : {Case{1, true, true}, Case{0, true, false}, Case{1, false, false}}) {
        SCOPED_TRACE(testing::Message() << int(c.loop) << c.on);
        CDSB& music = Loaded(kMusicChannel, "m", c.loop);
        // Only the one-off sound is started, so that its stopping can be seen. Looping music is
        // left silent, so if it plays afterwards the switch must have started it.
        if (!c.loop)
            music.Play(0);
        option::SwitchBgm(c.on);
        EXPECT_EQ(Settings.VolumeBgmOn, c.on ? 1 : 0);
        EXPECT_EQ(music.IsPlaying(), c.playing);
        // Every round loads into the same channel, so it is left silent for the next one.
        music.Stop();
    }
    // The flags run against the channel names on purpose: the effect channel loops and the loop
    // effect channel does not. Only the first may start when the switch goes on.
    CDSB& effect = Loaded(kEffectChannel, "e", 1);
    CDSB& loopEffect = Loaded(kLoopEffectChannel, "l", 0);
    CDSB& system = Loaded(kSystemChannel, "s", 1);
    option::SwitchSe(true);
    EXPECT_TRUE(effect.IsPlaying());
    EXPECT_FALSE(loopEffect.IsPlaying());
    EXPECT_FALSE(system.IsPlaying()); // the system sounds are not the switch's
    // The switch did not start this one, so it is started by hand to give switching off something
    // to stop.
    loopEffect.Play(0);
    option::SwitchSe(false);
    EXPECT_EQ(Settings.VolumeSeOn, 0);
    EXPECT_FALSE(effect.IsPlaying());
    EXPECT_FALSE(loopEffect.IsPlaying());
}

TEST_F(OptionEffectsTest, LevelsReachTheirChannelsOnlyWhileTheirSwitchIsOn) {
    // All ten channels start at 7, a level none of the calls below uses, so a channel still at 7
    // was not touched.
    for (int n = 0; n < kSoundChannelCount; ++n)
        Loaded(n, "c" + std::to_string(n), 0).SetLevel(7, 1);
    option::ApplyBgmLevel(40);
    option::ApplySeLevel(50);
    option::ApplyVoiceLevel(60);
    Settings.VolumeSeX = 70;
    // Takes no level: it reads the one stored in Settings.VolumeSeX, which is why that is set
    // first.
    option::ApplyExtraEffectLevel();
    // By channel number: music 40 on channel 0, effects 50 on 1 to 3, the extra effect 70 on 4,
    // the voice 60 on 5. Channels 6 to 9 belong to none of these calls.
    const int32_t expected[kSoundChannelCount] = {40, 50, 50, 50, 70, 60, 7, 7, 7, 7};
    for (int n = 0; n < kSoundChannelCount; ++n)
        EXPECT_EQ(SoundChannels[static_cast<size_t>(n)]->GetLevel(), expected[n]) << n;

    // With the switches off a new level is still stored in the settings, but the channels keep the
    // earlier one, so the same table is expected again.
    Settings.VolumeBgmOn = Settings.VolumeSeOn = Settings.VolumeVoOn = Settings.VolumeSeXOn = 0;
    option::ApplyBgmLevel(1);
    option::ApplySeLevel(2);
    option::ApplyVoiceLevel(3);
    option::ApplyExtraEffectLevel();
    EXPECT_EQ(Settings.VolumeBgm, 1);
    EXPECT_EQ(Settings.VolumeSe, 2);
    EXPECT_EQ(Settings.VolumeVoice, 3);
    for (int n = 0; n < kSoundChannelCount; ++n)
        EXPECT_EQ(SoundChannels[static_cast<size_t>(n)]->GetLevel(), expected[n]) << n;
}

TEST_F(OptionEffectsTest, TestVoicesPlayOnceOnTheirChannels) {
    // Only the wave file is wanted from this. The channel is released at once, so the voice found
    // there later must have been loaded by the test voice call itself.
    Loaded(kFirstVoiceChannel, "hin0001", 1);
    SoundChannels[kFirstVoiceChannel]->Release();
    option::PlayCharacterTestVoice(0, 90);
    CDSB& voice = *SoundChannels[kFirstVoiceChannel];
    EXPECT_STREQ(voice.GetName(), "wav\\hin0001.wav");
    EXPECT_EQ(voice.GetLevel(), 90);
    EXPECT_TRUE(voice.IsPlaying());
    // The channel's last load had the loop flag set, so 0 here shows that the test voice sets its
    // own.
    EXPECT_EQ(voice.GetLoopFlag(), 0);
    // Rows past the table and the catch-all row without a test voice play nothing.
    voice.Release();
    option::PlayCharacterTestVoice(10, 90);
    option::PlayCharacterTestVoice(500, 90);
    option::PlayGuideTestVoice(0); // this game has no guide rows
    // The channel was emptied just before, so even a load without playing would show up here.
    EXPECT_FALSE(voice.HasBuffer());
    EXPECT_FALSE(SoundChannels[kSystemChannel]->HasBuffer());
    EXPECT_TRUE(env.dialogs.boxes.empty());
}

TEST_F(OptionEffectsTest, WindowPicturesTurnBlackKeepingAlphaOrReloadInTheirColours) {
    if (testing_support::RunCommand("convert -version >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "ImageMagick is not installed";
    // Runs in the same order as `files` below: index i pairs a window object with the picture it
    // loads.
    const int32_t windows[] = {option::kNameWindowObject, option::kMessageWindowObject,
                               option::kBacklogNameObject, option::kBacklogWindowObject};
    // The pictures the message and backlog windows load: the name and message windows' from
    // the state's definitions, the backlog's fixed ones. A BMP of a window is taken before its
    // PSD, as the text statement takes it; the backlog's are PSDs only.
    const auto script = std::make_unique<CScript>();
    // The global only borrows the script, which this test owns; it is cleared at the end, before
    // the script is destroyed.
    EngineObjects.MainScript = script.get();
    std::strcpy(SaveData.WindowDefs[1].ImageName, "_WinNam");
    std::strcpy(SaveData.CurrentWindow.ImageName, "_WinMsg");
    const char* files[] = {"_WinNam", "_WinMsg", "_WinLogNam", "_WinLog"};
    // Two different colours, so that a pixel tells which of the two files was loaded.
    const uint32_t psdColour = 0xFF336699u, bmpColour = 0xFF996633u;
    // Makes a picture of 4 by 2 pixels in a single colour. The alpha byte is masked off for the
    // command, so 0xFF336699 becomes "#336699". The PSD is written with an alpha channel, the BMP
    // without one.
    auto make = [&](const char* name, const char* format, uint32_t colour) {
        char colourText[32];
        std::snprintf(colourText, sizeof colourText, "#%06X", colour & 0xFFFFFFu);
        const std::string type = std::string(format) == "psd"
                                     ? "-type TrueColorAlpha " + std::string(name) + ".psd"
                                     : "-type TrueColor BMP3:" + std::string(name) + ".bmp";
        ASSERT_EQ(testing_support::RunCommand("cd '" + folder.Path() +
                                              "/cg' && convert -size 4x2 "
                                              "xc:'" +
                                              colourText + "' -depth 8 " + type),
                  0);
    };
    // The result is ignored because the file may not exist; the first round below has no BMP to
    // delete.
    auto remove = [&](const char* name, const char* extension) {
        std::remove((folder.Path() + "/cg/" + name + extension).c_str());
    };
    for (const char* f : files)
        make(f, "psd", psdColour);
    // The left edges run from 10 to 13, so a window that took over another one's place would be
    // noticed.
    for (size_t i = 0; i < 4; ++i) {
        CDIBSprite& o = Object(windows[i]);
        ASSERT_TRUE(o.LoadPicture((std::string("cg\\") + files[i] + ".psd").c_str(), 0));
        o.SetPosition(10 + static_cast<int32_t>(i), 20);
        o.SetOpacity(99);
    }
    // One of the four is hidden, so the reload below must keep a hidden window hidden as well as a
    // visible one visible.
    Object(option::kBacklogWindowObject).SetVisible(0);
    // Eight pixels, so index 7 is the last one; a picture painted only in part would fail there.
    ASSERT_EQ(Object(option::kMessageWindowObject).GetPicture()->GetBits(0)[7], psdColour);

    Settings.WindowBlack = 1;
    option::ApplyWindowPictures();
    for (int32_t n : windows)
        EXPECT_EQ(Object(n).GetPicture()->GetBits(0)[7], 0xFF000000u) << n;

    // In colour again, each from its own file, in its place, opacity and visibility.
    Settings.WindowBlack = 0;
    struct Case {
        const char* what;
        bool bmp, psd;
        uint32_t windowColour;
    };
    for (const Case& c : {Case{"PSD windows", false, true, psdColour},
                          Case{"BMP windows, as the sample's", true, false, bmpColour},
                          Case{"both: the BMP", true, true, bmpColour}}) {
        SCOPED_TRACE(c.what);
        // Only the name and message windows change their format. The backlog pictures stay the
        // PSDs made at the start, so their colour is the same in each round.
        for (const char* f : {files[0], files[1]}) {
            remove(f, ".bmp");
            remove(f, ".psd");
            if (c.bmp)
                make(f, "bmp", bmpColour);
            if (c.psd)
                make(f, "psd", psdColour);
        }
        // Blackens the windows first, so that a colour seen afterwards must come from a fresh load
        // and not from the round before.
        for (int32_t n : windows)
            option::ClearScreenObjectPixels(n);
        option::ApplyWindowPictures();
        for (size_t i = 0; i < 4; ++i) {
            const CDIBSprite& o = Object(windows[i]);
            ASSERT_TRUE(o.IsReady()) << i;
            // Objects 0 and 1 follow the format of the round; 2 and 3 always come from their PSDs.
            EXPECT_EQ(o.GetPicture()->GetBits(0)[7], i < 2 ? c.windowColour : psdColour) << i;
            EXPECT_EQ(o.GetX(), 10 + static_cast<int32_t>(i));
            EXPECT_EQ(o.GetOpacity(), 99);
            EXPECT_EQ(o.IsVisible(), i == 3 ? 0 : 1);
        }
        EXPECT_TRUE(env.dialogs.boxes.empty());
        EXPECT_TRUE(env.dialogs.scriptErrors.empty());
    }
    // The developer's switch that turns the backgrounds off blackens them too.
    BackgroundOff = 1;
    // WindowBlack is still 0 from the rounds above, so the black pixel can only be due to
    // BackgroundOff.
    option::ApplyWindowPictures();
    EXPECT_EQ(Object(option::kBacklogNameObject).GetPicture()->GetBits(0)[0], 0xFF000000u);
    EXPECT_TRUE(env.dialogs.boxes.empty());
    // Objects without a picture are left alone.
    option::ClearScreenObjectPixels(200);
    // Object 200 never had a picture. The named file does exist, so the object stays empty because
    // it was empty, not because the load failed.
    option::ReloadScreenObjectImage(200, "cg\\_WinLog.psd");
    EXPECT_FALSE(ScreenObjects[200]->IsReady());
    EngineObjects.MainScript = nullptr;
}

// Two pictures of the same size but different colour: the colour must change while everything set
// on the object stays.
TEST_F(OptionEffectsTest, ReloadKeepsPlaceOpacityAndVisibility) {
    CDIBitmap picture;
    ASSERT_TRUE(picture.Create(4, 2, 1, false));
    ASSERT_TRUE(picture.Fill(0xFF112233, 0));
    ASSERT_TRUE(picture.SaveBmp("cg\\a.bmp", 0, 0));
    ASSERT_TRUE(picture.Fill(0xFF445566, 0));
    ASSERT_TRUE(picture.SaveBmp("cg\\b.bmp", 0, 0));
    CDIBSprite& o = Object(83);
    ASSERT_TRUE(o.LoadPicture("cg\\a.bmp", 0));
    o.SetPosition(-5, 37);
    o.SetOpacity(12);
    o.SetVisible(0);
    option::ReloadScreenObjectImage(83, "cg\\b.bmp");
    ASSERT_TRUE(o.IsReady());
    // Only the colour is compared; the alpha byte is masked off.
    EXPECT_EQ(o.GetPicture()->GetBits(0)[0] & 0xFFFFFFu, 0x445566u);
    EXPECT_EQ(o.GetX(), -5);
    EXPECT_EQ(o.GetY(), 37);
    EXPECT_EQ(o.GetOpacity(), 12);
    EXPECT_EQ(o.IsVisible(), 0);
}

TEST_F(OptionEffectsTest, ShowingForcesTheViewPanGuidesAndFrameInterval) {
    struct Case {
        uint8_t developer;
        int32_t drawWait;
        int32_t shown;
    };
    // A wait of 0 becomes 3 for a player but stays 0 in developer mode, and a wait that is already
    // set, such as 2, is kept.
    for (const Case& c : {Case{0, 0, 3}, Case{1, 0, 0}, Case{0, 2, 2}}) {
        // Showing writes into the settings, so each round starts from fresh ones; otherwise the
        // values forced by one round would reach the next.
        ResetSettings();
        DeveloperMode = c.developer;
        Settings.DisplayDrawWait = c.drawWait;
        const option::tagSHOW_LAYOUT layout = option::PrepareSettingsForShow();
        EXPECT_EQ(Settings.DisplayDrawWait, c.shown);
        EXPECT_EQ(layout.FrameGroup, c.developer != 0);
        EXPECT_EQ(Settings.DisplayVoicePan, 0);
        // This game has no guide voices: they are switched off; it lists its characters.
        EXPECT_FALSE(layout.GuideGroup);
        EXPECT_EQ(Settings.VoiceGuide, 0);
        EXPECT_EQ(Settings.VoiceGuideNo, 0);
        EXPECT_TRUE(layout.CharacterGroup);
    }
    // The two calls differ only in script flag 100, so that flag alone decides whether the page is
    // offered.
    EXPECT_FALSE(option::PrepareSettingsForShow().KoukandoPage);
    SaveData.Flags[100] = 1;
    EXPECT_TRUE(option::PrepareSettingsForShow().KoukandoPage);
}

TEST_F(OptionEffectsTest, PlaceAndPageOfTheDialog) {
    // The odd sizes show that each half is rounded down on its own: 1921 / 2 = 960 less 481 / 2 =
    // 240 gives 720, and 540 less 210 gives 330.
    const option::tagFORM_POSITION window = option::FormPosition(1921, 1081, 481, 421, true);
    EXPECT_EQ(window.Left, 960 - 240);
    EXPECT_EQ(window.Top, 540 - 210);
    // Without a window the left edge is still centred, at 640 - 240 = 400. The top is measured
    // from 300 and not from the middle of the 1024 lines: 300 - 210 = 90, where centring would
    // give 302.
    const option::tagFORM_POSITION full = option::FormPosition(1280, 1024, 480, 420, false);
    EXPECT_EQ(full.Left, 640 - 240);
    EXPECT_EQ(full.Top, 300 - 210);

    // Pages that do not exist or never show fall back to the first one.
    struct Case {
        int32_t stored;
        bool koukando;
        int32_t shown;
    };
    // 13 is the last page, so 14 and -1 fall back. Pages 1 and 5 fall back even with the flag set,
    // and page 2 is kept only when the flag is set.
    for (const Case& c : {Case{13, false, 13}, Case{14, false, 0}, Case{-1, false, 0},
                          Case{1, true, 0}, Case{5, true, 0}, Case{2, false, 0}, Case{2, true, 2}})
        EXPECT_EQ(option::ShownPage(c.stored, c.koukando), c.shown) << c.stored;
}

TEST_F(OptionEffectsTest, FontCommandTakesFaceAndStyleUnlessCancelled) {
    TMainForm form;
    // The global is pointed at the local form for the command and put back at the end, before that
    // form is destroyed.
    TMainForm* const plain = MainForm;
    MainForm = &form;
    form.FontName = Sj("ＭＳ ゴシック");
    form.FontStyle = 2;
    struct Case {
        std::optional<platform::FontChoice> answer;
        std::string face;
        int32_t style;
        uint8_t changed;
    };
    const std::string face = Sj("IPAゴシック");
    // The cases run in order on one form, and each starts from the style the one before left: 2,
    // 1, 3, then 0. Bold is 1, italic 2 and both together 3. In the last two the kept code is
    // therefore the 0 of the fourth case, although bold or italic was chosen.
    const Case cases[] = {
        {std::nullopt, Sj("ＭＳ ゴシック"), 2, 0},
        {platform::FontChoice{face, true, false, false, false}, face, 1, 1},
        {platform::FontChoice{face, true, true, false, false}, face, 3, 1},
        {platform::FontChoice{face, false, false, false, false}, face, 0, 1},
        // Underline or strike-out matches no style code: the code stays.
        {platform::FontChoice{Sj("明朝"), true, false, true, false}, Sj("明朝"), 0, 1},
        {platform::FontChoice{Sj("明朝"), false, true, false, true}, Sj("明朝"), 0, 1},
    };
    for (const Case& c : cases) {
        // Cleared each round, so that a 1 belongs to this choice and not to an earlier one. The
        // cancelled round must leave it at 0.
        form.FontChanged = 0;
        env.dialogs.fontAnswer = c.answer;
        form.MnFontClick();
        EXPECT_EQ(form.FontName, c.face);
        EXPECT_EQ(form.FontStyle, c.style);
        EXPECT_EQ(form.FontChanged, c.changed);
    }
    // The chooser starts at the current face and style.
    ASSERT_EQ(env.dialogs.fontRequests.size(), std::size(cases));
    // Style 2 is handed to the chooser as italic without bold. Each click makes one request, the
    // cancelled one included.
    EXPECT_EQ(env.dialogs.fontRequests[0],
              (platform::FontChoice{Sj("ＭＳ ゴシック"), false, true}));
    MainForm = plain;
}

} // namespace
