// Building the main window's menus, its panel above the document area and its tool bar below.
#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/fonts.h"
#include "app/form_style.h"
#include "app/mainform.h"
#include "app/measure_tools.h"
#include "app/messages.h"
#include "app/status_field.h"
#include "app/tool_images.h"
#include "app/widgets.h"
#include "drawing/tools.h"

namespace rv {

namespace {

const QColor kRed(255, 0, 0);
const QColor kGreen(0, 128, 0);
const QColor kTeal(0, 128, 128);
// The grey the document area is painted with in BuildClientArea.
const QColor kAppWorkSpace(171, 171, 171);

}  // namespace

// Two helper lambdas build the bar. item names each action, sets its status tip (delivered to
// event() as a StatusTip and shown in the hint line) and runs the member handler through
// RunGuarded. menu names the menu, and names its menu action as the name plus "Action".
void TMainForm::BuildMenus() {
  QMenuBar* bar = menuBar();
  bar->setObjectName("MainMenu1");
  auto item = [this](QMenu* menu, const char* name, const char* caption, const char* hint,
                     void (TMainForm::*handler)()) {
    QAction* a = menu->addAction(U(caption));
    a->setObjectName(name);
    a->setStatusTip(U(hint));
    // The member-function pointer is captured by value; inside the guarded call it is invoked on
    // this.
    connect(a, &QAction::triggered, this, [this, handler] { RunGuarded([&] { (this->*handler)(); }); });
    return a;
  };
  auto menu = [bar](const char* name, const char* caption, const char* hint) {
    QMenu* m = bar->addMenu(U(caption));
    m->setObjectName(name);
    m->menuAction()->setObjectName(QString::fromUtf8(name) + "Action");
    m->menuAction()->setStatusTip(U(hint));
    return m;
  };

  // Each menu and item is stored in a member of the same name. Separators are named N1 and N2.
  File1 = menu("File1", "ﾌｧｲﾙ(&F)", "ﾌｧｲﾙ操作に関するｺﾏﾝﾄﾞ");
  FileNewItem = item(File1, "FileNewItem", "新規作成(&N)", "新規ﾌｧｲﾙの作成",
                     &TMainForm::FileNewItemClick);
  FileOpenItem = item(File1, "FileOpenItem", "開く(&O)", "既存のﾌｧｲﾙを開く",
                      &TMainForm::FileOpenItemClick);
  FileCloseItem = item(File1, "FileCloseItem", "閉じる(&C)", "ﾌｧｲﾙを閉じる",
                       &TMainForm::FileCloseItemClick);
  FileSaveItem = item(File1, "FileSaveItem", "上書き保存(&S)",
                      "直前に描画した図を上書き保存します。", &TMainForm::FileSaveItemClick);
  FileSaveAsItem = item(File1, "FileSaveAsItem", "名前を付けて保存(&A)...",
                        "直前に描画した図に名前を付けて保存します。",
                        &TMainForm::FileSaveAsItemClick);
  Print1 = item(File1, "Print1", "印刷", "印刷します。", &TMainForm::Print1Click);
  ReopenClosedItem = item(File1, "ReopenClosedItem", "閉じた図を開く(&R)...",
                          "閉じたｳｨﾝﾄﾞｳの図をもう一度開きます。", &TMainForm::ReopenClosedItemClick);
  File1->addSeparator()->setObjectName("N1");
  FileExitItem = item(File1, "FileExitItem", "終了(&X)", "ｱﾌﾟﾘｹｰｼｮﾝの終了",
                      &TMainForm::FileExitItemClick);

  // An empty hint: hovering this title sets the hint line to empty.
  Edit1 = menu("Edit1", "編集(&E)", "");
  CopyItem = item(Edit1, "CopyItem", "ｺﾋﾟｰ(&C)", "直前に描画した図をｸﾘｯﾌﾟﾎﾞｰﾄﾞへｺﾋﾟｰ",
                  &TMainForm::CopyItemClick);
  PasteItem = item(Edit1, "PasteItem", "貼り付け(&P)", "ｸﾘｯﾌﾟﾎﾞｰﾄﾞの画像を新しいｳｨﾝﾄﾞｳへ貼り付け",
                   &TMainForm::PasteItemClick);

  View1 = menu("View1", "表示(&V)", "表示と計測に関するｺﾏﾝﾄﾞ");
  ViewScaleItem = item(View1, "ViewScaleItem", "縮尺(&S)...",
                       "1 ピクセルが実際の何 mm にあたるかを決めます。",
                       &TMainForm::ViewScaleItemClick);
  ViewGridItem = item(View1, "ViewGridItem", "グリッド(&G)",
                      "910 mm（半間）ごとの点線を図の上に表示します。",
                      &TMainForm::ViewGridItemClick);
  ViewSnapItem = item(View1, "ViewSnapItem", "グリッドに合わせる(&A)",
                      "図形の始点と終点をグリッドの交点に合わせます。",
                      &TMainForm::ViewSnapItemClick);
  ViewLabelRoomsItem = item(View1, "ViewLabelRoomsItem", "部屋の帖数を書き込む(&J)",
                            "閉じた部屋すべての中に帖数を書き込みます。",
                            &TMainForm::ViewLabelRoomsItemClick);
  View1->addSeparator()->setObjectName("N2");
  ViewZoomInItem = item(View1, "ViewZoomInItem", "拡大(&I)", "図を拡大して表示します。",
                        &TMainForm::ViewZoomInItemClick);
  ViewZoomOutItem = item(View1, "ViewZoomOutItem", "縮小(&O)", "図を縮小して表示します。",
                         &TMainForm::ViewZoomOutItemClick);
  ViewActualSizeItem = item(View1, "ViewActualSizeItem", "100%(&0)",
                            "図を実際の大きさ (100 %) で表示します。",
                            &TMainForm::ViewActualSizeItemClick);
  ViewFitItem = item(View1, "ViewFitItem", "ウィンドウに合わせる(&F)",
                     "図の全体がウィンドウに収まる大きさで表示します。",
                     &TMainForm::ViewFitItemClick);

  Window1 = menu("Window1", "ｳｨﾝﾄﾞｳ(&W)", "ｳｨﾝﾄﾞｳ操作に関するｺﾏﾝﾄﾞ");
  WindowCascadeItem = item(Window1, "WindowCascadeItem", "重ねて表示(&C)",
                           "ｳｨﾝﾄﾞｳを重なりあうように並べ直す",
                           &TMainForm::WindowCascadeItemClick);
  WindowTileItem = item(Window1, "WindowTileItem", "ならべて表示(&T)",
                        "ｳｨﾝﾄﾞｳを重ならないように並べ直す", &TMainForm::WindowTileItemClick);
  WindowArrangeItem = item(Window1, "WindowArrangeItem", "ｱｲｺﾝの整列(&A)",
                           "すべてのｱｲｺﾝをｳｨﾝﾄﾞｳの下に並べ直す",
                           &TMainForm::WindowArrangeItemClick);
  WindowMinimizeItem = item(Window1, "WindowMinimizeItem", "すべてをｱｲｺﾝ化(&M)",
                            "すべてのｳｨﾝﾄﾞｳをｱｲｺﾝ状態にする",
                            &TMainForm::WindowMinimizeItemClick);
  // The window list is rebuilt on each opening, so it reflects the windows and the active one at
  // that moment.
  connect(Window1, &QMenu::aboutToShow, this, &TMainForm::RebuildWindowList);

  Help1 = menu("Help1", "ﾍﾙﾌﾟ(&H)", "ﾄﾋﾟｯｸの検索");
  HelpAboutItem = item(Help1, "HelpAboutItem", "ﾊﾞｰｼﾞｮﾝ情報(&A)", "",
                       &TMainForm::HelpAboutItemClick);

  // Highlighting a menu title shows its hint like an item does.
  connect(bar, &QMenuBar::hovered, this,
          [this](QAction* a) { SetApplicationHint(a ? a->statusTip() : QString()); });
}

// The panel above the document area, the area itself and the tool bar below it.
void TMainForm::BuildClientArea() {
  // A zero-margin, zero-spacing column: the panel on top, the document area in the middle, the
  // tool bar at the bottom.
  auto* central = new QWidget(this);
  auto* column = new QVBoxLayout(central);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  // BuildSpeedPanel and BuildToolBar create SpeedPanel and ToolBar1, so both must run before the
  // addWidget calls below.
  BuildSpeedPanel(central);
  // mdi_area_ is created here; DocumentWindows and CreateChildWindow use it, so no document window
  // can be made before this runs.
  mdi_area_ = new TMdiArea(central);
  mdi_area_->setObjectName("MdiArea");
  mdi_area_->setBackground(kAppWorkSpace);
  // Windows pushed past the edge stay reachable.
  mdi_area_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  mdi_area_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  BuildToolBar(central);
  column->addWidget(SpeedPanel);
  // Stretch 1 gives the document area all the height the fixed-height panel and bar leave.
  column->addWidget(mdi_area_, 1);
  column->addWidget(ToolBar1);
  setCentralWidget(central);
}

// StatusLine takes all spare width with stretch 1. StatusReadout is a permanent widget on the
// right, so temporary status messages do not cover it.
void TMainForm::BuildStatusBar() {
  StatusBar = new QStatusBar(this);
  StatusBar->setObjectName("StatusBar");
  StatusBar->setFixedHeight(19);
  StatusBar->setSizeGripEnabled(true);
  StatusLine = new QLabel(StatusBar);
  StatusLine->setObjectName("StatusLine");
  StatusBar->addWidget(StatusLine, 1);
  StatusReadout = new TStatusField(StatusBar);
  StatusBar->addPermanentWidget(StatusReadout);
  setStatusBar(StatusBar);
}

// A 57 px panel with no layout: every control is placed at fixed pixel positions.
void TMainForm::BuildSpeedPanel(QWidget* parent) {
  SpeedPanel = new QFrame(parent);
  SpeedPanel->setObjectName("SpeedPanel");
  SpeedPanel->setFrameStyle(QFrame::Panel | QFrame::Raised);
  SpeedPanel->setLineWidth(1);
  SpeedPanel->setFixedHeight(57);

  StaticText1 = new TStaticText(U("元に戻す"), SpeedPanel);
  StaticText1->setObjectName("StaticText1");
  StaticText1->setGeometry(16, 8, 113, 25);
  {
    QFont f = ProgramFont(19);
    f.setBold(true);
    StaticText1->setFont(f);
    QPalette pal = StaticText1->palette();
    pal.setColor(QPalette::Window, kTeal);
    StaticText1->setPalette(pal);
    SetTextColor(StaticText1, kRed);
  }
  StaticText1->setCursor(Qt::PointingHandCursor);
  // Starts disabled; SetUndoEnabled turns it on when the engine allows.
  StaticText1->setEnabled(false);
  SetHint(StaticText1, U("１アクション前の状態に戻します。"), true);
  connect(StaticText1, &TStaticText::clicked, this,
          [this] { RunGuarded([&] { StaticText1Click(); }); });

  // Filled by SetPointerReadout, which resizes it after each text change.
  Label4 = new QLabel(SpeedPanel);
  Label4->setObjectName("Label4");
  Label4->move(136, 13);
  // Empty until the pointer moves, and sized then. Left to size itself when shown, it would
  // load its font at start only to measure nothing.
  Label4->resize(0, 0);
  Label4->setFont(ProgramFont(16));
  SetTextColor(Label4, kRed);

  SpeedButton1 = new QToolButton(SpeedPanel);
  SpeedButton1->setObjectName("SpeedButton1");
  SpeedButton1->setText(U("畳"));
  SpeedButton1->setGeometry(256, 8, 33, 25);
  SpeedButton1->setFont(ProgramFont(19));
  SetTextColor(SpeedButton1, kGreen);
  SpeedButton1->setCursor(Qt::PointingHandCursor);
  // Disabled until the engine calls SetTatamiEnabled.
  SpeedButton1->setEnabled(false);
  SetHint(SpeedButton1, U("直前に描いた間取り枠と矩形内に畳を描画します。"), true);
  connect(SpeedButton1, &QToolButton::clicked, this,
          [this] { RunGuarded([&] { SpeedButton1Click(); }); });

  RadioGroup1 = new QGroupBox(U("畳数"), SpeedPanel);
  RadioGroup1->setObjectName("RadioGroup1");
  RadioGroup1->setGeometry(296, 7, 145, 47);
  SetHint(RadioGroup1, U("描画する畳の数を選択してください。"), true);
  // Small indicators so that four columns fit the narrow box.
  // The caption sits on the frame line, as in a classic radio group.
  RadioGroup1->setStyleSheet(QStringLiteral(
      "QGroupBox { border: 1px solid #a0a0a0; margin-top: 6px; }"
      "QGroupBox::title { subcontrol-origin: margin; left: 7px; padding: 0 2px; }"
      "QRadioButton { spacing: 2px; } QRadioButton::indicator { width: 10px; height: 10px; }"));
  RadioGroup1Items = new QButtonGroup(RadioGroup1);
  {
    const char* items[] = {"3", "4.5", "6", "7.5", "8", "10", "12"};
    // Four columns filled top to bottom, two items to a column.
    const int colWidth = (145 - 8) / 4;
    for (int i = 0; i < 7; ++i) {
      auto* rb = new QRadioButton(U(items[i]), RadioGroup1);
      rb->setObjectName(QStringLiteral("RadioGroup1Item%1").arg(i));
      rb->setGeometry(5 + (i / 2) * colWidth, 14 + (i % 2) * 15, colWidth, 15);
      // Each button's id equals its index in items, so the checked id maps straight back to a
      // value.
      RadioGroup1Items->addButton(rb, i);
    }
    // The third item, "6", is the starting choice.
    RadioGroup1Items->button(2)->setChecked(true);
  }

  BitBtn1 = new QPushButton(U("文字"), SpeedPanel);
  BitBtn1->setObjectName("BitBtn1");
  BitBtn1->setGeometry(456, 5, 75, 25);
  BitBtn1->setCursor(Qt::PointingHandCursor);
  SetHint(BitBtn1, U("任意の位置に下の文字を描画します。"), true);
  connect(BitBtn1, &QPushButton::clicked, this, [this] { RunGuarded([&] { BitBtn1Click(); }); });

  BitBtn2 = new QPushButton(U("フォント"), SpeedPanel);
  BitBtn2->setObjectName("BitBtn2");
  BitBtn2->setGeometry(536, 5, 75, 25);
  BitBtn2->setCursor(Qt::PointingHandCursor);
  BitBtn2->setEnabled(false);
  SetHint(BitBtn2, U("文字フォントを変更します。"), true);
  connect(BitBtn2, &QPushButton::clicked, this, [this] { RunGuarded([&] { BitBtn2Click(); }); });

  ComboBox2 = new QComboBox(SpeedPanel);
  ComboBox2->setObjectName("ComboBox2");
  ComboBox2->setEditable(true);
  // With no completer and NoInsert, typed text is neither completed nor added to the list.
  ComboBox2->setCompleter(nullptr);
  ComboBox2->setInsertPolicy(QComboBox::NoInsert);
  ComboBox2->setMaxVisibleItems(8);
  for (const char* s : {"和室", "洋室", "仏間", "納戸", "押入", "LDK", "3畳", "4.5畳", "6畳",
                        "7.5畳", "8畳", "10畳", "12畳", "バス", "浴室", "トイレ", "便所",
                        "ガレージ", "車庫", "ガーデン", "庭園", "エントランス", "玄関",
                        "ベランダ", "クローゼット", "", ""}) {
    ComboBox2->addItem(U(s));
  }
  // No item is selected, so the edit line holds the prompt text. For an editable combo,
  // currentText returns that line, so TextSource yields the prompt until the user changes it.
  ComboBox2->setCurrentIndex(-1);
  ComboBox2->setEditText(U("文字を入力してください。"));
  ComboBox2->setGeometry(456, 32, 153, 21);
  // textEdited fires only on the user's typing, not on setEditText, so the prompt set above
  // triggers nothing.
  connect(ComboBox2->lineEdit(), &QLineEdit::textEdited, this,
          [this] { RunGuarded([&] { ComboBox2Change(); }); });
  // Picking an item runs Click first and then Change, each in its own guarded call.
  connect(ComboBox2, &QComboBox::activated, this, [this] {
    RunGuarded([&] { ComboBox2Click(); });
    RunGuarded([&] { ComboBox2Change(); });
  });

  Label5 = new QLabel(SpeedPanel);
  Label5->setObjectName("Label5");
  Label5->move(16, 40);
  Label5->setFont(ProgramFont(12));
  SetTextColor(Label5, kRed);
}

// A 35 px bar with no layout. Its buttons sit at fixed left positions from ToolButtons().
void TMainForm::BuildToolBar(QWidget* parent) {
  ToolBar1 = new QFrame(parent);
  ToolBar1->setObjectName("ToolBar1");
  ToolBar1->setFixedHeight(35);
  ToolBar1->setCursor(Qt::PointingHandCursor);
  // The etched edge along the top, as the bar's only border.
  auto* edge = new QFrame(ToolBar1);
  edge->setFrameStyle(QFrame::HLine | QFrame::Sunken);
  // 4000 px wide so the line spans any bar width; the parent clips the rest.
  edge->setGeometry(0, 0, 4000, 2);

  constexpr int kTop = 2;  // below the edge
  constexpr int kButtonHeight = 30;
  ToolButtonGroup = new QButtonGroup(ToolBar1);
  // Exclusive: one tool is checked at a time, including the measure buttons added to the same
  // group below.
  ToolButtonGroup->setExclusive(true);
  for (const ToolButtonInfo& info : ToolButtons()) {
    auto* b = new QToolButton(ToolBar1);
    b->setObjectName(info.name);
    b->setCheckable(true);
    b->setIcon(ToolIcon(info.image));
    b->setIconSize(QSize(16, 16));
    b->setToolButtonStyle(Qt::ToolButtonIconOnly);
    b->setGeometry(info.left, kTop, info.width, kButtonHeight);
    // The tool buttons never take keyboard focus when clicked.
    b->setFocusPolicy(Qt::NoFocus);
    SetHint(b, U(info.hint), false);
    ToolButtonGroup->addButton(b);
    const char* name = info.name;
    // Each click passes the button's own name to SelectToolButton.
    connect(b, &QToolButton::clicked, this, [this, name] {
      RunGuarded([&] { SelectToolButton(name); });
    });
  }
  // The first tool starts checked, looked up by its object name.
  ToolButton("ToolButton1")->setChecked(true);

  // Makes a frame of the given width with a 2 px sunken line at its centre. Width 24 puts the line
  // at x = 11.
  auto separator = [this](const char* name, int left, int width) {
    auto* s = new QFrame(ToolBar1);
    s->setObjectName(name);
    s->setGeometry(left, kTop, width, kButtonHeight);
    auto* line = new QFrame(s);
    line->setFrameStyle(QFrame::VLine | QFrame::Sunken);
    line->setGeometry(width / 2 - 1, 2, 2, kButtonHeight - 4);
  };
  separator("ToolButton12", 322, 24);

  ComboBox1 = new QComboBox(ToolBar1);
  ComboBox1->setObjectName("ComboBox1");
  ComboBox1->setEditable(true);
  ComboBox1->setCompleter(nullptr);
  ComboBox1->setInsertPolicy(QComboBox::NoInsert);
  for (const char* s : kSizeBoxItems) ComboBox1->addItem(U(s));
  // Selects the seventh size, then shows kSizeBoxDefault as the text.
  ComboBox1->setCurrentIndex(6);
  ComboBox1->setEditText(U(kSizeBoxDefault));
  ComboBox1->setGeometry(392, 7, 42, 20);
  SetHint(ComboBox1, U("消しゴムと任意サイズの直線の大きさを決めます。"), false);
  connect(ComboBox1->lineEdit(), &QLineEdit::textEdited, this,
          [this] { RunGuarded([&] { ComboBox1Change(); }); });
  // Same order as ComboBox2: Click first, then Change.
  connect(ComboBox1, &QComboBox::activated, this, [this] {
    RunGuarded([&] { ComboBox1Click(); });
    RunGuarded([&] { ComboBox1Change(); });
  });

  separator("ToolButton18", 434, 16);

  Panel3 = new TClickPanel(ToolBar1);
  Panel3->setObjectName("Panel3");
  Panel3->setGeometry(450, kTop, 30, 30);
  // Panel4 is a child of Panel3. Each panel connects its own clicked signal to its own handler.
  Panel4 = new TClickPanel(Panel3);
  Panel4->setObjectName("Panel4");
  Panel4->setGeometry(6, 7, 25, 25);
  connect(Panel3, &TClickPanel::clicked, this, [this] { RunGuarded([&] { Panel3Click(); }); });
  connect(Panel4, &TClickPanel::clicked, this, [this] { RunGuarded([&] { Panel4Click(); }); });

  separator("ToolButton13", 480, 8);

  ColorGrid1 = new TColorGrid(ToolBar1);
  ColorGrid1->setObjectName("ColorGrid1");
  ColorGrid1->setGeometry(488, kTop, 184, 30);
  SetHint(ColorGrid1,
          U("図形の内部を指定された色で塗りつぶしますマウスボタンの左右を使い分けてください。"),
          false);
  connect(ColorGrid1, &TColorGrid::changed, this,
          [this] { RunGuarded([&] { ColorGrid1Change(); }); });
  connect(ColorGrid1, &TColorGrid::clicked, this,
          [this] { RunGuarded([&] { ColorGrid1Click(); }); });

  // The measure tools, after the grid so that the classic buttons keep their places.
  separator("ToolButton22", kMeasureSeparatorLeft, kMeasureSeparatorWidth);
  // Both measure buttons are added to ToolButtonGroup, so choosing one unchecks the drawing tools.
  // Each button gets its own handler.
  for (auto [tool, handler] : {std::pair{MeasureTool::Area, &TMainForm::ToolButton23Click},
                               std::pair{MeasureTool::Dimension, &TMainForm::ToolButton24Click}}) {
    QToolButton* b = AddMeasureToolButton(ToolBar1, ToolButtonGroup, tool, kTop, kButtonHeight);
    connect(b, &QToolButton::clicked, this,
            [this, handler] { RunGuarded([&] { (this->*handler)(); }); });
  }
}

// Searches only ToolBar1's direct children and returns nullptr when no button has that name.
QToolButton* TMainForm::ToolButton(const char* name) const {
  return ToolBar1->findChild<QToolButton*>(QString::fromUtf8(name), Qt::FindDirectChildrenOnly);
}

}  // namespace rv
