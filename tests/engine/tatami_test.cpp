// The tatami command: the fill, the orientation test, the grid and the joints of every
// arrangement, and what it leaves in the drawing state and on the canvas.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>

#include "drawing/surface.h"
#include "tatami/tatami.h"
#include "tests/engine/gesture_rig.h"

namespace rv {
namespace {

using ::testing::ElementsAre;

// Only the frame corners and spans are set; everything else keeps its default. The tests treat (l,
// t) as the press corner and (r, b) as the release corner. The spans are passed separately because
// they come from the last move and need not match r - l and b - t.
DrawingState Frame(int l, int t, int r, int b, int spanX, int spanY) {
  DrawingState s;
  s.FrameLeft = l;
  s.FrameTop = t;
  s.FrameRight = r;
  s.FrameBottom = b;
  s.SpanX = spanX;
  s.SpanY = spanY;
  return s;
}

// The plan split the way the worked example lists it.
struct Laid {
  std::string fill;                 // "(x, y)"
  std::string grid;                 // "u, v", or "" when it stopped after the fill
  std::string segments;             // "(x1, y1)–(x2, y2); ..."
  std::vector<std::string> prefix;  // the calls before the first joint
};

// Builds the plan without touching a surface and splits its call list into four parts. The fill
// point is read from calls[1], so the call at index 0 comes before it. Every call before the first
// MoveTo goes into the prefix. The remaining calls are read as MoveTo/LineTo pairs, one pair per
// joint segment.
Laid Lay(const DrawingState& s, int item) {
  const TatamiPlan plan = PlanTatami(s, item);
  const auto& calls = plan.calls.Calls();
  Laid out;
  // The fill is read from index 1, so at least two calls must be present before calls[1] is used.
  EXPECT_GE(calls.size(), 2u);
  EXPECT_EQ(calls[1].kind, CallKind::FloodFill);
  out.fill = "(" + std::to_string(calls[1].a[0]) + ", " + std::to_string(calls[1].a[1]) + ")";
  if (plan.grid) out.grid = std::to_string(plan.grid->u) + ", " + std::to_string(plan.grid->v);
  std::size_t i = 0;
  // The prefix runs up to the first MoveTo. It therefore holds the brush colour, the flood fill
  // and any pen settings made before the joints.
  for (; i < calls.size() && calls[i].kind != CallKind::MoveTo; ++i)
    out.prefix.push_back(Describe(calls[i]));
  // The i + 1 bound keeps a trailing MoveTo from being read together with a missing LineTo. In
  // that case i stops at calls.size() - 1, and the check below catches it.
  for (; i + 1 < calls.size(); i += 2) {
    EXPECT_EQ(calls[i].kind, CallKind::MoveTo);
    EXPECT_EQ(calls[i + 1].kind, CallKind::LineTo);
    if (!out.segments.empty()) out.segments += "; ";
    out.segments += "(" + std::to_string(calls[i].a[0]) + ", " + std::to_string(calls[i].a[1]) +
                    ")–(" + std::to_string(calls[i + 1].a[0]) + ", " +
                    std::to_string(calls[i + 1].a[1]) + ")";
  }
  EXPECT_EQ(i, calls.size()) << "a MoveTo without its LineTo";
  return out;
}

// Both frames drawn by a drag from the top-left corner, last move at the release point.
TEST(Tatami, WorkedExampleAllTwelveArrangements) {
  // One row gives the cell size per item as frame size over cell count. On 360 x 240, item 2 is
  // 90, 80 = 360 / 4 by 240 / 3. The other cell counts in the rows are 3x2, 3x3, 5x3, 4x4, 5x4 and
  // 6x4 for items 0, 1, 3, 4, 5 and 6.
  struct Row {
    int item, right, bottom;
    const char* fill;
    const char* uv;
    const char* segments;
  };
  const Row rows[] = {
      {0, 360, 240, "(180, 120)", "120, 120", "(240, 0)–(240, 240); (0, 120)–(240, 120)"},
      {1, 360, 240, "(180, 120)", "120, 80",
       "(240, 0)–(240, 240); (120, 80)–(120, 240); (0, 80)–(240, 80); (240, 160)–(360, 160)"},
      {2, 360, 240, "(180, 120)", "90, 80",
       "(0, 80)–(360, 80); (90, 160)–(270, 160); (90, 80)–(90, 240); (270, 80)–(270, 240); "
       "(180, 0)–(180, 80)"},
      {3, 360, 240, "(180, 120)", "72, 80",
       "(0, 80)–(288, 80); (72, 160)–(216, 160); (72, 80)–(72, 240); (216, 80)–(216, 240); "
       "(144, 0)–(144, 80); (288, 0)–(288, 240); (288, 160)–(360, 160)"},
      {4, 360, 240, "(180, 120)", "90, 60",
       "(90, 0)–(90, 240); (270, 0)–(270, 240); (180, 60)–(180, 180); (0, 120)–(90, 120); "
       "(270, 120)–(360, 120); (90, 60)–(270, 60); (90, 180)–(270, 180)"},
      {5, 360, 240, "(180, 120)", "72, 60",
       "(0, 60)–(288, 60); (0, 180)–(288, 180); (72, 120)–(216, 120); (288, 120)–(360, 120); "
       "(72, 60)–(72, 180); (216, 60)–(216, 180); (288, 0)–(288, 240); (144, 0)–(144, 60); "
       "(144, 180)–(144, 240)"},
      {6, 360, 240, "(180, 120)", "60, 60",
       "(60, 0)–(60, 240); (180, 0)–(180, 240); (240, 0)–(240, 240); (120, 60)–(120, 180); "
       "(300, 60)–(300, 180); (0, 120)–(60, 120); (180, 120)–(240, 120); (60, 60)–(180, 60); "
       "(60, 180)–(180, 180); (240, 60)–(360, 60); (240, 180)–(360, 180)"},
      {0, 240, 360, "(120, 180)", "120, 120", "(120, 0)–(120, 240); (0, 240)–(240, 240)"},
      {2, 240, 360, "(120, 180)", "80, 90",
       "(160, 0)–(160, 360); (80, 90)–(80, 270); (0, 90)–(160, 90); (0, 270)–(160, 270); "
       "(160, 180)–(240, 180)"},
      {3, 240, 360, "(120, 180)", "80, 72",
       "(160, 0)–(160, 288); (80, 72)–(80, 216); (0, 72)–(160, 72); (0, 216)–(160, 216); "
       "(160, 144)–(240, 144); (0, 288)–(240, 288); (80, 288)–(80, 360)"},
      {5, 240, 360, "(120, 180)", "60, 72",
       "(60, 0)–(60, 288); (180, 0)–(180, 288); (120, 72)–(120, 216); (0, 144)–(60, 144); "
       "(180, 144)–(240, 144); (60, 72)–(180, 72); (60, 216)–(180, 216); (0, 288)–(240, 288); "
       "(120, 288)–(120, 360)"},
      {6, 240, 360, "(120, 180)", "60, 60",
       "(0, 60)–(240, 60); (60, 120)–(180, 120); (60, 60)–(60, 180); (180, 60)–(180, 180); "
       "(120, 0)–(120, 60); (0, 180)–(240, 180); (0, 240)–(240, 240); (60, 300)–(180, 300); "
       "(60, 240)–(60, 360); (180, 240)–(180, 360); (120, 180)–(120, 240)"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE("item " + std::to_string(r.item) + " on " + std::to_string(r.right) + "x" +
                 std::to_string(r.bottom));
    // Both spans equal the frame size here, because the last move happened at the release point.
    const DrawingState s = Frame(0, 0, r.right, r.bottom, r.right, r.bottom);
    const Laid laid = Lay(s, r.item);
    EXPECT_EQ(laid.fill, r.fill);
    EXPECT_EQ(laid.grid, r.uv);
    EXPECT_EQ(laid.segments, r.segments);
    const std::string fill = r.fill;
    // The expected order is: mat brush, a border-bounded flood from the centre, then pen width 1
    // and black before any joint is drawn.
    EXPECT_THAT(laid.prefix,
                ElementsAre("Brush.Color := 0x0080FF80",
                            "FloodFill(" + fill.substr(1, fill.size() - 2) + ", clBlack, fsBorder)",
                            "Pen.Width := 1", "Pen.Color := clBlack"));
  }
}

// On a square frame the two spans are equal, so items whose cells need an orientation stop after
// the fill and store no grid. Items 1 and 4 have square cell counts (3 x 3 and 4 x 4), so they
// still lay joints: 240 / 3 = 80 and 240 / 4 = 60.
TEST(Tatami, SquareHintFillsOnlyForTheOrientedCounts) {
  const DrawingState s = Frame(0, 0, 240, 240, 240, 240);
  for (int item : {0, 2, 3, 5, 6}) {
    const Laid laid = Lay(s, item);
    EXPECT_EQ(laid.grid, "") << item;
    EXPECT_EQ(laid.segments, "") << item;
    EXPECT_THAT(laid.prefix, ElementsAre("Brush.Color := 0x0080FF80",
                                         "FloodFill(120, 120, clBlack, fsBorder)"));
  }
  EXPECT_EQ(Lay(s, 1).grid, "80, 80");
  EXPECT_EQ(Lay(s, 1).segments,
            "(160, 0)–(160, 240); (80, 80)–(80, 240); (0, 80)–(160, 80); (160, 160)–(240, 160)");
  EXPECT_EQ(Lay(s, 4).grid, "60, 60");

  // On the surface: the spans and the pen stay as they were.
  Surface surface;
  // With equal hints, LayTatami must leave the spans and the pen width alone. Only the brush
  // changes, to the mat colour used for the fill.
  surface.SetControlSize(300, 300);
  surface.Canvas().Pen.SetWidth(7);
  DrawingState st = Frame(0, 0, 240, 240, 240, 240);
  LayTatami(st, surface, 2);
  EXPECT_EQ(st.SpanX, 240);
  EXPECT_EQ(st.SpanY, 240);
  EXPECT_EQ(surface.Canvas().Pen.Width(), 7);
  EXPECT_EQ(surface.Canvas().Brush.Color, 0x0080FF80u);
}

// After a full lay the spans hold the cell size, 120 x 120 for item 0 on 360 x 240. The pen is
// left at width 1 in black. A second click then sees equal spans and for the oriented items does
// the fill alone.
TEST(Tatami, LeavesTheCellSizeAndThePenForTheNextClick) {
  Surface surface;
  surface.SetControlSize(400, 300);
  TCanvas& c = surface.Canvas();
  c.Pen.SetWidth(3);
  c.Pen.Color = 0x0000FF;
  DrawingState s = Frame(0, 0, 360, 240, 360, 240);
  LayTatami(s, surface, 0);
  EXPECT_EQ(s.SpanX, 120);
  EXPECT_EQ(s.SpanY, 120);
  EXPECT_EQ(c.Pen.Width(), 1);
  EXPECT_EQ(c.Pen.Color, clBlack);
  EXPECT_EQ(c.Brush.Color, 0x0080FF80u);
  // The frame corners are the command's input only.
  EXPECT_EQ(s.FrameRight, 360);
  EXPECT_EQ(s.FrameBottom, 240);
  // The repeat click sees equal hints: fill only, nothing stored.
  for (int item : {0, 2, 3, 5, 6}) {
    // An empty grid means the plan stopped after the fill, so the spans keep the values the
    // previous lay stored.
    EXPECT_FALSE(PlanTatami(s, item).grid) << item;
    LayTatami(s, surface, item);
    EXPECT_EQ(s.SpanX, 120);
    EXPECT_EQ(s.SpanY, 120);
  }
}

// Pressed at (360, 240) and released at (0, 0), with negative spans. The cell size takes the sign
// of the drag, and joints are measured from the press corner toward lower coordinates. Portrait
// gives u = -360 / 3 = -120 and v = -240 / 4 = -60.
TEST(Tatami, ReverseDragMirrorsFromThePressCorner) {
  const DrawingState s = Frame(360, 240, 0, 0, -360, -240);
  const Laid laid = Lay(s, 2);  // -240 > -360: portrait
  EXPECT_EQ(laid.fill, "(180, 120)");
  EXPECT_EQ(laid.grid, "-120, -60");
  EXPECT_EQ(laid.segments,
            "(120, 240)–(120, 0); (240, 180)–(240, 60); (360, 180)–(120, 180); "
            "(360, 60)–(120, 60); (120, 120)–(0, 120)");
}

// The frame stays 360 x 240 in every case; only the spans change. Portrait is chosen whenever
// spanY > spanX as plain signed integers, whatever the corner positions. The INT_MIN, INT_MAX case
// compares without overflow.
TEST(Tatami, OrientationIsASignedComparison) {
  struct Case {
    int spanX, spanY;
    const char* uv;  // 6 mats on a 360 x 240 frame: landscape 90, 80; portrait 120, 60
  };
  const Case cases[] = {
      {-10, 500, "120, 60"},  // leftward and downward: always portrait
      {10, -500, "90, 80"},   // rightward and upward: always landscape
      {-360, -240, "120, 60"},
      {-240, -360, "90, 80"},
      {INT_MIN, INT_MAX, "120, 60"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Lay(Frame(0, 0, 360, 240, c.spanX, c.spanY), 2).grid, c.uv) << c.spanX;
}

// With 367 x 245 and item 3, u = 367 / 5 = 73 and v = 245 / 3 = 81, both truncated. The last
// column joint sits at R - u = 304, not at 10 + 4·73 = 302. That makes the fourth column 229..304,
// 75 pixels wide, absorbing the 2 pixels left over.
TEST(Tatami, LeftOverPixelsFallIntoTheColumnBeforeTheLine) {
  const Laid laid = Lay(Frame(10, 20, 377, 265, 367, 245), 3);
  EXPECT_EQ(laid.fill, "(194, 142)");  // 183.5 -> 184, 122.5 -> 122
  EXPECT_EQ(laid.grid, "73, 81");
  EXPECT_EQ(laid.segments,
            "(10, 101)–(304, 101); (83, 182)–(229, 182); (83, 101)–(83, 263); "
            "(229, 101)–(229, 263); (156, 20)–(156, 101); (304, 20)–(304, 265); "
            "(304, 182)–(377, 182)");
}

// Every arrangement on frames whose sides are no multiple of any grid: 367 x 245 pressed at
// (10, 20) for landscape and the single arrangements, 245 x 367 for portrait. Joints ending
// at R or B reach the release corner; all others are whole cells from the press corner.
TEST(Tatami, EveryArrangementOnFramesThatAreNoMultipleOfItsGrid) {
  // Each row picks an item and an orientation. The frame is chosen below from the portrait flag,
  // so the same item can be checked both ways.
  struct Row {
    int item;
    bool portrait;
    const char* uv;
    const char* segments;
  };
  const Row rows[] = {
      {0, false, "122, 122", "(254, 20)–(254, 265); (10, 142)–(254, 142)"},
      {0, true, "122, 122", "(132, 20)–(132, 264); (10, 264)–(255, 264)"},
      {1, false, "122, 81",
       "(254, 20)–(254, 265); (132, 101)–(132, 265); (10, 101)–(254, 101); "
       "(254, 182)–(377, 182)"},
      {2, false, "91, 81",
       "(10, 101)–(377, 101); (101, 182)–(283, 182); (101, 101)–(101, 263); "
       "(283, 101)–(283, 263); (192, 20)–(192, 101)"},
      {2, true, "81, 91",
       "(172, 20)–(172, 387); (91, 111)–(91, 293); (10, 111)–(172, 111); "
       "(10, 293)–(172, 293); (172, 202)–(255, 202)"},
      {3, false, "73, 81",
       "(10, 101)–(304, 101); (83, 182)–(229, 182); (83, 101)–(83, 263); "
       "(229, 101)–(229, 263); (156, 20)–(156, 101); (304, 20)–(304, 265); "
       "(304, 182)–(377, 182)"},
      {3, true, "81, 73",
       "(172, 20)–(172, 312); (91, 93)–(91, 239); (10, 93)–(172, 93); (10, 239)–(172, 239); "
       "(172, 166)–(255, 166); (10, 312)–(255, 312); (91, 312)–(91, 387)"},
      {4, false, "91, 61",
       "(101, 20)–(101, 265); (283, 20)–(283, 265); (192, 81)–(192, 203); "
       "(10, 142)–(101, 142); (283, 142)–(377, 142); (101, 81)–(283, 81); "
       "(101, 203)–(283, 203)"},
      {5, false, "73, 61",
       "(10, 81)–(302, 81); (10, 203)–(302, 203); (83, 142)–(229, 142); "
       "(302, 142)–(377, 142); (83, 81)–(83, 203); (229, 81)–(229, 203); "
       "(302, 20)–(302, 265); (156, 20)–(156, 81); (156, 203)–(156, 265)"},
      {5, true, "61, 73",
       "(71, 20)–(71, 314); (193, 20)–(193, 314); (132, 93)–(132, 239); "
       "(10, 166)–(71, 166); (193, 166)–(255, 166); (71, 93)–(193, 93); "
       "(71, 239)–(193, 239); (10, 314)–(255, 314); (132, 314)–(132, 387)"},
      {6, false, "61, 61",
       "(71, 20)–(71, 265); (193, 20)–(193, 265); (254, 20)–(254, 265); "
       "(132, 81)–(132, 203); (315, 81)–(315, 203); (10, 142)–(71, 142); "
       "(193, 142)–(254, 142); (71, 81)–(193, 81); (71, 203)–(193, 203); "
       "(254, 81)–(377, 81); (254, 203)–(377, 203)"},
      {6, true, "61, 61",
       "(10, 81)–(255, 81); (71, 142)–(193, 142); (71, 81)–(71, 203); "
       "(193, 81)–(193, 203); (132, 20)–(132, 81); (10, 203)–(255, 203); "
       "(10, 264)–(255, 264); (71, 325)–(194, 325); (71, 264)–(71, 387); "
       "(193, 264)–(193, 387); (132, 203)–(132, 264)"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE("item " + std::to_string(r.item) + (r.portrait ? " portrait" : ""));
    // The spans equal the frame sides, so the larger side decides the orientation.
    const DrawingState s = r.portrait ? Frame(10, 20, 255, 387, 245, 367)
                                      : Frame(10, 20, 377, 265, 367, 245);
    const Laid laid = Lay(s, r.item);
    EXPECT_EQ(laid.fill, r.portrait ? "(132, 204)" : "(194, 142)");  // 122.5 -> 122, 183.5 -> 184
    EXPECT_EQ(laid.grid, r.uv);
    EXPECT_EQ(laid.segments, r.segments);
  }
}

// The fill x is left plus (right - left) / 2, with exact halves rounded to the even integer. For
// example, 365 / 2 = 182.5 gives 182, and 367 / 2 = 183.5 gives 184. With left 100 and right -265,
// -365 / 2 = -182.5 gives -182, and 100 - 182 = -82. With left 7 and right 8, 0.5 rounds to 0,
// giving 7.
TEST(Tatami, FillStartRoundsHalvesToEven) {
  struct Case {
    int left, right, x;
  };
  for (Case c : {Case{0, 365, 182}, {0, 367, 184}, {0, -365, -182}, {100, -265, -82}, {7, 8, 7},
                 {7, 10, 9}, {0, -367, -184}})
    EXPECT_EQ(Lay(Frame(c.left, 0, c.right, 0, 0, 0), 0).fill, "(" + std::to_string(c.x) + ", 0)")
        << c.right;
}

// With every field zero the fill lands at (0, 0), and the equal zero spans stop the oriented items
// after the fill.
TEST(Tatami, NothingDrawnYet) {
  const DrawingState zero;
  for (int item : {0, 2, 3, 5, 6}) {
    const Laid laid = Lay(zero, item);
    EXPECT_EQ(laid.fill, "(0, 0)");
    EXPECT_EQ(laid.segments, "");
  }
  Surface surface;
  surface.SetControlSize(50, 50);
  DrawingState s;
  // The corners are zero but the spans are not. The lay still computes a zero cell size from the
  // zero frame and stores it over 5 and 9.
  s.SpanX = 5;  // only the frame corners are zero
  s.SpanY = 9;
  LayTatami(s, surface, 4);
  EXPECT_EQ(s.SpanX, 0);
  EXPECT_EQ(s.SpanY, 0);
  // Item 1 lays joints whatever the spans. With zero cells, all four segments collapse to the
  // origin.
  EXPECT_EQ(Lay(zero, 1).segments, "(0, 0)–(0, 0); (0, 0)–(0, 0); (0, 0)–(0, 0); (0, 0)–(0, 0)");
}

// Items outside 0..6 return without drawing or throwing, even on an icon. A valid item on an icon
// throws before the spans are stored, so they keep 360, 240.
TEST(Tatami, IndexOutsideTheItemsOrAnIconChangeNothing) {
  Surface icon;
  icon.Picture().SetForeign(std::make_unique<test::StubForeign>(GraphicKind::Icon));
  DrawingState s = Frame(0, 0, 360, 240, 360, 240);
  for (int item : {-1, 7, INT_MIN, INT_MAX}) {
    EXPECT_NO_THROW(LayTatami(s, icon, item));
    EXPECT_EQ(s.SpanX, 360);
  }
  try {
    LayTatami(s, icon, 2);
    ADD_FAILURE() << "an icon has no canvas";
  } catch (const EngineError& e) {
    EXPECT_STREQ(e.what(), kMsgCanvasNeedsBitmap);
  }
  EXPECT_EQ(s.SpanX, 360);
  EXPECT_EQ(s.SpanY, 240);
}

// The frame is 4294967295 wide and tall, which only fits in a wider type. The fill is INT_MIN +
// 2147483648 = 0. spanY 1 < spanX 2 gives landscape, so u = 4294967295 / 6 = 715827882 and v =
// 4294967295 / 4 = 1073741823, both truncated.
TEST(Tatami, FarApartCornersStayWithinRange) {
  DrawingState s = Frame(INT_MIN, INT_MIN, INT_MAX, INT_MAX, 2, 1);
  const Laid laid = Lay(s, 6);  // landscape, 6 x 4 cells
  EXPECT_EQ(laid.fill, "(0, 0)");  // round(4294967295 / 2) = 2147483648, the even neighbour
  EXPECT_EQ(laid.grid, "715827882, 1073741823");
  Surface surface;
  surface.SetControlSize(20, 20);
  // The reversed far-apart corners must lay every item on a small surface without failing.
  for (int item = 0; item < 7; ++item) {
    DrawingState t = Frame(INT_MAX, INT_MIN, INT_MIN, INT_MAX, -1, 1);
    LayTatami(t, surface, item);
  }
  // A negative width of -4294967295, with spanY 1 > spanX 0, gives portrait 3 x 4 cells. The
  // divisions truncate toward zero: -1431655765 and -1073741823.
  s = Frame(INT_MAX, INT_MAX, INT_MIN, INT_MIN, 0, 1);
  EXPECT_EQ(Lay(s, 2).grid, "-1431655765, -1073741823");
}


// On a real surface: a 7-pixel frame from (20, 20) to (380, 260), dragged from its top-left.
class TatamiPixels : public ::testing::Test {
 protected:
  // The fixture draws a 7-pixel black-bordered white frame. The pen goes back to width 1
  // afterwards, and spans equal to the frame size select landscape.
  static constexpr TColor kMat = 0x0080FF80;
  Surface surface;
  DrawingState s = Frame(20, 20, 380, 260, 360, 240);
  void SetUp() override {
    surface.SetControlSize(420, 300);
    TCanvas& c = surface.Canvas();
    c.Pen.SetWidth(7);
    c.Brush.Color = clWhite;
    c.Rectangle(20, 20, 380, 260);
    c.Pen.SetWidth(1);
  }
  TColor At(int x, int y) { return surface.Canvas().Pixel(x, y); }
  // Copies every raw pixel word so that whole pictures can be compared before and after.
  std::vector<std::uint32_t> Pixels() {
    const TBitmap& b = *surface.Picture().Bitmap();
    return {b.Bits(), b.Bits() + static_cast<std::size_t>(b.Width()) * b.Height()};
  }
};

// L + u = 110 is a one-pixel joint, so x = 111 is already mat. The joint at L + 2u = 200 ends at T
// + v = 100, so (200, 140) is mat. The flood stops at the black frame, so (10, 10) stays white.
TEST_F(TatamiPixels, SixMatsFillTheFrameAndDrawTheJoints) {
  LayTatami(s, surface, 2);  // landscape, u = 90, v = 80
  EXPECT_EQ(At(60, 60), kMat);
  EXPECT_EQ(At(300, 220), kMat);
  EXPECT_EQ(At(60, 100), clBlack);   // (L, T + v)-(R, T + v)
  EXPECT_EQ(At(110, 200), clBlack);  // (L + u, T + v)-(L + u, T + 3v)
  EXPECT_EQ(At(111, 200), kMat);
  EXPECT_EQ(At(200, 60), clBlack);   // (L + 2u, T)-(L + 2u, T + v)
  EXPECT_EQ(At(200, 140), kMat);     // below that joint's end
  EXPECT_EQ(At(10, 10), clWhite);    // outside the frame
}

TEST_F(TatamiPixels, RepeatClickChangesNothing) {
  // After this lay the spans are 120, 120 and the fill centre (200, 140) lies on a black joint.
  // The repeat click's fill-only lays therefore start on black and flood nothing.
  LayTatami(s, surface, 0);  // u = v = 120: the joint (L, T + v)-(L + 2u, T + v) runs through the centre
  ASSERT_EQ(At(200, 140), clBlack);
  const auto before = Pixels();
  for (int item : {0, 2, 3, 5, 6}) LayTatami(s, surface, item);
  EXPECT_EQ(Pixels(), before);
}

// The border flood starts on the black line at the centre, so no mat colour is laid. The joints
// are drawn regardless, including the one at L + 2u = 260.
TEST_F(TatamiPixels, CentreOnABlackLineFillsNothingButDrawsTheJoints) {
  TCanvas& c = surface.Canvas();
  c.MoveTo(200, 20);
  c.LineTo(200, 260);
  LayTatami(s, surface, 0);
  EXPECT_EQ(At(60, 60), clWhite);
  EXPECT_EQ(At(260, 200), clBlack);  // (L + 2u, T)-(L + 2u, B)
}

// With an all-zero state the fill starts at (0, 0). No black border stands in the way, so the
// whole 40 x 30 bitmap takes the mat colour.
TEST(TatamiFill, AllZeroStateFloodsFromTheTopLeftPixel) {
  Surface surface;
  surface.SetControlSize(40, 30);
  DrawingState s;
  LayTatami(s, surface, 0);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) ASSERT_EQ(surface.Canvas().Pixel(x, y), 0x0080FF80u) << x << "," << y;
}

}  // namespace
}  // namespace rv
