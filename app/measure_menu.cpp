/*
 * Keeps the measuring view settings (scale, grid and snapping) in a per-user INI file, and keeps
 * TMeasureMenu in step with them. The constructor loads the settings and pushes them into the
 * form's drawing state and the checks of the grid and snap items. Each setter returns early on an
 * unchanged value; otherwise it stores the value, writes the file through Keep, and for scale or
 * grid reapplies the grid to every document window. The class also passes on the engine's measure
 * read-out and a single region highlight, whose view is held in a QPointer so a destroyed view is
 * never touched.
 */
#include "app/measure_menu.h"

#include <QAction>
#include <QSettings>

#include "app/mainform.h"
#include "app/scale_dialog.h"
#include "app/status_field.h"
#include "documents/childwin.h"
#include "documents/surface_view.h"

namespace rv {

namespace {

// $XDG_CONFIG_HOME/Ranoveh/Ranoveh.ini, or wherever QSettings::setPath points.
struct UserSettings : QSettings {
  UserSettings()
      : QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Ranoveh"),
                  QStringLiteral("Ranoveh")) {}
};

const QString kScaleKey = QStringLiteral("measure/scale");
const QString kGridKey = QStringLiteral("measure/grid");
const QString kSnapKey = QStringLiteral("measure/snap");

// A flag is true only when the stored text is exactly "true"; a missing key or any other text
// gives false.
bool ReadFlag(const QSettings& s, const QString& key) {
  return s.value(key).toString() == QStringLiteral("true");
}

}  // namespace

MeasureViewSettings LoadMeasureSettings() {
  const UserSettings s;
  MeasureViewSettings out;
  if (s.contains(kScaleKey)) {
    try {
      // A missing key or a parse error leaves the default scale in out.
      out.scale = ParseScale(s.value(kScaleKey).toString().toStdString());
    } catch (const EngineError&) {
      // A value edited by hand into nonsense: the default serves.
    }
  }
  out.grid = ReadFlag(s, kGridKey);
  out.snap = ReadFlag(s, kSnapKey);
  return out;
}

QString SaveMeasureSettings(const MeasureViewSettings& settings) {
  UserSettings s;
  s.setValue(kScaleKey, QString::fromStdString(settings.scale.Text()));
  s.setValue(kGridKey, settings.grid ? QStringLiteral("true") : QStringLiteral("false"));
  s.setValue(kSnapKey, settings.snap ? QStringLiteral("true") : QStringLiteral("false"));
  s.sync();
  // Syncs before checking status, so write errors are reported. Returns empty on success, else the
  // file's name.
  return s.status() == QSettings::NoError ? QString() : s.fileName();
}

TMeasureMenu::TMeasureMenu(TMainForm& form)
    : QObject(&form), form_(form), settings_(LoadMeasureSettings()) {
  form_.State().Measure.Scale = settings_.scale;
  form_.State().Measure.SnapToGrid = settings_.snap;
  form_.ViewGridItem->setCheckable(true);
  form_.ViewGridItem->setChecked(settings_.grid);
  form_.ViewSnapItem->setCheckable(true);
  form_.ViewSnapItem->setChecked(settings_.snap);
}

void TMeasureMenu::AskScale() {
  if (const std::optional<MeasureScale> scale = rv::AskScale(&form_, settings_.scale)) {
    SetScale(*scale);
  }
}

void TMeasureMenu::SetScale(const MeasureScale& scale) {
  // An equal scale returns at once, with no file write and no redraw of the grid.
  if (scale == settings_.scale) return;
  settings_.scale = scale;
  form_.State().Measure.Scale = scale;
  Keep();
  ApplyGrid();
}

void TMeasureMenu::ShowGrid(bool on) {
  // The check is set before the early return, so the item shows on even when the value is
  // unchanged.
  form_.ViewGridItem->setChecked(on);
  if (on == settings_.grid) return;
  settings_.grid = on;
  Keep();
  ApplyGrid();
}

void TMeasureMenu::SnapToGrid(bool on) {
  form_.ViewSnapItem->setChecked(on);
  if (on == settings_.snap) return;
  settings_.snap = on;
  form_.State().Measure.SnapToGrid = on;
  Keep();
}

void TMeasureMenu::Attach(TSurfaceView& view) {
  // Passes the scale when the grid is on, and nullopt to hide it.
  view.SetGrid(settings_.grid ? std::optional(settings_.scale) : std::nullopt);
}

void TMeasureMenu::ApplyGrid() {
  for (TMDIChild* w : form_.DocumentWindows()) {
    if (TSurfaceView* v = w->View()) Attach(*v);
  }
}

void TMeasureMenu::Keep() {
  // The setting still holds for this run; only the next start would not know it.
  const QString failed = SaveMeasureSettings(settings_);
  if (!failed.isEmpty()) {
    form_.SetStatusText((QString::fromUtf8("設定を保存できませんでした: ") + failed).toStdString());
  }
}

void TMeasureMenu::SetMeasureText(const std::string& text) {
  form_.StatusReadout->SetText(QString::fromStdString(text));
}

void TMeasureMenu::ShowRegion(TSurfaceView* view, std::shared_ptr<const RegionMask> region) {
  // Only one view is highlighted at a time: the previous one is cleared first.
  ClearRegion();
  if (!view) return;
  region_view_ = view;
  view->SetRegionHighlight(std::move(region));
}

void TMeasureMenu::ClearRegion() {
  // The QPointer is null if the view was destroyed, so a deleted view is skipped.
  if (region_view_) region_view_->SetRegionHighlight(nullptr);
  region_view_ = nullptr;
}

}  // namespace rv
