// The window's side of measuring: the 表示 menu's scale, grid and snapping, kept between runs;
// the read-out field of the status bar; the region highlight and the grid over the surfaces.
#pragma once

#include <QObject>
#include <QPointer>
#include <memory>
#include <string>

#include "drawing/measure.h"

namespace rv {

class RegionMask;
class TMainForm;
class TSurfaceView;

// What is kept between runs in the user's settings. A missing or unreadable value is the
// default, which is the program as it was before measuring came: 10 mm, no grid, no snapping.
struct MeasureViewSettings {
  MeasureScale scale;
  bool grid = false;
  bool snap = false;
};
MeasureViewSettings LoadMeasureSettings();
// The settings file's name where it could not be written, else empty.
QString SaveMeasureSettings(const MeasureViewSettings& settings);

class TMeasureMenu : public QObject {
  Q_OBJECT
 public:
  // Takes the kept settings into the form's drawing state and its 表示 items.
  explicit TMeasureMenu(TMainForm& form);

  const MeasureViewSettings& Settings() const { return settings_; }

  // 縮尺(S)...: asks for the scale; a cancelled dialog changes nothing.
  void AskScale();
  // グリッド(G) and グリッドに合わせる(A), from their items' checks.
  void ShowGrid(bool on);
  void SnapToGrid(bool on);
  // A new surface shows the grid as the others do.
  void Attach(TSurfaceView& view);

  // What the engine asks of the window.
  void SetMeasureText(const std::string& text);
  void ShowRegion(TSurfaceView* view, std::shared_ptr<const RegionMask> region);
  void ClearRegion();

 private:
  void SetScale(const MeasureScale& scale);
  void ApplyGrid();
  void Keep();

  TMainForm& form_;
  MeasureViewSettings settings_;
  QPointer<TSurfaceView> region_view_;
};

}  // namespace rv
