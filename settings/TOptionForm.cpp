// The settings dialog on Qt Widgets. Every control carries its name as its object name; the
// handlers are the form's own members, and the widgets' signals only call them. While the
// dialog fills itself from Settings the handlers stay quiet, so that showing applies exactly
// what FormShow applies and nothing twice.
#include "settings/TOptionForm.h"

#include "data/GameConfig.h"
#include "platform/Dialogs.h"
#include "platform/GameFolder.h"
#include "platform/Text.h"
#include "script/Globals.h"
#include "settings/OptionEffects.h"
#include "settings/OptionFormPages.h"
#include "settings/OptionFormSeam.h"
#include "settings/Settings.h"
#include "shell/DisplayModes.h"
#include "shell/TMainForm.h"
#include "sound/CDS.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cstring>
#include <span>
#include <utility>

// Null until a name dialog is installed; AskName does nothing while it is.
HeroNameDialogFn HeroNameDialog = nullptr;
// The form that OptionFormWindow opens. The constructor sets it as its last step and the
// destructor clears it.
TOptionForm* OptionForm = nullptr;

namespace {

constexpr int kFormWidth = 480;
constexpr int kFormHeight = 420;

// The hero's default names in this game: both empty, so both name groups stay hidden.
constexpr char kDefaultGivenName[] = "";
constexpr char kDefaultFamilyName[] = "";

QString U(const char* utf8) {
    return QString::fromUtf8(utf8);
}

QString FromCp932(const std::string& cp932) {
    return QString::fromStdString(platform::Cp932ToUtf8(cp932));
}

// The read is bounded by the buffer's size, so a buffer filled to its last byte without a
// terminator is still read correctly.
std::string BufferText(const char* buffer, size_t size) {
    return std::string(buffer, ::strnlen(buffer, size));
}

// Cuts the text to size - 1 bytes and terminates it: 13 bytes of text for a 13-byte buffer keep
// 12. The size must be at least 1, since size - 1 would wrap at 0. The cut counts bytes, not
// characters.
void CopyText(char* buffer, size_t size, const std::string& text) {
    const size_t n = text.size() < size ? text.size() : size - 1;
    std::memcpy(buffer, text.data(), n);
    buffer[n] = 0;
}

uint8_t Ticked(const QAbstractButton* b) {
    return b->isChecked() ? 1 : 0;
}

// A modeless dialog without a close box that only OK closes: Escape and the window manager's
// close are refused.
class OptionDialog : public QDialog {
public:
    // CustomizeWindowHint drops the default title bar buttons, and the title hint brings back the
    // title alone.
    OptionDialog() : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {}
    // QDialog turns Escape into reject, so an empty body makes the key do nothing.
    void reject() override {}

protected:
    // BtOkClick uses hide, which does not pass through here, so OK can still take the dialog off
    // the screen.
    void closeEvent(QCloseEvent* e) override { e->ignore(); }
};

} // namespace

// Finds every control by its object name, so the names used in this code must match those given by
// option::BuildOptionPages. Apart from SetBar, the setters and readers below use the found control
// unchecked and need the name to exist.
struct TOptionForm::Impl {
    // A QPointer turns null when the dialog is deleted elsewhere; Show, Visible and the destructor
    // depend on that.
    QPointer<OptionDialog> dialog;
    QTabWidget* pages = nullptr;
    // While true, the wired signals do not reach their handlers. Code that sets it inside another
    // fill must restore the former value rather than write false.
    bool filling = false;

    // Bars and their labels by name.
    QSlider* Bar(const char* name) const { return dialog->findChild<QSlider*>(name); }
    QLabel* Label(const char* name) const { return dialog->findChild<QLabel*>(name); }
    QCheckBox* Check(const char* name) const { return dialog->findChild<QCheckBox*>(name); }
    QRadioButton* Radio(const char* name) const { return dialog->findChild<QRadioButton*>(name); }
    QComboBox* Combo(const char* name) const { return dialog->findChild<QComboBox*>(name); }
    QLineEdit* Edit(const char* name) const { return dialog->findChild<QLineEdit*>(name); }
    // Matches a control of any widget type, for callers that change just its visibility or enabled
    // state.
    QWidget* Widget(const char* name) const { return dialog->findChild<QWidget*>(name); }

    // The slider limits the value to its own range, so the bar can stand at another value than the
    // one passed. A missing bar is passed over.
    void SetBar(const char* name, int32_t value) {
        if (QSlider* s = Bar(name))
            s->setValue(value);
    }
    int32_t BarValue(const char* name) const { return Bar(name)->value(); }
    void SetCheck(const char* name, uint8_t on) { Check(name)->setChecked(on != 0); }
    void SetLabel(const char* name, const QString& text) { Label(name)->setText(text); }
    void SetLabel(const char* name, int32_t value) { SetLabel(name, QString::number(value)); }

    // Ticks the button of the value in a group, or none of them for a value without one.
    void TickRadio(std::span<const char* const> names, int32_t value) {
        // The position in the list is the value: 2 in kFpsRadios ticks RbFps30, while -1 or 5
        // ticks none.
        int32_t i = 0;
        for (const char* name : names) {
            QRadioButton* r = Radio(name);
            // Qt refuses to untick the ticked button of an exclusive group, so exclusiveness is
            // lifted while the state is set. Without this, a value with no button would leave the
            // old one ticked.
            r->setAutoExclusive(false);
            r->setChecked(i++ == value);
            r->setAutoExclusive(true);
        }
    }
    // The value of the ticked button, or `keep` when none is ticked.
    int32_t RadioValue(std::span<const char* const> names, int32_t keep) const {
        // The reverse of TickRadio, counting up to the ticked button. Passing the present setting
        // as keep lets a value with no button survive OK.
        int32_t i = 0;
        for (const char* name : names) {
            if (Radio(name)->isChecked())
                return i;
            ++i;
        }
        return keep;
    }
};

TOptionForm::TOptionForm() : impl_(std::make_unique<Impl>()) {
    auto* d = new OptionDialog;
    impl_->dialog = d;
    d->setObjectName("OptionForm");
    d->setWindowTitle(U("詳細設定"));
    d->setModal(false);
    d->setFixedSize(kFormWidth, kFormHeight);
    auto* top = new QVBoxLayout(d);
    auto* pages = new QTabWidget;
    pages->setObjectName("PageControl");
    impl_->pages = pages;
    // The layout makes the dialog the parent of the pages, which is what lets findChild on the
    // dialog reach the controls inside them.
    top->addWidget(pages, 1);

    // Must run before the wiring below, which looks the controls up by name.
    option::BuildOptionPages(pages);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    QPushButton* ok = option::NamedButton("BtOk", "OK");
    ok->setDefault(true);
    buttons->addWidget(ok);
    top->addLayout(buttons);

    // The signals call the handlers, except while the dialog fills itself.
    Impl* m = impl_.get();
    // Accepts a signal with whatever arguments and drops them; the handlers read the controls
    // themselves. The filling flag is tested when the signal arrives, not when it is connected.
    // With the dialog as context, the connections end when it is deleted.
    auto wire = [m](auto* sender, auto signal, auto handler) {
        QObject::connect(sender, signal, m->dialog, [m, handler](auto&&...) {
            if (!m->filling)
                handler();
        });
    };
    // The name captured by value is a pointer to a string literal, so it stays valid after the
    // loop ends.
    for (const char* bar : {"TbAlpha", "TbBgm", "TbSe", "TbVoice"})
        wire(m->Bar(bar), &QSlider::valueChanged, [this, bar] { TbMsgSpeedChange(bar); });
    for (const char* bar : {"TbReaded", "TbReaded2", "TbBgmDownRate"})
        wire(m->Bar(bar), &QSlider::valueChanged, [this] { TbReadedChange(); });
    wire(m->Check("CbReaded"), &QCheckBox::toggled, [this] { CbReadedClick(); });
    wire(m->Check("CbBgmDown"), &QCheckBox::toggled, [this] { CbRain1Click(); });
    for (const char* box : {"CbBgmOn", "CbSeOn"})
        wire(m->Check(box), &QCheckBox::toggled, [this, box] { CbBgmOnClick(box); });
    wire(m->Check("CbGuide"), &QCheckBox::toggled, [this] { CbGuideClick(); });
    wire(m->dialog->findChild<QPushButton*>("BtGuide"), &QPushButton::clicked,
         [this] { BtGuideClick(); });
    wire(m->dialog->findChild<QPushButton*>("BtChrTest"), &QPushButton::clicked,
         [this] { BtChrTestClick(); });
    wire(m->Combo("CBoxChrVoice"), &QComboBox::currentIndexChanged,
         [this] { CBoxChrVoiceChange(); });
    wire(m->Check("CbChrVoice"), &QCheckBox::toggled, [this] { CbChrVoiceClick(); });
    wire(m->Bar("TbChrVol"), &QSlider::valueChanged, [this] { TbChrVolChange(); });
    wire(m->Bar("TbKoAlpha"), &QSlider::valueChanged, [this] { TbKoAlphaChange(); });
    // Changing the choice toggles both buttons, so the handler runs twice. It reads the current
    // state each time, so the repeat does no harm.
    for (const char* r : {"RbMouseNormal", "RbMouseUser"})
        wire(m->Radio(r), &QRadioButton::toggled, [this] { RbMouseNormalClick(); });
    wire(m->dialog->findChild<QPushButton*>("BtMouseSelect"), &QPushButton::clicked,
         [this] { BtMouseSelectClick(); });
    wire(m->dialog->findChild<QPushButton*>("BtFont"), &QPushButton::clicked,
         [this] { BtFontClick(); });
    wire(m->dialog->findChild<QPushButton*>("BtName"), &QPushButton::clicked,
         [this] { BtNameClick(); });
    wire(m->dialog->findChild<QPushButton*>("BtFamily"), &QPushButton::clicked,
         [this] { BtFamilyClick(); });
    wire(m->Combo("CBoxKeyName"), &QComboBox::currentIndexChanged, [this] { CBoxKeyNameChange(); });
    wire(m->Combo("CBoxKeyDef"), &QComboBox::currentIndexChanged, [this] { CBoxKeyDefChange(); });
    wire(m->Combo("CBoxWheelName"), &QComboBox::currentIndexChanged,
         [this] { CBoxWheelNameChange(); });
    wire(m->Combo("CBoxWheelDef"), &QComboBox::currentIndexChanged,
         [this] { CBoxWheelDefChange(); });
    wire(m->Combo("CBoxWide"), &QComboBox::currentIndexChanged, [this] { CBoxWideChange(); });
    wire(ok, &QPushButton::clicked, [this] { BtOkClick(); });

    // The name groups belong to games that give the hero a default name.
    m->Widget("GBoxName")->setVisible(kDefaultGivenName[0] != 0);
    m->Widget("GBoxFamily")->setVisible(kDefaultFamilyName[0] != 0);
    FormCreate();

    // The lambda captures nothing and goes through the global, so it does nothing once the form is
    // gone.
    OptionFormWindow = [] {
        if (OptionForm)
            OptionForm->Show();
    };
    OptionForm = this;
}

// Clears the globals only if they still belong to this form, so a form made later stays
// registered.
TOptionForm::~TOptionForm() {
    if (OptionForm == this) {
        OptionForm = nullptr;
        OptionFormWindow = nullptr;
    }
    // The dialog has no parent to free it. It is deleted while impl_ still exists, because its
    // connections point into impl_. If it is already gone the pointer is null and the delete does
    // nothing.
    delete impl_->dialog.data();
}

// Picks the first key and the first wheel gesture with the handlers muted; FormShow later loads
// their meanings.
void TOptionForm::FormCreate() {
    impl_->filling = true;
    impl_->Combo("CBoxKeyName")->setCurrentIndex(0);
    impl_->Combo("CBoxWheelName")->setCurrentIndex(0);
    impl_->filling = false;
}

void TOptionForm::Show() {
    OptionDialog* d = impl_->dialog;
    if (!d)
        return;
    // A dialog already open is only brought forward. Running FormShow again would replace the
    // changes not yet confirmed with the stored settings.
    if (d->isVisible()) {
        d->raise();
        d->activateWindow();
        return;
    }
    FormShow();
    d->show();
    d->activateWindow();
}

bool TOptionForm::Visible() const {
    return impl_->dialog && impl_->dialog->isVisible();
}

namespace {

// In these three lists a name's position is the number kept in Settings, as TickRadio and
// RadioValue count through them. Reordering one would change the meaning of stored values.
constexpr const char* kMouseRadios[] = {"RbMouseNormal", "RbMouseUser"};
constexpr const char* kFpsRadios[] = {"RbFpsKey", "RbFps15", "RbFps30", "RbFps60", "RbFpsNo"};
constexpr const char* kMovieRadios[] = {"RbMovie0", "RbMovie1", "RbMovie2"};

// A meaning (0 or 1) as the row of its list; any other value selects nothing.
int MeaningRow(const int32_t* setting) {
    // A null setting, meaning no key or gesture is chosen, also gives -1, which clears the
    // selection.
    return setting && (*setting == 0 || *setting == 1) ? *setting : -1;
}

// The bars' switches and check boxes that OK stores, with their settings.
struct tagCHECK_SETTING {
    const char* Name;
    // A pointer to member lets FormShow and BtOkClick walk the same table, so a new row is both
    // loaded and stored.
    uint8_t tagSETTINGS::*Field;
};
// CbBgmOn and CbSeOn are not listed: FormShow loads them by lines of its own, and their clicks go
// straight to SwitchBgm and SwitchSe.
constexpr tagCHECK_SETTING kStoredChecks[] = {
    {"CbReaded", &tagSETTINGS::MessageReaded},
    {"CbSkipCancel2", &tagSETTINGS::Skip2Cancel},
    {"CbSkipUnread2", &tagSETTINGS::Skip2Unread},
    {"CbSkipVoice", &tagSETTINGS::SkipVoice},
    {"CbSkipEffect", &tagSETTINGS::SkipEffect},
    {"CbSkipCancel", &tagSETTINGS::SkipCancel},
    {"CbSkipUnread", &tagSETTINGS::SkipUnread},
    {"CbWindowBlack", &tagSETTINGS::WindowBlack},
    {"CbGuideMsg", &tagSETTINGS::WindowGuide},
    {"CbVoOn", &tagSETTINGS::VolumeVoOn},
    {"CbBgmDown", &tagSETTINGS::BgmBgmDown},
    {"CbNextVoice", &tagSETTINGS::VoiceNext},
    {"CbAllBgm", &tagSETTINGS::BgmAllBgm},
    {"CbGuide", &tagSETTINGS::VoiceGuide},
    {"CbOverWriteCheck", &tagSETTINGS::SaveOverWriteCheck},
    {"CbContext", &tagSETTINGS::KeyContext},
    {"CbEffCancel", &tagSETTINGS::EffectClickCancel},
    {"CbWaitCancel", &tagSETTINGS::EffectWaitCancel},
    {"CbNoActive", &tagSETTINGS::SystemNoActive},
    {"CbLogOld", &tagSETTINGS::LogOld},
    {"CbLogCg", &tagSETTINGS::LogCg},
    {"CbLogBgm", &tagSETTINGS::LogBgm},
    {"CbLogVoice", &tagSETTINGS::LogVoice},
    {"CbLogExit", &tagSETTINGS::LogExit},
};

// The bars that OK stores as they stand.
struct tagBAR_SETTING {
    const char* Name;
    int32_t tagSETTINGS::*Field;
};
// TbFade and TbMsgSpeed are left out because their settings need converting in both directions.
constexpr tagBAR_SETTING kStoredBars[] = {
    {"TbReaded", &tagSETTINGS::MessageReadedLumi}, {"TbReaded2", &tagSETTINGS::MessageReadedLumi2},
    {"TbKoAlpha", &tagSETTINGS::KoukandoAlpha},    {"TbSkipWait2", &tagSETTINGS::Skip2Wait},
    {"TbSkipWait", &tagSETTINGS::SkipWait},        {"TbBgmDownRate", &tagSETTINGS::BgmBgmDownRate},
    {"TbBackLogLumi", &tagSETTINGS::LogLumi},
};

} // namespace

// Loads the whole dialog from Settings and the game tables. As the signals are muted throughout,
// labels, enabled states and dependent lists come from calling the handlers directly. Each such
// call must follow the values it reads.
void TOptionForm::FormShow() {
    Impl& m = *impl_;
    m.filling = true;

    CBoxKeyNameChange();
    CBoxWheelNameChange();

    const option::tagSHOW_LAYOUT layout = option::PrepareSettingsForShow();
    m.Widget("GBoxFPS")->setVisible(layout.FrameGroup);
    // A hidden page is disabled too: Ctrl+Tab and the tab bar's keys step over disabled
    // pages only.
    for (const auto& [page, shown] :
         {std::pair{option::kNovelPage, false}, std::pair{option::kSelectPage, false},
          std::pair{option::kKoukandoPage, layout.KoukandoPage}}) {
        m.pages->setTabVisible(page, shown);
        m.pages->setTabEnabled(page, shown);
    }
    m.pages->setCurrentIndex(option::ShownPage(Settings.DisplayPage, layout.KoukandoPage));
    // Rows follow DisplayModeTable, so the stored number is a row. Emptying and refilling the list
    // changes its current row; were the signals not muted, CBoxWideChange could write those
    // passing rows into Settings.DisplayRefresh before it is read below.
    QComboBox* wide = m.Combo("CBoxWide");
    wide->clear();
    for (const tagDISPLAY_MODE& mode : DisplayModeTable)
        wide->addItem(FromCp932(option::DisplayModeText(mode.Width, mode.Height, mode.Frequency)));
    wide->setCurrentIndex(Settings.DisplayRefresh >= 0 && Settings.DisplayRefresh < wide->count()
                              ? Settings.DisplayRefresh
                              : -1);
    // Shows the scaling in use but is disabled, so the player cannot change it here.
    m.Combo("CBoxFullType")->setCurrentIndex(FullScreenScaling());
    m.Combo("CBoxFullType")->setEnabled(false);
    m.Widget("GBoxVoiceGuide")->setVisible(layout.GuideGroup);
    m.Widget("GBoxChrVo")->setVisible(layout.CharacterGroup);
    m.Widget("CbGuideMsg")->setVisible(layout.GuideMessage);

    // With no primary screen the position is worked out for an area of 800 by 600.
    const QRect screen = QGuiApplication::primaryScreen()
                             ? QGuiApplication::primaryScreen()->geometry()
                             : QRect(0, 0, 800, 600);
    const option::tagFORM_POSITION at =
        option::FormPosition(screen.width(), screen.height(), m.dialog->width(), m.dialog->height(),
                             option::DisplayInWindowMode());
    // FormPosition receives only sizes, so the screen's own origin is added to place the dialog on
    // a screen that does not begin at 0,0.
    m.dialog->move(screen.x() + at.Left, screen.y() + at.Top);

    // The bar counts in steps of 16: a speed of 37 shows as 2, and OK then stores 32. This bar has
    // no live effect, unlike the four after it.
    m.SetBar("TbMsgSpeed", Settings.MessageSpeed >> 4);
    // Opening the dialog applies these four levels again as well as showing them.
    SetBarAndApply("TbAlpha", Settings.WindowAlpha);
    SetBarAndApply("TbBgm", Settings.VolumeBgm);
    SetBarAndApply("TbSe", Settings.VolumeSe);
    SetBarAndApply("TbVoice", Settings.VolumeVoice);
    option::ApplyExtraEffectLevel();

    // The member c.Field is taken first and then applied to Settings, so no parentheses are
    // needed.
    for (const tagCHECK_SETTING& c : kStoredChecks)
        m.SetCheck(c.Name, Settings.*c.Field);
    m.SetCheck("CbBgmOn", Settings.VolumeBgmOn);
    m.SetCheck("CbSeOn", Settings.VolumeSeOn);
    for (const tagBAR_SETTING& b : kStoredBars)
        m.SetBar(b.Name, Settings.*b.Field);
    // The bar shows the size of the speed without its sign. Both -30 and 30 put it at 30, and OK
    // stores -30.
    m.SetBar("TbFade", Settings.EffectSpeed < 0 ? -Settings.EffectSpeed : Settings.EffectSpeed);
    // The two name fields are for display; BtOkClick does not read them, as AskName writes the
    // settings itself.
    m.Edit("EdName")->setText(FromCp932(BufferText(Settings.UserName, sizeof Settings.UserName)));
    m.Edit("EdFamily")
        ->setText(FromCp932(BufferText(Settings.UserFamily, sizeof Settings.UserFamily)));
    TbReadedChange();
    CbReadedClick();
    CbRain1Click();
    TbKoAlphaChange();

    QComboBox* guide = m.Combo("CBoxGuide");
    guide->clear();
    for (size_t row = 0; row < game::GuideVoiceCount(); ++row)
        guide->addItem(FromCp932(game::GuideVoiceTable[row].Voices[0]));
    // A number past the end of the list selects nothing, and so does the -1 that OK stores when no
    // row was chosen.
    guide->setCurrentIndex(Settings.VoiceGuideNo < guide->count() ? Settings.VoiceGuideNo : -1);
    CbGuideClick();

    m.TickRadio(kFpsRadios, Settings.DisplayDrawWait);
    m.TickRadio(kMovieRadios, Settings.MoviePlay);

    const size_t characters = game::CharacterVoiceCount();
    // Working copies of the characters' voice settings. The controls change these, and the game's
    // table gets them on OK. Clearing them first leaves no old values in rows the table does not
    // fill.
    FCharaVoiceOn = {};
    FCharaVolume = {};
    QComboBox* chara = m.Combo("CBoxChrVoice");
    chara->clear();
    for (size_t row = 0; row < characters && row < FCharaVoiceOn.size(); ++row) {
        FCharaVoiceOn[row] = game::CharacterVoiceTable[row].VoiceOn;
        FCharaVolume[row] = game::CharacterVoiceTable[row].Volume;
        chara->addItem(FromCp932(game::CharacterVoiceTable[row].Name));
    }
    // Returns to the character that was selected at the last OK, if the list still has that row.
    chara->setCurrentIndex(CharaVoiceRow < chara->count() ? CharaVoiceRow : -1);
    CBoxChrVoiceChange();

    // Anything but 0 counts as the user's own cursor, so a stored 5 ticks the second button and OK
    // turns it into 1.
    m.TickRadio(kMouseRadios, Settings.MouseType != 0 ? 1 : 0);
    m.Edit("EdMouseName")
        ->setText(FromCp932(BufferText(Settings.MouseName, sizeof Settings.MouseName)));
    RbMouseNormalClick();

    // Done before the table is read, so the list reflects this enumeration.
    EnumerateSoundDevices();
    QComboBox* sound = m.Combo("CBoxSound");
    sound->clear();
    int selected = -1;
    for (int32_t i = 0; i < SoundDeviceCount && i < kMaxSoundDevices; ++i) {
        const tagSOUND_DEVICE& device = SoundDeviceTable[static_cast<size_t>(i)];
        const std::string description = BufferText(device.Description, sizeof device.Description);
        sound->addItem(FromCp932(description));
        // The stored device is recognised by its description, not its row. The first of several
        // equal descriptions wins, and with no match nothing is selected.
        if (selected < 0 &&
            description == BufferText(Settings.SystemSound, sizeof Settings.SystemSound))
            selected = i;
    }
    sound->setCurrentIndex(selected);

    // Must be reached on every path: an early return above would leave the handlers muted and the
    // controls dead.
    m.filling = false;
}

// Sets one of the four live bars, its label and its effect, then repaints the main window. Both
// FormShow and the bars' own handler come through here.
void TOptionForm::SetBarAndApply(const char* bar, int32_t value) {
    Impl& m = *impl_;
    const bool filling = m.filling;
    // Keeps setValue from calling this code again through the bar's signal. The former flag is put
    // back because FormShow calls this while still filling.
    m.filling = true;
    m.SetBar(bar, value);
    m.filling = filling;
    // Made a string so that the comparisons below test the text; comparing the raw pointers would
    // test addresses.
    const std::string name = bar;
    if (name == "TbAlpha") {
        m.SetLabel("LbAlpha", value);
        option::ApplyWindowAlpha(value);
    } else if (name == "TbBgm") {
        m.SetLabel("LbBgm", value);
        option::ApplyBgmLevel(value);
    } else if (name == "TbSe") {
        m.SetLabel("LbSe", value);
        option::ApplySeLevel(value);
    } else if (name == "TbVoice") {
        m.SetLabel("LbVoice", value);
        option::ApplyVoiceLevel(value);
    }
    if (platform::GameWindow* window = MainForm->Window())
        window->Repaint();
}

// Serves the four live bars, with the name telling which one moved. The preview frame belongs to
// the player's moves; FormShow calls SetBarAndApply directly and skips it.
void TOptionForm::TbMsgSpeedChange(const char* bar) {
    SetBarAndApply(bar, impl_->BarValue(bar));
    option::PresentPreviewFrame();
}

void TOptionForm::TbReadedChange() {
    Impl& m = *impl_;
    m.SetLabel("LbReaded", m.BarValue("TbReaded"));
    m.SetLabel("LbReaded2", m.BarValue("TbReaded2"));
    // The bar counts in tens of percent, so 3 is shown as 30%.
    m.SetLabel("LbBgmDownRate", QString::number(m.BarValue("TbBgmDownRate") * 10) + "%");
}

void TOptionForm::CbReadedClick() {
    impl_->Bar("TbReaded")->setEnabled(impl_->Check("CbReaded")->isChecked());
}

void TOptionForm::CbRain1Click() {
    impl_->Bar("TbBgmDownRate")->setEnabled(impl_->Check("CbBgmDown")->isChecked());
}

void TOptionForm::CbBgmOnClick(const char* box) {
    const bool on = impl_->Check(box)->isChecked();
    // Any name but CbBgmOn is taken as the sound effects box; the wiring passes just these two.
    if (std::strcmp(box, "CbBgmOn") == 0)
        option::SwitchBgm(on);
    else
        option::SwitchSe(on);
}

void TOptionForm::CbGuideClick() {
    const bool on = impl_->Check("CbGuide")->isChecked();
    impl_->Combo("CBoxGuide")->setEnabled(on);
    impl_->Widget("BtGuide")->setEnabled(on);
}

void TOptionForm::BtGuideClick() {
    // Plays the row selected in the list, confirmed or not. The row is -1 when nothing is
    // selected.
    const int row = impl_->Combo("CBoxGuide")->currentIndex();
    if (row >= 0)
        option::PlayGuideTestVoice(static_cast<size_t>(row));
}

namespace {

// The character row selected in the list, when it has working values.
int ChosenCharacter(const QComboBox* list) {
    const int row = list->currentIndex();
    // Rows from 20 on count as no choice, as does the -1 of an empty selection, so callers may
    // index the working copies with any result that is not negative.
    return row >= 0 && row < 20 ? row : -1;
}

} // namespace

// Uses the working volume, so a change can be heard before OK stores it.
void TOptionForm::BtChrTestClick() {
    const int row = ChosenCharacter(impl_->Combo("CBoxChrVoice"));
    if (row >= 0)
        option::PlayCharacterTestVoice(static_cast<size_t>(row),
                                       FCharaVolume[static_cast<size_t>(row)]);
}

void TOptionForm::CBoxChrVoiceChange() {
    Impl& m = *impl_;
    const int row = ChosenCharacter(m.Combo("CBoxChrVoice"));
    if (row < 0)
        return;
    const bool filling = m.filling;
    // Muted so that loading a character is not taken for the player's edit. Otherwise
    // TbChrVolChange could write the bar's value, limited to its range, back over the volume just
    // read. FormShow calls this while filling, hence the restored flag.
    m.filling = true;
    m.SetCheck("CbChrVoice", FCharaVoiceOn[static_cast<size_t>(row)]);
    m.SetBar("TbChrVol", FCharaVolume[static_cast<size_t>(row)]);
    m.SetLabel("LbChrVol", FCharaVolume[static_cast<size_t>(row)]);
    m.filling = filling;
}

// Changes the working copy alone; BtOkClick passes it on to the game's table.
void TOptionForm::CbChrVoiceClick() {
    const int row = ChosenCharacter(impl_->Combo("CBoxChrVoice"));
    if (row >= 0)
        FCharaVoiceOn[static_cast<size_t>(row)] = Ticked(impl_->Check("CbChrVoice"));
}

void TOptionForm::TbChrVolChange() {
    const int row = ChosenCharacter(impl_->Combo("CBoxChrVoice"));
    if (row < 0)
        return;
    const int32_t value = impl_->BarValue("TbChrVol");
    FCharaVolume[static_cast<size_t>(row)] = value;
    impl_->SetLabel("LbChrVol", value);
}

void TOptionForm::TbKoAlphaChange() {
    const int32_t value = impl_->BarValue("TbKoAlpha");
    impl_->SetLabel("LbKoAlpha", value);
    // Showing fills the label only; the panel is previewed when the player moves the bar.
    if (!impl_->filling)
        option::PreviewKoukandoAlpha(value);
}

void TOptionForm::RbMouseNormalClick() {
    const bool user = impl_->Radio("RbMouseUser")->isChecked();
    impl_->Widget("BtMouseSelect")->setEnabled(user);
    impl_->Widget("EdMouseName")->setEnabled(user);
}

void TOptionForm::BtMouseSelectClick() {
    QLineEdit* edit = impl_->Edit("EdMouseName");
    const QString text = edit->text();
    platform::OpenFileRequest request;
    request.filterName = CP932("マウスカーソル (*.cur,*.ani)");
    request.patterns = {"*.cur", "*.ani"};
    request.defaultExtension = "cur";
    if (text.isEmpty()) {
        request.folder = platform::GameFolder();
    } else {
        // A relative path is resolved against the game folder, while an absolute one stands by
        // itself. For cursors/a.cur the dialog opens in the cursors folder there with a.cur as the
        // file name.
        const QFileInfo file(QDir(QString::fromStdString(platform::GameFolder())), text);
        request.folder = file.absolutePath().toStdString();
        request.fileName = file.fileName().toStdString();
    }
    const std::optional<std::string> chosen = platform::GetDialogs().ChooseOpenFile(request);
    if (!chosen)
        return;
    // The setting keeps CP932 text of at most 255 bytes: a path that cannot be held whole is
    // not taken.
    const std::optional<std::string> cp932 = platform::Utf8ToCp932(*chosen);
    if (!cp932 || !option::FitsText(*cp932, sizeof Settings.MouseName))
        return;
    // Only the field changes here; BtOkClick moves the path into Settings.
    edit->setText(QString::fromStdString(*chosen));
}

void TOptionForm::BtFontClick() {
    MainForm->MnFontClick();
}

namespace {

// Taking the array by reference keeps its size known, so sizeof gives 13. The dialog receives the
// present name and returns the new one in the same string. An accepted name enters the setting at
// once, without waiting for OK.
void AskName(QLineEdit* edit, char (&setting)[13], const char* defaultName) {
    if (!HeroNameDialog)
        return;
    std::string name = BufferText(setting, sizeof setting);
    if (!HeroNameDialog(name, 3, defaultName))
        return;
    CopyText(setting, sizeof setting, name);
    // Read back from the setting, so the field shows what was actually stored.
    edit->setText(FromCp932(BufferText(setting, sizeof setting)));
}

} // namespace

void TOptionForm::BtNameClick() {
    AskName(impl_->Edit("EdName"), Settings.UserName, kDefaultGivenName);
}

void TOptionForm::BtFamilyClick() {
    AskName(impl_->Edit("EdFamily"), Settings.UserFamily, kDefaultFamilyName);
}

namespace {

using MeaningOf = int32_t* (*)(int32_t row);

// The meaning list shows the setting of the key or gesture chosen in the name list.
void ShowMeaning(TOptionForm::Impl& m, const char* names, const char* meanings, MeaningOf of) {
    // Muting keeps the new row of the meaning list from coming back through StoreMeaning as if the
    // player had chosen it.
    const bool filling = m.filling;
    m.filling = true;
    m.Combo(meanings)->setCurrentIndex(MeaningRow(of(m.Combo(names)->currentIndex())));
    m.filling = filling;
}

// The meaning chosen goes into the setting of the key or gesture at once.
void StoreMeaning(TOptionForm::Impl& m, const char* names, const char* meanings, MeaningOf of) {
    // With no row selected nothing is written, so a setting other than 0 or 1 keeps its value
    // until a meaning is picked.
    const int meaning = m.Combo(meanings)->currentIndex();
    if (int32_t* setting = of(m.Combo(names)->currentIndex()))
        if (meaning >= 0)
            *setting = meaning;
}

} // namespace

void TOptionForm::CBoxKeyNameChange() {
    ShowMeaning(*impl_, "CBoxKeyName", "CBoxKeyDef", option::KeyMeaning);
}

void TOptionForm::CBoxKeyDefChange() {
    StoreMeaning(*impl_, "CBoxKeyName", "CBoxKeyDef", option::KeyMeaning);
}

void TOptionForm::CBoxWheelNameChange() {
    ShowMeaning(*impl_, "CBoxWheelName", "CBoxWheelDef", option::WheelMeaning);
}

void TOptionForm::CBoxWheelDefChange() {
    StoreMeaning(*impl_, "CBoxWheelName", "CBoxWheelDef", option::WheelMeaning);
}

void TOptionForm::CBoxWideChange() {
    // While MnWindowChecked is set, the chosen row waits for BtOkClick, which stores it in either
    // case.
    if (!MainForm->MnWindowChecked)
        Settings.DisplayRefresh = impl_->Combo("CBoxWide")->currentIndex();
}

// Moves the dialog's state into Settings and the game tables, then lets FinishOk complete the
// work. The values in memory are already replaced by then, so they stay changed even when FinishOk
// fails and the dialog remains open.
void TOptionForm::BtOkClick() {
    Impl& m = *impl_;
    for (const tagCHECK_SETTING& c : kStoredChecks)
        Settings.*c.Field = Ticked(m.Check(c.Name));
    for (const tagBAR_SETTING& b : kStoredBars)
        Settings.*b.Field = m.BarValue(b.Name);
    Settings.VoiceGuideNo = m.Combo("CBoxGuide")->currentIndex();
    Settings.DisplayPage = m.pages->currentIndex();
    Settings.VolumePan = 0;
    // The reverse of the conversions in FormShow: a fade bar at 30 is stored as -30, and a message
    // speed bar at 2 as 32.
    Settings.EffectSpeed = -m.BarValue("TbFade");
    Settings.MessageSpeed = m.BarValue("TbMsgSpeed") * 16;
    Settings.DisplayDrawWait = m.RadioValue(kFpsRadios, Settings.DisplayDrawWait);
    Settings.DisplayRefresh = m.Combo("CBoxWide")->currentIndex();
    Settings.MoviePlay = m.RadioValue(kMovieRadios, Settings.MoviePlay);

    Settings.MouseType = m.RadioValue(kMouseRadios, Settings.MouseType);
    const std::optional<std::string> mouse =
        platform::Utf8ToCp932(m.Edit("EdMouseName")->text().toStdString());
    // A path that CP932 cannot express or that does not fit leaves the old one in place, rather
    // than storing a cut path.
    if (mouse && option::FitsText(*mouse, sizeof Settings.MouseName))
        CopyText(Settings.MouseName, sizeof Settings.MouseName, *mouse);
    // Comes after both the mouse type and the file name are stored, so that neither is out of date
    // when the cursor is applied.
    option::ApplyCursorSetting();

    const size_t characters = game::CharacterVoiceCount();
    // The same bounds as in FormShow, so exactly the rows that have a working copy are written.
    for (size_t row = 0; row < characters && row < FCharaVoiceOn.size(); ++row) {
        game::CharacterVoiceTable[row].VoiceOn = FCharaVoiceOn[row];
        game::CharacterVoiceTable[row].Volume = FCharaVolume[row];
    }
    CharaVoiceRow = m.Combo("CBoxChrVoice")->currentIndex();

    const int device = m.Combo("CBoxSound")->currentIndex();
    // With no device selected the stored description stays, so a device that is absent now can be
    // matched again at a later showing.
    if (device >= 0 && device < SoundDeviceCount) {
        const tagSOUND_DEVICE& d = SoundDeviceTable[static_cast<size_t>(device)];
        CopyText(Settings.SystemSound, sizeof Settings.SystemSound,
                 BufferText(d.Description, sizeof d.Description));
    }

    // A settings file that cannot be written keeps the dialog open; its box has been shown.
    if (!option::FinishOk())
        return;
    // Hidden rather than closed, since closeEvent refuses to close. The dialog and its controls
    // remain for the next Show, which fills them again.
    m.dialog->hide();
}
