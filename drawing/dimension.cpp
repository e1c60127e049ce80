#include "dimension.h"

#include <cmath>
#include <cstdint>

#include "figure_script.h"
#include "rounding.h"

namespace rv {

std::optional<DimensionPlan> PlanDimension(TPoint from, TPoint to, const MeasureScale& scale,
                                           const TFont& font, std::optional<TRect> picture) {
  const std::int64_t dx = std::int64_t{to.X} - from.X;
  const std::int64_t dy = std::int64_t{to.Y} - from.Y;
  if (dx == 0 && dy == 0) return std::nullopt;
  const long double len = std::sqrt(static_cast<long double>(dx) * dx +
                                    static_cast<long double>(dy) * dy);
  // The unit normal on the upper side (left for a vertical segment).
  long double nx = -dy / len, ny = dx / len;
  if (ny > 0 || (ny == 0 && nx > 0)) {
    nx = -nx;
    ny = -ny;
  }

  DimensionPlan p;
  p.from = from;
  p.to = to;
  const int tx = RoundHalfEven(kDimensionTick * nx);
  const int ty = RoundHalfEven(kDimensionTick * ny);
  for (int end = 0; end < 2; ++end) {
    const TPoint at = end == 0 ? from : to;
    p.ticks[end][0] = {Clamp32(std::int64_t{at.X} - tx), Clamp32(std::int64_t{at.Y} - ty)};
    p.ticks[end][1] = {Clamp32(std::int64_t{at.X} + tx), Clamp32(std::int64_t{at.Y} + ty)};
  }

  p.text = GroupThousands(static_cast<std::uint64_t>(LengthMm(dx, dy, scale)));
  p.textSize = MeasureText(font, p.text);
  const long double w = p.textSize.width, h = p.textSize.height;
  // From the middle of the segment (pixel centres) out along the normal, on the side given by
  // its sign, until the text's cell clears the segment by the gap.
  const long double mx = (static_cast<long double>(from.X) + to.X) / 2 + 0.5L;
  const long double my = (static_cast<long double>(from.Y) + to.Y) / 2 + 0.5L;
  const long double d = kDimensionGap + 0.5L + w / 2 * std::fabs(nx) + h / 2 * std::fabs(ny);
  auto cell_at = [&](long double side) {
    const long double left = std::floor(mx + side * d * nx - w / 2 + 0.5L);
    const long double top = std::floor(my + side * d * ny - h / 2 + 0.5L);
    return TPoint{Clamp32(static_cast<std::int64_t>(left)), Clamp32(static_cast<std::int64_t>(top))};
  };
  auto inside = [&](TPoint at) {
    return picture && at.X >= picture->Left && at.Y >= picture->Top &&
           std::int64_t{at.X} + p.textSize.width <= picture->Right &&
           std::int64_t{at.Y} + p.textSize.height <= picture->Bottom;
  };
  p.textAt = cell_at(1);
  // A segment along the picture's top or left edge would lose its text off the picture.
  if (!inside(p.textAt)) {
    if (const TPoint other = cell_at(-1); inside(other)) p.textAt = other;
  }
  return p;
}

void CommitDimension(DrawingState& s, TCanvas& c, int X, int Y) {
  c.Pen.Color = clBlack;
  c.Pen.SetWidth(1);
  const auto plan =
      PlanDimension({s.StartX, s.StartY}, {X, Y}, s.Measure.Scale, c.Font, c.Bounds());
  if (!plan) return;
  c.MoveTo(plan->from.X, plan->from.Y);
  c.LineTo(plan->to.X, plan->to.Y);
  for (const auto& tick : plan->ticks) {
    c.MoveTo(tick[0].X, tick[0].Y);
    c.LineTo(tick[1].X, tick[1].Y);
    c.SetPixel(tick[1].X, tick[1].Y, clBlack);  // LineTo leaves out its end pixel
  }
  InkText(c, plan->textAt.X, plan->textAt.Y, plan->text);
}

}  // namespace rv
