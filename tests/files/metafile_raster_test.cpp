// Metafiles as real programs write them: raster operations on what is drawn already,
// mirrored copies, rotated and encoded text, gradients and the rarer records, each on a
// small file of our own with the pixels it must give.
#include <QBuffer>
#include <QPixmap>
#include <QRawFont>

#include "documents/metafile.h"
#include "metafile_writer.h"

namespace rv::test {
namespace {

// 0x00RRGGBB as a COLORREF, 0x00BBGGRR.
constexpr std::uint32_t Cref(std::uint32_t rgb) {
  // Swaps the red and blue bytes and keeps green, e.g. 0xF0A05A becomes 0x5AA0F0.
  return ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
}

// If Decode throws, g stays null and a null image is returned, so the pixel checks fail instead of
// the test crashing.
QImage Play(const QByteArray& file) {
  std::unique_ptr<MetafileGraphic> g;
  EXPECT_NO_THROW(g = MetafileGraphic::Decode(file));
  return g ? g->Render() : QImage();
}

// A brush selected under handle 2, for the operations that use a pattern.
Emf& Brush(Emf& e, std::uint32_t rgb) {
  // The first record defines the brush under handle 2 with the colour as a COLORREF; the second
  // selects that handle.
  return e.rec(39, {2, 0, static_cast<std::int32_t>(Cref(rgb)), 0}).rec(37, {2});
}

// The destination: D1 over the top half, white below.
constexpr std::uint32_t kP = 0xF0A05A, kS1 = 0xCC33AA, kS2 = 0x0F0F0F, kD1 = 0x55AA11, kD2 = 0xFFFFFF;

// Each case pairs a raster code with its function of pattern, source and destination, so the
// expected pixel is computed rather than written out.
TEST(MetafileRaster, TernaryOperationsCombinePatternSourceAndDestination) {
  using F = std::uint32_t (*)(std::uint32_t, std::uint32_t, std::uint32_t);
  const struct {
    const char* name;
    std::uint32_t rop;
    F want;
  } cases[] = {
      {"SRCCOPY", 0x00CC0020, [](auto, auto s, auto) { return s; }},
      {"SRCPAINT", 0x00EE0086, [](auto, auto s, auto d) { return s | d; }},
      {"SRCAND", 0x008800C6, [](auto, auto s, auto d) { return s & d; }},
      {"SRCINVERT", 0x00660046, [](auto, auto s, auto d) { return s ^ d; }},
      {"SRCERASE", 0x00440328, [](auto, auto s, auto d) { return s & ~d; }},
      {"NOTSRCCOPY", 0x00330008, [](auto, auto s, auto) { return ~s; }},
      {"NOTSRCERASE", 0x001100A6, [](auto, auto s, auto d) { return ~(s | d); }},
      {"MERGECOPY", 0x00C000CA, [](auto p, auto s, auto) { return p & s; }},
      {"MERGEPAINT", 0x00BB0226, [](auto, auto s, auto d) { return ~s | d; }},
      {"PATCOPY", 0x00F00021, [](auto p, auto, auto) { return p; }},
      {"PATPAINT", 0x00FB0A09, [](auto p, auto s, auto d) { return p | ~s | d; }},
      {"PATINVERT", 0x005A0049, [](auto p, auto, auto d) { return p ^ d; }},
      {"DSTINVERT", 0x00550009, [](auto, auto, auto d) { return ~d; }},
      {"BLACKNESS", 0x00000042, [](auto, auto, auto) { return 0u; }},
      {"WHITENESS", 0x00FF0062, [](auto, auto, auto) { return ~0u; }},
      {"0xE20746: pattern where the source is set", 0x00E20746,
       [](auto p, auto s, auto d) { return (s & p) | (~s & d); }},
      {"DSPax", 0x006A01E9, [](auto p, auto s, auto d) { return d ^ (s & p); }},
      {"DSPxx", 0x00960169, [](auto p, auto s, auto d) { return d ^ s ^ p; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Emf e;
    // The rectangle fills y 0..50 with D1; y 50..100 stays the white of an empty rendering, which
    // is kD2.
    Solid(e, Cref(kD1)).rec(43, {0, 0, 100, 50});
    Brush(e, kP);
    // Source columns S1 | S2 over x 20..60, rows over both halves of the destination.
    e.rec(81, StretchDibitsRop(20, 30, 40, 40, Dib24Rows({{kS1, kS2}}), c.rop));
    // The mask drops the top byte, which ~ sets; e.g. SRCINVERT over D1 gives 0xCC33AA ^ 0x55AA11
    // = 0x9999BB.
    const auto want = [&](std::uint32_t s, std::uint32_t d) { return c.want(kP, s, d) & 0xFFFFFF; };
    // The four sample points take both source colours over both destination colours; (10,40) and
    // (70,60) lie outside the copy and must keep their destination.
    CheckPixels(Play(e.file()), {{30, 40, want(kS1, kD1)}, {50, 40, want(kS2, kD1)},
                                 {30, 60, want(kS1, kD2)}, {50, 60, want(kS2, kD2)},
                                 {10, 40, kD1}, {70, 60, kD2}});
  }
}

TEST(MetafileRaster, BinaryOperationsApplyToFillsAndLines) {
  using F = std::uint32_t (*)(std::uint32_t, std::uint32_t);
  const F ops[16] = {
      [](auto, auto) { return 0u; },              // R2_BLACK
      [](auto p, auto d) { return ~(p | d); },    // R2_NOTMERGEPEN
      [](auto p, auto d) { return ~p & d; },      // R2_MASKNOTPEN
      [](auto p, auto) { return ~p; },            // R2_NOTCOPYPEN
      [](auto p, auto d) { return p & ~d; },      // R2_MASKPENNOT
      [](auto, auto d) { return ~d; },            // R2_NOT
      [](auto p, auto d) { return p ^ d; },       // R2_XORPEN
      [](auto p, auto d) { return ~(p & d); },    // R2_NOTMASKPEN
      [](auto p, auto d) { return p & d; },       // R2_MASKPEN
      [](auto p, auto d) { return ~(p ^ d); },    // R2_NOTXORPEN
      [](auto, auto d) { return d; },             // R2_NOP
      [](auto p, auto d) { return ~p | d; },      // R2_MERGENOTPEN
      [](auto p, auto) { return p; },             // R2_COPYPEN
      [](auto p, auto d) { return p | ~d; },      // R2_MERGEPENNOT
      [](auto p, auto d) { return p | d; },       // R2_MERGEPEN
      [](auto, auto) { return ~0u; },             // R2_WHITE
  };
  // The mix modes run from 1 to 16, so ops is indexed by op - 1.
  for (int op = 1; op <= 16; ++op) {
    SCOPED_TRACE(op);
    Emf e;
    Solid(e, Cref(kD1)).rec(43, {0, 0, 100, 50});
    Solid(e, Cref(kP), 2).rec(20, {op}).rec(43, {20, 30, 60, 70});
    // For example op 7 (XOR) at (30,40) gives 0xF0A05A ^ 0x55AA11 = 0xA50A4B.
    const auto want = [&](std::uint32_t d) { return ops[op - 1](kP, d) & 0xFFFFFF; };
    // (70,40) lies beyond the filled rectangle's right edge at 60, so it keeps D1.
    CheckPixels(Play(e.file()), {{30, 40, want(kD1)}, {30, 60, want(kD2)}, {70, 40, kD1}});
  }
  // A line drawn twice in XOR leaves nothing; R2_NOT turns a black line's pixels white.
  Emf e;
  e.rec(38, {3, 0, 3, 0, static_cast<std::int32_t>(Cref(0xFF0000))}).rec(37, {3}).rec(20, {7});
  // XOR-ing the same red line twice restores the white beneath it.
  for (int i = 0; i < 2; ++i) e.rec(27, {10, 20}).rec(54, {90, 20});
  // Mode 13 is a plain copy, so the fill over y 60..100 is ordinary black.
  Solid(e.rec(20, {13}), 0).rec(43, {0, 60, 100, 100});
  // Mode 6 inverts the destination and ignores the pen's colour, so the line at y 80 turns the
  // black white.
  e.rec(38, {4, 0, 3, 0, 0}).rec(37, {4}).rec(20, {6}).rec(27, {10, 80}).rec(54, {90, 80});
  CheckPixels(Play(e.file()), {{50, 20, kWhite}, {50, 80, kWhite}, {50, 70, kBlack}});

  // WMF coordinates here come out at half scale on the display, and a rectangle's fields run
  // bottom, right, top, left: 20..80 logical is 10..40 on the display.
  Wmf w;
  WmfSolid(w, Cref(0x0000FF)).rec(0x0104, {7});
  for (int i = 0; i < 2; ++i) w.rec(0x041B, {80, 80, 20, 20});
  // Logical 120..180 appears at 60..90, drawn in copy mode, so (75,75) is blue.
  w.rec(0x0104, {13}).rec(0x041B, {180, 180, 120, 120});
  CheckPixels(Play(w.file()), {{25, 25, kWhite}, {75, 75, kBlue}});
}

// A 4 x 4 icon, red in its middle, over black and white stripes 5 pixels wide, through a
// mask pair: the mask with SRCAND, then the picture with SRCPAINT.
TEST(MetafileRaster, MaskPairGivesATransparentIcon) {
  // Where the mask is white, SRCAND keeps the destination and the icon's black then ORs nothing
  // in; where the mask is black it clears the area and the red is ORed onto black.
  const std::uint32_t o = 0xFFFFFF, x = 0, r = 0xFF0000;
  const auto mask = Dib24Rows({{o, o, o, o}, {o, x, x, o}, {o, x, x, o}, {o, o, o, o}});
  const auto icon = Dib24Rows({{x, x, x, x}, {x, r, r, x}, {x, r, r, x}, {x, x, x, x}});
  // The 4 x 4 picture over 20..60 gives 10-pixel cells, so the red middle is 30..50; stripes are
  // black on [10k, 10k+5) and white elsewhere, e.g. 22 black, 27 white.
  const std::vector<Expect> want = {{40, 40, kRed}, {31, 31, kRed},    // the icon
                                    {22, 40, kBlack}, {27, 40, kWhite},  // stripes seen through
                                    {40, 22, kBlack}, {45, 25, kWhite}, {75, 40, kWhite}};
  {
    SCOPED_TRACE("EMF StretchDIBits");
    Emf e;
    Solid(e, 0);
    for (int k = 0; k < 10; ++k) e.rec(43, {10 * k, 0, 10 * k + 5, 100});
    // The mask has to come first: ANDing the black mask after the icon would wipe out the red.
    e.rec(81, StretchDibitsRop(20, 20, 40, 40, mask, 0x008800C6));
    e.rec(81, StretchDibitsRop(20, 20, 40, 40, icon, 0x00EE0086));
    CheckPixels(Play(e.file()), want);
  }
  {
    SCOPED_TRACE("WMF StretchDIB");
    Wmf w;
    WmfSolid(w, 0);
    // The same stripes at twice the logical size, in WMF's reversed field order.
    for (int k = 0; k < 10; ++k) w.rec(0x041B, {200, 20 * k + 10, 0, 20 * k});
    for (const auto& [dib, rop] : {std::pair{mask, 0x008800C6u}, {icon, 0x00EE0086u}}) {
      Le p;
      // In reverse order: source extent 4 x 4 at (0,0), destination 80 x 80 at (40,40), which is
      // 20..60 on the display, as in the EMF case.
      p.u32(rop).u16(0).i16(4).i16(4).i16(0).i16(0).i16(80).i16(80).i16(40).i16(40);
      w.raw(0x0F43, p.bytes(dib.first).bytes(dib.second).b);
    }
    CheckPixels(Play(w.file()), want);
  }
}

TEST(MetafileRaster, NegativeExtentsMirrorTheCopy) {
  const auto red_blue = Dib24Rows({{0xFF0000, 0x0000FF}});
  const auto red_over_blue = Dib24Rows({{0xFF0000}, {0x0000FF}});
  Emf e;
  // x 60 with width -40 covers 20..60 mirrored, so the first (red) column lands on the right.
  e.rec(81, StretchDibitsRop(60, 10, -40, 20, red_blue, 0x00CC0020));
  // y 90 with height -40 covers 50..90 upside down, so the top (red) row lands at the bottom.
  e.rec(81, StretchDibitsRop(10, 90, 20, -40, red_over_blue, 0x00CC0020));
  CheckPixels(Play(e.file()), {{25, 20, kBlue}, {55, 20, kRed}, {65, 20, kWhite},
                               {20, 55, kBlue}, {20, 85, kRed}, {20, 45, kWhite}});
  // And the other way round: a negative source extent.
  Wmf w;
  Le p;
  // Source x 2 with width -2 reads the two columns backwards; the destination is 40 x 20 at
  // (20,176) logical, which is x 10..30, y 88..98 on the display, so blue is on the left.
  p.u32(0x00CC0020).u16(0).i16(1).i16(-2).i16(0).i16(2).i16(20).i16(40).i16(176).i16(20);
  w.raw(0x0F43, p.bytes(red_blue.first).bytes(red_blue.second).b);
  CheckPixels(Play(w.file()), {{14, 93, kBlue}, {26, 93, kRed}});
}

TEST(MetafileRaster, MirroredPicturesThinnerThanAPixelAreSafe) {
  // Qt's own scaled drawing has crashed on these; every sliver must play.
  const auto dib = Dib24Rows({{0xFF0000, 0x0000FF}, {0x00FF00, 0}});
  for (int height = 1; height <= 9; ++height) {
    for (int origin = 0; origin < 10; ++origin) {
      Emf e;
      // Ten logical units per pixel with y flipped, so heights 1..9 are all thinner than one
      // pixel.
      e.rec(17, {8}).rec(9, {1000, 1000}).rec(11, {100, -100}).rec(12, {0, 50});
      e.rec(10, {0, origin});  // window origin: moves the sliver by tenths of a pixel
      e.rec(81, StretchDibitsRop(10, 0, 640, height, dib, 0x00CC0020));
      // A second copy that XORs onto the first takes the raster path that reads pixels back;
      // nothing is checked, the file only has to play.
      e.rec(81, StretchDibitsRop(10, 0, 640, height, dib, 0x00660046));
      Play(e.file());
    }
  }
}

// Text whose ink lies above its reference point and to its left: a title reading upwards.
void ExpectReadsUpwards(const QImage& img, QPoint ref) {
  // Dark ink must fill the strip up to 70 pixels above the reference point and about 22 pixels to
  // its left.
  EXPECT_GT(DarkPixels(img, QRect(ref.x() - 22, ref.y() - 70, 24, 70)), 60);
  // Nothing may appear more than 3 rows below the reference point, nor more than 4 columns to its
  // right.
  EXPECT_EQ(DarkPixels(img, QRect(0, ref.y() + 3, img.width(), img.height() - ref.y() - 3)), 0);
  EXPECT_EQ(DarkPixels(img, QRect(ref.x() + 4, 0, img.width() - ref.x() - 4, img.height())), 0);
}

TEST(MetafileText, RotatedTitleTurnsWithTheYAxis) {
  const struct {
    const char* what;
    bool y_up;
    int escapement;
  } cases[] = {
      {"y down, 90 degrees counter-clockwise", false, 900},
      // With y growing upwards the same turn is written the other way round.
      {"anisotropic with y up, 270 degrees", true, 2700},
      {"anisotropic with y up, -90 degrees", true, -900},
  };
  {
    // GM_ADVANCED: a world transform turning a quarter counter-clockwise turns the text.
    SCOPED_TRACE("world transform");
    Emf e;
    Le turn;
    // This matrix maps logical (0,0), the text's reference point, to (30,80) and turns the
    // baseline so it runs upwards.
    turn.f32(0).f32(-1).f32(1).f32(0).f32(30).f32(80);
    e.rec(35, turn.b).rec(82, Font(3, -16)).rec(37, {3}).rec(18, {1}).rec(22, {24});
    QByteArray text = ExtTextOutW(0, 0, QStringLiteral("Title"));
    text[16] = 2;  // iGraphicsMode
    e.rec(84, text);
    ExpectReadsUpwards(Play(e.file()), QPoint(30, 80));
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Emf e;
    int y = 80;
    if (c.y_up) {
      // The window is twice the viewport, with y flipped around display row 100: logical (60,40)
      // lands on display (30,80), and the -32 font is 16 pixels high there.
      e.rec(17, {8}).rec(9, {200, 200}).rec(11, {100, -100}).rec(12, {0, 100});
      y = 40;  // logical: display y 80
    }
    // Escapement is in tenths of a degree; with y up, 2700 and -900 must both give the same upward
    // reading as 900 does with y down.
    e.rec(82, Font(3, c.y_up ? -32 : -16, c.escapement)).rec(37, {3}).rec(18, {1}).rec(22, {24});
    e.rec(84, ExtTextOutW(c.y_up ? 60 : 30, y, QStringLiteral("Title")));
    ExpectReadsUpwards(Play(e.file()), QPoint(30, 80));
  }
}

TEST(MetafileText, AnsiTextFollowsTheFontCharacterSet) {
  const struct {
    int charset;
    QByteArray bytes;
    QString text;
  } cases[] = {
      {128, QByteArray::fromHex("8AD48EE6"), QStringLiteral("間取")},  // SHIFTJIS
      {0, QByteArray("\x80\x93Plan\x94"), QStringLiteral("€“Plan”")},  // ANSI: Windows-1252
      {204, QByteArray::fromHex("CFEBE0ED"), QStringLiteral("План")},    // RUSSIAN
      {161, QByteArray::fromHex("D3F7DDE4E9EF"), QStringLiteral("Σχέδιο")},  // GREEK
      {238, QByteArray::fromHex("8A9E"), QStringLiteral("Šž")},          // EASTEUROPE
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.charset);
    // Builds the same font with the case's character set, then draws one text record of the given
    // type.
    const auto with = [&](const QByteArray& record, int type) {
      Emf e;
      e.rec(82, Font(3, -24, 0, c.charset)).rec(37, {3}).rec(18, {1});
      e.rec(static_cast<std::uint32_t>(type), record);
      return Play(e.file());
    };
    Le wide;
    for (QChar ch : c.text) wide.u16(ch.unicode());
    // Type 83 takes bytes decoded through the font's character set; type 84 below takes UTF-16.
    const QImage ansi = with(ExtTextOut(5, 30, c.bytes, static_cast<int>(c.bytes.size()), {}), 83);
    EXPECT_GT(DarkPixels(ansi, ansi.rect()), 30);
    // Both records must give identical images, so the bytes must decode to exactly the expected
    // characters.
    EXPECT_EQ(ansi, with(ExtTextOut(5, 30, wide.b, static_cast<int>(c.text.size()), {}), 84));
  }
  // Advances are per byte: a two-byte character moves on by both.
  const auto placed = [](const QByteArray& str, int chars, bool wide, std::vector<int> dx) {
    Emf e;
    e.rec(82, Font(3, -24, 0, 128)).rec(37, {3}).rec(18, {1});
    e.rec(wide ? 84 : 83, ExtTextOut(5, 30, str, chars, dx));
    return Play(e.file());
  };
  Le wide;
  wide.u16(0x9593).u16(0x53D6);  // 間取
  EXPECT_EQ(placed(QByteArray::fromHex("8AD48EE6"), 4, false, {20, 20, 20, 20}),
            placed(wide.b, 2, true, {40, 40}));
}

TEST(MetafileText, GlyphIndicesAreDrawnAsGlyphs) {
  // The test depends on this font being installed; if it is missing, the ASSERT on the raw font
  // below stops the test.
  QFont font(QStringLiteral("IPAPGothic"));
  font.setPixelSize(24);
  const QRawFont raw = QRawFont::fromFont(font);
  ASSERT_TRUE(raw.isValid());
  const QList<quint32> glyphs = raw.glyphIndexesForString(QStringLiteral("AB"));
  ASSERT_EQ(glyphs.size(), 2);
  const auto with = [](const QByteArray& str, std::uint32_t options) {
    Emf e;
    e.rec(82, Font(3, -24)).rec(37, {3}).rec(18, {1});
    // The character count is half the byte count, since every entry is 16 bits.
    e.rec(84, ExtTextOut(5, 30, str, static_cast<int>(str.size() / 2), {20, 20}, options));
    return Play(e.file());
  };
  Le indices, chars;
  for (quint32 g : glyphs) indices.u16(g);
  chars.u16('A').u16('B');
  // Option 0x10 makes the string be read as glyph indices; 0 reads it as characters.
  const QImage as_glyphs = with(indices.b, 0x10);
  EXPECT_GT(DarkPixels(as_glyphs, as_glyphs.rect()), 30);
  // The same glyphs at the same places; edges may be smoothed a little differently.
  const QImage as_text = with(chars.b, 0);
  int differing = 0;
  for (int y = 0; y < as_text.height(); ++y)
    for (int x = 0; x < as_text.width(); ++x)
      differing += std::abs(qGray(as_text.pixel(x, y)) - qGray(as_glyphs.pixel(x, y))) > 96;
  EXPECT_LT(differing, 8);
  // Indices the font does not have draw nothing.
  Le missing;
  // These indices are assumed to lie beyond the glyphs the font has.
  missing.u16(0xFFFE).u16(0xFFFD);
  const QImage none = with(missing.b, 0x10);
  EXPECT_EQ(DarkPixels(none, none.rect()), 0);
}

TEST(MetafileRecords, GradientsShadeBetweenTheirCorners) {
  Le g;
  g.i32(0).i32(0).i32(0).i32(0).u32(2).u32(1).u32(0);  // two vertices, one rectangle, left to right
  // Colours are 16 bits per channel, 0xFF00 being full: red at (10,10), blue at (90,50).
  g.i32(10).i32(10).u16(0xFF00).u16(0).u16(0).u16(0);
  g.i32(90).i32(50).u16(0).u16(0).u16(0xFF00).u16(0);
  g.u32(0).u32(1);
  Le t;
  t.i32(0).i32(0).i32(0).i32(0).u32(3).u32(1).u32(2);  // one triangle
  // The triangle's corners are red (10,60), green (90,60) and blue (50,99).
  t.i32(10).i32(60).u16(0xFF00).u16(0).u16(0).u16(0);
  t.i32(90).i32(60).u16(0).u16(0xFF00).u16(0).u16(0);
  t.i32(50).i32(99).u16(0).u16(0).u16(0xFF00).u16(0);
  t.u32(0).u32(1).u32(2);
  Emf e;
  e.rec(118, g.b).rec(118, t.b);
  const QImage img = Play(e.file());
  const auto near = [&](int x, int y, QRgb want, int tolerance) {
    const QRgb got = img.pixel(x, y);
    EXPECT_LE(std::abs(qRed(got) - qRed(want)) + std::abs(qGreen(got) - qGreen(want)) +
                  std::abs(qBlue(got) - qBlue(want)),
              tolerance)
        << "at " << x << "," << y << " got " << std::hex << got;
  };
  near(11, 30, kRed, 20);
  near(88, 30, kBlue, 20);
  // x 50 is halfway between 10 and 90, so red and blue are about 127 each.
  near(50, 30, qRgb(127, 0, 127), 20);
  // Above the rectangle nothing is drawn, so the tolerance is 0.
  near(50, 5, kWhite, 0);
  near(14, 61, kRed, 40);
  near(86, 61, kGreen, 40);
  near(50, 96, kBlue, 40);
  // (50,70) is 10/39 of the way to the blue corner and evenly between the other two: about 0.37
  // red, 0.37 green and 0.26 blue, i.e. 95, 95, 65.
  near(50, 70, qRgb(95, 95, 63), 40);
  near(15, 90, kWhite, 0);
}

// RGNDATA of one rectangle in device units.
QByteArray OneRect(int l, int t, int r, int b) {
  Le rgn;
  // A 32-byte header with one rectangle of 16 bytes, whose bounds equal that rectangle; 48 bytes
  // in all.
  rgn.u32(32).u32(1).u32(1).u32(16).i32(l).i32(t).i32(r).i32(b);
  rgn.i32(l).i32(t).i32(r).i32(b);
  return rgn.b;
}

// A 32-bit DIB with alpha, colours premultiplied, rows top first.
std::pair<QByteArray, QByteArray> Dib32(const std::vector<QRgb>& px) {
  Le bmi;
  // Width is the pixel count and height 1, so the strip is a single row.
  bmi.u32(40).i32(static_cast<std::int32_t>(px.size())).i32(1).u16(1).u16(32).u32(0).u32(0)
      .i32(0).i32(0).u32(0).u32(0);
  Le bits;
  // Each pixel is stored as blue, green, red, alpha bytes.
  for (QRgb c : px) bits.u8(qBlue(c)).u8(qGreen(c)).u8(qRed(c)).u8(qAlpha(c));
  return {bmi.b, bits.b};
}

// The fields after the bounds of BitBlt-like records: a source DIB at the record's end.
Le BltRecord(std::initializer_list<std::int32_t> head, const std::pair<QByteArray, QByteArray>& dib,
             std::initializer_list<std::int32_t> tail, std::uint32_t fixed) {
  // fixed is the byte offset of the DIB from the start of the record, counting its 8-byte header,
  // so the caller must add exactly the bytes written after this and then append the DIB. E.g. for
  // ALPHABLEND, 16 + 28 + 24 + 8 + 16 + 8 = 100.
  Le p;
  p.i32(0).i32(0).i32(0).i32(0);
  for (std::int32_t v : head) p.i32(v);
  p.f32(1).f32(0).f32(0).f32(1).f32(0).f32(0).u32(0).u32(0);  // source transform, colour, usage
  p.u32(fixed).u32(static_cast<std::uint32_t>(dib.first.size()))
      .u32(fixed + static_cast<std::uint32_t>(dib.first.size())).u32(static_cast<std::uint32_t>(dib.second.size()));
  for (std::int32_t v : tail) p.i32(v);
  return p;
}

TEST(MetafileRecords, RarerRecordsDraw) {
  const struct {
    const char* what;
    std::function<void(Emf&)> build;
    std::vector<Expect> expect;
  } cases[] = {
      {"FRAMERGN paints the region's border with a brush",
       [](Emf& e) {
         // The colour is written as a raw COLORREF, so 0x0000FF is red.
         e.rec(39, {2, 0, 0x0000FF, 0});
         Le p;
         // The 48-byte region, then brush handle 2 and a 3 x 3 frame; only the border around
         // 20..80 is painted.
         p.i32(0).i32(0).i32(0).i32(0).u32(48).u32(2).i32(3).i32(3).bytes(OneRect(20, 20, 80, 80));
         e.rec(72, p.b);
       },
       {{21, 50, kRed}, {50, 78, kRed}, {50, 50, kWhite}, {10, 10, kWhite}}},
      {"INVERTRGN inverts what is under the region",
       [](Emf& e) {
         Solid(e, 0).rec(43, {0, 0, 100, 50});
         Le p;
         // Inside 20..80 the black top half becomes white and the white bottom half black.
         p.i32(0).i32(0).i32(0).i32(0).u32(48).bytes(OneRect(20, 20, 80, 80));
         e.rec(73, p.b);
       },
       {{50, 30, kWhite}, {50, 70, kBlack}, {10, 10, kBlack}, {10, 70, kWhite}}},
      {"MASKBLT copies where the mask is set and keeps the rest",
       [](Emf& e) {
         Solid(e, Cref(0x00FF00)).rec(43, {0, 0, 100, 100});
         const std::uint32_t o = 0xFFFFFF;
         const auto src = Dib24Rows({{0xFF0000, 0xFF0000, 0xFF0000, 0xFF0000}});
         const auto mask = Dib24Rows({{o, o, 0, 0}});
         // 120 bytes precede the DIBs: the 92 of BltRecord, 12 for the mask position and usage,
         // and 16 for the mask's offsets.
         const std::uint32_t fixed = 8 + 120;
         Le p = BltRecord({10, 10, 4, 1, static_cast<std::int32_t>(0xAACC0020), 0, 0}, src, {}, fixed);
         p.i32(0).i32(0).u32(0);
         // The mask's header and bits come after the whole source DIB.
         const std::uint32_t at = fixed + static_cast<std::uint32_t>(src.first.size() + src.second.size());
         p.u32(at).u32(static_cast<std::uint32_t>(mask.first.size()))
             .u32(at + static_cast<std::uint32_t>(mask.first.size())).u32(static_cast<std::uint32_t>(mask.second.size()));
         p.bytes(src.first).bytes(src.second).bytes(mask.first).bytes(mask.second);
         e.rec(78, p.b);
       },
       {{10, 10, kRed}, {11, 10, kRed}, {12, 10, kGreen}, {13, 10, kGreen}}},
      {"PLGBLT turns the picture onto its parallelogram",
       [](Emf& e) {
         // The source's top edge runs down from (60,10); its left edge runs left.
         const auto dib = Dib24Rows({{0xFF0000, 0x0000FF}});
         const std::uint32_t fixed = 8 + 132;
         // Three corners (60,10), (60,50) and (20,10), then a 2 x 1 source at (0,0): red fills y
         // 10..30 and blue 30..50, across x 20..60.
         Le p = BltRecord({60, 10, 60, 50, 20, 10, 0, 0, 2, 1}, dib, {0, 0, 0, 0, 0, 0, 0}, fixed);
         p.bytes(dib.first).bytes(dib.second);
         e.rec(79, p.b);
       },
       {{40, 20, kRed}, {40, 40, kBlue}, {70, 20, kWhite}, {40, 55, kWhite}}},
      {"ALPHABLEND with a constant alpha",
       [](Emf& e) {
         const auto dib = Dib24Rows({{0xFF0000}});
         const std::uint32_t fixed = 8 + 100;
         // Half-strength alpha over white gives (255,127,127); the 1 x 1 tail is the source
         // extent.
         Le p = BltRecord({10, 10, 40, 40, 0x00800000, 0, 0}, dib, {1, 1}, fixed);
         e.rec(114, p.bytes(dib.first).bytes(dib.second).b);
       },
       {{30, 30, qRgb(255, 127, 127)}, {60, 30, kWhite}}},
      {"ALPHABLEND with the picture's own alpha",
       [](Emf& e) {
         Solid(e, Cref(0x00FF00)).rec(43, {0, 0, 100, 100});
         const auto dib = Dib32({qRgba(0, 0, 0, 0), qRgba(0, 0, 255, 255)});
         const std::uint32_t fixed = 8 + 100;
         // The destination is 40 wide for 2 source pixels: the clear pixel keeps green on 10..30,
         // the opaque blue covers 30..50.
         Le p = BltRecord({10, 10, 40, 20, 0x01FF0000, 0, 0}, dib, {2, 1}, fixed);
         e.rec(114, p.bytes(dib.first).bytes(dib.second).b);
       },
       {{20, 20, kGreen}, {40, 20, kBlue}}},
      {"TRANSPARENTBLT leaves out one colour",
       [](Emf& e) {
         const auto dib = Dib24Rows({{0x00FF00, 0xFF00FF}});
         const std::uint32_t fixed = 8 + 100;
         // The second pixel matches the transparent colour, so the white under it shows through.
         Le p = BltRecord({10, 10, 40, 20, static_cast<std::int32_t>(Cref(0xFF00FF)), 0, 0}, dib, {2, 1}, fixed);
         e.rec(116, p.bytes(dib.first).bytes(dib.second).b);
       },
       {{20, 20, kGreen}, {40, 20, kWhite}}},
      {"a pen with its own dashes",
       [](Emf& e) {
         Le p;
         // Geometric, PS_USERSTYLE with flat ends, 2 wide: 10 on, 10 off.
         p.u32(3).u32(0).u32(0).u32(0).u32(0).u32(0x00010207).u32(2).u32(0).u32(0).u32(0).u32(2).u32(10).u32(10);
         // The line along y 50 must alternate black and white every 10 pixels, starting black.
         e.rec(95, p.b).rec(37, {3}).rec(27, {0, 50}).rec(54, {100, 50});
       },
       {{5, 50, kBlack}, {15, 50, kWhite}, {25, 50, kBlack}, {35, 50, kWhite}}},
      {"a one-pixel dashed pen: 18 on, 6 off",
       [](Emf& e) {
         // Two lines, so that row 50 is drawn wherever a one-pixel line on a boundary lands.
         e.rec(38, {3, 1, 1, 0, 0}).rec(37, {3});
         // 18 on and 6 off gives black on 0..18, white on 18..24, black on 24..42 and white on
         // 42..48.
         for (int y : {50, 51}) e.rec(27, {0, y}).rec(54, {100, y});
       },
       {{10, 50, kBlack}, {20, 50, kWhite}, {30, 50, kBlack}, {46, 50, kWhite}}},
      {"a dashed pen wider than one unit from CreatePen is solid",
       [](Emf& e) { e.rec(38, {3, 1, 4, 0, 0}).rec(37, {3}).rec(27, {0, 50}).rec(54, {100, 50}); },
       {{10, 50, kBlack}, {20, 50, kBlack}, {30, 50, kBlack}, {46, 50, kBlack}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Emf e;
    c.build(e);
    CheckPixels(Play(e.file()), c.expect);
  }
}

TEST(MetafileRecords, HatchesShowTheBackgroundColourUnlessTransparent) {
  for (const int mode : {2, 1}) {  // OPAQUE, TRANSPARENT
    SCOPED_TRACE(mode);
    Emf e;
    e.rec(39, {2, 2, 0, 0}).rec(37, {2}).rec(37, {static_cast<std::int32_t>(0x80000008)});  // black lines
    // The background colour is a COLORREF, so 0x0000FF is red, and it shows between the hatch
    // lines only in mode 2.
    e.rec(25, {0x0000FF}).rec(18, {mode}).rec(43, {10, 10, 90, 90});
    const QImage img = Play(e.file());
    int red = 0, black = 0;
    for (int y = 20; y < 80; ++y) {
      for (int x = 20; x < 80; ++x) {
        red += (img.pixel(x, y) & 0xFFFFFF) == kRed;
        black += (img.pixel(x, y) & 0xFFFFFF) == kBlack;
      }
    }
    EXPECT_GT(black, 300);
    if (mode == 2) {
      // Opaque: all 60 x 60 = 3600 sampled pixels are either hatch black or background red.
      EXPECT_EQ(red + black, 3600);
    } else {
      EXPECT_EQ(red, 0);
    }
  }
}

TEST(MetafileRecords, SmallTextOutDrawsAsExtTextOut) {
  const auto with = [](const QByteArray& record, int type) {
    Emf e;
    e.rec(82, Font(3, -24)).rec(37, {3}).rec(18, {1});
    e.rec(static_cast<std::uint32_t>(type), record);
    return Play(e.file());
  };
  Le small;  // ETO_NO_RECT | ETO_SMALL_CHARS
  // x 5, y 30, four characters, then one byte per character rather than two.
  small.i32(5).i32(30).u32(4).u32(0x300).u32(1).f32(1).f32(1).bytes("Plan");
  const QImage img = with(small.b, 108);
  EXPECT_GT(DarkPixels(img, img.rect()), 30);
  EXPECT_EQ(img, with(ExtTextOutW(5, 30, QStringLiteral("Plan")), 84));
}

TEST(MetafileRecords, WmfRegionsFillFrameAndInvert) {
  // A region of one scan: (20,20)-(100,100) in logical units, half that on the display.
  Le rgn;
  rgn.u16(0).i16(6).u32(0).i16(34).i16(1).i16(2).i16(20).i16(20).i16(100).i16(100);
  rgn.u16(2).i16(20).i16(100).i16(20).i16(100).u16(2);
  Wmf w;
  w.rec(0x02FC, {0, 0x00FF, 0, 0});  // red brush: slot 0
  w.raw(0x06FF, rgn.b);              // region: slot 1
  w.rec(0x0228, {1, 0});             // FillRegion
  w.raw(0x06FF, rgn.b);              // slot 2
  w.rec(0x0429, {2, 0, 4, 4});       // FrameRegion, 4 logical units
  // Logical 20..100 is 10..50 on the display; (55,30) is outside both the fill and the 2-pixel
  // frame.
  CheckPixels(Play(w.file()), {{30, 30, kRed}, {5, 5, kWhite}, {55, 30, kWhite}});

  Wmf inv;
  WmfSolid(inv, 0).rec(0x041B, {200, 60, 0, 0});  // black up to x 30 on the display
  inv.raw(0x06FF, rgn.b).rec(0x012A, {2});
  // Inside the region the black left part becomes white and the white part black; outside, (5,5)
  // stays black and (60,60) stays white.
  CheckPixels(Play(inv.file()), {{20, 20, kWhite}, {40, 40, kBlack}, {5, 5, kBlack}, {60, 60, kWhite}});
}

TEST(MetafileRaster, PaintOnAWidgetLikeDeviceMatchesTheRendering) {
  // Raster operations need to read pixels back: a pixmap is drawn through an image.
  Emf e;
  Solid(e, Cref(kD1)).rec(43, {0, 0, 100, 50});
  e.rec(81, StretchDibitsRop(20, 30, 40, 40, Dib24Rows({{kS1, kS2}}), 0x00660046));
  auto g = MetafileGraphic::Decode(e.file());
  QPixmap pixmap(100, 100);
  pixmap.fill(Qt::white);
  {
    QPainter p(&pixmap);
    // Painting onto a pixmap must go through an image, since the XOR copy reads back what is
    // already drawn.
    g->Paint(p, QPoint(0, 0));
  }
  EXPECT_EQ(pixmap.toImage().convertToFormat(QImage::Format_RGB32), g->Render());
}

TEST(MetafileRead, DamagedPicturesDrawWhatCanBeRead) {
  // A 2-colour palette cut to one entry: the missing colour is black, and the rest plays.
  Le bmi;
  // A 2 x 1 picture at one bit per pixel that claims two palette entries but carries only one.
  bmi.u32(40).i32(2).i32(1).u16(1).u16(1).u32(0).u32(0).i32(0).i32(0).u32(2).u32(0);
  // As palette bytes blue, green, red, reserved, 0x0000FF is blue.
  bmi.u32(0x0000FF);  // blue, then nothing
  Le bits;
  // 0x40 sets the second pixel's bit, selecting entry 1, which the palette lacks; the row is
  // padded to 4 bytes.
  bits.u8(0x40).u8(0).u8(0).u8(0);  // the second pixel takes the missing entry
  Emf e;
  e.rec(81, StretchDibitsRop(10, 10, 40, 20, {bmi.b, bits.b}, 0x00CC0020));
  // The fill after the damaged copy must still be drawn, in red given as a COLORREF.
  Solid(e, 0xFF).rec(43, {60, 60, 90, 90});
  CheckPixels(Play(e.file()), {{20, 20, kBlue}, {40, 20, kBlack}, {75, 75, kRed}});

  // An embedded PNG whose end is missing still draws its rows.
  QImage png_src(8, 8, QImage::Format_RGB32);
  png_src.fill(Qt::red);
  QByteArray png;
  {
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    png_src.save(&buf, "PNG");
  }
  // The final chunk is 12 bytes: length, type and checksum with no data.
  png.chop(12);  // IEND
  Le pbmi;
  // Bit count 0 with compression 5 and the PNG's byte size mark the bits as a PNG stream.
  pbmi.u32(40).i32(8).i32(8).u16(1).u16(0).u32(5).u32(static_cast<std::uint32_t>(png.size()))
      .i32(0).i32(0).u32(0).u32(0);
  Emf p;
  p.rec(81, StretchDibitsRop(10, 10, 40, 40, {pbmi.b, png}, 0x00CC0020));
  CheckPixels(Play(p.file()), {{30, 30, kRed}, {70, 70, kWhite}});
}

}  // namespace
}  // namespace rv::test
