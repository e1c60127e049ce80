/*
 * Collects the closed regions of a bitmap, measures each room's label in the canvas font and
 * places it as near the region's centre as it fits, then inks all labels as one undo step.
 * PlanRoomLabels only reads the bitmap; LabelRooms plans first, so an empty plan throws before the
 * region is hidden or the snapshot taken.
 */
#include "room_labels.h"

#include <map>

#include "measure_gestures.h"
#include "regions.h"
#include "surface_paint.h"

namespace rv {

std::vector<RoomLabel> PlanRoomLabels(const TBitmap& bmp, const TFont& font,
                                      const MeasureScale& scale) {
  // Memo of measured texts, so rooms with the same label are measured once.
  std::map<std::string, TextExtent> extents;
  auto extent = [&](const std::string& text) {
    auto it = extents.find(text);
    if (it == extents.end()) it = extents.emplace(text, MeasureText(font, text)).first;
    return it->second;
  };
  // No label is smaller than its 帖 sign, so smaller regions need not even be collected.
  const TextExtent sign = extent("帖");
  // Lower bound on region size; with a 12×16 sign, regions under 192 pixels are skipped. The max
  // keeps it at least 1 if the sign measures empty.
  const std::int64_t least = std::max<std::int64_t>(1, std::int64_t{sign.width} * sign.height);

  std::vector<RoomLabel> labels;
  for (const ClosedRegion& room : FindClosedRegions(bmp, least, clBlack)) {
    const RegionStats& r = room.stats;
    RoomLabel l;
    l.text = RoomLabelText(r.pixels, scale);
    l.size = extent(l.text);
    if (l.size.width <= 0 || l.size.height <= 0) continue;
    // A room with fewer pixels than the label's cell cannot hold it.
    if (r.pixels < std::int64_t{l.size.width} * l.size.height) continue;
    std::optional<TPoint> at;
    // Without stored runs, the region is measured again from its seed and the box is aimed at the
    // stats' centre.
    if (!room.runs.empty()) {
      at = PlaceBox(room, l.size.width, l.size.height);
    } else if (const auto region = MeasureRegion(bmp, r.seed.X, r.seed.Y)) {
      at = PlaceBox(*region, l.size.width, l.size.height, r.cx, r.cy);
    }
    if (!at) continue;
    l.at = *at;
    l.pixels = r.pixels;
    l.room = r.bounds;
    labels.push_back(std::move(l));
  }
  return labels;
}

int LabelRooms(DrawingState& s, UiPort& ui) {
  const std::shared_ptr<Surface> active = s.ActiveImage.lock();
  if (!active) return 0;
  TCanvas& c = DrawingCanvas(ui, *active);
  const TBitmap& bmp = *active->Picture().Bitmap();
  const std::vector<RoomLabel> labels = PlanRoomLabels(bmp, c.Font, s.Measure.Scale);
  if (labels.empty()) throw EngineError(kMsgNoClosedRoom);
  HideRegion(s, ui);
  // Taken before inking, so undo restores the unlabelled picture.
  s.UndoBitmap = bmp.Clone();
  ui.SetUndoEnabled(true);
  for (const RoomLabel& l : labels) InkText(c, l.at.X, l.at.Y, l.text);
  ShowChanges(ui, *active, c);
  return static_cast<int>(labels.size());
}

}  // namespace rv
