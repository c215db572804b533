// The scenario-script interpreter: one loaded script text, the read position in it, the
// current token and source line, and the reading state that the message, choice and request
// code shares. The game state a save keeps is not here but in the record State points to.
//
// The command handlers are members of this class and live in source files by topic: script/
// (flow, expressions), messages/ (text, windows, choices), stage/ (pictures, effects, sound),
// saves/ (saves and game screens).
#pragma once

#include "script/SaveData.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CDIBitmap;

class CScript {
public:
    static constexpr int kLineSize = 1024;
    static constexpr int kTokenSize = 1024;
    static constexpr int kArgSize = 64;
    static constexpr int kPageTextSize = 2000;
    static constexpr int kMaxChoices = 10;
    static constexpr int kScriptPathSize = 256;
    // Scripts above this size are refused as damaged; the largest shipped ones are far smaller.
    static constexpr int32_t kMaxScriptSize = 64 << 20;

    CScript();
    ~CScript();
    CScript(const CScript&) = delete;
    CScript& operator=(const CScript&) = delete;

    void Release();
    void Reset();
    bool LoadScript(const char* path, tagSAVE_DATA* state, uint8_t storyMode);

    // Tokenizer and line reader. NextToken does not move Position over the token itself: the
    // caller adds the token's length once it has taken it.
    void NextToken(char* buffer, int max);
    void ReadLine();
    uint8_t SkipNewlines();
    static bool IsLeadByte(uint8_t b) {
        return (b >= 0x81 && b <= 0xA0) || (b >= 0xC0 && b <= 0xFC);
    }
    static bool HasAssignment(const char* text);

    void ReportError(const char* message, const char* detail, const char* name, int32_t line,
                     const char* lineText);
    bool ReportBadParameter(const char* detail);
    bool FileExists(const char* name, bool quiet);
    int32_t GetLineNumber() const { return LineNumber; }
    const char* GetLineText() const { return LineText; }

    // The usual report: the current script's name, line number and line text.
    void ReportError(const char* message, const char* detail);

    // --- statements (script/Dispatcher.cpp, script/Expression.cpp, script/Condition.cpp) ---
    // One statement of the current script: false when the run is over or failed.
    bool Step();
    bool SkipComment();
    bool SkipToken(bool whole);
    bool ReportUnknownCommand(const char* token);
    // The empty hook the dispatcher calls before the display commands.
    void OnDisplayCommand() {}

    // Integer expressions: signed 32-bit, left to right, no precedence. kEvalError after an
    // error (which has been reported); callers do not test for it.
    static constexpr int32_t kEvalError = INT32_MIN;
    // Operand buffers, the terminating zero included.
    static constexpr size_t kExprOperandSize = 34 + 1;
    static constexpr size_t kCondOperandSize = 65 + 1;
    static constexpr size_t kTargetSize = 66 + 1;
    static constexpr size_t kPieceSize = 63 + 1;
    int32_t Evaluate(const char* text);
    // Copies the operand starting at text[index] (two-byte characters whole) up to the next
    // delimiter and leaves index on its last byte. False, with out empty, when it does not fit.
    static bool ScanOperandText(std::string_view text, int32_t& index, char* out, size_t outSize);
    // One arithmetic operator (0 = none: the value itself). False for a division or
    // remainder by zero and for the smallest value divided by -1; the accumulator is then
    // unchanged.
    static bool ApplyOperator(char op, int32_t& accumulator, int32_t value);
    enum class Compare : uint8_t {
        None,
        Equal,
        NotEqual,
        Less,
        Greater,
        LessEqual,
        GreaterEqual,
        And,
        Or
    };
    static int32_t ApplyComparison(Compare op, int32_t accumulator, int32_t value);

    // Statements handed over by the dispatcher: false after an error (the run stops).
    bool ExecAssignment();
    bool ExecCondition();
    // The next "{" (kind '{': whatever byte comes next) or brace (kind '}'), past comments and
    // blanks; 0 at the end of the script (reported).
    uint8_t SkipToBrace(char kind);

    // Macros: a buffer whose text (starting with a lead byte) names a macro is overwritten
    // with the macro's text, cut to the buffer.
    bool ExpandMacro(char* buffer, size_t size);
    template <size_t N> bool ExpandMacro(char (&buffer)[N]) { return ExpandMacro(buffer, N); }
    // Expands the macros inside an assignment token in place; false when the result would
    // not fit.
    bool ExpandMacrosInStatement(char* token, size_t size);
    bool CmdDefine();
    bool CmdDefCg();

    // Variables and flags of the state; 0 (and no change) without a state or out of range.
    int32_t GetVariable(int index) const;
    void SetVariable(int index, int32_t value);
    int32_t GetFlag(int32_t index) const;
    void SetFlag(int32_t index, int64_t value); // clamped to 0-255

    // --- flow and control commands (script/FlowCommands.cpp, script/Waits.cpp) ---
    // Each starts at its word, reads its own arguments and returns true to go on.
    // ret, ret_noskip and key: at once while AutoRet is on, else the click wait.
    bool CmdRet(bool keepModes, bool endPage);
    bool CmdChange(bool endsRecall);
    bool CmdNameCheck();
    // The timed waits: wait (skippable), sleep (not), timer_wait (from TimerBase). text is the
    // duration when useGivenText is set, else it is read from the script.
    bool CmdWait(bool skippable, bool useGivenText, const char* text, bool timer);
    bool CmdTitle();
    bool CmdAutoRet(bool off);
    bool CmdKaisouEnd();
    bool CmdGoto();
    bool CmdDefSp(int element);
    bool CmdSetFf();
    bool CmdRandom();
    bool CmdSetReadMode();
    bool CmdParamCalc();
    bool CmdBreak();
    // A wait's duration text in milliseconds: seconds with a decimal point, else an expression
    // in seconds; negative values are 0, too large ones saturate.
    uint32_t ParseWaitDuration(const char* text);

    // --- run modes and input words (script/RunModes.cpp) ---
    bool SetAutoMode(bool on);
    bool SetSkipMode(bool on);
    bool IsAutoMode() const;
    bool IsSkipMode() const;
    // The message window of a running game is shown (quick save and load, next and previous
    // choice are allowed).
    void SetInGame(bool on);
    bool IsInGame() const;
    void SetLogShown(bool on);
    bool IsLogShown() const;
    void SetSaveLoadShown(bool on);
    bool IsSaveLoadShown() const;
    bool IsNestedRun() const { return NestedRun != 0; }
    bool IsTitleMenuRunning() const { return TitleMenuRunning != 0; }
    bool IsChoiceRunning() const { return ChoiceRunning != 0; }
    // Requests of the menus, the icon bar and the developer jump, carried out at the next click
    // wait or choice. Each gives false when it is refused and nothing was recorded.
    bool RequestSkipToNextChoice(); // only in game; the notice "cg\_Skip" and one redraw
    bool RequestBackToLastChoice(); // only with "Save900.dat"; the notice "cg\_Return"
    bool RequestQuickLoad();        // only with "Save800.dat"
    bool RequestQuickSave();
    void RequestHideWindow();
    // The first pending request: 2 fast-forward runs on, 1 a game was loaded (back to the main
    // loop), 0 go on where the game was.
    int32_t ProcessPendingRequest();
    // "［クイックセーブしました］" for about a second, then the save menu items on again.
    void ShowQuickSaveNotice();
    // The input words, usable before any interpreter exists. A press sets the mask in both
    // words (latch) or in HeldInput only; a release clears it in HeldInput; all clears the
    // whole LatchedInput and nothing else.
    static void SetInputBits(int32_t mask, bool latch);
    static void ClearInputBits(int32_t mask, bool all);
    // A latched click: consumes the latched input, sets C = 1 and ends auto and skip mode; true
    // when clicks cancel effects and waits (Settings.EffectClickCancel).
    bool ConsumeClickCancel();

    // --- frame tick and redraw (messages/FrameTick.cpp) ---
    // Every waiting loop is built from these. A loop that calls Tick itself ends when it
    // returns false; a loop that calls TickFrame ends when it returns true.
    // Tick: pumps the window messages, steps the sound channels, takes the mouse position
    // (-1 while the window is inactive) and keeps the Ctrl bit. False when the program is
    // ending (MainForm->Terminating).
    bool Tick();
    // One frame drawn and shown at the pace of Settings.DisplayDrawWait, or a 100 ms sleep
    // while the window is inactive. Always true.
    bool Redraw();
    // Tick, a redraw when asked, then the main window's requests: true when the program is
    // ending or a return to the title was handled (the loop must end), else false.
    bool TickFrame(bool redraw, bool clearFontFlag);
    bool SetDrawEnabled(bool on);
    void UpdateBgEffect(bool on, int32_t value);

    // --- backlog (messages/BacklogRing.cpp, messages/NamePlaceholders.cpp) ---
    // Fills the ring entry being written: a snapshot of the scene (complete false) or the page
    // as shown (complete true, which moves the ring on). A choice result (isChoice with a text)
    // replaces the placeholder entry recorded just before.
    bool RecordBacklogEntry(bool isChoice, const char* text, bool complete);
    // Copies text into out (outSize bytes, always terminated), each name placeholder replaced
    // by the entered name; cut on a character boundary.
    void SubstituteNamePlaceholders(char* out, size_t outSize, const char* text) const;

    // --- backlog screen (messages/BacklogScreen.cpp, messages/BacklogBrowse.cpp) ---
    // Browses the recorded pages: true when it ended by returning into a page (rebuilt, its
    // script read from the page's voice command) or by the frame tick (program end, title);
    // false when there is nothing to browse, the program is ending or the page's script is
    // gone (the game then goes on where it was).
    bool RunBacklog();
    // The backlog window, its name area, page plate and buttons at the current window.
    void OpenBacklogWindow();
    // Page 1 is the newest entry. restore (or the settings) brings its scene and sounds back.
    void DrawBacklogPage(int32_t page, bool restore);
    void ReplayBacklogVoice(int32_t page);
    // The state, scene, window and script position of the page; false, changing nothing, when
    // the page's script cannot be opened.
    bool ReturnIntoBacklogPage(int32_t page);

    // --- message and name windows (messages/MessageWindow.cpp, messages/TextCommands.cpp) ---
    // A text statement (a line of story text or msg): joins the continuation lines, adds them
    // to the page and shows them character by character. False when no page buffer exists.
    bool CmdMsg();
    bool CmdMsg2();
    bool CmdMsg3();
    bool CmdWindow();
    bool CmdWindow0Set();
    bool CmdNovel(bool on, int32_t unused);
    // fromCode: called by the engine, not by a script word (nothing is read).
    bool CmdWindowOnOff(bool fromCode, bool on);
    bool CmdSelectCenter(bool on);
    bool CmdNameCenter(bool on);
    bool CmdFontRim(bool on);
    // fromCode gives the size code instead of reading it from the script.
    bool CmdMoji(bool fromCode, int32_t code);
    bool CmdCls();
    bool CmdDefIndent();
    bool CmdDefKinsoku();
    // withWait: date_disp, which waits for a click after showing the date.
    bool CmdDateDisp(bool withWait);
    // The picture of a window's image name: "cg\<image>.bmp" where it exists, else
    // "cg\<image>.psd" (not looked up).
    std::string WindowPicturePath(const std::string& image);
    // The current window's picture and frame (objects 31, 32).
    void DrawMessageWindow();
    // show: the speaker name in the name window, in the colour; hide: objects 40-43 cleared and
    // the speaker name freed.
    void DrawNameWindow(bool show, uint32_t colour);
    // Lays Token out into the page object; wholePage redraws a page from its start.
    void RenderMessageText(bool wholePage, uint32_t colour);
    // Window 3 (novel mode) or window 0 becomes the current window.
    void ApplyWindowLayout();
    // 1: restore the saved visibility of objects 30-79 (in game); 3: save and hide them (out of
    // game); 4: only save it.
    void SetMessageLayersVisible(int32_t mode);
    // The wait after each full-width character; a click, Ctrl or skip mode sets frames to 0.
    void WaitGlyphFrames(int32_t& frames);
    // The speaker name followed by the page text, in PageTextCopy.
    const char* GetPageText();
    // 1 where the page text first holds the given-name placeholder, 2 the family name, 0 none.
    int32_t FindNamePlaceholder() const;
    // Bytes of the speaker name, a leading placeholder counted as the entered name.
    int32_t GetSpeakerNameLength() const;
    // The read grey of read text (never white) and the colour of new text.
    static uint32_t ReadGreyColour();
    static constexpr uint32_t kUnreadColour = 0xFFFFFF;
    // Bytes of the speaker-name buffer allocated by msg2 (window 2's rows * 20 + 2).
    size_t SpeakerNameSize = 0;

    // --- choices (messages/ChoiceCommands.cpp, messages/ChoiceSelect.cpp) ---
    bool CmdWindowSel();
    // withPictures: def_sel2, whose text is followed by picture names up to "NULL".
    bool CmdDefSel(bool withPictures);
    bool CmdDefSelMes();
    bool CmdDefSelMes2();
    // shuffle: select, which swaps one random pair of the choices on screen.
    bool CmdSelect(bool shuffle);
    // Places the registered choices on the screen objects of the choice window.
    void LayoutChoices();

    // --- click wait and system icon bar (messages/ClickWait.cpp, messages/IconBar.cpp) ---
    // Waits for the player after a text line. keepModes false ends auto and skip mode and
    // ignores Ctrl; endPage starts a new page afterwards. False only when a menu-return
    // request ends the run.
    bool WaitForClick(bool keepModes, bool endPage);
    // One pass of the icon bar: 0 nothing, 1 a game was loaded, 2 advance, 3 the backlog
    // jumped into an older page, 4 a screen, dialog or the window visibility changed, 5 the
    // hovered icon changed.
    int32_t HandleSystemIcons(bool inChoice);
    // Modes 0 and 1 load and place the bar at the current window; 2 hides it.
    void DrawSystemIcons(int32_t mode);
    void ShowWaitCursor();
    void PlaceWaitCursor();
    void CaptureScreen();
    void AnimateWaitCursor();
    // Called with the mouse movement while the window is dragged; the window does not move.
    void MoveMessageWindow(int32_t dx, int32_t dy);

    // --- layers, transitions, backgrounds and characters (stage/) ---
    // The record the stage works on: State, or the live game without one.
    tagSAVE_DATA& StageState();
    // Script layer to slot: 0-3 themselves, -1 to -3 the back overlays 5-7, any other number
    // the front overlay 4. Slot to the screen object that shows it (slot 1 follows Sp1Behind,
    // anything unknown gives 18), and back (-1 for an object of no slot).
    static int32_t ScriptLayerToSlot(int32_t layer);
    int32_t SlotToObject(int32_t slot) const;
    static int32_t ObjectToSlot(int32_t object);
    // The reset values of a slot of the record (null: StageState); the name and the rain
    // angle, delay and colour keep theirs.
    void ResetLayerSlot(int32_t slot, tagSAVE_DATA* state = nullptr);
    // Object 10 stands for the first character's object in use. SetLayerPicture stores the
    // placement in the object's slot first, then shows it; ShowPicture loads "cg\name.bmp", else
    // "cg\name.psd", tints and places it and runs the transition. Both give 0 when the program
    // ended during the transition, else 1.
    int32_t SetLayerPicture(int32_t object, const char* name, const char* transition, int32_t x,
                            int32_t y, int32_t vx, int32_t vy, int32_t scrollMode);
    int32_t ShowPicture(int32_t object, const char* name, const char* transition, int32_t x,
                        int32_t y);
    void ApplyLayerTint(int32_t object, bool frontOverlay);
    void SetTintFromPictureName(const char* name, bool clear);
    // Sets the flag def_cg gave the picture and writes the system save; 0 when it has none.
    int32_t MarkCgSeen(const char* name);
    // An 800x600 black picture showing the name, also written as "cg\name.bmp".
    bool MakePlaceholderPicture(int32_t object, const char* name);
    // True when a running effect jumps to its end: Ctrl held, a click that cancels effects,
    // skip mode, or auto mode with effects skipped. Called once per frame, after the tick.
    bool EffectCancelled();
    // Up to four objects (negative: none); the divisor slows FADE_OUT and FADE_IN.
    int32_t StartTransition(const char* transition, int32_t o1, int32_t o2, int32_t o3, int32_t o4,
                            int32_t divisor);
    int32_t RunTransition(const char* transition, int32_t o1, int32_t o2, int32_t o3, int32_t o4,
                          int32_t divisor);
    void PreFadeScene(bool withBackground, const char* transition);
    // A null picture leaves its position as it is; "" fades its character out.
    int32_t CrossFadeCharacters(const char* picture1, int32_t x1, const char* picture2, int32_t x2,
                                const char* picture3, int32_t x3);
    struct tagBLEND_RECT {
        int32_t Left, Top, Width, Height;
        int32_t Offset; // bytes to the rectangle's first pixel
    };
    bool PrepareSameFrameBlend(int32_t newObject, int32_t oldObject, tagBLEND_RECT& rect);
    void BlendCrossFadeStep(int32_t weight, int32_t oldObject, int32_t newObject, CDIBitmap* work,
                            const tagBLEND_RECT& rect);
    int32_t CmdBg();
    int32_t CmdBgN(int32_t count, const char* transition);
    int32_t CmdEv(const char* transition); // null: read from the script
    int32_t CmdExchg(bool fixed, int32_t layerA, int32_t layerB);
    int32_t CmdSp(int32_t x, bool fixed, int32_t layer, const char* picture,
                  const char* transition);
    int32_t CmdSpLoop();
    int32_t CmdSpWait();
    int32_t CmdSetHsv();
    // tintSet false: the front-overlay tint; preset 0 the character tint, 1-3 TintPresets.
    int32_t CmdSetRgb(bool tintSet, int32_t preset);
    int32_t CmdSpx();
    int32_t CmdSp1Mode();
    int32_t CmdSpN(int32_t count, const char* transition, int32_t layer); // layer 4 or -1
    int32_t CmdFade(bool withBackground, bool readTransition, const char* transition,
                    int32_t divisor);
    int32_t CmdMinigame();
    int32_t CmdMacro();
    int32_t CmdEnding();

    // --- line voices (messages/LineVoices.cpp) ---
    // The voices of a line: the given list, else the log entry's names (fromLog) or the state's
    // VoiceName; nothing in skip mode, with Ctrl held or with the voices off. force plays a log
    // entry's voices also with Settings.LogVoice off.
    bool PlayLineVoices(bool fromLog, int32_t logIndex, bool force, const char* list);
    // Loads the names of a ':'-separated list into voice channels 5 + count on, each at its
    // character's level; count grows by the voices loaded. Silent or missing voices take no
    // channel.
    void LoadLineVoices(const char* list, int32_t& count);

    // --- sound and media commands (stage/SoundCommands.cpp) ---
    // Each starts at its word and gives 1 to go on, 0 where the run ends (a bad mode word or
    // restart-point number). type 0 reads no name, 1 the name, 2 the name and the mode word.
    int32_t CmdBgm(int32_t type, const char* fixedMode, bool restartPoint);
    int32_t CmdBgmLoopSet();
    int32_t CmdSe(int32_t type, const char* fixedMode, int32_t channel, bool waitAfter);
    // Waits while the channel plays; clickEnds: a click ends it and sets C = 1.
    int32_t CmdSoundWait(int32_t channel, bool clickEnds, bool keywordConsumed);
    int32_t CmdVo(bool registerVoice, int32_t ignored, bool pan, bool panToValue);
    int32_t CmdPanWait();
    int32_t CmdVoSel();
    int32_t CmdMovie();
    int32_t PlayMovie(const char* name);
    int32_t CmdMidi();
    // Stores a channel's sound in the state and starts it again (loads and the backlog).
    void RestartSoundChannel(int32_t channel, const char* name, bool loop);

    // --- screen effects and layer extras (stage/ScreenEffects.cpp, stage/LayerExtras.cpp) ---
    // The display's shake offsets, the last frame shown again shifted by them (nothing new is
    // composed, so no object steps), then about a frame's pause.
    int32_t SetShakeOffset(int32_t x, int32_t y);
    int32_t CmdMono();
    int32_t CmdMask();
    int32_t CmdShake();
    int32_t CmdShake2();
    int32_t CmdShake3();
    // timed false: flash with a colour (a fill until turned off); timed true: `whiteFlashes`
    // white flashes with pauses between them.
    int32_t CmdFlash(bool timed, int32_t whiteFlashes);
    // 0 when the program ended during the effect.
    int32_t CmdMosaic();
    int32_t CmdSetEffect();
    int32_t CmdRain();
    int32_t CmdGetD3dMode();
    int32_t CmdExtra();
    int32_t CmdCapture(bool on);
    int32_t CmdBackLoad();
    int32_t CmdBackDisp();
    int32_t CmdHighContrast();

    // --- rule-image effects, scene capture and whole-screen fades (stage/RuleEffects.cpp,
    // stage/ScreenFades.cpp) ---
    // fixed: mode and number given (ef2), else read from the script. All give 1.
    int32_t CmdEffect(bool fixed, const char* mode, const char* number);
    int32_t CmdBgEffect(bool fixed, int32_t code);
    int32_t CmdTransSp4();
    int32_t CmdFadeSp4();
    // 0 and 1 fade to and from black, 2 and 3 only take the box away; starts at the arguments.
    int32_t CmdFadeAll(int32_t mode);
    // Mode 0 before a message is shown and after fast-forward, 1 before visual commands.
    bool FadeNovelDarkness(int32_t mode);
    // The sky animation and the slide of the character places (stage/SlideCommands.cpp).
    int32_t CmdBlueSky();
    int32_t CmdSlide4(bool left);

    // --- layer motion, opacity, zoom and their waits (stage/MotionCommands.cpp,
    // stage/FadeZoomCommands.cpp, stage/MotionWaits.cpp) ---
    // fixed: the arguments are given and nothing is read from the script.
    int32_t CmdPosi(bool fixed, int32_t layer, int32_t x, int32_t y);
    int32_t CmdMoveYPosi();
    // Frame loops moving an object; 0 when the program is ending, else 1.
    int32_t MoveLayerY(int32_t object, int32_t target, int32_t step);
    int32_t MoveLayerXY(int32_t object, int32_t x, int32_t y, int32_t frames);
    int32_t CmdMoveXYPosi();
    // Hands the move and the brightness and opacity fades to the object; sway: move_xyset2.
    int32_t CmdMoveXYSet(bool fixed, int32_t layer, int32_t x, int32_t y, int32_t frames,
                         int32_t brightness, int32_t opacity, bool sway);
    int32_t CmdMoveXYWait(bool fixed, int32_t layer);
    int32_t CmdSetFade();
    int32_t CmdSetAllFade();
    // animated: set_alpha2, 0 when the program ended during it.
    int32_t CmdSetAlpha(bool animated);
    int32_t CmdAlpha();
    int32_t CmdAlphaWait();
    int32_t CmdScroll();
    int32_t CmdZoom();
    int32_t CmdZoom2();
    int32_t CmdZoomSet();
    int32_t CmdZoomWait();
    int32_t CmdRotate();
    int32_t CmdRotateSet();
    int32_t CmdRotateWait();
    int32_t CmdSinCos();
    int32_t CmdSinCosStart();
    int32_t CmdLoopChange();
    int32_t CmdSetPan();
    int32_t CmdCalcPan();
    int32_t CmdAllWait(bool keywordConsumed);

    // --- saves and screenshots (saves/) ---
    // The picture shown in the main window's game area, written to the engine path as an
    // 800 x 600 24-bit BMP; false when there is no window or the file was not written.
    bool SaveScreenshot(const char* path);
    // Writes the state as save number n ("Save%03d.dat") by safe replacement, its layer slots
    // and pan taken from the newest backlog entry. True when written or when no save is made
    // (title menu, replay); false after the error box of a failed write (the old file stays).
    bool SaveGame(int32_t n);
    // Loads save number n and rebuilds its scene; allowRecall lets the recall replay run. A
    // file of the wrong size, checksum or version, or with a bad field, is refused with an
    // error box and changes nothing. True when a game was loaded.
    bool LoadGame(int32_t n, bool allowRecall);
    // flag_update: writes the system save "Save000.dat" quietly; advance: step over the word
    // first. Always 1.
    int32_t CmdFlagUpdate(bool advance);
    // Reads "Save000.dat" into the live record when it exists (F2021-F2047 stay).
    void LoadSystemSave();
    // The read position at offset, the line number counted from the LF bytes before it.
    void SeekScript(int32_t offset);
    // The read position at the voice command of a voice index of the loaded script (its start
    // when the index has no position). The read marks know the script by the path it was
    // loaded from, as they register and store it.
    void SeekVoiceLine(int32_t voiceIndex);
    // Leaves fast-forward: the windows, the layer slots, the pan, the sounds and the page are
    // shown again as the state holds them. Nothing unless fast-forward runs; always true.
    bool EndFastForward();
    // The save (0) or load (1) list screen (saves/SaveLoadScreen.cpp): true when a game was
    // loaded, which then continues (the caller must not restore its own screen).
    bool RunSaveLoadScreen(int32_t mode);
    // load and save: the list screen; always 1.
    int32_t CmdLoadSave(int32_t load);
    // menu: the title screen (saves/TitleMenu.cpp). 1 when it ended by a new game, a load or a
    // return to the title, 0 when the program is ending.
    int32_t CmdMenu();
    // The bonus section of the title's extras button (saves/BonusScreens.cpp): true when the
    // frame tick ended it (program end, title), false when the player went back to the title.
    bool RunExtras();
    // Comment dialog, overwrite question, save and thumbnail of list slot n; true when saved.
    bool SaveToSlot(int32_t n);
    // map and char_sel (saves/MapScreen.cpp): the destination or character picked goes to S,
    // with the automatic save and a backlog line. Always 1.
    int32_t CmdMap();
    int32_t CmdCharSel();
    // The recall replay after a load (saves/RecallReplay.cpp): the script "scr\<name>.scr" run
    // in a second interpreter on a copy of the game without its story flags, backlog, sounds
    // and scene, with K = 1 and L = value; the game itself is left as it was.
    void PlayNestedScript(const char* name, int32_t value, bool fromLoad);
    // The values of one layer slot, as the state or a backlog entry keeps them.
    struct tagLAYER_VALUES {
        char Name[64];
        int32_t X, Y;
        uint8_t Bright, Alpha, ScrollMode;
        int32_t VX, VY;
        int16_t Angle;
        float ZoomX, ZoomY;
        uint8_t ZoomAnchor, RotateAnchor, AnimMode, AnimSpeed;
        float SwaySpeed;
        int16_t SwayAxis, SwayX, SwayY;
        float SwayAngle;
        int16_t RainCount, RainAngle;
        uint8_t RainDelay;
        int32_t RainColour;
        int8_t Tint[3]; // the backlog's RGB tint of the slot (slots 1-4)
    };
    static tagLAYER_VALUES LayerValuesOf(const tagSAVE_DATA& s, int32_t slot);
    static tagLAYER_VALUES LayerValuesOf(const tagLOG_ENTRY& e, int32_t slot);
    static void StoreLayerValues(tagSAVE_DATA& s, int32_t slot, const tagLAYER_VALUES& v);
    enum class RestoreVariant { Load, FastForwardEnd, Backlog };
    // Rebuilds the scene of a layer slot on its screen object from the values.
    void RestoreLayerSlot(int32_t slot, const tagLAYER_VALUES& values, RestoreVariant variant);

    // --- what the interpreter asks of the shell, the menus and the developer tools ---
    void RefreshFlagViewer();
    // The caption follows every statement, but reaches the window (a request to the window
    // system each time) at most once a frame; the frame tick and the idle main loop show the
    // one still pending, so that the window never shows a statement older than the last one
    // while the game waits.
    void ShowDeveloperCaption(const char* caption);
    static void ShowPendingDeveloperCaption();
    void UpdateSaveMenu(bool on);
    void ShowRunModeInMenu();
    void ShowAutoSelectChoicesOff();
    // The next-choice items of the main and popup menus (shell/).
    void EnableNextChoiceMenu(bool on);
    // Entry `entry` of the selected guide voice set, played once on channel 2, with
    // Settings.VoiceGuide on (messages/GuideVoices.cpp).
    void PlayGuideVoice(int32_t entry);
    // koukando_disp, and with redraw set the affection panel drawn again without reading the
    // script (saves/AffectionPanel.cpp). Always 1.
    int32_t CmdKoukandoDisp(bool redraw);
    // All eight save-related items of the main and popup menus enabled or disabled (shell/).
    void EnableSaveMenu(bool on);
    // The main menu's return-to-title item (MnTitle), off while the title screen runs (shell/).
    void EnableTitleMenu(bool on);

    // Byte at a position of the text; 0 outside it (the text is followed by zero bytes).
    uint8_t At(int32_t pos) const {
        return pos >= 0 && pos < static_cast<int32_t>(Text.size()) ? Text[static_cast<size_t>(pos)]
                                                                   : 0;
    }

    // Nothing but blanks and line ends is left of the text: the next statement is its end.
    bool AtScriptEnd() const {
        for (int32_t p = Position; p < Size; ++p) {
            const uint8_t b = At(p);
            if (b == 0)
                return true;
            if (b != ' ' && b != '\t' && b != '\r' && b != '\n')
                return false;
        }
        return true;
    }

    // --- members (the names every handler uses) ---
    uint8_t FastForward = 0;
    int32_t TextCursorX = 0, TextCursorY = 0;
    int32_t HangingIndent = -1;
    tagSAVE_DATA* State = nullptr;
    std::vector<uint8_t> Text; // the script file, Size bytes, then at least 16 zero bytes
    char LineText[kLineSize] = {};
    char Token[kTokenSize] = {};
    int32_t LineNumber = 1;
    int32_t Position = 1;
    int32_t Size = 0;
    int32_t LineLength = 0;
    std::vector<char> PageText; // the page buffer; window 0's definition may resize it
    std::string SpeakerName;    // empty = none
    bool HasSpeakerName = false;
    int32_t NewPage = 1;
    int32_t MouseX = -1, MouseY = -1;
    int32_t ChoiceCount = 0;
    int32_t ChoiceSerial = 0;
    int32_t VisibleChoices = 0;
    std::array<std::string, kMaxChoices> ChoiceTexts; // empty = none
    std::array<int32_t, kMaxChoices> ChoiceNumbers = {};
    uint8_t StoryMode = 0;
    char ScriptPath[kScriptPathSize] = {};
    uint8_t BackToChoiceRequested = 0;
    uint8_t QuickLoadRequested = 0;
    uint8_t QuickSaveRequested = 0;
    uint8_t HideWindowRequested = 0;
    uint8_t NestedRun = 0;
    uint8_t TitleMenuRunning = 0;
    uint8_t ChoiceRunning = 0;
    int32_t BgEffectStart = 0;
    uint32_t TimerBase = 0;

private:
    // The picture of a request's notice on its object (the ".bmp", else the ".psd"), one redraw.
    bool ShowRequestNotice(const char* bmp, const char* psd);
    void RegisterVoicePositions();
    bool EndOfScript();
    bool ChainToNextScript();
    bool SkipFalseBlock();
    int32_t VoiceIndexHere(uint8_t& warning);
    void ShowVoiceFace(const char* token);
};
