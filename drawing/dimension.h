// The dimension line: a segment with a short perpendicular tick at each end and its real length
// written beside its middle.
#pragma once

#include <optional>
#include <string>

#include "canvas.h"
#include "measure.h"
#include "state.h"
#include "text.h"

namespace rv {

inline constexpr int kDimensionTick = 4;  // each tick reaches this far either side of its end
inline constexpr int kDimensionGap = 3;   // blank pixels between the segment and its text

struct DimensionPlan {
  TPoint from, to;     // the segment, both end pixels drawn
  TPoint ticks[2][2];  // the ends of the tick at `from` and of the tick at `to`
  std::string text;    // the length in millimetres, "3,640"
  TPoint textAt;       // top-left of the text's cell
  TextExtent textSize;
};

// Where each piece goes. The text lies on the upper side of the segment (the left side of a
// vertical one), or on the other side where only there it lies wholly on the picture. Nothing
// for a segment of zero length.
std::optional<DimensionPlan> PlanDimension(TPoint from, TPoint to, const MeasureScale& scale,
                                           const TFont& font,
                                           std::optional<TRect> picture = std::nullopt);

// The commit arm of toolDimension: black, 1 pixel, the text in the canvas font (InkText).
void CommitDimension(DrawingState& s, TCanvas& c, int X, int Y);

}  // namespace rv
