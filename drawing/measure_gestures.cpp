/*
 * Handles the measure tools' part of a pointer gesture. It snaps points to the grid, shows a
 * real-size read-out while dragging, and measures the region under a 面積 click. MeasureClick stores
 * the press point in the shared DrawingState, and ShowDragMeasure later reads it as the drag
 * origin. RegionShown records whether a highlight is up, so HideRegion clears it only once.
 */
#include "measure_gestures.h"

#include "commits.h"
#include "regions.h"
#include "surface_paint.h"

namespace rv {

TPoint GesturePoint(const DrawingState& s, int X, int Y) {
  if (!s.Measure.SnapToGrid || !DrawsAtRelease(s.CurrentTool)) return {X, Y};
  return SnapToGrid({X, Y}, s.Measure.Scale);
}

void ShowDragMeasure(const DrawingState& s, UiPort& ui, int X, int Y) {
  // Differences are taken in 64 bits so that even INT_MAX minus INT_MIN stays exact.
  const std::int64_t dx = std::int64_t{X} - s.StartX;
  const std::int64_t dy = std::int64_t{Y} - s.StartY;
  switch (s.CurrentTool) {
    case toolFrame:
    case toolRectangle:
      ui.SetMeasureText(FrameMeasureReadout(dy, dx, s.Measure.Scale));
      break;
    case toolThinLine:
    case toolThickLine:
    case toolDimension:
      ui.SetMeasureText(LengthReadout(dx, dy, s.Measure.Scale));
      break;
    default:
      break;
  }
}

void MeasureClick(DrawingState& s, UiPort& ui, const std::shared_ptr<Surface>& sender,
                  TMouseButton button, int X, int Y) {
  s.ActiveImage = sender;
  // The canvas check runs before the start point is stored, so a throw leaves the old press point
  // in place.
  DrawingCanvas(ui, *sender);  // a bitmap to measure; throws for an icon or metafile
  s.StartX = s.LastX = X;
  s.StartY = s.LastY = Y;
  // Other buttons still record the press point, but they neither start a stroke nor measure.
  if (button != TMouseButton::mbLeft) return;
  s.PenDown = true;
  s.DragMoved = false;
  std::optional<RegionMask> region = MeasureRegion(*sender->Picture().Bitmap(), X, Y);
  if (!region) return;
  ui.SetMeasureText(
      RegionAreaReadout(region->PixelCount(), !region->TouchesEdge(), s.Measure.Scale));
  ui.ShowRegionHighlight(*sender, std::make_shared<const RegionMask>(std::move(*region)));
  s.RegionShown = true;
}

bool ResizesAtClick(const DrawingState& s) { return s.CurrentTool != toolArea; }

void HideRegion(DrawingState& s, UiPort& ui) {
  if (!s.RegionShown) return;
  s.RegionShown = false;
  ui.ClearRegionHighlight();
}

}  // namespace rv
