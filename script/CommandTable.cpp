// The one table of command words. Each entry names its word, the handler it calls with the
// word's fixed arguments, and the marks that the dispatcher runs first (DIM, HOOK, ADVANCED:
// see CommandTable.h).
#include "script/CommandTable.h"

#include "platform/Clock.h"
#include "script/CScript.h"
#include "settings/Settings.h"

#include <algorithm>
#include <cstring>

namespace {

// One-letter names keep each table row on one line, and the unnamed namespace keeps such short
// names from clashing with anything outside this source file. Being constexpr, they leave a
// combination such as D | MARK_ADVANCED in the fade_all_in row a constant known at compile time. D
// alone suits words such as shake and zoom_wait, which carry the dim mark but not the hook mark.
constexpr uint8_t D = MARK_DIM;
// Marks belong to the row, not to the handler behind it, so words that share a handler can differ.
// fade_in and fade_out both call CmdFade, yet fade_in carries H and fade_out carries DH; sp3
// carries H where sp1 and sp2 carry DH. When adding a variant of a word, choose its mark on its
// own merits instead of copying the neighbouring row.
constexpr uint8_t H = MARK_HOOK;
// The two marks are joined with a bitwise OR, so the value records which marks apply and says
// nothing about the order in which they run. A further mark can be added in the same way, as
// fade_all_out does with DH | MARK_ADVANCED.
constexpr uint8_t DH = MARK_DIM | MARK_HOOK;
// Rows without marks still name this value, so each row keeps the same three parts: word, handler,
// marks. The FADE_SET variants show the choice: bg1 carries DH, while bg1_ goes through the same
// CmdBgN with N.
constexpr uint8_t N = MARK_NONE;

} // namespace

// clang-format off
const std::array<tagCOMMAND, kCommandCount> CommandTable = {{
    // Flow and control (script/)
    {"ret", [](CScript& s) { return s.CmdRet(true, true); }, N},
    {"ret_noskip", [](CScript& s) { return s.CmdRet(false, true); }, N},
    {"key", [](CScript& s) { return s.CmdRet(true, false); }, N},
    {"change", [](CScript& s) { return s.CmdChange(true); }, N},
    {"change_kaisou", [](CScript& s) { return s.CmdChange(false); }, N},
    {"name_check", [](CScript& s) { return s.CmdNameCheck(); }, N},
    {"wait", [](CScript& s) { return s.CmdWait(true, false, nullptr, false); }, H},
    {"sleep", [](CScript& s) { return s.CmdWait(false, false, nullptr, false); }, H},
    {"timer_wait", [](CScript& s) { return s.CmdWait(true, false, nullptr, true); }, N},
    {"timer_reset", [](CScript& s) { s.TimerBase = platform::GetClock().NowMs(); return true; },
     MARK_ADVANCED},
    {"title", [](CScript& s) { return s.CmdTitle(); }, N},
    {"auto_ret_on", [](CScript& s) { return s.CmdAutoRet(false); }, N},
    {"auto_ret_off", [](CScript& s) { return s.CmdAutoRet(true); }, N},
    {"define", [](CScript& s) { return s.CmdDefine(); }, N},
    {"def_cg", [](CScript& s) { return s.CmdDefCg(); }, N},
    {"kaisou_end", [](CScript& s) { return s.CmdKaisouEnd(); }, N},
    {"goto", [](CScript& s) { return s.CmdGoto(); }, N},
    // The default character positions are elements of DefSpX in SaveData.
    {"def_sp_left", [](CScript& s) { return s.CmdDefSp(0); }, N},
    {"def_sp_center", [](CScript& s) { return s.CmdDefSp(1); }, N},
    {"def_sp_right", [](CScript& s) { return s.CmdDefSp(2); }, N},
    {"def_sp_left3", [](CScript& s) { return s.CmdDefSp(3); }, N},
    {"def_sp_right3", [](CScript& s) { return s.CmdDefSp(4); }, N},
    {"set_ff", [](CScript& s) { return s.CmdSetFf(); }, N},
    {"random", [](CScript& s) { return s.CmdRandom(); }, N},
    {"set_read_mode", [](CScript& s) { return s.CmdSetReadMode(); }, N},
    {"param_calc", [](CScript& s) { return s.CmdParamCalc(); }, N},
    {"break", [](CScript& s) { return s.CmdBreak(); }, H},
    {"\\n", [](CScript& s) { return s.SkipToken(true); }, N},
    {"\\i", [](CScript& s) { return s.SkipToken(true); }, N},
    {"\\k", [](CScript& s) { return s.SkipToken(true); }, N},

    // Messages, windows and choices (messages/). Text lines call the entry of msg too.
    {"msg", [](CScript& s) { return s.CmdMsg(); }, N},
    {"msg2", [](CScript& s) { return s.CmdMsg2(); }, N},
    {"msg3", [](CScript& s) { return s.CmdMsg3(); }, N},
    {"window", [](CScript& s) { return s.CmdWindow(); }, N},
    {"window0_set", [](CScript& s) { return s.CmdWindow0Set(); }, N},
    {"window_off", [](CScript& s) { return s.CmdWindowOnOff(false, false); }, N},
    {"window_on", [](CScript& s) { return s.CmdWindowOnOff(false, true); }, N},
    {"select_center_on", [](CScript& s) { return s.CmdSelectCenter(true); }, N},
    {"select_center_off", [](CScript& s) { return s.CmdSelectCenter(false); }, N},
    {"name_center_on", [](CScript& s) { return s.CmdNameCenter(true); }, N},
    {"name_center_off", [](CScript& s) { return s.CmdNameCenter(false); }, N},
    {"font_rim_on", [](CScript& s) { return s.CmdFontRim(true); }, N},
    {"font_rim_off", [](CScript& s) { return s.CmdFontRim(false); }, N},
    {"moji", [](CScript& s) { return s.CmdMoji(false, 1); }, N},
    {"cls", [](CScript& s) { return s.CmdCls(); }, N},
    {"def_indent", [](CScript& s) { return s.CmdDefIndent(); }, N},
    {"def_kinsoku", [](CScript& s) { return s.CmdDefKinsoku(); }, N},
    {"date_disp", [](CScript& s) { return s.CmdDateDisp(true); }, DH},
    {"date_disp2", [](CScript& s) { return s.CmdDateDisp(false); }, DH},
    {"novel_on", [](CScript& s) { return s.CmdNovel(true, 0); }, N},
    {"novel_off", [](CScript& s) { return s.CmdNovel(false, 0); }, N},
    {"window_sel", [](CScript& s) { return s.CmdWindowSel(); }, N},
    {"def_sel", [](CScript& s) { return s.CmdDefSel(false); }, N},
    {"def_sel2", [](CScript& s) { return s.CmdDefSel(true); }, N},
    {"def_selmes", [](CScript& s) { return s.CmdDefSelMes(); }, N},
    {"def_selmes2", [](CScript& s) { return s.CmdDefSelMes2(); }, N},
    {"select", [](CScript& s) { return s.CmdSelect(true); }, N},
    {"select2", [](CScript& s) { return s.CmdSelect(false); }, N},

    // Pictures and layers (stage/)
    {"bg", [](CScript& s) { return s.CmdBg() != 0; }, H},
    {"bg1", [](CScript& s) { return s.CmdBgN(1, "FADE_NONE") != 0; }, DH},
    {"bg1_fi", [](CScript& s) { return s.CmdBgN(1, "FADE_IN") != 0; }, DH},
    {"bg1_cf", [](CScript& s) { return s.CmdBgN(1, "FADE_CROSS") != 0; }, DH},
    {"bg1_mi", [](CScript& s) { return s.CmdBgN(1, "MOSAIC_IN") != 0; }, DH},
    {"bg1_", [](CScript& s) { return s.CmdBgN(1, "FADE_SET") != 0; }, N},
    {"bg2", [](CScript& s) { return s.CmdBgN(2, "FADE_NONE") != 0; }, DH},
    {"bg2_fi", [](CScript& s) { return s.CmdBgN(2, "FADE_IN") != 0; }, DH},
    {"bg3", [](CScript& s) { return s.CmdBgN(3, "FADE_NONE") != 0; }, DH},
    {"bg3_fi", [](CScript& s) { return s.CmdBgN(3, "FADE_IN") != 0; }, DH},
    {"bg4_fi", [](CScript& s) { return s.CmdBgN(4, "FADE_IN") != 0; }, DH},
    {"ev", [](CScript& s) { return s.CmdEv(nullptr) != 0; }, H},
    {"ev1", [](CScript& s) { return s.CmdEv("FADE_NONE") != 0; }, DH},
    {"ev1_fi", [](CScript& s) { return s.CmdEv("FADE_IN") != 0; }, DH},
    {"ev1_cf", [](CScript& s) { return s.CmdEv("FADE_CROSS") != 0; }, DH},
    {"ev1_", [](CScript& s) { return s.CmdEv("FADE_SET") != 0; }, N},
    {"exchg", [](CScript& s) { return s.CmdExchg(false, 0, 0) != 0; }, N},
    {"sp", [](CScript& s) {
         // Index 1 is the element that def_sp_center addresses through CmdDefSp(1). The lookup
         // sits inside the lambda, so the position is read each time sp runs and not when the
         // table is built; a value that changes while the game runs is therefore picked up by the
         // next sp. Moving the call out of the lambda would freeze the position at startup.
         return s.CmdSp(GetDefSpX(SaveData, 1), false, 0, nullptr, nullptr) != 0;
     }, H},
    {"spl", [](CScript& s) {
         // Index 0 pairs with def_sp_left, as 1 does with def_sp_center for sp. The index here and
         // the one in the matching def_sp row must change together, or a script would set one
         // position and draw at another. Elements 3 and 4, used by def_sp_left3 and def_sp_right3,
         // have no row of this kind in the table.
         return s.CmdSp(GetDefSpX(SaveData, 0), false, 0, nullptr, nullptr) != 0;
     }, H},
    {"spr", [](CScript& s) {
         // Index 2 pairs with def_sp_right. Apart from the index, the three rows pass identical
         // arguments to CmdSp, so the position is the only thing that separates spl, sp and spr at
         // this level. The comparison with 0 reduces the handler's result to a bool: any nonzero
         // result, negative ones included, becomes true.
         return s.CmdSp(GetDefSpX(SaveData, 2), false, 0, nullptr, nullptr) != 0;
     }, H},
    {"sp_loop", [](CScript& s) { return s.CmdSpLoop() != 0; }, N},
    {"sp_wait", [](CScript& s) { return s.CmdSpWait() != 0; }, DH},
    {"set_hsv", [](CScript& s) { return s.CmdSetHsv() != 0; }, N},
    {"set_rgb2", [](CScript& s) { return s.CmdSetRgb(true, 0) != 0; }, N},
    {"set_rgb_ex1", [](CScript& s) { return s.CmdSetRgb(true, 1) != 0; }, N},
    {"set_rgb_ex2", [](CScript& s) { return s.CmdSetRgb(true, 2) != 0; }, N},
    {"set_rgb_ex3", [](CScript& s) { return s.CmdSetRgb(true, 3) != 0; }, N},
    {"set_rgb4", [](CScript& s) { return s.CmdSetRgb(false, 0) != 0; }, N},
    {"spx_", [](CScript& s) { return s.CmdSpx() != 0; }, N},
    {"sp1_mode", [](CScript& s) { return s.CmdSp1Mode() != 0; }, N},
    {"sp1", [](CScript& s) { return s.CmdSpN(1, "FADE_NONE", -1) != 0; }, DH},
    {"sp1_fi", [](CScript& s) { return s.CmdSpN(1, "FADE_IN", -1) != 0; }, DH},
    {"sp1_cf", [](CScript& s) { return s.CmdSpN(1, "FADE_CROSS", -1) != 0; }, DH},
    {"sp1_", [](CScript& s) { return s.CmdSpN(1, "FADE_SET", -1) != 0; }, N},
    {"sp2", [](CScript& s) { return s.CmdSpN(2, "FADE_NONE", -1) != 0; }, DH},
    {"sp2_fi", [](CScript& s) { return s.CmdSpN(2, "FADE_IN", -1) != 0; }, DH},
    {"sp2_cf", [](CScript& s) { return s.CmdSpN(2, "FADE_CROSS", -1) != 0; }, DH},
    {"sp2_", [](CScript& s) { return s.CmdSpN(2, "FADE_SET", -1) != 0; }, N},
    {"sp3", [](CScript& s) { return s.CmdSpN(3, "FADE_NONE", -1) != 0; }, H},
    {"sp3_cf", [](CScript& s) { return s.CmdSpN(3, "FADE_CROSS", -1) != 0; }, DH},
    {"sp3_", [](CScript& s) { return s.CmdSpN(3, "FADE_SET", -1) != 0; }, N},
    {"sp4_", [](CScript& s) { return s.CmdSpN(1, "FADE_SET", 4) != 0; }, N},
    {"sp_fade", [](CScript& s) { return s.CmdFade(false, true, nullptr, 1) != 0; }, H},
    {"sp_fade_out", [](CScript& s) { return s.CmdFade(false, false, "FADE_OUT", 1) != 0; }, DH},
    {"sp_fade_in", [](CScript& s) { return s.CmdFade(false, false, "FADE_IN", 1) != 0; }, H},
    {"sp_fo", [](CScript& s) { return s.CmdFade(false, false, "FADE_OUT", 1) != 0; }, DH},
    {"fade", [](CScript& s) { return s.CmdFade(true, true, nullptr, 1) != 0; }, H},
    {"fade_out", [](CScript& s) { return s.CmdFade(true, false, "FADE_OUT", 1) != 0; }, DH},
    {"fade_in", [](CScript& s) { return s.CmdFade(true, false, "FADE_IN", 1) != 0; }, H},
    {"fo", [](CScript& s) { return s.CmdFade(true, false, "FADE_OUT", 1) != 0; }, DH},
    {"fo2", [](CScript& s) { return s.CmdFade(true, false, "FADE_OUT", 2) != 0; }, DH},
    {"fi", [](CScript& s) { return s.CmdFade(true, false, "FADE_IN", 1) != 0; }, H},
    {"fi2", [](CScript& s) { return s.CmdFade(true, false, "FADE_IN", 2) != 0; }, H},
    {"minigame", [](CScript& s) { return s.CmdMinigame() != 0; }, N},
    {"macro", [](CScript& s) { return s.CmdMacro() != 0; }, N},
    {"ending", [](CScript& s) { return s.CmdEnding() != 0; }, N},

    // Layer motion, zoom, rotation and pan (stage/)
    {"posi", [](CScript& s) { return s.CmdPosi(false, 0, 0, 0) != 0; }, H},
    {"move_yposi", [](CScript& s) { return s.CmdMoveYPosi() != 0; }, DH},
    {"move_xyposi", [](CScript& s) { return s.CmdMoveXYPosi() != 0; }, DH},
    {"move_xyset", [](CScript& s) { return s.CmdMoveXYSet(false, 0, 0, 0, 0, 0, 0, false) != 0; }, N},
    {"move_xyset2", [](CScript& s) { return s.CmdMoveXYSet(false, 0, 0, 0, 0, 0, 0, true) != 0; }, N},
    {"move_xywait", [](CScript& s) { return s.CmdMoveXYWait(false, 0) != 0; }, D},
    {"set_all_fade", [](CScript& s) { return s.CmdSetAllFade() != 0; }, H},
    {"set_fade", [](CScript& s) { return s.CmdSetFade() != 0; }, H},
    {"set_alpha", [](CScript& s) { return s.CmdSetAlpha(false) != 0; }, H},
    {"set_alpha2", [](CScript& s) { return s.CmdSetAlpha(true) != 0; }, DH},
    {"scroll", [](CScript& s) { return s.CmdScroll() != 0; }, DH},
    {"zoom", [](CScript& s) { return s.CmdZoom() != 0; }, D},
    {"zoom2", [](CScript& s) { return s.CmdZoom2() != 0; }, D},
    {"zoom_set", [](CScript& s) { return s.CmdZoomSet() != 0; }, N},
    {"zoom_wait", [](CScript& s) { return s.CmdZoomWait() != 0; }, D},
    {"rotate", [](CScript& s) { return s.CmdRotate() != 0; }, DH},
    {"rotate_set", [](CScript& s) { return s.CmdRotateSet() != 0; }, N},
    {"rotate_wait", [](CScript& s) { return s.CmdRotateWait() != 0; }, D},
    {"set_pan", [](CScript& s) { return s.CmdSetPan() != 0; }, N},
    {"calc_pan", [](CScript& s) { return s.CmdCalcPan() != 0; }, N},
    {"sin_cos", [](CScript& s) { return s.CmdSinCos() != 0; }, N},
    {"sin_cos_start", [](CScript& s) { return s.CmdSinCosStart() != 0; }, N},
    {"loop_change", [](CScript& s) { return s.CmdLoopChange() != 0; }, N},
    {"alpha", [](CScript& s) { return s.CmdAlpha() != 0; }, N},
    {"alpha_wait", [](CScript& s) { return s.CmdAlphaWait() != 0; }, N},
    {"all_wait", [](CScript& s) { return s.CmdAllWait(false) != 0; }, N},

    // Screen effects and layer extras (stage/)
    {"mono", [](CScript& s) { return s.CmdMono() != 0; }, DH},
    {"mosaic", [](CScript& s) { return s.CmdMosaic() != 0; }, DH},
    {"mask", [](CScript& s) { return s.CmdMask() != 0; }, N},
    {"shake", [](CScript& s) { return s.CmdShake() != 0; }, D},
    {"shake2", [](CScript& s) { return s.CmdShake2() != 0; }, D},
    {"shake3", [](CScript& s) { return s.CmdShake3() != 0; }, D},
    {"flash", [](CScript& s) { return s.CmdFlash(false, 0) != 0; }, N},
    {"flash1", [](CScript& s) { return s.CmdFlash(true, 1) != 0; }, N},
    {"flash2", [](CScript& s) { return s.CmdFlash(true, 2) != 0; }, N},
    {"flash3", [](CScript& s) { return s.CmdFlash(true, 3) != 0; }, N},
    {"set_effect", [](CScript& s) { return s.CmdSetEffect() != 0; }, N},
    {"rain", [](CScript& s) { return s.CmdRain() != 0; }, N},
    {"get_d3d_mode", [](CScript& s) { return s.CmdGetD3dMode() != 0; }, N},
    {"extra", [](CScript& s) { return s.CmdExtra() != 0; }, N},
    {"capture_start", [](CScript& s) { return s.CmdCapture(true) != 0; }, N},
    {"capture_end", [](CScript& s) { return s.CmdCapture(false) != 0; }, N},
    {"back_load", [](CScript& s) { return s.CmdBackLoad() != 0; }, N},
    {"back_disp", [](CScript& s) { return s.CmdBackDisp() != 0; }, N},
    {"high_contrast", [](CScript& s) { return s.CmdHighContrast() != 0; }, N},

    // Rule-image effects, whole-screen fades and scene capture (stage/)
    {"fade_all_out", [](CScript& s) { return s.CmdFadeAll(0) != 0; }, DH | MARK_ADVANCED},
    {"fade_all_in", [](CScript& s) { return s.CmdFadeAll(1) != 0; }, D | MARK_ADVANCED},
    {"fade_all_white_out", [](CScript& s) { return s.CmdFadeAll(2) != 0; },
     D | MARK_ADVANCED},
    {"fade_all_white_in", [](CScript& s) { return s.CmdFadeAll(3) != 0; },
     D | MARK_ADVANCED},
    {"effect", [](CScript& s) { return s.CmdEffect(false, "FADE_IN", "255") != 0; }, H},
    {"ef2", [](CScript& s) { return s.CmdEffect(true, "FADE_IN", "255") != 0; }, DH},
    {"bg_effect_on", [](CScript& s) { return s.CmdBgEffect(true, 1) != 0; }, N},
    {"bg_effect_off", [](CScript& s) { return s.CmdBgEffect(true, 0) != 0; }, N},
    {"bg_effect", [](CScript& s) { return s.CmdBgEffect(false, 0) != 0; }, N},
    {"trans_sp4", [](CScript& s) { return s.CmdTransSp4() != 0; }, N},
    {"fade_sp4", [](CScript& s) { return s.CmdFadeSp4() != 0; }, D},
    {"blue_sky", [](CScript& s) { return s.CmdBlueSky() != 0; }, H},
    {"slide_left4", [](CScript& s) { return s.CmdSlide4(true) != 0; }, N},
    {"slide_right4", [](CScript& s) { return s.CmdSlide4(false) != 0; }, N},

    // Sound and media (stage/)
    {"bgm", [](CScript& s) { return s.CmdBgm(2, nullptr, false) != 0; }, N},
    {"bgm1", [](CScript& s) { return s.CmdBgm(1, "LOOP", false) != 0; }, N},
    {"bgm2", [](CScript& s) { return s.CmdBgm(1, "LOOP_NONE", false) != 0; }, N},
    {"bgm3", [](CScript& s) { return s.CmdBgm(1, "LOOP", true) != 0; }, N},
    {"bgm_stop", [](CScript& s) { return s.CmdBgm(0, "LOOP_NONE", false) != 0; }, N},
    {"bgm_fo", [](CScript& s) { return s.CmdBgm(0, "FADE_OUT", false) != 0; }, N},
    {"bgm1_ex", [](CScript& s) { return s.CmdBgm(2, "LOOP", false) != 0; }, N},
    {"bgm2_ex", [](CScript& s) { return s.CmdBgm(2, "LOOP_NONE", false) != 0; }, N},
    {"bgm_loop_set", [](CScript& s) { return s.CmdBgmLoopSet() != 0; }, N},
    {"se", [](CScript& s) { return s.CmdSe(2, nullptr, 1, false) != 0; }, N},
    {"se1", [](CScript& s) { return s.CmdSe(1, "LOOP", 1, false) != 0; }, N},
    {"se2", [](CScript& s) { return s.CmdSe(1, "LOOP_NONE", 1, false) != 0; }, N},
    {"se3", [](CScript& s) { return s.CmdSe(1, "LOOP_NONE", 1, true) != 0; }, N},
    {"se_bgm1", [](CScript& s) { return s.CmdSe(1, "LOOP", 3, false) != 0; }, N},
    {"se_bgm2", [](CScript& s) { return s.CmdSe(1, "LOOP_NONE", 3, false) != 0; }, N},
    {"sex", [](CScript& s) { return s.CmdSe(1, "LOOP", 4, false) != 0; }, N},
    {"se_stop", [](CScript& s) { return s.CmdSe(0, "LOOP_NONE", 1, false) != 0; }, N},
    {"se_fo", [](CScript& s) { return s.CmdSe(0, "FADE_OUT", 1, false) != 0; }, N},
    {"se_wait", [](CScript& s) { return s.CmdSoundWait(1, false, false) != 0; }, N},
    {"vo_wait", [](CScript& s) { return s.CmdSoundWait(5, false, false) != 0; }, N},
    {"bgm_wait", [](CScript& s) { return s.CmdSoundWait(0, true, false) != 0; }, N},
    {"vo", [](CScript& s) { return s.CmdVo(true, 0, false, false) != 0; }, N},
    {"vox", [](CScript& s) { return s.CmdVo(true, 0, true, false) != 0; }, N},
    {"pan", [](CScript& s) { return s.CmdVo(false, 0, true, true) != 0; }, N},
    {"vo2", [](CScript& s) { return s.CmdVo(false, 0, false, false) != 0; }, N},
    // The distance comes from the settings file unchecked: negated without overflow.
    {"vol", [](CScript& s) {
         // Unsigned subtraction wraps around instead of being undefined, which plain negation
         // would be for the lowest int32_t. A setting of 300 gives 0 - 300 = 4294966996 as
         // uint32_t, which reads back as -300. The lowest value, -2147483648, has no positive
         // counterpart and comes back unchanged, so in that one case vol and vor pass the same
         // number.
         const auto left = static_cast<int32_t>(0u - static_cast<uint32_t>(Settings.VolumePan));
         // This mirrors vor, which passes the setting with its own sign; the other arguments are
         // the same as those of vo. A setting of 0 therefore makes vol, vor and vo the same call,
         // and a negative setting swaps the sides of vol and vor. The setting is read on each
         // call, so a change applies from the next voice command.
         return s.CmdVo(true, left, false, false) != 0;
     }, N},
    {"vor", [](CScript& s) { return s.CmdVo(true, Settings.VolumePan, false, false) != 0; }, N},
    {"pan_wait", [](CScript& s) { return s.CmdPanWait() != 0; }, N},
    {"vo_sel", [](CScript& s) { return s.CmdVoSel() != 0; }, N},
    {"movie", [](CScript& s) { return s.CmdMovie() != 0; }, N},
    {"midi", [](CScript& s) { return s.CmdMidi() != 0; }, N},

    // Saves and game screens (saves/)
    {"flag_update", [](CScript& s) { return s.CmdFlagUpdate(true) != 0; }, N},
    {"load", [](CScript& s) { return s.CmdLoadSave(1) != 0; }, N},
    {"save", [](CScript& s) { return s.CmdLoadSave(0) != 0; }, N},
    {"menu", [](CScript& s) { return s.CmdMenu() != 0; }, N},
    {"koukando_disp", [](CScript& s) { return s.CmdKoukandoDisp(false) != 0; }, N},
    {"map", [](CScript& s) { return s.CmdMap() != 0; }, N},
    {"char_sel", [](CScript& s) { return s.CmdCharSel() != 0; }, N},
}};
// clang-format on

const tagCOMMAND* FindCommand(const char* word) {
    // The pointer has to be tested before its first character is read, and both before the search,
    // since strcmp must not be given null. Null and empty input give the same nullptr as an
    // unknown word, so a caller needs just one check. Returning here also means that such a call
    // does not trigger the building of the sorted list.
    if (!word || !word[0])
        return nullptr;
    // The words in byte order, sorted once, so a statement costs one binary search.
    static const auto sorted = [] {
        // Pointers are sorted instead of the entries, so CommandTable stays const and keeps its
        // rows grouped by subject. The static is filled by the first call that gets this far,
        // under the language's guarantee that concurrent first calls wait for it, and is only read
        // afterwards. kCommandCount must match the number of rows: too many rows will not compile,
        // while too large a count leaves trailing entries without a word for strcmp to compare.
        std::array<const tagCOMMAND*, kCommandCount> order{};
        for (size_t i = 0; i < kCommandCount; ++i)
            order[i] = &CommandTable[i];
        // strcmp orders by byte value, so case matters and a word sorts before longer words that
        // begin with it: bg1, bg1_, bg1_cf, bg1_fi, bg1_mi, bg2. The backslash is lower than the
        // small letters, which puts \i, \k and \n ahead of all_wait. std::sort does not keep equal
        // elements in their original order, so a word must appear in one row only; with two, which
        // one is found would be unspecified.
        std::sort(order.begin(), order.end(), [](const tagCOMMAND* a, const tagCOMMAND* b) {
            return std::strcmp(a->Word, b->Word) < 0;
        });
        // Returning the local array by value is fine because its elements point into CommandTable,
        // which lives as long as the program, and not into anything owned by this lambda.
        return order;
    }();
    // This finds the first entry whose word is not less than the one sought. The comparison must
    // follow the same strcmp order as the sort, or the halving could skip past a word that exists.
    // It takes the entry first and the plain string second, as lower_bound requires, so no
    // temporary entry has to be built for the key.
    auto it = std::lower_bound(
        sorted.begin(), sorted.end(), word,
        [](const tagCOMMAND* c, const char* w) { return std::strcmp(c->Word, w) < 0; });
    // The position found may be only the next larger word, so equality is checked: bg4 is not in
    // the table and lands on bg4_fi, which is rejected. A word beyond the last one, such as zzz,
    // lands on end, which must be ruled out before it is dereferenced. The result points at the
    // table's own entry, so the caller must not free it and may keep it for the life of the
    // program.
    return it != sorted.end() && std::strcmp((*it)->Word, word) == 0 ? *it : nullptr;
}
