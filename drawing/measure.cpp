/*
 * Turns pixel counts and spans into the millimetre, ㎡, 帖 and 坪 figures the read-outs show, parses
 * the scale the user types, and places the 910 mm grid lines. Every figure is built in 128-bit
 * integers from the scale held in thousandths, then rounded once with RoundDiv, halves upwards.
 * AreaFigures and Fixed format the area figures, and Group puts in the thousands commas. The grid
 * functions share GridLine, so that snapping and drawing agree on where each line falls.
 */
#include "measure.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "canvas.h"

namespace rv {

namespace {

// Pixel counts times the scale squared (up to 10¹²) can go past 64 bits, so products are carried
// in 128-bit integers.
__extension__ typedef __int128 i128;
__extension__ typedef unsigned __int128 u128;

// Areas are carried in millionths of a square millimetre: a pixel is (scale in thousandths)²
// of them, and a frame's H × W mm is H × W × 10⁶.
constexpr u128 kUnitsPerMm2 = 1000000;
constexpr u128 kUnitsPerHundredthM2 = kUnitsPerMm2 * 10000;  // 0.01 ㎡
constexpr u128 kUnitsPerTenthJo = 162000000000;                  // 0.1 帖 = 0.162 ㎡
// 0.01 坪 = 4 / 121 ㎡: units × 121 / (4 × 10¹²).
constexpr u128 kTsuboNumerator = 121;
constexpr u128 kTsuboDenominator = u128{4000000000000};

// num / den rounded to the nearest integer, halves upwards.
u128 RoundDiv(u128 num, u128 den) { return (2 * num + den) / (2 * den); }

// Rounds towards minus infinity, unlike the built-in division: -7 / 2 gives q = -3, the remainder
// is nonzero and the signs differ, so the result is -4.
i128 FloorDiv(i128 a, i128 b) {
  i128 q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

// Negating in unsigned arithmetic lets INT64_MIN become 2⁶³ without signed overflow.
u128 Abs(std::int64_t v) {
  return v < 0 ? u128{0} - static_cast<u128>(static_cast<i128>(v)) : static_cast<u128>(v);
}

// Saturates at INT64_MAX instead of wrapping.
std::int64_t ToInt64(u128 v) {
  constexpr u128 kMax = static_cast<u128>(std::numeric_limits<std::int64_t>::max());
  return static_cast<std::int64_t>(v > kMax ? kMax : v);
}

// Digits are collected least significant first, with a comma before every third one, and then
// reversed: 1234567 gives "7654321", then "765,432,1", then "1,234,567".
std::string Group(u128 v) {
  std::string digits;
  do {
    digits.push_back(static_cast<char>('0' + static_cast<int>(v % 10)));
    v /= 10;
  } while (v != 0);
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i != 0 && i % 3 == 0) out.push_back(',');
    out.push_back(digits[i]);
  }
  std::reverse(out.begin(), out.end());
  return out;
}

// units / 10^decimals with exactly that many decimals: Fixed(994, 2) = "9.94".
std::string Fixed(u128 units, int decimals) {
  u128 scale = 1;
  for (int i = 0; i < decimals; ++i) scale *= 10;
  // Missing leading zeros are padded back in: Fixed(905, 2) has frac "5", which becomes "05" and
  // gives "9.05".
  std::string frac = std::to_string(static_cast<unsigned>(units % scale));
  frac.insert(0, static_cast<std::size_t>(decimals) - frac.size(), '0');
  return Group(units / scale) + "." + frac;
}

// "{A} ㎡　{J} 帖　{T} 坪"
std::string AreaFigures(u128 units) {
  // Each unit is rounded from the exact total on its own. For 1 ㎡ (10¹² units) the result is 100 →
  // "1.00" ㎡, 6.17 → 6 → "0.6" 帖 and 30.25 → 30 → "0.30" 坪.
  return Fixed(RoundDiv(units, kUnitsPerHundredthM2), 2) + " ㎡　" +
         Fixed(RoundDiv(units, kUnitsPerTenthJo), 1) + " 帖　" +
         Fixed(RoundDiv(units * kTsuboNumerator, kTsuboDenominator), 2) + " 坪";
}

// A pixel is (milli / 1000 mm)², which is milli² millionths of a mm². At 10 mm per pixel, s² = 10⁸
// units = 100 mm².
u128 PixelUnits(std::int64_t pixels, const MeasureScale& scale) {
  const u128 s = static_cast<u128>(scale.Milli());
  return Abs(pixels) * s * s;
}

// The floating-point estimate may be off for large q, so it is stepped down and then up until it
// is exactly the floor of √q.
u128 ISqrt(u128 q) {
  u128 r = static_cast<u128>(std::sqrt(static_cast<long double>(q)));
  while (r * r > q) --r;
  while ((r + 1) * (r + 1) <= q) ++r;
  return r;
}

// Decodes the few full-width characters a Japanese keyboard gives for a number into ASCII;
// any other non-ASCII character becomes '?'.
std::string NarrowNumber(std::string_view t) {
  std::string out;
  for (std::size_t i = 0; i < t.size();) {
    const auto b = static_cast<unsigned char>(t[i]);
    if (b < 0x80) {
      out.push_back(static_cast<char>(b));
      ++i;
      continue;
    }
    if (t.substr(i, 3) == "\xE3\x80\x80") {  // ideographic space
      out.push_back(' ');
      i += 3;
      continue;
    }
    if (i + 2 < t.size() && b == 0xEF && static_cast<unsigned char>(t[i + 1]) == 0xBC) {
      const auto c = static_cast<unsigned char>(t[i + 2]);
      if (c >= 0x90 && c <= 0x99) {  // ０ to ９
        out.push_back(static_cast<char>('0' + (c - 0x90)));
        i += 3;
        continue;
      }
      if (c == 0x8E) {  // ．
        out.push_back('.');
        i += 3;
        continue;
      }
    }
    out.push_back('?');
    ++i;
  }
  return out;
}

}  // namespace

// Only the range is checked; every value inside 1000..1000000 is accepted as it is.
MeasureScale MeasureScale::FromMilli(std::int64_t milli) {
  if (milli < kMinMilli || milli > kMaxMilli) throw EngineError(kMsgBadScale);
  MeasureScale s;
  s.milli_ = milli;
  return s;
}

// The fraction is padded to three digits and its trailing zeros are stripped: 12500 → "12.5", and
// 1050 → "050" → "1.05".
std::string MeasureScale::Text() const {
  std::string t = std::to_string(milli_ / 1000);
  std::int64_t frac = milli_ % 1000;
  if (frac == 0) return t;
  std::string f = std::to_string(frac);
  f.insert(0, 3 - f.size(), '0');
  while (f.back() == '0') f.pop_back();
  return t + "." + f;
}

MeasureScale ParseScale(std::string_view text) {
  const std::string t = NarrowNumber(text);
  std::size_t b = 0, e = t.size();
  while (b < e && (t[b] == ' ' || t[b] == '\t')) ++b;
  while (e > b && (t[e - 1] == ' ' || t[e - 1] == '\t')) --e;
  std::int64_t whole = 0;
  std::size_t i = b;
  for (; i < e && t[i] >= '0' && t[i] <= '9'; ++i) {
    whole = whole * 10 + (t[i] - '0');
    // Checking inside the loop keeps a long run of digits from overflowing. "1000.5" still passes
    // here, but FromMilli rejects its 1000500.
    if (whole > 1000) throw EngineError(kMsgBadScale);
  }
  if (i == b) throw EngineError(kMsgBadScale);
  std::int64_t milli = whole * 1000;
  if (i < e && t[i] == '.') {
    ++i;
    std::int64_t place = 100;
    const std::size_t first = i;
    for (; i < e && t[i] >= '0' && t[i] <= '9'; ++i) {
      // The place value goes 100, 10, 1 and then 0, so a fourth decimal digit is refused.
      if (place == 0) throw EngineError(kMsgBadScale);  // a fourth decimal
      milli += (t[i] - '0') * place;
      place /= 10;
    }
    if (i == first) throw EngineError(kMsgBadScale);
  }
  if (i != e) throw EngineError(kMsgBadScale);
  return MeasureScale::FromMilli(milli);
}

std::string GroupThousands(std::uint64_t v) { return Group(v); }

// An example at scale 12.5: 123 px × 12500 / 1000 = 1537.5, which rounds to 1538 mm.
std::int64_t SpanMm(std::int64_t pixels, const MeasureScale& scale) {
  return ToInt64(RoundDiv(Abs(pixels) * static_cast<u128>(scale.Milli()), 1000));
}

std::int64_t LengthMm(std::int64_t dx, std::int64_t dy, const MeasureScale& scale) {
  const u128 ax = Abs(dx), ay = Abs(dy);
  const u128 s = static_cast<u128>(scale.Milli());
  // round(√(d²) × s / 1000) = floor((√(d² s²) + 500) / 1000), and the floor of the root does
  // not change that, so the integer root gives the exact result, halves included.
  return ToInt64((ISqrt((ax * ax + ay * ay) * s * s) + 500) / 1000);
}

std::string FrameMeasureReadout(std::int64_t h, std::int64_t w, const MeasureScale& scale) {
  const std::int64_t H = SpanMm(h, scale);
  const std::int64_t W = SpanMm(w, scale);
  // H × W mm² times 10⁶ gives the millionths that AreaFigures expects.
  const u128 units = static_cast<u128>(H) * static_cast<u128>(W) * kUnitsPerMm2;
  return "実寸 " + Group(static_cast<u128>(H)) + " × " + Group(static_cast<u128>(W)) + " mm　" +
         AreaFigures(units);
}

std::string LengthReadout(std::int64_t dx, std::int64_t dy, const MeasureScale& scale) {
  return "長さ " + Group(static_cast<u128>(LengthMm(dx, dy, scale))) + " mm";
}

std::string RegionAreaReadout(std::int64_t pixels, bool closed, const MeasureScale& scale) {
  const std::string count = "(" + Group(Abs(pixels)) + " ピクセル)";
  if (!closed) return "部屋が閉じていません " + count;
  return "面積 " + AreaFigures(PixelUnits(pixels, scale)) + "　" + count;
}

std::string RoomLabelText(std::int64_t pixels, const MeasureScale& scale) {
  return Fixed(RoundDiv(PixelUnits(pixels, scale), kUnitsPerTenthJo), 1) + "帖";
}

// round(k × 910000 / s) with halves upwards, written as floor((2a + s) / 2s) so that negative k
// round the same way. At scale 10, k = 1 gives 91.5, which floors to 91.
std::int64_t GridLine(std::int64_t k, const MeasureScale& scale) {
  const i128 s = scale.Milli();
  return static_cast<std::int64_t>(
      FloorDiv(2 * static_cast<i128>(k) * kGridModuleMm * 1000 + s, 2 * s));
}

int SnapToGridLine(int v, const MeasureScale& scale) {
  // k0 is the index of the exact line at or below v. Rounding moves each line by at most half a
  // pixel, so k0 - 1 to k0 + 2 covers the nearest one. The strict < keeps the lower line on a tie.
  const std::int64_t k0 = static_cast<std::int64_t>(
      FloorDiv(static_cast<i128>(v) * scale.Milli(), i128{kGridModuleMm} * 1000));
  std::int64_t best = GridLine(k0 - 1, scale);
  for (std::int64_t k = k0; k <= k0 + 2; ++k) {
    const std::int64_t line = GridLine(k, scale);
    if (std::llabs(line - v) < std::llabs(best - v)) best = line;
  }
  return static_cast<int>(std::clamp<std::int64_t>(best, std::numeric_limits<int>::min(),
                                                   std::numeric_limits<int>::max()));
}

TPoint SnapToGrid(TPoint p, const MeasureScale& scale) {
  return {SnapToGridLine(p.X, scale), SnapToGridLine(p.Y, scale)};
}

std::vector<int> GridLines(int from, int to, const MeasureScale& scale) {
  constexpr int kReach = 2 * TBitmap::kMaxSide;
  from = std::max(from, -kReach);
  to = std::min(to, kReach);
  std::vector<int> lines;
  if (from >= to) return lines;
  std::int64_t k = static_cast<std::int64_t>(
      FloorDiv(static_cast<i128>(from) * scale.Milli(), i128{kGridModuleMm} * 1000));
  for (std::int64_t line = GridLine(k, scale); line < to; line = GridLine(++k, scale)) {
    // Above 910 mm per pixel, neighbouring k can round to the same pixel. At scale 1000, k = 5 and
    // k = 6 both give 5, hence the duplicate check.
    if (line >= from && (lines.empty() || lines.back() != line)) {
      lines.push_back(static_cast<int>(line));
    }
  }
  return lines;
}

}  // namespace rv
