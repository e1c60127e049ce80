#include "app/accessibility.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QButtonGroup>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSizeGrip>
#include <QStatusBar>
#include <QToolButton>
#include <array>

#include "app/aboutbox.h"
#include "app/form_style.h"
#include "app/mainform.h"
#include "app/widgets.h"
#include "documents/surface_view.h"
#include "drawing/tools.h"

namespace rv {

namespace {

struct ToolName {
  const char* button;
  const char* name;
};

// Short enough to be read at every move along the tool bar, yet telling the two doors, toilets
// and cars apart. The doors as their images show them: door A hinged on the left, door B on
// the right (for a drag down to the right).
constexpr ToolName kToolNames[] = {
    {"ToolButton1", "間取枠"},         {"ToolButton6", "矩形"},
    {"ToolButton3", "開き戸"},         {"ToolButton20", "開口部"},
    {"ToolButton4", "便器 (左右方向)"}, {"ToolButton16", "便器 (上下方向)"},
    {"ToolButton2", "細い直線"},       {"ToolButton5", "円・楕円"},
    {"ToolButton7", "角無し矩形"},     {"ToolButton8", "植木"},
    {"ToolButton14", "ドア (左吊り)"},  {"ToolButton19", "ドア (右吊り)"},
    {"ToolButton15", "車 (上下方向)"},  {"ToolButton21", "車 (左右方向)"},
    {"ToolButton11", "消しゴム"},      {"ToolButton10", "任意の太さの直線"},
};

constexpr std::array<const char*, 16> kColorNames = {
    "黒", "暗い赤", "暗い緑", "オリーブ", "紺", "紫", "青緑", "銀色",
    "灰色", "赤", "黄緑", "黄色", "青", "赤紫", "水色", "白"};

// The three lines of text the program writes to: each a fixed name and what it shows now.
struct StatusField {
  const char* object;
  const char* name;
  const char* description;
};
constexpr StatusField kStatusFields[] = {
    {"Label4", "ポインタ位置", "図の上のポインタの位置を表示します。"},
    {"Label5", "ツールの説明", "選んだツールの説明を表示します。"},
    {"StatusLine", "ステータス行", "ヒントと、描いている図形の大きさを表示します。"},
};

const StatusField* StatusFieldOf(const QObject* o) {
  for (const StatusField& f : kStatusFields) {
    if (o->objectName() == QLatin1String(f.object)) return &f;
  }
  return nullptr;
}

// The tool bar's separators and the lines drawn in them and along its edge.
bool IsSeparator(const QFrame* f) {
  const QString n = f->objectName();
  return n == QLatin1String("ToolButton12") || n == QLatin1String("ToolButton18") ||
         n == QLatin1String("ToolButton13") || f->frameShape() == QFrame::HLine ||
         f->frameShape() == QFrame::VLine;
}

const QString kBackgroundAction = QStringLiteral("SetBackground");

// ---- Interfaces ----

// Marks the interfaces of this file among those Qt makes.
struct Ours {
  virtual ~Ours() = default;
};

// A control that reports clicks without being a button (the undo box, the swatches): a button
// with a press action, so that it can be used without a mouse too.
class ClickableAccessible : public QAccessibleWidget {
 public:
  explicit ClickableAccessible(QWidget* w) : QAccessibleWidget(w, QAccessible::Button) {}

  QStringList actionNames() const override {
    return widget()->isEnabled() ? QStringList{pressAction()} : QStringList{};
  }
  void doAction(const QString& name) override {
    if (name == pressAction() && widget()->isEnabled()) {
      QMetaObject::invokeMethod(widget(), "clicked");
    }
  }
};

// A tool button: its tool is picked by its click, which Qt's own press and toggle actions
// for a checkable button would not give.
class ToolButtonAccessible : public QAccessibleWidget, public Ours {
 public:
  explicit ToolButtonAccessible(QAbstractButton* b) : QAccessibleWidget(b, QAccessible::CheckBox) {}

  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.checkable = true;
    s.checked = Button()->isChecked();
    return s;
  }
  QStringList actionNames() const override {
    return Button()->isEnabled() ? QStringList{pressAction(), toggleAction()} : QStringList{};
  }
  void doAction(const QString& name) override {
    if ((name == pressAction() || name == toggleAction()) && Button()->isEnabled()) {
      Button()->click();
    }
  }

 private:
  QAbstractButton* Button() const { return static_cast<QAbstractButton*>(widget()); }
};

// A line the program writes into: the name says which line and what it holds now.
class StatusFieldAccessible : public QAccessibleWidget, public Ours {
 public:
  StatusFieldAccessible(QLabel* label, const StatusField& field)
      : QAccessibleWidget(label, QAccessible::StaticText), field_(field) {}

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name) {
      const QString shown = static_cast<QLabel*>(widget())->text().trimmed();
      const QString name = U(field_.name);
      return shown.isEmpty() ? name : name + U(": ") + shown;
    }
    if (t == QAccessible::Description) return U(field_.description);
    return QAccessibleWidget::text(t);
  }

 private:
  const StatusField& field_;
};

class FixedNameAccessible : public QAccessibleWidget, public Ours {
 public:
  FixedNameAccessible(QWidget* w, QAccessible::Role role, const char* name, const char* description)
      : QAccessibleWidget(w, role), name_(name), description_(description) {}
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name) return U(name_);
    if (t == QAccessible::Description) return U(description_);
    return QAccessibleWidget::text(t);
  }

 private:
  const char* name_;
  const char* description_;
};

// A combo box with a name of its own. Qt names a combo box on this platform by its text and
// leaves the name to a label beside it, which these boxes do not have; the text is the
// value here.
class NamedComboAccessible : public QAccessibleWidget, public Ours {
 public:
  explicit NamedComboAccessible(QComboBox* box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Value) return Box()->currentText();
    return QAccessibleWidget::text(t);
  }
  // The list first, then the text box, as Qt lays out a combo box's children.
  int childCount() const override { return Box()->lineEdit() ? 2 : 1; }
  QAccessibleInterface* child(int index) const override {
    if (index == 0) return QAccessible::queryAccessibleInterface(Box()->view());
    if (index == 1 && Box()->lineEdit()) {
      return QAccessible::queryAccessibleInterface(Box()->lineEdit());
    }
    return nullptr;
  }
  int indexOfChild(const QAccessibleInterface* c) const override {
    if (!c) return -1;
    if (c->object() == Box()->view()) return 0;
    if (Box()->lineEdit() && c->object() == Box()->lineEdit()) return 1;
    return -1;
  }
  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.expandable = true;
    s.expanded = Box()->view()->isVisible();
    s.editable = Box()->isEditable();
    return s;
  }
  QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }
  void doAction(const QString& name) override {
    if (name != showMenuAction() && name != pressAction()) return;
    if (Box()->view()->isVisible()) {
      Box()->hidePopup();
    } else {
      Box()->showPopup();
    }
  }

 private:
  QComboBox* Box() const { return static_cast<QComboBox*>(widget()); }
};

// A drawing surface: named after its document window, described by its picture's size.
class SurfaceAccessible : public QAccessibleWidget {
 public:
  explicit SurfaceAccessible(TSurfaceView* view) : QAccessibleWidget(view, QAccessible::Canvas) {}

  QString text(QAccessible::Text t) const override {
    auto* view = static_cast<TSurfaceView*>(widget());
    if (t == QAccessible::Name) {
      for (QWidget* p = view; p; p = p->parentWidget()) {
        if (auto* w = qobject_cast<QMdiSubWindow*>(p)) return SurfaceName(w->windowTitle());
      }
      return SurfaceName(QString());
    }
    if (t == QAccessible::Description) {
      const std::shared_ptr<Surface>& surface = view->SurfacePtr();
      if (!surface || surface->Picture().Empty()) {
        return U("白紙です。ドラッグして選んだツールで描きます。");
      }
      return U("幅 %1 × 高さ %2 ピクセルの図です。ドラッグして選んだツールで描きます。")
          .arg(surface->Picture().Width())
          .arg(surface->Picture().Height());
    }
    return QAccessibleWidget::text(t);
  }
};

QString CellDescription(const TColorGrid& grid, int cell) {
  QString now;
  const bool fg = grid.ForegroundIndex() == cell;
  const bool bg = grid.BackgroundIndex() == cell;
  if (fg && bg) {
    now = U("いまの前景色と背景色です。");
  } else if (fg) {
    now = U("いまの前景色です。");
  } else if (bg) {
    now = U("いまの背景色です。");
  }
  return now + U("左ボタンで前景色に、右ボタンで背景色に選びます。");
}

// One colour cell of the grid: named by its colour, picked as the foreground colour by its
// press action and as the background colour by the other.
class ColorCellAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
 public:
  ColorCellAccessible(TColorGrid* grid, int cell) : grid_(grid), cell_(cell) {}

  bool isValid() const override { return !grid_.isNull(); }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override {
    return grid_ ? grid_->window()->windowHandle() : nullptr;
  }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QAccessibleInterface* parent() const override {
    return grid_ ? QAccessible::queryAccessibleInterface(grid_.data()) : nullptr;
  }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }

  QString text(QAccessible::Text t) const override {
    if (!grid_) return {};
    if (t == QAccessible::Name) return GridColorName(cell_);
    if (t == QAccessible::Description) return CellDescription(*grid_, cell_);
    return {};
  }
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override {
    if (!grid_) return {};
    const QRect r = grid_->CellRect(cell_);
    return QRect(grid_->mapToGlobal(r.topLeft()), r.size());
  }
  QAccessible::Role role() const override { return QAccessible::Button; }
  QAccessible::State state() const override {
    QAccessible::State s;
    if (!grid_) {
      s.invalid = true;
      return s;
    }
    s.disabled = !grid_->isEnabled();
    s.invisible = !grid_->isVisible();
    return s;
  }
  void* interface_cast(QAccessible::InterfaceType t) override {
    if (t == QAccessible::ActionInterface) return static_cast<QAccessibleActionInterface*>(this);
    return nullptr;
  }

  QStringList actionNames() const override {
    if (!grid_ || !grid_->isEnabled()) return {};
    return {pressAction(), kBackgroundAction};
  }
  QString localizedActionName(const QString& name) const override {
    if (name == pressAction()) return U("前景色に選ぶ");
    if (name == kBackgroundAction) return U("背景色に選ぶ");
    return QAccessibleActionInterface::localizedActionName(name);
  }
  QString localizedActionDescription(const QString& name) const override {
    return localizedActionName(name);
  }
  void doAction(const QString& name) override {
    if (!grid_) return;
    if (name == pressAction()) grid_->PickCell(cell_, TMouseButton::mbLeft);
    if (name == kBackgroundAction) grid_->PickCell(cell_, TMouseButton::mbRight);
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

 private:
  QPointer<TColorGrid> grid_;
  int cell_;
};

class ColorGridAccessible : public QAccessibleWidget {
 public:
  explicit ColorGridAccessible(TColorGrid* grid)
      : QAccessibleWidget(grid, QAccessible::ColorChooser) {}
  ~ColorGridAccessible() override {
    for (QAccessible::Id id : ids_) {
      if (id) QAccessible::deleteAccessibleInterface(id);
    }
  }

  int childCount() const override { return static_cast<int>(ids_.size()); }
  QAccessibleInterface* child(int index) const override {
    if (index < 0 || index >= childCount()) return nullptr;
    if (!ids_[index]) {
      auto* cell = new ColorCellAccessible(Grid(), index);
      ids_[index] = QAccessible::registerAccessibleInterface(cell);
    }
    return QAccessible::accessibleInterface(ids_[index]);
  }
  int indexOfChild(const QAccessibleInterface* c) const override {
    for (int i = 0; i < childCount(); ++i) {
      if (ids_[i] && QAccessible::accessibleInterface(ids_[i]) == c) return i;
    }
    return -1;
  }
  QAccessibleInterface* childAt(int x, int y) const override {
    const QPoint p = Grid()->mapFromGlobal(QPoint(x, y));
    const int cell = ColorGridModel::CellAt(p.x(), p.y(), Grid()->width(), Grid()->height());
    return cell >= 0 ? child(cell) : nullptr;
  }

 private:
  TColorGrid* Grid() const { return static_cast<TColorGrid*>(widget()); }
  mutable std::array<QAccessible::Id, 16> ids_{};
};

// Our own controls, whatever their object names.
QAccessibleInterface* OwnControls(const QString& key, QObject* object) {
  if (!object || !object->isWidgetType()) return nullptr;
  auto* w = static_cast<QWidget*>(object);
  if (key == QLatin1String("rv::TColorGrid")) {
    return new ColorGridAccessible(static_cast<TColorGrid*>(w));
  }
  if (key == QLatin1String("rv::TClickPanel") || key == QLatin1String("rv::TStaticText")) {
    return new ClickableAccessible(w);
  }
  if (key == QLatin1String("rv::TSurfaceView")) {
    return new SurfaceAccessible(static_cast<TSurfaceView*>(w));
  }
  if (key == QLatin1String("rv::TEraserOutline")) {
    return new FixedNameAccessible(w, QAccessible::Indicator, "消しゴムの位置",
                                   "消しゴムで消す範囲を示します。");
  }
  return nullptr;
}

// Before any widget exists: an interface once made for an object is kept for its life.
void InstallOwnControls() { QAccessible::installFactory(OwnControls); }
Q_COREAPP_STARTUP_FUNCTION(InstallOwnControls)

// Qt's own controls that need more than a name: asked before Qt's factory, which is installed
// after the application object's start-up functions have run.
QAccessibleInterface* QtControls(const QString& key, QObject* object) {
  if (!object || !object->isWidgetType()) return nullptr;
  auto* w = static_cast<QWidget*>(object);
  if (key == QLatin1String("QLabel")) {
    if (const StatusField* f = StatusFieldOf(w)) {
      return new StatusFieldAccessible(static_cast<QLabel*>(w), *f);
    }
  }
  if (key == QLatin1String("QToolButton")) {
    auto* b = static_cast<QToolButton*>(w);
    if (b->isCheckable() && b->group()) return new ToolButtonAccessible(b);
  }
  if (key == QLatin1String("QComboBox") && !w->accessibleName().isEmpty()) {
    return new NamedComboAccessible(static_cast<QComboBox*>(w));
  }
  if (key == QLatin1String("QFrame") && IsSeparator(static_cast<QFrame*>(w))) {
    return new FixedNameAccessible(w, QAccessible::Separator, "区切り", "区切りの線です。");
  }
  return nullptr;
}

// Drops an interface Qt made for `w` before QtControls was asked first: the next question
// makes it anew, through QtControls.
void Renew(QWidget* w) {
  QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
  if (iface && !dynamic_cast<Ours*>(iface)) {
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));
  }
}

void Name(QWidget* w, const QString& name, const QString& description) {
  if (!w) return;
  w->setAccessibleName(name);
  w->setAccessibleDescription(description);
}

void NameComboBox(QComboBox* box, const QString& name, const QString& description) {
  Name(box, name, description);
  if (box->lineEdit()) Name(box->lineEdit(), name, description);
}

void DescribeSwatches(TMainForm& form) {
  Name(form.Panel3, U("前景色"),
       U("左ボタンで塗る色、%1です。クリックで塗りつぶしを選びます。")
           .arg(GridColorName(form.ColorGrid1->ForegroundIndex())));
  Name(form.Panel4, U("背景色"),
       U("右ボタンで塗る色、%1です。クリックで塗りつぶしを選びます。")
           .arg(GridColorName(form.ColorGrid1->BackgroundIndex())));
}

// The cells whose marks moved have new descriptions.
void AnnounceGridChange(TColorGrid* grid) {
  if (!QAccessible::isActive()) return;
  QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(grid);
  if (!iface) return;
  for (int i = 0; i < iface->childCount(); ++i) {
    QAccessibleEvent event(iface->child(i), QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&event);
  }
}

}  // namespace

void NameAboutBox(TAboutBox* box) {
  if (!box) return;
  Name(box, box->windowTitle(), U("プログラムのバージョンと作者です。"));
  Name(box->Panel1, U("バージョン情報"), U("プログラムのバージョンと作者です。"));
  Name(box->ProgramIcon, U("間取り図の見本"),
       U("和室、浴室、トイレ、車、植木と板張りの床を描いた見本の図です。"));
  for (QLabel* label : {box->Version, box->ProductName, box->Comments}) {
    Name(label, label->text(), label->text());
  }
  Name(box->OKButton, U("OK"), U("バージョン情報を閉じます。"));
}

QString ToolButtonName(std::string_view button) {
  for (const ToolName& t : kToolNames) {
    if (button == t.button) return U(t.name);
  }
  return {};
}

QString GridColorName(int cell) {
  if (cell < 0 || cell >= static_cast<int>(kColorNames.size())) return {};
  return U(kColorNames[cell]);
}

QString SurfaceName(const QString& caption) {
  return caption.isEmpty() ? U("図") : U("図 ") + caption;
}

void SetUpAccessibility(TMainForm& form) {
  static const bool installed = [] {
    QAccessible::installFactory(QtControls);
    return true;
  }();
  (void)installed;

  Name(&form, U("Ranoveh"), U("間取り図をビットマップで描きます。"));
  Name(form.menuBar(), U("メニュー"), U("ファイル、編集、ウィンドウとヘルプのコマンドです。"));

  Name(form.SpeedPanel, U("操作パネル"), U("元に戻す、畳、文字とフォントの操作です。"));
  Name(form.StaticText1, form.StaticText1->text(), HintOf(form.StaticText1));
  Name(form.SpeedButton1, form.SpeedButton1->text(), HintOf(form.SpeedButton1));
  Name(form.RadioGroup1, form.RadioGroup1->title(), HintOf(form.RadioGroup1));
  for (QAbstractButton* item : form.RadioGroup1Items->buttons()) {
    Name(item, item->text() + U("畳"), HintOf(form.RadioGroup1));
  }
  Name(form.BitBtn1, form.BitBtn1->text(), HintOf(form.BitBtn1));
  Name(form.BitBtn2, form.BitBtn2->text(), HintOf(form.BitBtn2));
  NameComboBox(form.ComboBox2, U("描く文字"),
               U("文字ツールで描く文字です。入力するか、部屋名の一覧から選びます。"));

  Name(form.ToolBar1, U("ツールバー"), U("描画ツール、大きさと塗りつぶしの色です。"));
  for (const ToolButtonInfo& info : ToolButtons()) {
    if (QToolButton* b = form.ToolButton(info.name)) Name(b, ToolButtonName(info.name), HintOf(b));
  }
  NameComboBox(form.ComboBox1, U("大きさ"), HintOf(form.ComboBox1));
  Name(form.ColorGrid1, U("塗りつぶしの色"), HintOf(form.ColorGrid1));
  DescribeSwatches(form);
  QObject::connect(form.ColorGrid1, &TColorGrid::changed, &form, [&form] {
    DescribeSwatches(form);
    AnnounceGridChange(form.ColorGrid1);
  });

  QMdiArea* area = form.MdiArea();
  Name(area, U("図の領域"), U("開いている図のウィンドウが並びます。"));
  Name(area->horizontalScrollBar(), U("横スクロール"), U("図の領域を左右に動かします。"));
  Name(area->verticalScrollBar(), U("縦スクロール"), U("図の領域を上下に動かします。"));
  Name(form.StatusBar, U("ステータスバー"), U("ヒントと、描いている図形の大きさを表示します。"));

  QObject::connect(area, &QMdiArea::subWindowActivated, &form, [](QMdiSubWindow* w) {
    if (w && w->accessibleDescription().isEmpty()) {
      w->setAccessibleDescription(U("図のウィンドウです。"));
    }
  });
  if (auto* grip = form.StatusBar->findChild<QSizeGrip*>()) {
    Name(grip, U("大きさの変更"), U("ドラッグしてウィンドウの大きさを変えます。"));
  }

  // Qt makes an interface at the first event a control sends, screen reader or not: those
  // made before the names were given or before QtControls was installed are made anew.
  for (QWidget* w : {static_cast<QWidget*>(form.Label4), static_cast<QWidget*>(form.Label5),
                     static_cast<QWidget*>(form.StatusLine), static_cast<QWidget*>(form.ComboBox1),
                     static_cast<QWidget*>(form.ComboBox2)}) {
    Renew(w);
  }
  for (QFrame* f : form.ToolBar1->findChildren<QFrame*>()) {
    if (IsSeparator(f)) Renew(f);
  }
  for (QAbstractButton* b : form.ToolButtonGroup->buttons()) Renew(b);
}

}  // namespace rv
