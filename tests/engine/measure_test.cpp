// The drawing scale, the real-size read-outs with their roundings, and the 910 mm grid.
#include <gtest/gtest.h>

#include <climits>

#include "drawing/measure.h"

namespace rv {
namespace {

// Wraps ParseScale so the tables below can name a scale by its text; bad text throws EngineError
// here as well.
MeasureScale Scale(const char* text) { return ParseScale(text); }

TEST(MeasureScale, AcceptsNumbersFromOneToThousandWithThreeDecimals) {
  // Milli() is the scale times 1000, e.g. "12.5" gives 12500; full-width digits and ideographic
  // spaces count like ASCII ones, and surrounding spaces are dropped.
  const std::pair<const char*, std::int64_t> good[] = {
      {"10", 10000},     {"12.5", 12500},       {"1", 1000},        {"1000", 1000000},
      {" 2.125 ", 2125}, {"１２．５", 12500},  {"　7　", 7000},     {"007.50", 7500},
      {"1000.000", 1000000}};
  for (const auto& [text, milli] : good) {
    EXPECT_EQ(ParseScale(text).Milli(), milli) << text;
  }
  // Rejected: below 1 or above 1000, more than three decimals, a sign, exponent, thousands
  // separator, unit, bare leading or trailing point, inner space or a number too long to hold.
  const char* bad[] = {"",    " ",   "0",   "0.999", "1000.001", "1001", "abc",  "1e3", "-5",
                       "+5",  "1.2345", "12.", ".5", "1,000",   "10mm", "nan",  "１２a", "10 0",
                       "99999999999999999999"};
  for (const char* text : bad) {
    // Both outcomes are checked: no throw fails through ADD_FAILURE, and a throw must carry
    // kMsgBadScale.
    try {
      ParseScale(text);
      ADD_FAILURE() << "accepted '" << text << "'";
    } catch (const EngineError& e) {
      EXPECT_STREQ(e.what(), kMsgBadScale) << text;
    }
  }
}

// Trailing zeros and a bare point are dropped, so "1.050" reads "1.05"; FromMilli(999) is below
// the 1.000 minimum and throws.
TEST(MeasureScale, TextIsTheShortestDecimal) {
  EXPECT_EQ(MeasureScale().Text(), "10");  // the default
  EXPECT_EQ(Scale("12.5").Text(), "12.5");
  EXPECT_EQ(Scale("2.125").Text(), "2.125");
  EXPECT_EQ(Scale("1.050").Text(), "1.05");
  EXPECT_EQ(Scale("1000").Text(), "1000");
  EXPECT_THROW(MeasureScale::FromMilli(999), EngineError);
}

// Spans are pixels and the sign is ignored: 273 px at 10 mm is 2,730 mm, and 2,730 × 3,640 mm is
// 9.9372 ㎡, shown as 9.94. The last case expects exact figures far past 32 bits.
TEST(MeasureReadout, FrameSizesAcrossSpansAndScales) {
  struct Case {
    std::int64_t h, w;
    const char* scale;
    const char* text;
  };
  const Case cases[] = {
      {273, 364, "10", "実寸 2,730 × 3,640 mm　9.94 ㎡　6.1 帖　3.01 坪"},
      {-273, -364, "10", "実寸 2,730 × 3,640 mm　9.94 ㎡　6.1 帖　3.01 坪"},
      {0, 364, "10", "実寸 0 × 3,640 mm　0.00 ㎡　0.0 帖　0.00 坪"},
      {0, 0, "10", "実寸 0 × 0 mm　0.00 ㎡　0.0 帖　0.00 坪"},
      {910, 1820, "1", "実寸 910 × 1,820 mm　1.66 ㎡　1.0 帖　0.50 坪"},
      // 3 × 12.5 = 37.5 and 1 × 12.5 = 12.5: halves of a millimetre go up.
      {3, -1, "12.5", "実寸 38 × 13 mm　0.00 ㎡　0.0 帖　0.00 坪"},
      {364, 273, "12.5", "実寸 4,550 × 3,413 mm　15.53 ㎡　9.6 帖　4.70 坪"},
      {1, 1, "1000", "実寸 1,000 × 1,000 mm　1.00 ㎡　0.6 帖　0.30 坪"},
      {4294967295, -4294967295, "1000",
       "実寸 4,294,967,295,000 × 4,294,967,295,000 mm　18,446,744,065,119,617,025.00 ㎡　"
       "11,386,879,052,542,973,472.2 帖　5,580,140,079,698,684,150.06 坪"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FrameMeasureReadout(c.h, c.w, Scale(c.scale)), c.text)
        << c.h << " x " << c.w << " at " << c.scale;
  }
}

// Each figure is rounded once from the exact area, halves upwards.
TEST(MeasureReadout, AreaRoundingsAtTheirHalves) {
  struct Case {
    std::int64_t h, w;  // millimetres at scale 1
    const char* text;
  };
  // At scale 1 a pixel is a millimetre, so 50 × 100 is 5,000 mm², exactly 0.005 ㎡, which rounds up
  // to 0.01.
  const Case cases[] = {
      {50, 100, "実寸 50 × 100 mm　0.01 ㎡　0.0 帖　0.00 坪"},     // 0.005 ㎡
      {49, 100, "実寸 49 × 100 mm　0.00 ㎡　0.0 帖　0.00 坪"},     // 0.0049 ㎡
      {270, 300, "実寸 270 × 300 mm　0.08 ㎡　0.1 帖　0.02 坪"},   // 0.05 帖
      {450, 900, "実寸 450 × 900 mm　0.41 ㎡　0.3 帖　0.12 坪"},   // 0.25 帖
      {1000, 2000, "実寸 1,000 × 2,000 mm　2.00 ㎡　1.2 帖　0.61 坪"},  // 0.605 坪
  };
  for (const Case& c : cases) EXPECT_EQ(FrameMeasureReadout(c.h, c.w, Scale("1")), c.text);
  // 帖 labels: 810 pixels at 10 mm are 0.05 帖 exactly.
  EXPECT_EQ(RoomLabelText(810, Scale("10")), "0.1帖");
  // One pixel fewer falls just under the half and rounds down.
  EXPECT_EQ(RoomLabelText(809, Scale("10")), "0.0帖");
  EXPECT_EQ(RoomLabelText(99372, Scale("10")), "6.1帖");
}

TEST(MeasureReadout, LengthsInWholeMillimetres) {
  struct Case {
    std::int64_t dx, dy;
    const char* scale;
    const char* text;
  };
  // The length is the straight distance times the scale, rounded: (-3, 4) is 5 px, so 50 mm at 10;
  // 7 px at 12.5 is 87.5, which goes up to 88.
  const Case cases[] = {
      {364, 0, "10", "長さ 3,640 mm"},
      {-3, 4, "10", "長さ 50 mm"},
      {1, 1, "10", "長さ 14 mm"},        // 14.14
      {1, 2, "1", "長さ 2 mm"},          // 2.236
      {7, 0, "12.5", "長さ 88 mm"},      // 87.5
      {0, 0, "10", "長さ 0 mm"},
      {0, -1, "1000", "長さ 1,000 mm"},
      {-4294967295, 4294967295, "1000", "長さ 6,074,000,998,538 mm"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LengthReadout(c.dx, c.dy, Scale(c.scale)), c.text) << c.dx << "," << c.dy;
  }
}

TEST(MeasureReadout, RegionAreaAndOpenRegion) {
  // Each pixel is scale² mm²: 99,372 px × 100 mm² is 9,937,200 mm², or 9.94 ㎡; with the closed
  // flag false only the pixel count is shown.
  EXPECT_EQ(RegionAreaReadout(99372, true, Scale("10")),
            "面積 9.94 ㎡　6.1 帖　3.01 坪　(99,372 ピクセル)");
  EXPECT_EQ(RegionAreaReadout(12345, true, Scale("10")),
            "面積 1.23 ㎡　0.8 帖　0.37 坪　(12,345 ピクセル)");
  EXPECT_EQ(RegionAreaReadout(1, true, Scale("10")), "面積 0.00 ㎡　0.0 帖　0.00 坪　(1 ピクセル)");
  EXPECT_EQ(RegionAreaReadout(268435456, true, Scale("1000")),
            "面積 268,435,456.00 ㎡　165,700,898.8 帖　81,201,725.44 坪　(268,435,456 ピクセル)");
  EXPECT_EQ(RegionAreaReadout(49132, false, Scale("10")), "部屋が閉じていません (49,132 ピクセル)");
}

TEST(Grid, LinesEvery910MillimetresRounded) {
  EXPECT_EQ(GridLines(-100, 200, Scale("10")), (std::vector<int>{-91, 0, 91, 182}));
  // 72.8 px apart: 0, 72.8, 145.6, 218.4
  EXPECT_EQ(GridLines(0, 219, Scale("12.5")), (std::vector<int>{0, 73, 146, 218}));
  // Closer than a pixel: each pixel column once.
  EXPECT_EQ(GridLines(0, 10, Scale("1000")), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  // The end of the range is not included, as the 0..10 case above also shows with 9 as its last
  // line.
  EXPECT_TRUE(GridLines(5, 5, Scale("10")).empty());
  // A range far beyond any bitmap is cut down, not walked.
  EXPECT_LE(GridLines(INT_MIN, INT_MAX, Scale("1000")).size(), 300000u);
}

TEST(Grid, SnapsToTheNearestLine) {
  struct Case {
    int v;
    const char* scale;
    int snapped;
  };
  // At 10 mm, 45 is 45 from 0 but 46 from 91, so it stays at 0. INT_MAX goes to 2,147,483,611, the
  // last multiple of 91 that fits in an int, 36 below it.
  const Case cases[] = {
      {45, "10", 0},      {46, "10", 91},   {-45, "10", 0},  {-46, "10", -91},
      {23, "20", 0},      // lines 0 and 46 (45.5 rounded): equally near, the lower wins
      {24, "20", 46},     {-40, "12.5", -73}, {300, "1", 0},  {456, "1", 910},
      {INT_MAX, "10", 2147483611}, {INT_MIN, "10", -2147483611},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SnapToGridLine(c.v, Scale(c.scale)), c.snapped) << c.v << " at " << c.scale;
  }
  // Each coordinate snaps by itself: 95 and 88 both go to 91.
  EXPECT_EQ(SnapToGrid(TPoint{95, 88}, Scale("10")), (TPoint{91, 91}));
}

}  // namespace
}  // namespace rv
