// The fourteen pages of the settings dialog and their controls, each named by its object name.
#include "settings/OptionFormPages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QVBoxLayout>

#include <tuple>

namespace option {
namespace {

// The bytes are read as UTF-8 explicitly, so the Japanese captions come out right only while the
// compiler stores these literals as UTF-8.
QString U(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Both pointers are borrowed: the tab control owns the widget and the widget owns its layout, so a
// Page can be copied or overwritten without freeing anything.
struct Page {
    QWidget* widget;
    QVBoxLayout* layout;
};

// addTab takes ownership of the page and gives it the next index, so the order of the calls is the
// page number. kNovelPage, kKoukandoPage and kSelectPage, and the 0-13 range of the stored page,
// count on that order.
Page AddPage(QTabWidget* pages, const char* name, const char* caption) {
    auto* w = new QWidget;
    w->setObjectName(name);
    auto* layout = new QVBoxLayout(w);
    pages->addTab(w, U(caption));
    return {w, layout};
}

// Plain text keeps Qt from guessing the format: a text that looks like markup, such as one with
// angle brackets, is shown as it stands.
QLabel* NamedLabel(const char* name, const QString& text = QString()) {
    auto* l = new QLabel(text);
    l->setObjectName(name);
    l->setTextFormat(Qt::PlainText);
    return l;
}

QCheckBox* NamedCheck(const char* name, const char* caption) {
    auto* c = new QCheckBox(U(caption));
    c->setObjectName(name);
    return c;
}

QRadioButton* NamedRadio(const char* name, const char* caption) {
    auto* r = new QRadioButton(U(caption));
    r->setObjectName(name);
    return r;
}

// Rows get their index from their place in the list, starting at 0. Without rows the list starts
// empty, as for the character, guide, screen mode and sound device lists below.
QComboBox* NamedCombo(const char* name, std::initializer_list<const char*> rows = {}) {
    auto* c = new QComboBox;
    c->setObjectName(name);
    for (const char* row : rows)
        c->addItem(U(row));
    return c;
}

// A bar with the captions of its ends and, when named, the label of its position beside it.
QSlider* AddBar(QVBoxLayout* layout, const char* name, int min, int max, const char* caption,
                const char* left = "", const char* right = "", const char* label = nullptr) {
    auto* row = new QHBoxLayout;
    // An empty string means no label at this place, so the texts must not be null; only the
    // position label uses null for "none".
    if (caption[0])
        row->addWidget(new QLabel(U(caption)));
    if (left[0])
        row->addWidget(new QLabel(U(left)));
    auto* bar = new QSlider(Qt::Horizontal);
    bar->setObjectName(name);
    bar->setRange(min, max);
    // The stretch of 1 gives the bar the width that the captions leave over.
    row->addWidget(bar, 1);
    if (right[0])
        row->addWidget(new QLabel(U(right)));
    // "0" matches the bar's first position, since each bar here starts at 0. Nothing here connects
    // the two, so the label does not follow the bar by itself.
    if (label)
        row->addWidget(NamedLabel(label, QStringLiteral("0")));
    // The row and its widgets have no parent until this call hands them to the page's or group's
    // layout.
    layout->addLayout(row);
    return bar;
}

// The QVBoxLayout constructor installs the layout on the box, which then owns it; GroupLayout
// fetches it back when controls are added.
QGroupBox* AddGroup(QVBoxLayout* layout, const char* name, const char* caption) {
    auto* g = new QGroupBox(U(caption));
    g->setObjectName(name);
    new QVBoxLayout(g);
    layout->addWidget(g);
    return g;
}

// The cast is unchecked and holds only for boxes made by AddGroup, which get a QVBoxLayout.
// Another layout type there would make this undefined behaviour.
QVBoxLayout* GroupLayout(QGroupBox* g) {
    return static_cast<QVBoxLayout*>(g->layout());
}

} // namespace

QPushButton* NamedButton(const char* name, const char* caption) {
    auto* b = new QPushButton(U(caption));
    b->setObjectName(name);
    // Inside a QDialog a push button is auto-default from the start, so Enter in a line edit could
    // press one of them.
    b->setAutoDefault(false);
    return b;
}

// Fills the tabs from index 0 (TsMessage) to 13 (TsSystem), reusing p for the page in hand. It
// only creates controls: no values are set and no signals connected, so the object names are the
// link to the handlers. Renaming a control breaks its lookup without a compile error.
void BuildOptionPages(QTabWidget* pages) {
    Page p = AddPage(pages, "TsMessage", "メッセージ");
    AddBar(p.layout, "TbMsgSpeed", 0, 15, "", "最速", "遅い");
    p.layout->addWidget(NamedCheck("CbReaded", "既読ならメッセージの明るさを変更する"));
    AddBar(p.layout, "TbReaded", 0, 255, "", "", "", "LbReaded");
    AddBar(p.layout, "TbReaded2", 0, 255, "縁", "", "", "LbReaded2");
    // Both tuples deduce to the same type of four const char*, which the braced list needs; an
    // entry of another shape would not compile.
    for (auto [group, edit, button, caption] :
         {std::tuple{"GBoxName", "EdName", "BtName", "名前"},
          std::tuple{"GBoxFamily", "EdFamily", "BtFamily", "名字"}}) {
        QGroupBox* g = AddGroup(p.layout, group, caption);
        auto* row = new QHBoxLayout;
        auto* e = new QLineEdit;
        e->setObjectName(edit);
        // Read-only stops typing but not setText, so the shown name can still be changed by code
        // after the button's dialog.
        e->setReadOnly(true);
        row->addWidget(e, 1);
        row->addWidget(NamedButton(button, "変更"));
        GroupLayout(g)->addLayout(row);
    }
    {
        auto* row = new QHBoxLayout;
        row->addWidget(NamedButton("BtFont", "フォントの変更"));
        row->addWidget(new QLabel(U("※サイズの変更は出来ません")));
        p.layout->addLayout(row);
    }
    // The stretch at the end of a page takes the spare height and keeps the controls together at
    // the top.
    p.layout->addStretch();

    // The page has no controls but must stay: it holds index 1 (kNovelPage), and without it every
    // later page would move down by one.
    p = AddPage(pages, "TsNovel", "ノベル");
    p.layout->addStretch();

    p = AddPage(pages, "TsKoukando", "好感度");
    AddBar(p.layout, "TbKoAlpha", 0, 255, "透明度", "", "", "LbKoAlpha");
    p.layout->addStretch();

    p = AddPage(pages, "TsSkip", "スキップ");
    // The captions put position 255 at one second here and at five seconds on the auto page,
    // though both bars have the same 0-255 range.
    AddBar(p.layout, "TbSkipWait2", 0, 255, "", "０秒", "１秒");
    p.layout->addWidget(NamedCheck("CbSkipCancel2", "バックログを開いたら解除する"));
    p.layout->addWidget(NamedCheck("CbSkipUnread2", "未読の文章で止める"));
    p.layout->addStretch();

    p = AddPage(pages, "TsAuto", "自動再生");
    AddBar(p.layout, "TbSkipWait", 0, 255, "", "０秒", "５秒");
    p.layout->addWidget(NamedCheck("CbSkipVoice", "音声を再生しない"));
    p.layout->addWidget(NamedCheck("CbSkipEffect", "画面効果を省略する"));
    p.layout->addWidget(NamedCheck("CbSkipCancel", "バックログを開いたら解除する"));
    p.layout->addWidget(NamedCheck("CbSkipUnread", "未読の文章で止める"));
    p.layout->addStretch();

    // Another page without controls that keeps its number, 5 (kSelectPage).
    p = AddPage(pages, "TsSelect", "選択肢");
    p.layout->addStretch();

    p = AddPage(pages, "TsWindow", "ウィンドウ");
    AddBar(p.layout, "TbAlpha", 0, 255, "透明度", "", "", "LbAlpha");
    p.layout->addWidget(NamedCheck("CbWindowBlack", "黒で塗りつぶす"));
    p.layout->addWidget(NamedCheck("CbGuideMsg", "アイコンの説明を表示する"));
    p.layout->addStretch();

    p = AddPage(pages, "TsSound", "サウンド");
    // Each sound kind gets its switch above a bar of 0-255, the range that the Volume settings
    // accept.
    for (auto [check, caption, bar, label] : {std::tuple{"CbBgmOn", "音楽", "TbBgm", "LbBgm"},
                                              std::tuple{"CbSeOn", "ＳＥ", "TbSe", "LbSe"},
                                              std::tuple{"CbVoOn", "音声", "TbVoice", "LbVoice"}}) {
        p.layout->addWidget(NamedCheck(check, caption));
        AddBar(p.layout, bar, 0, 255, "", "", "", label);
    }
    {
        QGroupBox* g = AddGroup(p.layout, "GBoxChrVo", "キャラごとの音声再生");
        auto* row = new QHBoxLayout;
        row->addWidget(NamedCombo("CBoxChrVoice"), 1);
        row->addWidget(NamedCheck("CbChrVoice", "音声再生する"));
        GroupLayout(g)->addLayout(row);
        AddBar(GroupLayout(g), "TbChrVol", 0, 255, "", "", "", "LbChrVol");
        GroupLayout(g)->addWidget(NamedButton("BtChrTest", "テスト再生"));
    }
    p.layout->addStretch();

    p = AddPage(pages, "TsSound2", "サウンド２");
    p.layout->addWidget(NamedCheck("CbBgmDown", "低下させる"));
    // Eleven positions, 0 to 10, the range that Settings.cpp accepts for BgmDownRate.
    AddBar(p.layout, "TbBgmDownRate", 0, 10, "", "", "", "LbBgmDownRate");
    p.layout->addWidget(NamedCheck("CbNextVoice", "次の音声まで再生を続ける"));
    p.layout->addWidget(NamedCheck("CbAllBgm", "音楽を一度に読み込む"));
    {
        QGroupBox* g = AddGroup(p.layout, "GBoxVoiceGuide", "アイコンの説明");
        GroupLayout(g)->addWidget(NamedCheck("CbGuide", "有効"));
        auto* row = new QHBoxLayout;
        row->addWidget(NamedCombo("CBoxGuide"), 1);
        row->addWidget(NamedButton("BtGuide", "テスト再生"));
        GroupLayout(g)->addLayout(row);
    }
    p.layout->addStretch();

    p = AddPage(pages, "TsSaveLoad", "セーブ・ロード");
    p.layout->addWidget(NamedCheck("CbOverWriteCheck", "上書きする前に確認する"));
    p.layout->addStretch();

    p = AddPage(pages, "TsUi", "ＵＩ");
    p.layout->addWidget(NamedCheck("CbContext", "右クリックでメニューを開く"));
    p.layout->addWidget(NamedCheck("CbEffCancel", "クリックで画面効果を終える"));
    p.layout->addWidget(NamedCheck("CbWaitCancel", "クリックで待ちを終える"));
    p.layout->addWidget(NamedCheck("CbNoActive", "非アクティブでも動作する"));
    {
        // Radio buttons with the same parent exclude one another, so the box also bounds the
        // choice between the two cursors.
        QGroupBox* g = AddGroup(p.layout, "GBoxMouse", "マウスカーソル");
        auto* row = new QHBoxLayout;
        row->addWidget(NamedRadio("RbMouseNormal", "標準"));
        row->addWidget(NamedRadio("RbMouseUser", "指定"));
        GroupLayout(g)->addLayout(row);
        auto* file = new QHBoxLayout;
        auto* e = new QLineEdit;
        e->setObjectName("EdMouseName");
        file->addWidget(e, 1);
        file->addWidget(NamedButton("BtMouseSelect", "参照"));
        GroupLayout(g)->addLayout(file);
    }
    {
        // The left column chooses a key or wheel action and the right one its meaning. The row
        // order on the left must stay as KeyMeaning (0-2) and WheelMeaning (0-1) number it; the
        // two meanings on the right fit the settings' range of 0-1.
        auto* grid = new QGridLayout;
        grid->addWidget(NamedCombo("CBoxKeyName", {"[スペース]キー", "[Enter]キー", "[Esc]キー"}),
                        0, 0);
        grid->addWidget(NamedCombo("CBoxKeyDef", {"決定／次へ", "キャンセル／閉じる"}), 0, 1);
        grid->addWidget(NamedCombo("CBoxWheelName", {"[ホイール]上下", "[Shift]+[ホイール]上下"}),
                        1, 0);
        grid->addWidget(NamedCombo("CBoxWheelDef", {"ログ機能", "全体ボリューム"}), 1, 1);
        p.layout->addLayout(grid);
    }
    p.layout->addStretch();

    p = AddPage(pages, "TsBackLog", "バックログ");
    AddBar(p.layout, "TbBackLogLumi", 0, 255, "", "暗い", "明るい");
    p.layout->addWidget(NamedCheck("CbLogOld", "古い文章も画面に表示する"));
    p.layout->addWidget(NamedCheck("CbLogCg", "画像も戻す"));
    p.layout->addWidget(NamedCheck("CbLogBgm", "音楽と効果音も戻す"));
    p.layout->addWidget(NamedCheck("CbLogVoice", "音声を自動で再生する"));
    p.layout->addWidget(NamedCheck("CbLogExit", "表示中の文章から再開する"));
    p.layout->addStretch();

    p = AddPage(pages, "TsOther", "その他");
    AddBar(p.layout, "TbFade", 0, 11, "", "最速", "遅い");
    p.layout->addStretch();

    p = AddPage(pages, "TsSystem", "システム");
    {
        // The group boxes keep this page's radio sets apart: with one common parent the five rates
        // and the three movie choices would form a single set with one button on.
        QGroupBox* g = AddGroup(p.layout, "GBoxFPS", "画面更新のしきい値");
        auto* row = new QHBoxLayout;
        row->addWidget(NamedRadio("RbFpsKey", "キー待ち"));
        row->addWidget(NamedRadio("RbFps15", "15"));
        row->addWidget(NamedRadio("RbFps30", "30"));
        row->addWidget(NamedRadio("RbFps60", "60"));
        row->addWidget(NamedRadio("RbFpsNo", "なし"));
        GroupLayout(g)->addLayout(row);
    }
    {
        QGroupBox* g = AddGroup(p.layout, "GBoxWide", "全画面");
        GroupLayout(g)->addWidget(NamedCombo("CBoxWide"));
        // Three rows, as many as the values 0-2 that DisplayFullType accepts.
        QComboBox* type =
            NamedCombo("CBoxFullType", {"実サイズ", "拡大（縦横比維持）", "拡大（全体に拡大）"});
        GroupLayout(g)->addWidget(type);
        GroupLayout(g)->addWidget(
            new QLabel(U("※変更を有効にするにはウィンドウモードにしてから全画面にして下さい")));
    }
    {
        QGroupBox* g = AddGroup(p.layout, "GBoxMovie", "ムービー");
        auto* row = new QHBoxLayout;
        row->addWidget(NamedRadio("RbMovie0", "なし"));
        row->addWidget(NamedRadio("RbMovie1", "DirectShow"));
        row->addWidget(NamedRadio("RbMovie2", "MCI"));
        GroupLayout(g)->addLayout(row);
    }
    {
        QGroupBox* g = AddGroup(p.layout, "GBoxSound", "サウンド");
        GroupLayout(g)->addWidget(NamedCombo("CBoxSound"));
        GroupLayout(g)->addWidget(new QLabel(U("※変更を有効にするにはゲームを再起動して下さい")));
        GroupLayout(g)->addWidget(new QLabel(U("※ムービーはWindowsの設定に従います")));
    }
    p.layout->addStretch();
}

} // namespace option
