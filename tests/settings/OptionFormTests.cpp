// The settings dialog on Qt's offscreen platform, driven through its widgets as a player would:
// what showing fills in and forces, what acts at once, what waits for OK, and what OK does.
#include "graphics/CDIBSprite.h"
#include "platform/Text.h"
#include "platform/qt/QtWindowSystem.h"
#include "script/Globals.h"
#include "script/SaveData.h"
#include "settings/OptionEffects.h"
#include "settings/OptionFormSeam.h"
#include "settings/Settings.h"
#include "settings/TOptionForm.h"
#include "shell/DisplayModes.h"
#include "shell/TMainForm.h"
#include "tests/platform/QtTestSupport.h"
#include "tests/settings/OptionTestSupport.h"
#include "tests/sound/SoundFixtures.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <unistd.h>

namespace {

using testing_support::Sj;

// The members are built before the constructor body runs, so the temporary folder, the recorded
// dialogs and the fake sound are in place when the form is made. They are destroyed after the
// destructor body, which has dropped the form by then.
class OptionFormTest : public ::testing::Test, private option_test::FreshGlobals {
protected:
    OptionFormTest() {
        CreateScreenObjects();
        ClearScreenObjects();
        // The voice table is global and OK writes to it, so each test puts back the copy taken
        // here.
        savedVoices = game::CharacterVoiceTable;
        CharaVoiceRow = 0;
        // Tests start in window mode, where a choice in the screen mode list waits for OK. The
        // test of the live mode list clears this halfway through.
        MainForm->MnWindowChecked = true;
        form = std::make_unique<TOptionForm>();
        // The dialog is found by object name among the application's top-level widgets. It stays
        // null when none matches, and W then reports the failure.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "OptionForm")
                dialog = w;
    }
    // The form goes first, while the screen objects and the main form's state it was used with
    // still exist.
    ~OptionFormTest() override {
        form.reset();
        game::CharacterVoiceTable = savedVoices;
        DisplayModeTable.clear();
        MainForm->MnWindowChecked = false;
        DeleteScreenObjects();
    }

    // Finds a control of the given type by object name at any depth. The check is EXPECT because
    // gtest's ASSERT can only be used in functions returning void. A missing control is therefore
    // reported by name and null is returned.
    template <class T> T* W(const char* name) {
        T* w = dialog ? dialog->findChild<T*>(name) : nullptr;
        EXPECT_TRUE(w) << name;
        return w;
    }
    QSlider* Bar(const char* name) { return W<QSlider>(name); }
    QCheckBox* Check(const char* name) { return W<QCheckBox>(name); }
    QComboBox* Combo(const char* name) { return W<QComboBox>(name); }
    QString Text(const char* label) { return W<QLabel>(label)->text(); }
    // Looking up the button base class lets one helper serve every kind of button. Qt's click()
    // does nothing on a disabled button, as with a real press.
    void Click(const char* button) { W<QAbstractButton>(button)->click(); }
    QTabWidget* Pages() { return W<QTabWidget>("PageControl"); }
    std::string Ini() { return folder.Read("orvel.ini"); }

    // Declared first and so destroyed last: the folder outlasts everything that may still read or
    // write files in it.
    testing_support::TempGameFolder folder;
    testing_support::RecordedEnvironment env;
    sound_fixtures::FakeSound sound;
    std::array<game::tagCHARA_VOICE, game::kMaxCharacterVoices> savedVoices;
    std::unique_ptr<TOptionForm> form;
    // Borrowed from Qt's widget list and never deleted here.
    QWidget* dialog = nullptr;
};

// Starts from settings that a control cannot show exactly, that are forced to another value, or
// that belong to a hidden page. It then checks what the controls show and what OK makes of each.
TEST_F(OptionFormTest, ShowingFillsTheControlsAndForcesItsSettings) {
    ASSERT_TRUE(dialog);
    Settings.MessageSpeed = 100;
    Settings.DisplayDrawWait = 0;
    Settings.DisplayVoicePan = 1;
    Settings.EffectSpeed = -7;
    Settings.KoukandoAlpha = 200;
    Settings.DisplayPage = 2; // the affection page, hidden while F100 is 0
    Settings.MoviePlay = 7;   // no button of its own
    Settings.KeyEnter = 1;
    std::strcpy(Settings.MouseName, Sj("/x/矢印.cur").c_str());
    ShowOptionForm();
    ASSERT_TRUE(form->Visible());
    EXPECT_EQ(dialog->windowTitle(), QString::fromUtf8("詳細設定"));
    // The bar is coarser than the setting. With 16 units to a step, 100 / 16 is cut to 6, and OK
    // stores 6 × 16 = 96, as checked below.
    EXPECT_EQ(Bar("TbMsgSpeed")->value(), 6);
    EXPECT_EQ(Settings.DisplayDrawWait, 3); // outside developer mode, at once
    EXPECT_TRUE(W<QRadioButton>("RbFps60")->isChecked());
    EXPECT_FALSE(W<QWidget>("GBoxFPS")->isVisibleTo(dialog));
    EXPECT_EQ(Settings.DisplayVoicePan, 0);
    // The bar shows the effect speed without its sign: -7 appears as 7, and OK stores it negated
    // again.
    EXPECT_EQ(Bar("TbFade")->value(), 7);
    EXPECT_EQ(Bar("TbKoAlpha")->value(), 200);
    EXPECT_EQ(Text("LbKoAlpha"), "200");
    EXPECT_EQ(Text("LbAlpha"), "128");
    EXPECT_EQ(Text("LbBgmDownRate"), "20%");
    EXPECT_FALSE(Pages()->isTabVisible(option::kKoukandoPage));
    EXPECT_FALSE(Pages()->isTabVisible(option::kNovelPage));
    EXPECT_FALSE(Pages()->isTabVisible(option::kSelectPage));
    // The stored page 2 is hidden, so the dialog opens on the first page instead, and OK then
    // stores 0 as the page.
    EXPECT_EQ(Pages()->currentIndex(), 0);
    for (const char* r : {"RbMovie0", "RbMovie1", "RbMovie2"})
        EXPECT_FALSE(W<QRadioButton>(r)->isChecked()) << r;
    // The name groups and the guide group belong to other games; the characters are listed.
    EXPECT_FALSE(W<QWidget>("GBoxName")->isVisibleTo(dialog));
    EXPECT_FALSE(W<QWidget>("GBoxFamily")->isVisibleTo(dialog));
    EXPECT_FALSE(W<QWidget>("GBoxVoiceGuide")->isVisibleTo(dialog));
    EXPECT_EQ(Combo("CBoxChrVoice")->count(), 11);
    EXPECT_EQ(Combo("CBoxChrVoice")->currentText(), QString::fromUtf8("春日 陽菜"));
    EXPECT_FALSE(Combo("CBoxFullType")->isEnabled());
    // Full screen shows the game area scaled up to the screen with its shape kept.
    EXPECT_EQ(Combo("CBoxFullType")->currentText(), QString::fromUtf8("拡大（縦横比維持）"));
    // The definition list shows the action of whichever key the name list has selected, so picking
    // another name must reload it.
    EXPECT_EQ(Combo("CBoxKeyDef")->currentIndex(), 1); // Space cancels
    Combo("CBoxKeyName")->setCurrentIndex(1);
    EXPECT_EQ(Combo("CBoxKeyDef")->currentIndex(), 1); // Enter, as set above
    EXPECT_EQ(W<QLineEdit>("EdMouseName")->text(), QString::fromUtf8("/x/矢印.cur"));
    EXPECT_FALSE(W<QLineEdit>("EdMouseName")->isEnabled());
    // The default device is listed and matches the default setting.
    EXPECT_EQ(Combo("CBoxSound")->currentIndex(), 0);

    // OK writes what was shown and forced; the affection bar is stored though its page hides.
    Click("BtOk");
    EXPECT_FALSE(form->Visible());
    EXPECT_EQ(Settings.MessageSpeed, 96);
    EXPECT_EQ(Settings.EffectSpeed, -7);
    EXPECT_EQ(Settings.KoukandoAlpha, 200);
    EXPECT_EQ(Settings.VolumePan, 0);
    // With no movie button checked, OK leaves the stored number alone instead of writing a default
    // over it.
    EXPECT_EQ(Settings.MoviePlay, 7);
    EXPECT_EQ(Settings.VoiceGuideNo, -1);   // nothing selected in the empty guide list
    EXPECT_EQ(Settings.DisplayRefresh, -1); // no full-screen mode listed
    EXPECT_EQ(Settings.DisplayPage, 0);
    // The settings file has CRLF line ends. Including them in each search pins the end of the
    // value, so "DrawWait=3" cannot match a line such as "DrawWait=30".
    const std::string ini = Ini();
    EXPECT_NE(ini.find("DrawWait=3\r\n"), std::string::npos);
    EXPECT_NE(ini.find("VoicePan=0\r\n"), std::string::npos);
    EXPECT_NE(ini.find("Pan=0\r\n"), std::string::npos);
    EXPECT_NE(ini.find("Speed=96\r\n"), std::string::npos);
}

TEST_F(OptionFormTest, ConfirmedControlsWaitForOkAndLiveOnesActAtOnce) {
    // The mode table is filled by hand so that the list does not depend on the machine's display.
    // DisplayRefresh is a row number in it: 0 is 800 × 600 and 1 is 1280 × 720.
    DisplayModeTable = {{800, 600, 32, 60}, {1280, 720, 32, 60}};
    Settings.DisplayRefresh = 0;
    // The sprites and sound channels get contents before the dialog shows, so that the opacities
    // and levels read below belong to real pictures and buffers.
    ScreenObjects[option::kMessageWindowObject]->CreateBox(8, 8, 1, 1);
    ScreenObjects[option::kNameWindowObject]->CreateBox(8, 8, 1, 1);
    for (int n = 0; n < kSoundChannelCount; ++n)
        SoundChannels[static_cast<size_t>(n)]->CreateBuffer({1, 22050, 16}, 4000u);
    ScreenObjects[option::kKoukandoPanelObject]->CreateBox(8, 8, 1, 1);
    // An odd level is set first, so that the reset done by showing can be told from a level that
    // was right all along.
    SoundChannels[kExtraEffectChannel]->SetLevel(3, 1);
    form->Show();
    // Showing puts the extra effects back at their level.
    EXPECT_EQ(SoundChannels[kExtraEffectChannel]->GetLevel(), Settings.VolumeSeX);
    EXPECT_EQ(Combo("CBoxWide")->itemText(1), QString::fromUtf8("1280 × 720 :  60Hz"));
    // Taken after showing, because showing itself changes some settings. Differences from here on
    // come from the controls.
    const tagSETTINGS before = Settings;

    Bar("TbSkipWait")->setValue(77);
    Check("CbLogOld")->setChecked(false);
    Check("CbVoOn")->setChecked(false);
    W<QRadioButton>("RbMovie0")->setChecked(true);
    Combo("CBoxWide")->setCurrentIndex(1); // window mode: only OK stores the mode
    Bar("TbFade")->setValue(2);
    Bar("TbKoAlpha")->setValue(77); // previewed at once, stored on OK
    EXPECT_EQ(ScreenObjects[option::kKoukandoPanelObject]->GetOpacity(), 77);
    EXPECT_EQ(Settings.KoukandoAlpha, before.KoukandoAlpha);
    EXPECT_EQ(Settings.SkipWait, before.SkipWait);
    EXPECT_EQ(Settings.LogOld, before.LogOld);
    EXPECT_EQ(Settings.VolumeVoOn, 1);
    EXPECT_EQ(Settings.MoviePlay, before.MoviePlay);
    EXPECT_EQ(Settings.DisplayRefresh, 0);
    EXPECT_EQ(Settings.EffectSpeed, before.EffectSpeed);

    // Each bar gets a different number, so a bar wired to the wrong setting or channel would show
    // up as a wrong value.
    Bar("TbAlpha")->setValue(30);
    Bar("TbBgm")->setValue(40);
    Bar("TbSe")->setValue(50);
    Bar("TbVoice")->setValue(60);
    // The name list picks which wheel setting the definition list edits, so the name has to be
    // chosen first.
    Combo("CBoxWheelName")->setCurrentIndex(1);
    Combo("CBoxWheelDef")->setCurrentIndex(0);
    EXPECT_EQ(Settings.WindowAlpha, 30);
    EXPECT_EQ(ScreenObjects[option::kMessageWindowObject]->GetOpacity(), 30);
    EXPECT_EQ(ScreenObjects[option::kNameWindowObject]->GetOpacity(), 30);
    EXPECT_EQ(Text("LbAlpha"), "30");
    EXPECT_EQ(Settings.VolumeBgm, 40);
    EXPECT_EQ(SoundChannels[0]->GetLevel(), 40);
    EXPECT_EQ(SoundChannels[3]->GetLevel(), 50);
    EXPECT_EQ(SoundChannels[5]->GetLevel(), 60);
    EXPECT_EQ(Text("LbVoice"), "60");
    EXPECT_EQ(Settings.WheelShiftUoDown, 0);
    EXPECT_EQ(Settings.WheelUoDown, 0);

    // In full screen the mode list acts at once.
    MainForm->MnWindowChecked = false;
    // The list already stands at row 1 from the window-mode step, and Qt sends no change signal
    // when the same row is set again. Going to row 0 first makes the later move to row 1 a real
    // change.
    Combo("CBoxWide")->setCurrentIndex(0);
    EXPECT_EQ(Settings.DisplayRefresh, 0);
    Combo("CBoxWide")->setCurrentIndex(1);
    EXPECT_EQ(Settings.DisplayRefresh, 1);

    Click("BtOk");
    EXPECT_EQ(Settings.SkipWait, 77);
    EXPECT_EQ(Settings.LogOld, 0);
    EXPECT_EQ(Settings.VolumeVoOn, 0);
    EXPECT_EQ(Settings.MoviePlay, 0);
    // The bar's 2 is stored with its sign turned, as -2.
    EXPECT_EQ(Settings.EffectSpeed, -2);
    EXPECT_EQ(Settings.KoukandoAlpha, 77);
    EXPECT_EQ(Settings.DisplayRefresh, 1);
    EXPECT_EQ(Settings.WheelShiftUoDown, 0);
}

// The edited bar is the marker: a refill would put it back to the stored 5, so 200 surviving the
// second Show proves that nothing was reloaded.
TEST_F(OptionFormTest, OnlyOkClosesAndShowingAgainWhileOpenKeepsTheControls) {
    form->Show();
    Bar("TbSkipWait2")->setValue(200);
    // A plain QDialog hides on Escape and on close(). This one has to refuse both, which leaves OK
    // as the only way out.
    QTest::keyClick(dialog, Qt::Key_Escape);
    dialog->close();
    EXPECT_TRUE(form->Visible());
    form->Show(); // to the front only: nothing is refilled
    EXPECT_EQ(Bar("TbSkipWait2")->value(), 200);
    EXPECT_EQ(Settings.Skip2Wait, 5);
    EXPECT_FALSE(dialog->windowFlags() & Qt::WindowCloseButtonHint);

    Click("BtOk");
    EXPECT_EQ(Settings.Skip2Wait, 200);
    // The next showing starts from the settings as they are then.
    Settings.Skip2Wait = 9;
    // After OK the dialog is closed, so this Show fills the controls afresh, and the 9 set behind
    // its back replaces the 200.
    form->Show();
    EXPECT_EQ(Bar("TbSkipWait2")->value(), 9);
}

// Edits go to a working copy of the voice table. Leaving row 2 for row 3 and coming back shows
// that the copy keeps each row's values, while the global table stays at on and 255 until OK.
TEST_F(OptionFormTest, CharacterVoicesAreWorkedOnApartAndCopiedBackOnOk) {
    form->Show();
    Combo("CBoxChrVoice")->setCurrentIndex(2);
    Check("CbChrVoice")->setChecked(false);
    Bar("TbChrVol")->setValue(33);
    EXPECT_EQ(Text("LbChrVol"), "33");
    Combo("CBoxChrVoice")->setCurrentIndex(3);
    EXPECT_TRUE(Check("CbChrVoice")->isChecked());
    EXPECT_EQ(Bar("TbChrVol")->value(), 255);
    Combo("CBoxChrVoice")->setCurrentIndex(2);
    EXPECT_FALSE(Check("CbChrVoice")->isChecked());
    EXPECT_EQ(Bar("TbChrVol")->value(), 33);
    EXPECT_EQ(game::CharacterVoiceTable[2].VoiceOn, 1);
    EXPECT_EQ(game::CharacterVoiceTable[2].Volume, 255);

    Click("BtOk");
    EXPECT_EQ(game::CharacterVoiceTable[2].VoiceOn, 0);
    EXPECT_EQ(game::CharacterVoiceTable[2].Volume, 33);
    // OK also remembers the selected row, and the next showing opens on it.
    EXPECT_EQ(CharaVoiceRow, 2);
    const std::string ini = Ini();
    EXPECT_NE(ini.find("[CharaVoice]\r\n0=1\r\n1=1\r\n2=0\r\n"), std::string::npos);
    form->Show();
    EXPECT_EQ(Combo("CBoxChrVoice")->currentIndex(), 2);
}

TEST_F(OptionFormTest, MusicSwitchOnStopsAOneOffSoundAndOkKeepsTheSwitch) {
    folder.Write("wav/m.wav",
                 sound_fixtures::PcmWave(std::vector<int16_t>(8000, 100), 1, 22050, false));
    CDSB& music = *SoundChannels[kMusicChannel];
    ASSERT_TRUE(music.LoadStatic("wav\\m.wav"));
    // The switch starts off so that the box is unchecked when shown. Checking it is then a real
    // change, and Qt signals a toggle only for a change.
    Settings.VolumeBgmOn = 0;
    form->Show();
    // Started after the dialog is shown, so that the stop seen below comes from the check box and
    // not from showing.
    music.Play(0);
    Check("CbBgmOn")->setChecked(true);
    EXPECT_EQ(Settings.VolumeBgmOn, 1);
    EXPECT_FALSE(music.IsPlaying());
    Click("BtOk");
    EXPECT_EQ(Settings.VolumeBgmOn, 1);
}

TEST_F(OptionFormTest, CursorFileIsChosenInItsFolderAndStoredOnOk) {
    form->Show();
    EXPECT_FALSE(W<QWidget>("BtMouseSelect")->isEnabled());
    W<QRadioButton>("RbMouseUser")->setChecked(true);
    EXPECT_TRUE(W<QWidget>("BtMouseSelect")->isEnabled());
    const std::string chosen = folder.Path() + "/cur/hand.ani";
    // The recorded dialogs return this answer at once and keep the request, so no real chooser
    // opens.
    env.dialogs.fileAnswer = chosen;
    Click("BtMouseSelect");
    ASSERT_EQ(env.dialogs.fileRequests.size(), 1u);
    const platform::OpenFileRequest& first = env.dialogs.fileRequests[0];
    EXPECT_EQ(first.folder, folder.Path()); // the game folder while the field is empty
    EXPECT_EQ(first.patterns, (std::vector<std::string>{"*.cur", "*.ani"}));
    EXPECT_EQ(first.defaultExtension, "cur");
    EXPECT_EQ(first.filterName, Sj("マウスカーソル (*.cur,*.ani)"));
    EXPECT_EQ(W<QLineEdit>("EdMouseName")->text().toStdString(), chosen);
    // The next choice starts beside the file with its name preset; a cancel keeps the field,
    // and so does a path longer than the setting holds.
    env.dialogs.fileAnswer = "/" + std::string(300, 'a') + ".cur";
    Click("BtMouseSelect");
    // The chosen path is split for the next request: ".../cur/hand.ani" gives the folder ".../cur"
    // and the preset name "hand.ani".
    EXPECT_EQ(env.dialogs.fileRequests[1].folder, folder.Path() + "/cur");
    EXPECT_EQ(env.dialogs.fileRequests[1].fileName, "hand.ani");
    EXPECT_EQ(W<QLineEdit>("EdMouseName")->text().toStdString(), chosen);
    EXPECT_EQ(Settings.MouseType, 0);

    Click("BtOk");
    EXPECT_EQ(Settings.MouseType, 1);
    EXPECT_EQ(std::string(Settings.MouseName), chosen);
}

TEST_F(OptionFormTest, AnUnwritableSettingsFileKeepsTheDialogOpenWithWhatWasStored) {
    // A directory with the settings file's name makes the write fail whoever runs the test.
    // Removing write permission would not stop root.
    std::filesystem::create_directories(folder.Path() + "/orvel.ini");
    form->Show();
    Bar("TbBackLogLumi")->setValue(12);
    Click("BtOk");
    EXPECT_TRUE(form->Visible());
    // OK stores the controls in the settings before it writes the file, so the new value stays in
    // memory although the write failed.
    EXPECT_EQ(Settings.LogLumi, 12);
    ASSERT_EQ(env.dialogs.boxes.size(), 1u);
    EXPECT_NE(env.dialogs.boxes[0].text.find(Sj("に書き込めません")), std::string::npos);
}

// Ctrl+Tab and Ctrl+Shift+Tab walk the pages the game shows, from the control that has the
// focus, and never land on a hidden one.
TEST_F(OptionFormTest, CtrlTabReachesEveryShownPageAndNoHiddenOne) {
    for (const uint8_t koukando : {0, 1}) {
        SCOPED_TRACE(int(koukando));
        SaveData.Flags[100] = koukando;
        // The previous round's OK stored the page it ended on, so the start page is set again for
        // each round.
        Settings.DisplayPage = 0;
        form->Show();
        dialog->activateWindow();
        Bar("TbMsgSpeed")->setFocus();
        std::set<int> forward, backward;
        // Twice as many presses as there are pages covers the shown ones at least twice, so the
        // walk must also wrap round at the end.
        for (int i = 0; i < 2 * option::kPageCount; ++i) {
            // The focus is looked up again before each press, since changing the page can move it.
            // The tab widget takes the key when no control has the focus.
            QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : Pages();
            QTest::keyClick(focus, Qt::Key_Tab, Qt::ControlModifier);
            forward.insert(Pages()->currentIndex());
        }
        for (int i = 0; i < 2 * option::kPageCount; ++i) {
            QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : Pages();
            // Qt reports Shift+Tab as Key_Backtab, so the backward walk sends that key with both
            // modifiers.
            QTest::keyClick(focus, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
            backward.insert(Pages()->currentIndex());
        }
        std::set<int> shown;
        for (int page = 0; page < option::kPageCount; ++page)
            if (page != option::kNovelPage && page != option::kSelectPage &&
                (page != option::kKoukandoPage || koukando))
                shown.insert(page);
        EXPECT_EQ(forward, shown);
        EXPECT_EQ(backward, shown);
        // Closing matters here: page visibility is settled when the dialog is shown, and a Show on
        // an open dialog would only bring it forward with the old pages.
        Click("BtOk");
    }
}

// Index 0 is the default device, so the added one is found at index 1. A name that matches no
// device selects nothing, and OK then keeps the stored name instead of clearing it.
TEST_F(OptionFormTest, SoundDeviceListSelectsTheSettingsDeviceOrNone) {
    sound.system.devices.push_back(Sj("スピーカー (USB)"));
    std::strcpy(Settings.SystemSound, Sj("スピーカー (USB)").c_str());
    form->Show();
    EXPECT_EQ(Combo("CBoxSound")->currentIndex(), 1);
    Click("BtOk");
    std::strcpy(Settings.SystemSound, Sj("ない装置").c_str());
    form->Show();
    EXPECT_EQ(Combo("CBoxSound")->currentIndex(), -1);
    Click("BtOk");
    EXPECT_EQ(std::string(Settings.SystemSound), Sj("ない装置"));
}

// The Qt choosers behind the dialog layer, answered from inside their modal loops.
class QtChoosersTest : public ::testing::Test {
protected:
    QtChoosersTest() : dialogs(platform::CreateQtDialogs()) {
        platform::SetDialogBackend(dialogs.get());
    }
    // The backend is unregistered while it still exists. The member that owns it is destroyed only
    // after this body.
    ~QtChoosersTest() override { platform::SetDialogBackend(nullptr); }
    std::unique_ptr<platform::DialogBackend> dialogs;
};

TEST_F(QtChoosersTest, FileDialogStartsBesideTheFileAndLeavesTheCurrentFolder) {
    testing_support::TempGameFolder folder;
    folder.Write("cur/hand.ani", "x");
    folder.Write("cur/arrow.cur", "x");
    // File choosers can change the process's current folder, on which relative paths depend, so it
    // is compared after both an accepted and a cancelled choice.
    const std::filesystem::path cwd = std::filesystem::current_path();
    platform::OpenFileRequest request;
    request.filterName = Sj("マウスカーソル (*.cur,*.ani)");
    request.patterns = {"*.cur", "*.ani"};
    request.defaultExtension = "cur";
    request.folder = folder.Path() + "/cur";
    request.fileName = "hand.ani";
    for (const bool accept : {true, false}) {
        QString shownFolder, shownFilter;
        // The answer has to be arranged before the call, because ChooseOpenFile blocks in its
        // modal loop until this callback ends the dialog. What the dialog shows is copied out
        // here, while it is still open.
        qt_test::WhenModalOpens([&](QWidget* modal) {
            auto* files = qobject_cast<QFileDialog*>(modal);
            ASSERT_TRUE(files);
            shownFolder = files->directory().absolutePath();
            shownFilter = files->selectedNameFilter();
            if (accept)
                static_cast<QDialog*>(files)->accept();
            else
                files->reject();
        });
        const std::optional<std::string> chosen = platform::GetDialogs().ChooseOpenFile(request);
        EXPECT_EQ(shownFolder.toStdString(), folder.Path() + "/cur");
        // The visible filter is the request's filter name followed by its patterns, joined by
        // spaces in brackets.
        EXPECT_EQ(shownFilter, QString::fromUtf8("マウスカーソル (*.cur,*.ani) (*.cur *.ani)"));
        if (accept)
            EXPECT_EQ(chosen, folder.Path() + "/cur/hand.ani");
        else
            EXPECT_FALSE(chosen);
        EXPECT_EQ(std::filesystem::current_path(), cwd);
    }
}

// The open font chooser comes forward when the program is activated again; a closed one does
// not.
TEST_F(QtChoosersTest, FontChooserComesForwardOnlyWhileOpen) {
    EXPECT_FALSE(platform::GetDialogs().BringFontChooserForward());
    // A second window takes the activation away, so that bringing the chooser forward has a
    // visible effect.
    QWidget other;
    other.show();
    bool forward = false;
    // The chooser's address is kept only for comparison. It is not dereferenced once ChooseFont
    // has returned.
    QWidget *active = nullptr, *chooser = nullptr;
    qt_test::WhenModalOpens([&](QWidget* modal) {
        chooser = modal;
        other.activateWindow();
        forward = platform::GetDialogs().BringFontChooserForward();
        // Activation changes arrive as events, so they are processed before the active window is
        // read.
        QApplication::processEvents();
        active = QApplication::activeWindow();
        // Ends the modal loop; without it ChooseFont would not return.
        qobject_cast<QDialog*>(modal)->reject();
    });
    EXPECT_FALSE(platform::GetDialogs().ChooseFont({Sj("ＭＳ ゴシック"), false, false}));
    EXPECT_TRUE(forward);
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(active, chooser);
    EXPECT_FALSE(platform::GetDialogs().BringFontChooserForward());
}

TEST_F(QtChoosersTest, FontChooserGivesTheFaceAndStyleOrNothingWhenCancelled) {
    for (const bool accept : {true, false}) {
        QString family;
        qt_test::WhenModalOpens([&](QWidget* modal) {
            auto* fonts = qobject_cast<QFontDialog*>(modal);
            ASSERT_TRUE(fonts);
            QFont f = fonts->currentFont();
            f.setBold(true);
            f.setItalic(false);
            // The family is read back from the dialog after the font is set, so the check follows
            // what the chooser holds and does not need the requested face to be installed.
            fonts->setCurrentFont(f);
            family = fonts->currentFont().family();
            if (accept)
                fonts->accept();
            else
                fonts->reject();
        });
        const std::optional<platform::FontChoice> chosen =
            platform::GetDialogs().ChooseFont({Sj("ＭＳ ゴシック"), false, true});
        if (!accept) {
            EXPECT_FALSE(chosen);
            continue;
        }
        ASSERT_TRUE(chosen);
        // The returned face is in code page 932, while toStdString gives UTF-8, so one side is
        // converted before comparing.
        EXPECT_EQ(platform::Cp932ToUtf8(chosen->face), family.toStdString());
        EXPECT_FALSE(chosen->underline);
    }
}

} // namespace
