// The player's settings dialog "詳細設定": fourteen pages of controls over Settings and an OK
// button, shown modeless while the game runs behind it. Window opacity, volumes, the sound
// switches, the key and wheel meanings and the affection panel's preview act at once; the rest
// is stored by OK, which then writes the settings file and hides the dialog. OK is the only
// way to close it.
//
// The dialog itself is Qt (settings/TOptionForm.cpp); this header has no Qt, so the shell and
// tests can hold the form. The widgets carry the names below as their object names.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// The hero-name dialog as the settings dialog calls it: shows `name` with at most maxChars
// full-width characters, the default button giving defaultName; true with the new name in
// `name` after OK. Installed by the name dialog; null: the name buttons do nothing.
using HeroNameDialogFn = bool (*)(std::string& name, int32_t maxChars,
                                  const std::string& defaultName);
extern HeroNameDialogFn HeroNameDialog;

class TOptionForm {
public:
    // Builds the dialog (the Qt application must exist) and installs it as the settings dialog
    // that ShowOptionForm opens.
    TOptionForm();
    ~TOptionForm();
    TOptionForm(const TOptionForm&) = delete;
    TOptionForm& operator=(const TOptionForm&) = delete;

    // Shows the dialog modeless, filled from Settings; when it is open, brings it to the front.
    void Show();
    bool Visible() const;

    // ---- The handlers, as the widgets call them ----
    void FormCreate();
    void FormShow();
    // TbAlpha, TbBgm, TbSe, TbVoice: the value applied at once, one frame shown.
    void TbMsgSpeedChange(const char* bar);
    void TbReadedChange();
    void CbReadedClick();
    void CbRain1Click();
    void CbBgmOnClick(const char* box);
    void CbGuideClick();
    void BtGuideClick();
    void BtChrTestClick();
    void CBoxChrVoiceChange();
    void CbChrVoiceClick();
    void TbChrVolChange();
    void TbKoAlphaChange();
    void RbMouseNormalClick();
    void BtMouseSelectClick();
    void BtFontClick();
    void BtNameClick();
    void BtFamilyClick();
    void CBoxKeyNameChange();
    void CBoxKeyDefChange();
    void CBoxWheelNameChange();
    void CBoxWheelDefChange();
    void CBoxWideChange();
    void BtOkClick();

    // The bar's position (kept within its range) and the value applied at once.
    void SetBarAndApply(const char* bar, int32_t value);

    // The character rows' voice switches and volumes while the dialog is open; copied back on
    // OK.
    std::array<uint8_t, 20> FCharaVoiceOn{};
    std::array<int32_t, 20> FCharaVolume{};

    // The Qt side (settings/TOptionForm.cpp).
    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

// The one settings dialog while it exists (the program makes it at start-up); null otherwise.
extern TOptionForm* OptionForm;
