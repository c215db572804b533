// The main window. The engine reads its members every frame (the end and title requests, the
// mouse position, the fonts), so this header holds plain data and no Qt: the window itself is
// held through the platform layer and made in FormCreate, not in the constructor, which lets
// tests use a TMainForm without any window.
//
// The operations (start-up, main loop, closing, shutdown, fonts) live in the shell library;
// a default-constructed form without them is what the engine sees until the shell makes the
// real one.
#pragma once

#include "platform/Glyph.h"
#include "platform/Menu.h"
#include "platform/WindowSystem.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

enum class MenuId : int32_t;

class TMainForm {
public:
    // Every member 0 or none; no command line, no window.
    TMainForm() = default;
    // The program's main window: every member 0 or none, the screen objects cleared, developer
    // mode from the command-line words ("OpenDebugMode" on, "CloseDebugMode" off, the last one
    // wins, compared exactly; other words are ignored), the random generator seeded with the
    // time.
    explicit TMainForm(const std::vector<std::string>& words);
    // FormDestroy has freed the engine by then; the window goes last.
    ~TMainForm() = default;
    TMainForm(const TMainForm&) = delete;
    TMainForm& operator=(const TMainForm&) = delete;

    int32_t FrameLeft = 0;
    int32_t FrameTop = 0;
    int32_t FrameBottom = 0;
    int32_t MenuBarHeight = 0;
    uint8_t Terminating = 0; // the game is ending: every waiting loop returns; never cleared
    // The message fonts: 24-pixel system text, the page text, the backlog text and the ruby.
    std::unique_ptr<platform::GlyphSource> SystemFont;
    std::unique_ptr<platform::GlyphSource> MessageFont;
    std::unique_ptr<platform::GlyphSource> LogFont;
    std::unique_ptr<platform::GlyphSource> RubyFont;
    int32_t MouseX = 0, MouseY = 0;
    uint8_t MovieFinished = 0;
    uint8_t TitleRequested = 0;
    uint8_t FontChanged = 0;
    std::string FontName;  // CP932
    int32_t FontStyle = 0; // 0 regular, 1 bold, 2 italic, 3 bold italic
    uint8_t MenuReturnRequested = 0;
    uint8_t MoviePlaying = 0;

    // ---- The window's life (shell/TMainForm.cpp) ----

    // The window's creation: processor check, the window itself with its 800 x 600 game area
    // and the program's icon, WM_USER posted. False when the window system cannot make a
    // window.
    bool FormCreate();
    // The first showing: display modes, settings, window mode.
    void FormShow();
    // Every request to close: true lets the window close. Asks the quit question unless the
    // game is already ending; on Yes writes the settings file and the read marks. A settings
    // file that cannot be written refuses the close (after its error box).
    bool FormCloseQuery();
    // The system ends the program (SIGTERM): the close that Yes confirms, without the question
    // and also while one is open: the settings file and the read marks are written (a failed
    // settings file is reported and does not stop it) and the window closes.
    void CloseForShutdown();
    // Frees the engine, in order; nothing is left behind.
    void FormDestroy();
    // The message map of the posted messages.
    void Dispatch(uint32_t message);
    platform::GameWindow* Window() const { return window_.get(); }

    // ---- Start-up and main loop (shell/Startup.cpp) ----

    // WM_USER, once: builds every engine object and posts WM_USER+1, or stops at the first
    // fatal failure with its box.
    void InitializeEngine();
    // WM_USER+1: runs statements until the game ends.
    void RunMainLoop();
    // The reset after a confirmed return to the title.
    void ReturnToTitle();
    bool MainLoopStarted() const { return mainLoopStarted_; }

    // ---- Settings (shell/TMainForm.cpp) ----

    // The settings file: an engine path in the game folder (see SettingsFileName).
    uint8_t LoadSettings();
    bool SaveSettings();

    // ---- Fonts (shell/Fonts.cpp) ----

    // The four font objects, without a face yet: text objects may hold them from now on.
    void CreateFontObjects();
    // A message font of the given cell height in the face and style chosen by the player.
    // Null only when no scalable font is installed at all.
    std::unique_ptr<platform::GlyphSource> CreateMessageFont(int32_t height) const;
    // The four fonts anew; the message font's height follows the font-size flag F2044.
    void RebuildMessageFonts();
    // The font dialog of the settings dialog's font button (shell/OptionCommands.cpp): a
    // scalable face and its style for the message fonts, which are made anew. Cancelled, or
    // a face that CP932 cannot name: nothing changes.
    void MnFontClick();
    // The cursor of the main window: a ".cur" or ".ani" file (Settings.MouseName: a full path
    // of this machine, or a name in the game folder); none, or a file that does not load, is
    // the standard arrow.
    void ApplyCursorFile(const char* path);

    // ---- Window and display modes (shell/DisplayModes.cpp) ----

    void ApplyWindowMode(bool windowed, bool updateMenu);
    // WM_USER+2: drawing resumes after a mode change.
    void WMModeChanged();
    // WM_USER+13: the movie player has news; its completion sets MovieFinished.
    void WMMovieEvent();
    void FormMouseMove(int32_t x, int32_t y);
    // The ticks of the menu items "ウィンドウ(&W)" and "全画面(&0)"; the menus show them once
    // they exist.
    bool MnWindowChecked = false;
    bool MnFull16Checked = false;
    // "ウィンドウ(&W)" (toWindow) or "全画面(&0)": switches only when the item has no tick yet.
    void MnWindowClick(bool toWindow);
    // "ウィンドウ⇔全画面(&Z)": the other mode.
    void CmDispClick();
    // The application lost or gained the foreground: full screen is left for the while.
    void AppDeactivate();
    void AppActivate();
    // On activation, what the player was using comes forward: the name dialog showing
    // modally, else the font chooser, else the minimised window is restored
    // (shell/FormSeams.cpp).
    void BringForwardWhatIsInUse();

    // ---- Keys, buttons and wheel to the input words (shell/InputMap.cpp) ----
    // The menu shortcuts have had the key first (Shortcuts.h). Every handler reads the
    // settings and the interpreter's state at the moment of the event.
    void FormKeyDown(const platform::KeyEvent& e);
    void FormKeyUp(const platform::KeyEvent& e);
    void FormMouseDown(const platform::MouseEvent& e);
    void FormMouseUp(const platform::MouseEvent& e);
    void FormMouseWheelUp(uint8_t modifiers);
    void FormMouseWheelDown(uint8_t modifiers);
    // The sound device's master level changed by delta (clamped to 0-255); nothing without
    // the device.
    void StepMasterLevel(int32_t delta);
    // After the right button went up: true when the popup menu may open.
    bool FormContextPopup(const platform::MouseEvent& e);
    // The popup's "キャンセル(&A)": the right click that opened it has no further effect.
    void CmCancelClick();
    // "キーボード説明(&K)..." of the Help menu and the popup: the keyboard help, modeless
    // (shell/FormSeams.cpp).
    void MnKeyHelpClick();
    // "%d%02d%02d_%02d%02d%02d.bmp" of the local time in the game folder; false (after an
    // error box) when it was not written.
    bool TakeScreenshot();

    // ---- Menus (shell/Menus.cpp) ----
    // The menu bar and the right button's popup menu; the items by name in MenuItems.h.
    platform::Menu MainMenu;
    platform::Menu PopupMenu1;
    // Both menus with their captions and starting states, the menu bar on the window, and the
    // menu shortcuts' handlers.
    void CreateMenus();
    // The menus show MnWindowChecked and MnFull16Checked.
    void ShowWindowModeTicks();
    // "タイトル画面に戻る(&T)": Yes to the question returns to the title.
    void MnTitleClick();
    // "終了(&X)", "ゲームの終了(&X)": the close request with its quit question.
    void MnExitClick();
    // "自動再生(&A)" and "スキップ(&S)": each switches the other mode off first.
    void MnSkipClick();
    void MnSkip2Click();
    void MnNextClick();
    void MnPrevClick();
    void MnQLoadClick();
    void MnQSaveClick();
    // The maker's web page; "起動エラー" when it cannot be opened.
    void MnHPClick();
    void MnAboutClick();
    void CmHideClick();
    // Each time before the popup shows: which of its items show (the game's state decides).
    void PopupMenu1Popup();
    // The popup at the pointer (client coordinates), after PopupMenu1Popup.
    void ShowPopupMenu(platform::Point client);

    // ---- The settings dialog, shown modeless (shell/OptionCommands.cpp) ----
    void MnOptionClick();

    // ---- Developer commands (shell/DeveloperCommands.cpp) ----
    // Each serves the debug menu's item and its popup twin.
    // "実行中の行(&D)...": the debug view with the current line, page and stage names.
    void MnNowLineClick();
    // "行をコピー(&C)": "name (line)" and the page's lines to the clipboard, CR LF ended.
    void MnDebugCopyClick();
    // "立ちキャラをコピー(&P)": an sp3_cf command with the standing characters to the clipboard.
    void MnGetSp3Click();
    // "エディタで開く(&E)": the current script in the editor of the settings, at the line. Also
    // the debug view's editor button, in any mode.
    void MnEditorClick();
    // "フラグ(&F)...": the flag viewer, modeless.
    void MnFlagClick();
    // "指定行番号までスキップ(&J)...": the jump dialog, then fast-forward to that line.
    void MnJumpClick();
    // "次のスクリプトまでスキップ(&N)": fast-forward to the first line of the next script.
    void MnNextScrClick();
    // The switches: ExtrasAllOn, MakePlaceholderPictures, and the tick of the auto-save item.
    void MnOmakeClick();
    void MnMakeCgClick();
    void MnAutoSaveClick();
    // IgnoreBranches, AutoSelectChoices or BackgroundOff, by the item chosen (either twin).
    void MnDebugRootClick(MenuId sender);
    // The keys B (background off) and R (the background's negative) of developer mode; true
    // when the key was one of them.
    bool DeveloperKeyDown(const platform::KeyEvent& e);
    // Files dropped on the window (accepted in developer mode only): sounds play as a voice,
    // pictures show on the event-picture object.
    void WMDropFiles(const std::vector<std::string>& nativePaths);

private:
    // The window goes before the listener it calls (a FormEvents).
    std::unique_ptr<platform::WindowListener> events_;
    std::unique_ptr<platform::GameWindow> window_;
    uint8_t windowFlag_ = 1; // [Display] Window as last read
    bool engineStarted_ = false;
    bool mainLoopStarted_ = false;
};

// The one main window. Never null: it points at a plain default object until the shell makes
// the real one, so that engine code and tests can always read it.
extern TMainForm* MainForm;

// The engine path of the settings file: the name of the game's one ".exe" in the game folder
// with ".ini" in place of its extension, or "orvel.ini" when the folder has none or several.
std::string SettingsFileName();
// The same with another extension (".hlp" for the keyboard help), dot included.
std::string ProgramFileName(const char* extension);
// The native path of the cursor file a setting names (CP932), or none when it cannot be there.
std::optional<std::string> CursorFilePath(const char* setting);
