// Metafiles: small EMF and WMF files written here record by record, played and checked
// pixel by pixel; damaged files refused with their message; bytes kept for saving.
#include <QTemporaryDir>
#include <functional>

#include "documents/clipboard.h"
#include "documents/metafile.h"
#include "documents/picture_io.h"
#include "metafile_writer.h"

namespace rv::test {
namespace {

// Each case builds records into an EMF whose header describes 100 x 100 pixels, then checks chosen
// pixels of the rendering. Colours given to Solid are COLORREF values with blue in the high byte,
// so 0xFF0000 comes back as kBlue and 0x0000FF as kRed.
TEST(EmfPlay, RecordsDrawWhereTheyShould) {
  const struct {
    const char* what;
    std::function<void(Emf&)> build;
    std::vector<Expect> expect;
  } cases[] = {
      {"rectangle with a solid brush",
       [](Emf& e) { Solid(e, 0xFF0000).rec(43, {10, 10, 40, 40}); },
       {{25, 25, kBlue}, {11, 11, kBlue}, {5, 25, kWhite}, {45, 25, kWhite}}},
      {"anisotropic window onto a smaller viewport",
       [](Emf& e) {
         // A window of 200 x 200 onto a viewport of 100 x 100 halves every coordinate, so the
         // rectangle 20..80 lands on 10..40: (25,25) and (12,12) fall inside it, (45,25) outside.
         Solid(e, 0x0000FF).rec(17, {8}).rec(9, {200, 200}).rec(11, {100, 100});
         e.rec(43, {20, 20, 80, 80});
       },
       {{25, 25, kRed}, {12, 12, kRed}, {45, 25, kWhite}}},
      {"window origin moves the picture",
       [](Emf& e) { Solid(e, 0x00FF00).rec(10, {-50, 0}).rec(43, {0, 0, 10, 10}); },
       {{55, 5, kGreen}, {5, 5, kWhite}}},
      {"hi-metric mapping has y growing upwards",
       [](Emf& e) {
         // 1 mm = 100 units; viewport origin 50 px down: (0,0)-(1000,1000) sits above it.
         Solid(e, 0x0000FF).rec(17, {3}).rec(12, {0, 50}).rec(43, {0, 0, 1000, 1000});
       },
       {{2, 40, kRed}, {2, 60, kWhite}, {40, 40, kWhite}}},
      {"ellipse",
       [](Emf& e) { Solid(e, 0x0000FF).rec(42, {10, 10, 90, 90}); },
       {{50, 50, kRed}, {12, 12, kWhite}, {50, 12, kRed}}},
      {"polygon and polypolygon in 16-bit points",
       [](Emf& e) {
         // The triangle (0,0),(40,0),(0,40) covers (5,5) but not (35,35), whose coordinates sum
         // past 40.
         Solid(e, 0x00FF00).rec(86, Points16({{0, 0}, {40, 0}, {0, 40}}));
         Le pp;
         // Zero bounds, then 2 polygons holding 8 points in all, 4 each; the squares 60..70 and
         // 80..90 leave (75,75) between them unpainted.
         pp.i32(0).i32(0).i32(0).i32(0).u32(2).u32(8).u32(4).u32(4);
         for (auto [x, y] : {std::pair{60, 60}, {70, 60}, {70, 70}, {60, 70},
                             {80, 80}, {90, 80}, {90, 90}, {80, 90}})
           pp.i16(x).i16(y);
         e.rec(91, pp.b);
       },
       {{5, 5, kGreen}, {35, 35, kWhite}, {65, 65, kGreen}, {85, 85, kGreen}, {75, 75, kWhite}}},
      {"polyline with a wide pen",
       [](Emf& e) {
         // Pen handle 2 has width 6 and COLORREF 0x000000FF, red; centred on y = 50, its stroke
         // reaches row 52 but not row 56.
         e.rec(38, {2, 0, 6, 0, 0x000000FF}).rec(37, {2});
         e.rec(87, Points16({{10, 50}, {90, 50}}));
       },
       {{50, 50, kRed}, {50, 52, kRed}, {50, 56, kWhite}}},
      {"pie fills the quarter between its rays",
       [](Emf& e) {
         // Counter-clockwise from the ray to the right to the ray upwards: top-right quarter.
         Solid(e, 0xFF0000).rec(47, {10, 10, 90, 90, 100, 50, 50, 0});
       },
       {{70, 30, kBlue}, {30, 30, kWhite}, {70, 70, kWhite}}},
      {"clip rectangle inside SaveDC, gone after RestoreDC",
       [](Emf& e) {
         // The state is saved before the clip (50,60)-(100,100) is set, so the next rectangle
         // shows only inside it: (45,80) lies left of the clip and (75,57) above it.
         Solid(e, 0x00FFFF).rec(33, {}).rec(30, {50, 60, 100, 100});
         // Restoring to -1 returns to the last save and drops the clip, so the small rectangle at
         // the origin paints (5,5).
         e.rec(43, {40, 55, 100, 100}).rec(34, {-1});
         e.rec(43, {0, 0, 10, 10});
       },
       {{75, 80, kYellow}, {45, 80, kWhite}, {75, 57, kWhite}, {5, 5, kYellow}}},
      {"world transform translates and is reset",
       [](Emf& e) {
         Le x;
         // Identity matrix with a translation of (5,65): the rectangle 0..20 lands on 5..25 by
         // 65..85 and covers (15,75).
         x.f32(1).f32(0).f32(0).f32(1).f32(5).f32(65);
         Solid(e, 0xFF00FF).rec(35, x.b).rec(43, {0, 0, 20, 20});
         Le id;
         // Identity again with a trailing mode word; the second rectangle then draws unmoved at
         // 80..90, and (5,5) stays white because the first one was moved.
         id.f32(1).f32(0).f32(0).f32(1).f32(0).f32(0).u32(1);
         e.rec(36, id.b).rec(43, {80, 0, 90, 10});
       },
       {{15, 75, kMagenta}, {5, 5, kWhite}, {85, 5, kMagenta}}},
      {"path filled",
       [](Emf& e) {
         // The path runs (10,10), (90,10), (10,90); closed and filled, it is a triangle holding
         // (20,20) but not (80,80) beyond its diagonal.
         Solid(e, 0x00FF00).rec(59, {}).rec(27, {10, 10}).rec(54, {90, 10}).rec(54, {10, 90});
         e.rec(61, {}).rec(60, {}).rec(62, {0, 0, 0, 0});
       },
       {{20, 20, kGreen}, {80, 80, kWhite}}},
      {"path as the clip",
       [](Emf& e) {
         // The path is the rectangle 0..50 by 0..100 and becomes the clip, so the full-size
         // rectangle drawn after it shows only in its left half.
         Solid(e, 0x0000FF).rec(59, {}).rec(43, {0, 0, 50, 100}).rec(60, {}).rec(67, {1});
         e.rec(43, {0, 0, 100, 100});
       },
       {{25, 50, kRed}, {75, 50, kWhite}}},
      {"clip region in device units, then reset",
       [](Emf& e) {
         // Region data is a 32-byte header plus one 16-byte rectangle, hence the 48; the region
         // 0..50 by 0..100 cuts the band 0..100 by 0..50 to its left half.
         Le rgn;
         rgn.u32(48).u32(5);                                   // size of region data, RGN_COPY
         rgn.u32(32).u32(1).u32(1).u32(16).i32(0).i32(0).i32(50).i32(100);  // header
         rgn.i32(0).i32(0).i32(50).i32(100);                   // one rectangle
         Solid(e, 0x0000FF).rec(75, rgn.b).rec(43, {0, 0, 100, 50});
         // A region of size 0 with the same mode clears the clip, so the strip 90..100 paints
         // across its whole width, (75,95) included.
         e.rec(75, Le().u32(0).u32(5).b).rec(43, {0, 90, 100, 100});
       },
       {{25, 25, kRed}, {75, 25, kWhite}, {75, 95, kRed}}},
      {"bit block transfer without a source fills with the brush",
       [](Emf& e) {
         Solid(e, 0x00FF00);
         Le blt;
         // Destination (60,60) with extent 20 x 20: (70,70) inside turns green, (50,50) outside
         // stays white.
         blt.i32(0).i32(0).i32(0).i32(0).i32(60).i32(60).i32(20).i32(20).u32(0x00F00021);
         // Source origin, source transform, background colour and usage; with the offsets and
         // sizes after them all zero, the record carries no bitmap.
         blt.i32(0).i32(0).f32(1).f32(0).f32(0).f32(1).f32(0).f32(0).u32(0).u32(0);
         blt.u32(0).u32(0).u32(0).u32(0);
         e.rec(76, blt.b);
       },
       {{70, 70, kGreen}, {50, 50, kWhite}}},
      {"clockwise arc direction takes the other side",
       [](Emf& e) {
         // The same pie as before, but direction 2 sweeps from the right ray down and round to the
         // upper ray, filling three quarters and leaving the top-right one white.
         Solid(e, 0xFF0000).rec(57, {2}).rec(47, {10, 10, 90, 90, 100, 50, 50, 0});
       },
       {{70, 30, kWhite}, {30, 70, kBlue}, {70, 70, kBlue}}},
      {"DIB stretched",
       [](Emf& e) { e.rec(81, StretchDibits(10, 88, 20, 10, {0xFF0000, 0x0000FF})); },
       {{14, 93, kRed}, {26, 93, kBlue}, {35, 93, kWhite}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Emf e;
    c.build(e);
    std::unique_ptr<MetafileGraphic> g;
    // A failed assertion here ends the whole test, so g is never used when decoding threw.
    ASSERT_NO_THROW(g = MetafileGraphic::Decode(e.file()));
    ASSERT_EQ(g->Format(), MetafileFormat::Emf);
    ASSERT_EQ(g->Width(), 100);
    ASSERT_EQ(g->Height(), 100);
    CheckPixels(g->Render(), c.expect);
  }
}

TEST(EmfPlay, TextLandsAtItsReferencePoint) {
  Emf e;
  // Font handle 3 with a 24-pixel em is selected, and background mode 1 keeps the text cell
  // unfilled, so only glyph strokes count as dark.
  e.rec(82, Font(3, -24)).rec(37, {3}).rec(18, {1});  // transparent background
  e.rec(84, ExtTextOutW(20, 30, QStringLiteral("間取")));
  const QImage img = MetafileGraphic::Decode(e.file())->Render();
  // The reference point (20,30) acts as the top left of the text: ink must lie in the box to its
  // right and below, none in rows 0..27 and none from row 60 down.
  EXPECT_GT(DarkPixels(img, QRect(20, 30, 50, 26)), 40);
  EXPECT_EQ(DarkPixels(img, QRect(0, 0, 100, 28)), 0);
  EXPECT_EQ(DarkPixels(img, QRect(0, 60, 100, 40)), 0);
}

TEST(EmfPlay, PositiveFontHeightIsTheCellNegativeTheEm) {
  // Counts the rows holding any dark pixel, a measure of the glyph's ink height for one font
  // height.
  const auto ink_rows = [](int height) {
    Emf e;
    e.rec(82, Font(3, height)).rec(37, {3}).rec(18, {1});
    e.rec(84, ExtTextOutW(5, 5, QStringLiteral("田")));
    const QImage img = MetafileGraphic::Decode(e.file())->Render();
    int rows = 0;
    for (int y = 0; y < img.height(); ++y) rows += DarkPixels(img, QRect(0, y, img.width(), 1)) > 0;
    return rows;
  };
  // Height -40 asks for a 40-pixel em, so a full-height glyph inks over 30 rows; +40 asks for a
  // 40-pixel cell that includes leading, so the glyph comes out shorter.
  const int em = ink_rows(-40), cell = ink_rows(40);
  EXPECT_GT(em, 30);
  EXPECT_LT(cell, em);
}

TEST(EmfPlay, DisplaySizeChangesWithSetSizeAndScalesTheDrawing) {
  Emf e;
  Solid(e, 0xFF0000).rec(43, {50, 50, 100, 100});
  auto g = MetafileGraphic::Decode(e.file());
  Picture pic;
  pic.SetForeign(std::move(g));
  pic.SetWidth(200);
  pic.SetHeight(50);
  EXPECT_EQ(pic.Width(), 200);
  EXPECT_EQ(pic.Height(), 50);
  const QImage img = static_cast<const MetafileGraphic*>(pic.Foreign())->Render();
  ASSERT_EQ(img.size(), QSize(200, 50));
  // Stretched to 200 x 50, the quarter 50..100 becomes 100..200 across and 25..50 down: (150,40)
  // is blue, (90,40) lies left of it and (150,20) above it.
  CheckPixels(img, {{150, 40, kBlue}, {90, 40, kWhite}, {150, 20, kWhite}});
  pic.SetWidth(-5);  // no negative display size
  EXPECT_EQ(pic.Width(), 0);
}

TEST(EmfRead, BrokenStructureIsRefusedWithItsReason) {
  Le past_end;
  // A record claiming 0x7FFFFFF0 bytes while only two parameter words follow.
  past_end.u32(43).u32(0x7FFFFFF0).i32(0).i32(0);
  QByteArray size_past_end = Emf().file();
  // Byte 88 is just after the 88-byte header record and before the end record.
  size_past_end.insert(88, past_end.b);
  const struct {
    const char* what;
    QByteArray bytes;
    const char* msg;
  } cases[] = {
      {"not an EMF", QByteArray(100, 'x'), "ﾍｯﾀﾞｰ"},
      {"record size past the end", size_past_end, "大きさ"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case passes when its message fragment occurs in what Message reports for the refused
    // decode.
    EXPECT_NE(Message([&] { MetafileGraphic::Decode(c.bytes); }).find(c.msg), std::string::npos);
  }
  // Every cut of a good file fails cleanly or plays what is there.
  Emf e;
  Solid(e, 0xFF).rec(86, Points16({{0, 0}, {10, 0}, {0, 10}}));
  const QByteArray good = e.file();
  // Every prefix from empty up to one byte short is decoded and played; only EngineError is
  // caught, so any other exception fails the test.
  for (qsizetype n = 0; n < good.size(); ++n) {
    try {
      MetafileGraphic::Decode(good.left(n))->Render();
    } catch (const EngineError&) {
    }
  }
}

TEST(EmfPlay, ADamagedRecordDrawsNothingAndTheRestPlays) {
  const struct {
    const char* what;
    std::function<void(Emf&)> damaged;
  } cases[] = {
      {"polygon count past the record",
       [](Emf& e) {
         Le p;
         // Bounds, then a count of 1000 points where only one follows.
         p.i32(0).i32(0).i32(0).i32(0).u32(1000).i16(0).i16(0);
         e.rec(86, p.b);
       }},
      {"polypolygon counts not adding up",
       [](Emf& e) {
         Le p;
         // One polygon, a total of one point, but a per-polygon count of 0xFFFFFFFF that cannot
         // match it.
         p.i32(0).i32(0).i32(0).i32(0).u32(1).u32(1).u32(0xFFFFFFFF);
         p.i16(0).i16(0);
         e.rec(91, p.b);
       }},
      {"text string outside the record",
       [](Emf& e) {
         QByteArray t = ExtTextOutW(0, 0, "abc");
         t[36] = '\x7F';  // offString
         e.rec(84, t);
       }},
      {"DIB offset outside the record",
       [](Emf& e) {
         QByteArray t = StretchDibits(0, 0, 1, 1, {0});
         // The bitmap header offset becomes 127, past the end of the 124-byte record (8 prefix +
         // 72 fixed + 40 header + 4 of bits).
         t[40] = '\x7F';  // offBmiSrc
         e.rec(81, t);
       }},
      {"DIB of absurd size",
       [](Emf& e) {
         QByteArray t = StretchDibits(0, 0, 1, 1, {0});
         Le big;
         big.i32(1 << 20).i32(1 << 20);
         // The bitmap header starts at parameter byte 72; its width and height at 4 and 8 become 1
         // << 20 each while only four bytes of bits follow.
         t.replace(72 + 4, 8, big.b);
         e.rec(81, t);
       }},
      {"record shorter than its fields", [](Emf& e) { e.rec(43, {10, 10}); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Emf e;
    c.damaged(e);
    // The good rectangle 50..90 comes after the damaged record, so red at (70,70) shows that
    // decoding accepted the file and playback went on past the damage.
    Solid(e, 0xFF).rec(43, {50, 50, 90, 90});
    std::unique_ptr<MetafileGraphic> g;
    ASSERT_NO_THROW(g = MetafileGraphic::Decode(e.file()));
    CheckPixels(g->Render(), {{70, 70, kRed}, {20, 20, kWhite}});
  }
}

// WMF parameters are stored last first, and the placeable header maps 200 units onto 100 pixels,
// so {80,80,20,20} is bottom, right, top, left and draws at 10..40.
TEST(WmfPlay, RecordsDrawWhereTheyShould) {
  const struct {
    const char* what;
    std::function<void(Wmf&)> build;
    std::vector<Expect> expect;
  } cases[] = {
      {"rectangle, parameters last first",
       [](Wmf& w) { WmfSolid(w, 0xFF0000).rec(0x041B, {80, 80, 20, 20}); },
       {{25, 25, kBlue}, {5, 5, kWhite}, {45, 25, kWhite}}},
      {"own window extent maps onto the picture",
       [](Wmf& w) { WmfSolid(w, 0x0000FF).rec(0x020C, {100, 100}).rec(0x041B, {50, 50, 0, 0}); },
       {{45, 45, kRed}, {55, 55, kWhite}}},
      {"window origin",
       [](Wmf& w) { WmfSolid(w, 0x00FF00).rec(0x020B, {0, -100}).rec(0x041B, {20, 20, 0, 0}); },
       {{55, 5, kGreen}, {5, 5, kWhite}}},
      {"polygon and polypolygon",
       [](Wmf& w) {
         // Count 3, then (0,0),(80,0),(0,80), halved to the same triangle as in the EMF test.
         WmfSolid(w, 0x00FF00).rec(0x0324, {3, 0, 0, 80, 0, 0, 80});
         // Two polygons of four points each: squares at 120..140 and 160..180 in units, 60..70 and
         // 80..90 in pixels.
         w.rec(0x0538, {2, 4, 4, 120, 120, 140, 120, 140, 140, 120, 140,
                        160, 160, 180, 160, 180, 180, 160, 180});
       },
       {{5, 5, kGreen}, {35, 35, kWhite}, {65, 65, kGreen}, {85, 85, kGreen}, {75, 75, kWhite}}},
      {"ellipse and chord",
       [](Wmf& w) {
         // The ellipse box 0..100 in units is 0..50 in pixels, covering (25,25) but not the corner
         // (2,2).
         WmfSolid(w, 0x0000FF).rec(0x0418, {100, 100, 0, 0});
         // Chord from the ray left to the ray right, counter-clockwise: the lower half.
         w.rec(0x0830, {150, 200, 150, 100, 200, 200, 100, 100});
       },
       {{25, 25, kRed}, {2, 2, kWhite}, {75, 90, kRed}, {75, 60, kWhite}}},
      {"clip and restore",
       [](Wmf& w) {
         // The clip {200,200,120,100} is bottom, right, top, left: 50..100 across and 60..100 down
         // in pixels.
         WmfSolid(w, 0x00FFFF).rec(0x001E, {}).rec(0x0416, {200, 200, 120, 100});
         // The rectangle from (80,80) units starts at pixel (40,40); clipped, (45,80) and (75,55)
         // stay white, and after the restore the small rectangle at the origin draws unclipped.
         w.rec(0x041B, {200, 200, 80, 80}).rec(0x0127, {-1}).rec(0x041B, {20, 20, 0, 0});
       },
       {{75, 80, kYellow}, {45, 80, kWhite}, {75, 55, kWhite}, {5, 5, kYellow}}},
      {"a deleted object's slot is the next one taken",
       [](Wmf& w) {
         w.rec(0x02FC, {0, 0x00FF, 0, 0});  // red in slot 0
         w.rec(0x02FC, {0, 0, 0x00FF, 0});  // blue in slot 1
         w.rec(0x01F0, {0});
         w.rec(0x02FC, {0, 0xFF00, 0, 0});  // green takes slot 0 again
         w.rec(0x02FA, {5, 0, 0, 0, 0});    // null pen in slot 2
         // The rectangle comes out green, not red or blue, only if the green brush went into freed
         // slot 0 rather than a new slot.
         w.rec(0x012D, {0}).rec(0x012D, {2}).rec(0x041B, {80, 80, 20, 20});
       },
       {{25, 25, kGreen}}},
      {"DIB stretched",
       [](Wmf& w) {
         auto [bmi, bits] = Dib24({0xFF0000, 0x0000FF});
         Le p;
         // Raster operation, usage, source height 1 and width 2, source origin, then destination
         // height 20, width 40, y 176 and x 20; halved, that is 20 x 10 pixels at (10,88), the box
         // of the EMF case.
         p.u32(0x00CC0020).u16(0).i16(1).i16(2).i16(0).i16(0).i16(20).i16(40).i16(176).i16(20);
         p.bytes(bmi).bytes(bits);
         w.raw(0x0F43, p.b);
       },
       {{14, 93, kRed}, {26, 93, kBlue}, {35, 93, kWhite}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Wmf w;
    c.build(w);
    std::unique_ptr<MetafileGraphic> g;
    ASSERT_NO_THROW(g = MetafileGraphic::Decode(w.file()));
    ASSERT_EQ(g->Format(), MetafileFormat::Wmf);
    ASSERT_EQ(g->Width(), 100);
    CheckPixels(g->Render(), c.expect);
  }
}

TEST(WmfPlay, ShiftJisTextAndNonPlaceableSize) {
  Wmf w;
  w.rec(0x020C, {120, 160});  // no placeable header: the window extent is the size
  Le font;
  // Height -24, width, escapement, orientation, weight 400, three zero style bytes, charset byte
  // 128, then a zero word before the face name.
  font.i16(-24).i16(0).i16(0).i16(0).i16(400).u8(0).u8(0).u8(0).u8(128).u32(0);
  font.bytes(QByteArray("IPAPGothic")).u8(0).pad4();
  w.raw(0x02FB, font.b);
  // Selects the font, sets background mode 1 and text alignment 0.
  w.rec(0x012D, {0}).rec(0x0102, {1}).rec(0x012E, {0});
  const QByteArray sjis = QByteArray::fromHex("8AD48EE6");  // 間取
  Le text;
  // Byte count, the even-length bytes, then y 30 before x 20, as WMF parameters run.
  text.u16(static_cast<unsigned>(sjis.size())).bytes(sjis).i16(30).i16(20);
  w.raw(0x0521, text.b);
  // Without the placeable header, the size comes from the window extent set first: {120,160} is y
  // then x, so 160 wide and 120 high.
  auto g = MetafileGraphic::Decode(w.file(false));
  EXPECT_EQ(g->Width(), 160);
  EXPECT_EQ(g->Height(), 120);
  const QImage img = g->Render();
  EXPECT_GT(DarkPixels(img, QRect(20, 30, 50, 26)), 40);
  EXPECT_EQ(DarkPixels(img, QRect(0, 0, 160, 28)), 0);
}

TEST(WmfRead, DamagedFilesSayWhatIsWrong) {
  Wmf w;
  WmfSolid(w, 0xFF).rec(0x0324, {3, 0, 0, 80, 0, 0, 80});
  const QByteArray good = w.file();
  ASSERT_NO_THROW(MetafileGraphic::Decode(good));
  QByteArray zero_size = good;
  // Byte 40 is the first record's size field, after 22 bytes of placeable header and 18 of
  // standard header.
  zero_size.replace(22 + 18, 4, QByteArray(4, '\0'));
  QByteArray past_end = good;
  // A size of 0xFFFF words, far past the file's end.
  past_end.replace(22 + 18, 4, QByteArray::fromHex("ffff0000"));
  const struct {
    const char* what;
    QByteArray bytes;
    const char* msg;
  } cases[] = {
      {"not a metafile", QByteArray(40, 'z'), "ﾍｯﾀﾞｰ"},
      {"record of zero size", zero_size, "大きさ"},
      {"record past the end", past_end, "大きさ"},
      {"cut in a record", good.left(good.size() - 10), "大きさ"},
      {"cut in the header", good.left(30), "途中で切れています"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_NE(Message([&] { MetafileGraphic::Decode(c.bytes); }).find(c.msg), std::string::npos);
  }
  for (qsizetype n = 0; n < good.size(); ++n) {
    try {
      MetafileGraphic::Decode(good.left(n))->Render();
    } catch (const EngineError&) {
    }
  }
  // Records whose counts run past them draw nothing; the rest plays.
  for (const std::initializer_list<int>& bad : {std::initializer_list<int>{500, 0, 0}, {3000}}) {
    Wmf d;
    // One value makes a polypolygon claiming 3000 polygons; three values make a polygon claiming
    // 500 points with one following.
    d.rec(bad.size() == 1 ? 0x0538 : 0x0324, bad);
    // Rectangle 100..180 in units, 50..90 in pixels, drawn after the damaged record.
    WmfSolid(d, 0xFF).rec(0x041B, {180, 180, 100, 100});
    CheckPixels(MetafileGraphic::Decode(d.file())->Render(), {{70, 70, kRed}, {20, 20, kWhite}});
  }
}

TEST(MetafileFiles, SaveWritesTheBytesBackAndCopyGivesEmfAndImage) {
  QTemporaryDir dir;
  Emf e;
  Solid(e, 0xFF).rec(43, {0, 0, 50, 50});
  const QByteArray emf = e.file();
  ASSERT_TRUE(WriteAll(dir.filePath("a.EMF"), emf));
  Picture pic;
  // Recognised as a metafile although the extension is upper case.
  LoadPictureFile(pic, dir.filePath("a.EMF"));
  ASSERT_EQ(pic.Kind(), GraphicKind::Metafile);
  pic.SetWidth(30);  // display size only: the bytes stay
  ASSERT_TRUE(SavePictureFile(pic, dir.filePath("b.emf")));
  // Saving writes exactly the bytes that were read.
  EXPECT_EQ(ReadAll(dir.filePath("b.emf")), emf);

  auto mime = PictureMimeData(pic);
  ASSERT_TRUE(mime);
  EXPECT_EQ(mime->data("image/emf"), emf);
  EXPECT_EQ(mime->data("image/x-emf"), emf);
  const QImage shown = qvariant_cast<QImage>(mime->imageData());
  // The clipboard image follows the display size 30 x 100; the rectangle 0..50 narrows to 0..15
  // across and still covers (10,10), red because 0xFF is red as a COLORREF.
  EXPECT_EQ(shown.size(), QSize(30, 100));
  EXPECT_EQ(shown.pixel(10, 10) & 0xFFFFFF, kRed);

  Wmf w;
  WmfSolid(w, 0xFF).rec(0x041B, {80, 80, 20, 20});
  ASSERT_TRUE(WriteAll(dir.filePath("c.wmf"), w.file()));
  Picture wp;
  LoadPictureFile(wp, dir.filePath("c.wmf"));
  auto wm = PictureMimeData(wp);
  EXPECT_EQ(wm->data("image/x-wmf"), w.file());
  // A WMF offers its own bytes under the WMF type only, but still gives a rendered image.
  EXPECT_FALSE(wm->hasFormat("image/emf"));
  EXPECT_TRUE(wm->hasImage());
}

TEST(MetafileFiles, PublicSamplesPlay) {
  RV_REQUIRE_CORPORA("metafile");
  for (const char* name : {"drawing.emf", "drawing.wmf"}) {
    SCOPED_TRACE(name);
    auto g = MetafileGraphic::Decode(ReadAll(CorporaDir("metafile/") + name));
    EXPECT_EQ(g->Width(), 110);
    EXPECT_EQ(g->Height(), 110);
    // A red disc with a dark outline.
    const QImage img = g->Render();
    int red = 0;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) red += (img.pixel(x, y) & 0xFFFFFF) == kRed;
    // Only exact pure red counts, so blended edge pixels do not add to the 3000.
    EXPECT_GT(red, 3000);
  }
}

}  // namespace
}  // namespace rv::test
