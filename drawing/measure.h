// Real-world measure: the drawing scale, sizes, lengths and areas in millimetres, ㎡, 帖 and 坪
// as the read-outs write them, and the 910 mm grid.
//
// Every figure is worked out exactly in integers (the scale is held in thousandths of a
// millimetre) and rounded once, halves upwards (四捨五入), the way a reader of a floor plan
// rounds. Thousands are grouped with commas in every integer part.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "types.h"

namespace rv {

// Millimetres per bitmap pixel, from 1 to 1000, held exactly in thousandths.
class MeasureScale {
 public:
  static constexpr std::int64_t kMinMilli = 1000;
  static constexpr std::int64_t kMaxMilli = 1000000;
  static constexpr std::int64_t kDefaultMilli = 10000;

  constexpr MeasureScale() = default;
  // A value outside 1..1000 mm throws EngineError(kMsgBadScale).
  static MeasureScale FromMilli(std::int64_t milli);

  std::int64_t Milli() const { return milli_; }
  double MmPerPixel() const { return static_cast<double>(milli_) / 1000.0; }
  // "10", "12.5", "2.125": what the scale dialog shows and the settings keep.
  std::string Text() const;

  friend bool operator==(const MeasureScale&, const MeasureScale&) = default;

 private:
  std::int64_t milli_ = kDefaultMilli;
};

inline constexpr const char* kMsgBadScale =
    "縮尺には 1 から 1000 までの数を入力してください（小数は 3 桁まで）。";

// What the scale dialog accepts: a number from 1 to 1000 with at most three decimals,
// blanks around it allowed, full-width digits and point too. Anything else throws
// EngineError(kMsgBadScale).
MeasureScale ParseScale(std::string_view text);

// The program-wide measure settings; the window keeps them between runs.
struct MeasureSettings {
  MeasureScale Scale;
  bool SnapToGrid = false;
};

// "1,234,567"
std::string GroupThousands(std::uint64_t v);

// |pixels| × scale in whole millimetres.
std::int64_t SpanMm(std::int64_t pixels, const MeasureScale& scale);
// The length of the segment (dx, dy) × scale in whole millimetres.
std::int64_t LengthMm(std::int64_t dx, std::int64_t dy, const MeasureScale& scale);

// "実寸 {H} × {W} mm　{A} ㎡　{J} 帖　{T} 坪" for a frame of spans h (vertical) and w
// (horizontal); the area is that of the rounded H and W.
std::string FrameMeasureReadout(std::int64_t h, std::int64_t w, const MeasureScale& scale);
// "長さ {L} mm"
std::string LengthReadout(std::int64_t dx, std::int64_t dy, const MeasureScale& scale);
// "面積 {A} ㎡　{J} 帖　{T} 坪　({P} ピクセル)" for a closed region of P pixels, or
// "部屋が閉じていません ({P} ピクセル)" for one that reaches the picture's edge.
std::string RegionAreaReadout(std::int64_t pixels, bool closed, const MeasureScale& scale);
// "6.1帖": the label a room of P pixels gets.
std::string RoomLabelText(std::int64_t pixels, const MeasureScale& scale);

// ---- The 910 mm grid (半間) ----

inline constexpr int kGridModuleMm = 910;

// The pixel position of grid line k (k × 910 mm at the scale, rounded), on either axis.
std::int64_t GridLine(std::int64_t k, const MeasureScale& scale);
// The grid line nearest to v (the lower one of two equally near), held to the 32-bit range.
int SnapToGridLine(int v, const MeasureScale& scale);
TPoint SnapToGrid(TPoint p, const MeasureScale& scale);
// The distinct grid lines in [from, to), in increasing order; the range is first held to
// the sides a bitmap can have.
std::vector<int> GridLines(int from, int to, const MeasureScale& scale);

}  // namespace rv
