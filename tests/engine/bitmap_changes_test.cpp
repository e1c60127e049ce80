// What a bitmap tells a reader keeping a copy of it: every painting canvas call moves its
// generation on and reports at least the pixels it changed; reads and calls that paint nothing
// leave both alone; resizing, Assign and Clone cover the whole bitmap.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "drawing/canvas.h"

namespace rv {
namespace {

// The smallest rectangle holding every pixel that differs.
TRect Differences(const TBitmap& a, const std::vector<std::uint32_t>& before) {
  TRect r;
  for (int y = 0; y < a.Height(); ++y) {
    for (int x = 0; x < a.Width(); ++x) {
      if (a.ScanLine(y)[x] != before[static_cast<std::size_t>(y) * a.Width() + x]) {
        r = r.United(TRect{x, y, x + 1, y + 1});
      }
    }
  }
  return r;
}

bool Contains(const TRect& outer, const TRect& inner) {
  return inner.IsEmpty() || outer.United(inner) == outer;
}

struct Call {
  const char* name;
  std::function<void(TCanvas&)> draw;
};

TEST(BitmapChanges, EveryPaintingCallIsSeenWithWhereItPainted) {
  const TPoint tri[] = {{3, 3}, {30, 8}, {12, 25}};
  const std::vector<Call> calls = {
      {"LineTo", [](TCanvas& c) { c.MoveTo(2, 3); c.LineTo(35, 20); }},
      {"thick LineTo", [](TCanvas& c) { c.Pen.SetWidth(5); c.MoveTo(2, 3); c.LineTo(35, 20); }},
      {"Rectangle", [](TCanvas& c) { c.Rectangle(5, 5, 20, 15); }},
      {"RoundRect", [](TCanvas& c) { c.RoundRect(5, 5, 30, 25, 8, 8); }},
      {"Ellipse", [](TCanvas& c) { c.Ellipse(4, 6, 33, 27); }},
      {"Arc", [](TCanvas& c) { c.Arc(4, 6, 33, 27, 0, 0, 40, 30); }},
      {"Polygon", [&](TCanvas& c) { c.Polygon(tri); }},
      {"not-xor Rectangle", [](TCanvas& c) { c.Pen.Mode = TPenMode::pmNotXor; c.Rectangle(1, 1, 9, 9); }},
      {"FloodFill", [](TCanvas& c) {
         c.Rectangle(10, 10, 20, 20);
         c.TakeDirty();
         c.Brush.Color = 0x0000FF;
         c.FloodFill(15, 15, clWhite, TFillStyle::fsSurface);
       }},
      {"SetPixel", [](TCanvas& c) { c.SetPixel(7, 9, clBlack); }},
      {"TextOut", [](TCanvas& c) { c.TextOut(2, 2, "和室"); }},
  };
  for (const Call& call : calls) {
    SCOPED_TRACE(call.name);
    TBitmap b(40, 30);
    b.TakeChanges();
    const std::vector<std::uint32_t> before(b.Bits(), b.Bits() + 40 * 30);
    const std::uint64_t g = b.Generation();
    call.draw(b.Canvas());
    const TRect changed = Differences(b, before);
    ASSERT_FALSE(changed.IsEmpty());
    EXPECT_GT(b.Generation(), g);
    EXPECT_TRUE(Contains(b.TakeChanges(), changed));
    EXPECT_TRUE(b.TakeChanges().IsEmpty());  // taken once
  }
}

TEST(BitmapChanges, ReadsAndCallsThatPaintNothingLeaveItAlone) {
  TBitmap b(20, 20);
  b.TakeChanges();
  const std::uint64_t g = b.Generation();
  TCanvas& c = b.Canvas();
  c.Pixel(3, 3);
  c.MoveTo(5, 5);
  c.Rectangle(100, 100, 120, 120);  // wholly off the bitmap
  c.Pen.Mode = TPenMode::pmNotXor;
  c.Pen.Color = clWhite;            // not-xor with white changes no pixel
  c.Rectangle(2, 2, 10, 10);
  b.SetSize(20, 20);
  EXPECT_EQ(b.Generation(), g);
  EXPECT_TRUE(b.TakeChanges().IsEmpty());
}

TEST(BitmapChanges, ChangesAddUpUntilTaken) {
  TBitmap b(50, 50);
  b.TakeChanges();
  b.Canvas().SetPixel(2, 3, clBlack);
  b.Canvas().SetPixel(40, 45, clBlack);
  EXPECT_EQ(b.TakeChanges(), (TRect{2, 3, 41, 46}));
}

TEST(BitmapChanges, ResizeAssignAndCloneCoverTheWholeBitmap) {
  TBitmap b(10, 10);
  b.TakeChanges();
  std::uint64_t g = b.Generation();
  b.SetSize(30, 12);
  EXPECT_GT(b.Generation(), g);
  EXPECT_EQ(b.TakeChanges(), (TRect{0, 0, 30, 12}));

  g = b.Generation();
  b.SetSize(0, 12);  // an empty bitmap is a change too
  EXPECT_GT(b.Generation(), g);

  TBitmap other(7, 5);
  b.Assign(other);
  EXPECT_EQ(b.TakeChanges(), (TRect{0, 0, 7, 5}));

  const std::unique_ptr<TBitmap> copy = b.Clone();
  EXPECT_NE(copy->Id(), b.Id());
  EXPECT_NE(copy->Id(), other.Id());
  EXPECT_EQ(copy->TakeChanges(), (TRect{0, 0, 7, 5}));
}

// A reader that took nothing while the bitmap grew and shrank again copies the rows of the
// size it has now, never past them.
TEST(BitmapChanges, ChangesNeverReachPastTheBitmap) {
  TBitmap b(100, 50);
  b.TakeChanges();
  b.SetSize(300, 10);
  b.SetSize(100, 50);
  EXPECT_EQ(b.TakeChanges(), (TRect{0, 0, 100, 50}));
  b.Canvas().SetPixel(90, 40, clBlack);
  TBitmap small(20, 20);
  b.Assign(small);
  EXPECT_EQ(b.TakeChanges(), (TRect{0, 0, 20, 20}));
}

}  // namespace
}  // namespace rv
