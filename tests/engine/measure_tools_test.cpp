// The measure tools through the real gestures: read-outs while dragging, the 面積 click on
// rooms drawn with the frame, door and opening tools, the dimension line, grid snapping and
// labelling every room.
#include <gtest/gtest.h>

#include <climits>
#include <set>

#include "drawing/room_labels.h"
#include "drawing/text.h"
#include "drawing/tools.h"
#include "tests/engine/gesture_rig.h"

namespace rv {
namespace {

using B = TMouseButton;

struct MeasureRig : test::Rig {
  MeasureRig() { a->SetControlSize(400, 300); }
  void Click(int tool, int x, int y) {
    s.CurrentTool = tool;
    Press(B::mbLeft, x, y);
    Release(B::mbLeft, x, y);
  }
  std::string AreaAt(int x, int y) {
    ui.measure_text.clear();
    Click(toolArea, x, y);
    return ui.measure_text;
  }
};

bool SamePixels(const TBitmap& a, const TBitmap& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      if (a.Canvas().Pixel(x, y) != b.Canvas().Pixel(x, y)) return false;
  return true;
}

TEST(MeasureWhileDragging, FramesGiveRealSizesAndLinesLengths) {
  MeasureRig r;
  r.Drag(toolFrame, 10, 20, {{200, 100}, {374, 293}});
  EXPECT_EQ(r.ui.measure_text, "実寸 2,730 × 3,640 mm　9.94 ㎡　6.1 帖　3.01 坪");
  EXPECT_EQ(r.ui.status_text, *SizeReadout(364, 273));  // the first field as it always was

  const std::pair<int, const char*> lines[] = {{toolThinLine, "長さ 3,640 mm"},
                                               {toolThickLine, "長さ 3,640 mm"},
                                               {toolDimension, "長さ 3,640 mm"}};
  for (auto [tool, text] : lines) {
    r.ui.measure_text.clear();
    r.Drag(tool, 10, 10, {{374, 10}});
    EXPECT_EQ(r.ui.measure_text, text) << tool;
  }
  // Other figures leave the field as it was.
  r.Drag(toolEllipse, 10, 10, {{50, 60}});
  r.Drag(toolOpening, 10, 10, {{50, 10}});
  EXPECT_EQ(r.ui.measure_text, "長さ 3,640 mm");

  r.s.Measure.Scale = ParseScale("12.5");
  const std::string status = r.ui.status_text;
  r.Drag(toolRectangle, 10, 20, {{13, 19}});  // spans 3 and -1
  EXPECT_EQ(r.ui.measure_text, "実寸 13 × 38 mm　0.00 ㎡　0.0 帖　0.00 坪");
  EXPECT_EQ(r.ui.status_text, *SizeReadout(3, -1));
}

// A frame from (50, 40) to (250, 190) has its 1-pixel path on columns 50 and 249 and rows 40
// and 189; the 7-pixel pen reaches 3 pixels either side of it, so the inside is
// (200 - 8) x (150 - 8) pixels.
TEST(AreaTool, InnerAreaOfARoomStaysWithDoorsAndOpenings) {
  MeasureRig r;
  r.Drag(toolFrame, 50, 40, {{150, 100}, {250, 190}});
  const std::string room = "面積 2.73 ㎡　1.7 帖　0.82 坪　(27,264 ピクセル)";
  EXPECT_EQ(r.AreaAt(150, 100), room);
  EXPECT_EQ(r.AreaAt(54, 44), room);    // the inner corner
  EXPECT_EQ(r.AreaAt(245, 185), room);
  // The wall: the outer box 206 x 156 less the inside, less the three pixels each rounded
  // outer corner leaves out (those farther than 3.5 from the corner of the path).
  EXPECT_EQ(r.AreaAt(50, 100), "面積 0.49 ㎡　0.3 帖　0.15 坪　(4,860 ピクセル)");

  // An opening along the middle of the top wall, a hinged door down the left one: their bands
  // are outlined on the wall's faces, so the room keeps every pixel.
  r.Drag(toolOpening, 100, 40, {{160, 40}});
  r.Drag(toolHingedDoor, 50, 80, {{50, 130}});
  EXPECT_EQ(r.AreaAt(150, 100), room);
  // Inside the opening's band: columns 101..159, rows 38..42.
  EXPECT_EQ(r.AreaAt(130, 40), "面積 0.03 ㎡　0.0 帖　0.01 坪　(295 ピクセル)");
  // The door's band is split by its middle line: two 2 x 49 strips.
  EXPECT_EQ(r.AreaAt(49, 100), "面積 0.01 ㎡　0.0 帖　0.00 坪　(98 ピクセル)");
  EXPECT_EQ(r.AreaAt(51, 100), r.AreaAt(49, 100));
}

TEST(AreaTool, RoomReachingTheEdgeIsNotClosed) {
  MeasureRig r;
  r.Drag(toolFrame, 50, 40, {{450, 190}});  // the right wall lies beyond the picture
  EXPECT_EQ(r.AreaAt(150, 100), "部屋が閉じていません (49,132 ピクセル)");
  EXPECT_EQ(r.AreaAt(10, 10).rfind("部屋が閉じていません", 0), 0u);  // the outside
}

TEST(AreaTool, ClickChangesNothingAndTheHighlightGoesAtTheNextPressOrTool) {
  MeasureRig r;
  r.Drag(toolFrame, 50, 40, {{250, 190}});
  const TBitmap* snapshot = r.s.UndoBitmap.get();
  r.ui.undo_enabled = false;
  const auto before = r.Bmp().Clone();
  r.ui.repaints.clear();

  r.Click(toolArea, 150, 100);
  EXPECT_TRUE(SamePixels(r.Bmp(), *before));
  EXPECT_EQ(r.s.UndoBitmap.get(), snapshot);
  EXPECT_FALSE(r.ui.undo_enabled);
  EXPECT_TRUE(r.ui.repaints.empty());
  ASSERT_TRUE(r.ui.highlight);
  EXPECT_EQ(r.ui.highlight_on, r.a.get());
  EXPECT_TRUE(r.ui.highlight->Contains(150, 100));
  EXPECT_FALSE(r.ui.highlight->Contains(50, 100));

  // Other buttons and points off the picture measure nothing, and the press took it away.
  r.ui.measure_text = "kept";
  r.Press(B::mbRight, 150, 100);
  r.Release(B::mbRight, 150, 100);
  EXPECT_FALSE(r.ui.highlight);
  r.Click(toolArea, 500, 100);
  EXPECT_FALSE(r.ui.highlight);
  EXPECT_EQ(r.ui.measure_text, "kept");

  r.Click(toolArea, 150, 100);
  ApplySelection(r.s, r.ui, kSelectDimension);
  EXPECT_FALSE(r.ui.highlight);
  EXPECT_EQ(r.s.CurrentTool, toolDimension);

  r.Click(toolArea, 150, 100);
  UndoLastPress(r.s, r.ui);
  EXPECT_FALSE(r.ui.highlight);

  r.Click(toolArea, 150, 100);
  r.Drag(toolThinLine, 60, 60, {{70, 70}});
  EXPECT_FALSE(r.ui.highlight);
}

// The segment and ticks of a dimension line drawn pixel by pixel, and its text where the test
// expects it, on a white picture.
std::unique_ptr<TBitmap> ExpectedDimension(std::initializer_list<TPoint> ink, const char* text,
                                           TPoint textAt) {
  auto b = std::make_unique<TBitmap>(400, 300);
  for (TPoint p : ink) b->Canvas().SetPixel(p.X, p.Y, clBlack);
  b->Canvas().Brush.Color = clNone;
  b->Canvas().TextOut(textAt.X, textAt.Y, text);
  return b;
}

TEST(DimensionLine, HorizontalAndVerticalWithTicksAndTextBeside) {
  const TextExtent t = MeasureText(TFont{}, "1,000");
  {
    MeasureRig r;
    r.a->Canvas().Font.Color = 0x0000FF;  // the user's red text stays red for later
    r.a->Canvas().Brush.Color = 0x00FF00;
    r.Drag(toolDimension, 100, 50, {{150, 50}, {200, 50}});
    std::vector<TPoint> ink;
    for (int x = 100; x <= 200; ++x) ink.push_back({x, 50});
    for (int y = 46; y <= 54; ++y) ink.insert(ink.end(), {{100, y}, {200, y}});
    // Centred over the middle (150.5), its cell ending 3 rows above the segment.
    const auto want = ExpectedDimension({}, "1,000", {(302 - t.width) / 2, 47 - t.height});
    for (TPoint p : ink) want->Canvas().SetPixel(p.X, p.Y, clBlack);
    EXPECT_TRUE(SamePixels(r.Bmp(), *want));
    EXPECT_EQ(r.C().Font.Color, 0x0000FFu);
    EXPECT_EQ(r.C().Brush.Color, 0x00FF00u);

    UndoLastPress(r.s, r.ui);
    EXPECT_TRUE(SamePixels(r.Bmp(), TBitmap(400, 300)));
  }
  {
    MeasureRig r;
    r.Drag(toolDimension, 100, 150, {{100, 50}});  // upwards
    const auto want =
        ExpectedDimension({}, "1,000", {97 - t.width, (202 - t.height) / 2});
    for (int y = 50; y <= 150; ++y) want->Canvas().SetPixel(100, y, clBlack);
    for (int x = 96; x <= 104; ++x) {
      want->Canvas().SetPixel(x, 50, clBlack);
      want->Canvas().SetPixel(x, 150, clBlack);
    }
    EXPECT_TRUE(SamePixels(r.Bmp(), *want));
  }
}

TEST(DimensionLine, AlongThePicturesTopOrLeftEdgeTheTextGoesToTheOtherSide) {
  const TextExtent t = MeasureText(TFont{}, "1,000");
  {
    MeasureRig r;
    r.Drag(toolDimension, 100, 1, {{200, 1}});
    // Mirrored: its cell starts 3 rows below the segment.
    const auto want = ExpectedDimension({}, "1,000", {(302 - t.width) / 2, 5});
    for (int x = 100; x <= 200; ++x) want->Canvas().SetPixel(x, 1, clBlack);
    for (int y = 0; y <= 5; ++y) {
      want->Canvas().SetPixel(100, y, clBlack);
      want->Canvas().SetPixel(200, y, clBlack);
    }
    EXPECT_TRUE(SamePixels(r.Bmp(), *want));
  }
  {
    MeasureRig r;
    r.Drag(toolDimension, 2, 50, {{2, 150}});
    const auto want = ExpectedDimension({}, "1,000", {6, (202 - t.height) / 2});
    for (int y = 50; y <= 150; ++y) want->Canvas().SetPixel(2, y, clBlack);
    for (int x = 0; x <= 6; ++x) {
      want->Canvas().SetPixel(x, 50, clBlack);
      want->Canvas().SetPixel(x, 150, clBlack);
    }
    EXPECT_TRUE(SamePixels(r.Bmp(), *want));
  }
  {
    // Along the bottom edge the upper side has room: the text stays there.
    MeasureRig r;
    r.Drag(toolDimension, 100, 299, {{200, 299}});
    const auto want = ExpectedDimension({}, "1,000", {(302 - t.width) / 2, 296 - t.height});
    for (int x = 100; x <= 200; ++x) want->Canvas().SetPixel(x, 299, clBlack);
    for (int y = 295; y <= 299; ++y) {
      want->Canvas().SetPixel(100, y, clBlack);
      want->Canvas().SetPixel(200, y, clBlack);
    }
    EXPECT_TRUE(SamePixels(r.Bmp(), *want));
  }
}

TEST(DimensionLine, DiagonalTextLiesBesideTheMiddle) {
  MeasureRig r;
  r.Drag(toolDimension, 100, 100, {{200, 200}});
  std::set<std::pair<int, int>> figure;
  for (int i = 0; i <= 100; ++i) figure.insert({100 + i, 100 + i});
  // Ticks 4 × (0.71, -0.71), rounded to (3, -3), either side of each end.
  for (int i = 0; i <= 6; ++i) {
    figure.insert({97 + i, 103 - i});
    figure.insert({197 + i, 203 - i});
  }
  for (auto [x, y] : figure) EXPECT_EQ(r.Px(x, y), clBlack) << x << "," << y;
  int left = 400, right = 0, top = 300, bottom = 0, ink = 0;
  for (int y = 0; y < 300; ++y) {
    for (int x = 0; x < 400; ++x) {
      if (r.Px(x, y) != clBlack || figure.count({x, y})) continue;
      ++ink;
      EXPECT_GE(x - y, 3) << "text on or below the line at " << x << "," << y;
      left = std::min(left, x), right = std::max(right, x);
      top = std::min(top, y), bottom = std::max(bottom, y);
    }
  }
  EXPECT_GT(ink, 20);
  // "1,414" (141.4 px at 10 mm) beside the middle: its centre projects onto the middle.
  const double along = ((left + right) / 2.0 + (top + bottom) / 2.0) / 2.0;
  EXPECT_NEAR(along, 150.5, 3.0);
  EXPECT_LT(right - left, 60);
}

TEST(DimensionLine, ReleaseBackAtThePressPointDrawsNothing) {
  MeasureRig r;
  r.Drag(toolDimension, 100, 100, {{120, 100}, {100, 100}});
  EXPECT_TRUE(SamePixels(r.Bmp(), TBitmap(400, 300)));
}

TEST(MeasureTools, PointsFarOffThePictureAreSafe) {
  MeasureRig r;
  r.Drag(toolDimension, INT_MIN, INT_MIN, {{0, 0}, {INT_MAX, INT_MAX}});
  EXPECT_EQ(r.ui.measure_text, "長さ 60,740,009,985 mm");  // (2³² - 1) × √2 × 10
  r.Drag(toolDimension, -5, 100, {{INT_MAX, 100}});
  r.Drag(toolFrame, INT_MAX, INT_MIN, {{INT_MIN, INT_MAX}});
  EXPECT_EQ(r.ui.measure_text,
            "実寸 42,949,672,950 × 42,949,672,950 mm　1,844,674,406,511,961.70 ㎡　"
            "1,138,687,905,254,297.3 帖　558,014,007,969,868.42 坪");
  r.s.Measure.SnapToGrid = true;
  r.s.Measure.Scale = ParseScale("1000");
  r.Drag(toolRectangle, INT_MIN, INT_MIN, {{INT_MAX, INT_MAX}});
  r.Drag(toolDimension, INT_MAX, INT_MIN, {{INT_MIN, INT_MAX}});
  r.Click(toolArea, INT_MIN, 5);
  r.Click(toolArea, 5, INT_MAX);
  EXPECT_FALSE(r.ui.highlight);
}

TEST(GridSnap, FigurePointsGoToTheGridAndOtherToolsDoNot) {
  MeasureRig snapped;
  snapped.s.Measure.SnapToGrid = true;  // 91 px at 10 mm
  snapped.Drag(toolFrame, 95, 88, {{200, 150}, {280, 190}, {281, 179}});
  MeasureRig plain;
  plain.Drag(toolFrame, 91, 91, {{182, 182}, {273, 182}, {273, 182}});
  EXPECT_TRUE(SamePixels(snapped.Bmp(), plain.Bmp()));
  EXPECT_EQ(std::vector<int>({snapped.s.FrameLeft, snapped.s.FrameTop, snapped.s.FrameRight,
                              snapped.s.FrameBottom}),
            std::vector<int>({91, 91, 273, 182}));
  EXPECT_EQ(snapped.ui.measure_text, "実寸 910 × 1,820 mm　1.66 ㎡　1.0 帖　0.50 坪");
  EXPECT_EQ(snapped.ui.pointer_readout, "X:281  Y:179");  // the pointer itself

  snapped.Drag(toolDimension, 10, 250, {{100, 260}});
  plain.Drag(toolDimension, 0, 273, {{91, 273}});
  EXPECT_TRUE(SamePixels(snapped.Bmp(), plain.Bmp()));
  EXPECT_EQ(snapped.ui.measure_text, "長さ 910 mm");

  // Text, fill and eraser act where the pointer is.
  snapped.Click(toolText, 95, 20);
  plain.Click(toolText, 95, 20);
  snapped.Click(toolFill, 150, 120);
  plain.Click(toolFill, 150, 120);
  snapped.Drag(toolEraser, 300, 30, {{305, 33}, {310, 36}});
  plain.Drag(toolEraser, 300, 30, {{305, 33}, {310, 36}});
  EXPECT_TRUE(SamePixels(snapped.Bmp(), plain.Bmp()));
}

// With snapping off the scale changes no pixel and no status text of the classic tools.
TEST(GridSnap, OffTheScaleChangesNoDrawing) {
  MeasureRig classic, scaled;
  scaled.s.Measure.Scale = ParseScale("12.5");
  for (MeasureRig* r : {&classic, &scaled}) {
    r->Drag(toolFrame, 95, 88, {{200, 150}, {281, 179}});
    r->Drag(toolHingedDoor, 120, 88, {{160, 88}});
    r->Drag(toolThickLine, 10, 250, {{300, 270}});
    r->Drag(toolDoorA, 150, 120, {{190, 160}});
  }
  EXPECT_TRUE(SamePixels(classic.Bmp(), scaled.Bmp()));
  EXPECT_EQ(classic.ui.status_text, scaled.ui.status_text);
}

TEST(RoomLabels, EveryClosedRoomGetsItsSizeAndOneUndoTakesThemAll) {
  MeasureRig r;
  r.Drag(toolFrame, 20, 20, {{200, 150}});   // inside 172 x 122
  r.Drag(toolFrame, 220, 20, {{380, 280}});  // inside 152 x 252
  r.Drag(toolFrame, 20, 170, {{210, 320}});  // reaches the bottom edge
  r.Drag(toolFrame, 60, 200, {{76, 214}});   // closed, but too small for its text
  r.a->Canvas().Font.Color = 0x0000FF;
  const auto before = r.Bmp().Clone();

  const auto plan = PlanRoomLabels(r.Bmp(), r.C().Font, r.s.Measure.Scale);
  ASSERT_EQ(plan.size(), 2u);
  EXPECT_EQ(plan[0].text, "1.3帖");  // 20,984 pixels
  EXPECT_EQ(plan[0].pixels, 172 * 122);
  EXPECT_EQ(plan[1].text, "2.4帖");  // 38,304 pixels
  // Centred on the inside: columns 24..195 and rows 24..145; columns 224..375, rows 24..275.
  const double centres[2][2] = {{110, 85}, {300, 150}};
  for (int i = 0; i < 2; ++i) {
    EXPECT_NEAR(plan[i].at.X + plan[i].size.width / 2.0, centres[i][0], 1.0);
    EXPECT_NEAR(plan[i].at.Y + plan[i].size.height / 2.0, centres[i][1], 1.0);
  }

  r.ui.undo_enabled = false;
  EXPECT_EQ(LabelRooms(r.s, r.ui), 2);
  EXPECT_TRUE(r.ui.undo_enabled);
  EXPECT_EQ(r.C().Font.Color, 0x0000FFu);
  // Black ink inside the two cells and nothing else changed.
  int ink = 0;
  for (int y = 0; y < 300; ++y) {
    for (int x = 0; x < 400; ++x) {
      const TColor now = r.Px(x, y), was = before->Canvas().Pixel(x, y);
      if (now == was) continue;
      ++ink;
      EXPECT_EQ(now, clBlack);
      bool inCell = false;
      for (const RoomLabel& l : plan) {
        inCell |= x >= l.at.X && x < l.at.X + l.size.width && y >= l.at.Y &&
                  y < l.at.Y + l.size.height;
      }
      EXPECT_TRUE(inCell) << x << "," << y;
    }
  }
  EXPECT_GT(ink, 20);

  UndoLastPress(r.s, r.ui);
  EXPECT_TRUE(SamePixels(r.Bmp(), *before));
}

TEST(RoomLabels, LabelOfAURoomGoesInsideIt) {
  MeasureRig r;
  r.Drag(toolFrame, 20, 20, {{380, 280}});  // inside 352 x 252
  // A notch 100 x 226 from the top wall down through most of the room: the room's centre of
  // mass lies in the notch.
  r.a->Canvas().Pen.Color = clBlack;
  r.a->Canvas().Pen.SetWidth(1);
  r.a->Canvas().Brush.Color = clBlack;
  r.a->Canvas().Rectangle(150, 24, 250, 250);
  const auto room = MeasureRegion(r.Bmp(), 30, 30);
  const auto plan = PlanRoomLabels(r.Bmp(), r.C().Font, r.s.Measure.Scale);
  ASSERT_EQ(plan.size(), 1u);
  EXPECT_EQ(plan[0].text, "4.1帖");  // 352 x 252 - 100 x 226 = 66,104 pixels
  for (int y = plan[0].at.Y; y < plan[0].at.Y + plan[0].size.height; ++y)
    for (int x = plan[0].at.X; x < plan[0].at.X + plan[0].size.width; ++x)
      ASSERT_TRUE(room->Contains(x, y)) << x << "," << y;
}

TEST(RoomLabels, WithoutAClosedRoomNothingChanges) {
  MeasureRig r;
  r.Drag(toolThinLine, 10, 10, {{300, 200}});
  const TBitmap* snapshot = r.s.UndoBitmap.get();
  const auto before = r.Bmp().Clone();
  try {
    LabelRooms(r.s, r.ui);
    ADD_FAILURE() << "no message";
  } catch (const EngineError& e) {
    EXPECT_STREQ(e.what(), kMsgNoClosedRoom);
  }
  EXPECT_TRUE(SamePixels(r.Bmp(), *before));
  EXPECT_EQ(r.s.UndoBitmap.get(), snapshot);

  // An icon refuses like every other drawing, and without an active surface nothing happens.
  r.a->Picture().SetForeign(std::make_unique<test::StubForeign>(GraphicKind::Icon));
  EXPECT_THROW(LabelRooms(r.s, r.ui), EngineError);
  r.s.ActiveImage.reset();
  EXPECT_EQ(LabelRooms(r.s, r.ui), 0);
}

}  // namespace
}  // namespace rv
