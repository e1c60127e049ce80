// Small EMF and WMF files written record by record for the metafile tests, and pixel
// checks of what they draw.
#pragma once

#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

#include "test_util.h"

namespace rv::test {

// ---- EMF writing ----

struct Emf {
  // Each entry is one finished record, its 8-byte type and size prefix included, kept in play
  // order.
  std::vector<QByteArray> records;
  // The size counts the prefix too: four 32-bit parameters make 8 + 16 = 24 bytes. Returns itself
  // so calls chain.
  Emf& rec(std::uint32_t type, const QByteArray& params) {
    Le r;
    r.u32(type).u32(static_cast<std::uint32_t>(8 + params.size())).bytes(params);
    records.push_back(r.b);
    return *this;
  }
  Emf& rec(std::uint32_t type, std::initializer_list<std::int32_t> v) {
    Le p;
    for (std::int32_t x : v) p.i32(x);
    return rec(type, p.b);
  }
  // 100 x 100 pixels on a 96-dpi reference device.
  QByteArray file() const {
    Le h;
    h.i32(0).i32(0).i32(99).i32(99);          // bounds
    // 2646 hundredths of a millimetre is 100 pixels at 96 dpi (100 / 96 × 25.4 ≈ 26.46 mm).
    h.i32(0).i32(0).i32(2646).i32(2646);      // frame, 0.01 mm
    h.u32(0x464D4520).u32(0x10000);           // signature, version
    // Total bytes: the 88-byte header record, every record, and the 20-byte end record.
    std::uint32_t total = 88;
    for (const auto& r : records) total += static_cast<std::uint32_t>(r.size());
    total += 20;
    // The record count adds the header and end records, so two written records give 4.
    h.u32(total).u32(static_cast<std::uint32_t>(records.size() + 2)).u16(8).u16(0);
    h.u32(0).u32(0).u32(0);                   // description, palette
    // 960 pixels over 254 mm is 96 dpi.
    h.i32(960).i32(960).i32(254).i32(254);    // device pixels and millimetres
    Le out;
    // Type 1 and size 88: the 8-byte prefix plus the 80 bytes written to h.
    out.u32(1).u32(88).bytes(h.b);
    for (const auto& r : records) out.bytes(r);
    // End record of 20 bytes: no palette entries, offset 16, and the size repeated last.
    out.u32(14).u32(20).u32(0).u32(16).u32(20);
    return out.b;
  }
};

inline QByteArray Points16(std::initializer_list<std::pair<int, int>> pts) {
  Le p;
  p.i32(0).i32(0).i32(0).i32(0).u32(static_cast<std::uint32_t>(pts.size()));
  for (auto [x, y] : pts) p.i16(x).i16(y);
  return p.b;
}

// A solid brush and a null pen, selected.
inline Emf& Solid(Emf& e, std::uint32_t colorref, std::uint32_t handle = 1) {
  // Brush handle, style 0, colour, hatch 0, then that handle is selected; repeated calls reuse
  // handle 1 unless another is passed.
  e.rec(39, {static_cast<std::int32_t>(handle), 0, static_cast<std::int32_t>(colorref), 0});
  e.rec(37, {static_cast<std::int32_t>(handle)});
  e.rec(37, {static_cast<std::int32_t>(0x80000008)});  // NULL_PEN
  return e;
}

// A 24-bit DIB, `w` x 1, colours as 0x00RRGGBB.
inline std::pair<QByteArray, QByteArray> Dib24(const std::vector<std::uint32_t>& px) {
  Le bmi;
  // A 40-byte header: width px.size(), height 1, one plane, 24 bits, the rest zero.
  bmi.u32(40).i32(static_cast<std::int32_t>(px.size())).i32(1).u16(1).u16(24).u32(0).u32(0)
      .i32(0).i32(0).u32(0).u32(0);
  Le bits;
  // Each pixel is stored blue, green, red; the row is padded to 4 bytes, so two pixels take 6
  // bytes plus 2 of padding.
  for (std::uint32_t c : px) bits.u8(c).u8(c >> 8).u8(c >> 16);
  bits.pad4();
  return {bmi.b, bits.b};
}

inline QByteArray StretchDibits(int x, int y, int w, int h, const std::vector<std::uint32_t>& px) {
  auto [bmi, bits] = Dib24(px);
  // Offsets count from the record's start, so the 8-byte prefix added by rec precedes the 72 fixed
  // bytes: the header sits at 80, the bits at 120.
  const std::uint32_t fixed = 8 + 72;
  Le p;
  p.i32(0).i32(0).i32(0).i32(0);
  p.i32(x).i32(y).i32(0).i32(0).i32(static_cast<std::int32_t>(px.size())).i32(1);
  p.u32(fixed).u32(static_cast<std::uint32_t>(bmi.size()))
      .u32(fixed + static_cast<std::uint32_t>(bmi.size())).u32(static_cast<std::uint32_t>(bits.size()));
  p.u32(0).u32(0x00CC0020).i32(w).i32(h);
  p.bytes(bmi).bytes(bits);
  return p.b;
}

// A 24-bit DIB from rows of 0x00RRGGBB colours, top row first.
inline std::pair<QByteArray, QByteArray> Dib24Rows(const std::vector<std::vector<std::uint32_t>>& rows) {
  const int w = rows.empty() ? 0 : static_cast<int>(rows[0].size());
  Le bmi;
  bmi.u32(40).i32(w).i32(static_cast<int>(rows.size())).u16(1).u16(24).u32(0).u32(0)
      .i32(0).i32(0).u32(0).u32(0);
  Le bits;
  // With a positive height the bottom row is stored first, so rows go in reverse, each padded to 4
  // bytes on its own.
  for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
    for (std::uint32_t c : *row) bits.u8(c).u8(c >> 8).u8(c >> 16);
    bits.pad4();
  }
  return {bmi.b, bits.b};
}

// StretchDIBits of a whole DIB onto (x, y, w, h) through the raster operation `rop`.
inline QByteArray StretchDibitsRop(int x, int y, int w, int h,
                                   const std::pair<QByteArray, QByteArray>& dib, std::uint32_t rop) {
  const auto& [bmi, bits] = dib;
  // Width and height are read from bytes 4 and 8 of the given header; a negative height is taken
  // as its absolute value for the source size.
  const int sw = static_cast<int>(LoadU32(reinterpret_cast<const std::uint8_t*>(bmi.constData()) + 4));
  const int sh = static_cast<int>(LoadU32(reinterpret_cast<const std::uint8_t*>(bmi.constData()) + 8));
  const std::uint32_t fixed = 8 + 72;
  Le p;
  p.i32(0).i32(0).i32(0).i32(0);
  p.i32(x).i32(y).i32(0).i32(0).i32(sw).i32(std::abs(sh));
  p.u32(fixed).u32(static_cast<std::uint32_t>(bmi.size()))
      .u32(fixed + static_cast<std::uint32_t>(bmi.size())).u32(static_cast<std::uint32_t>(bits.size()));
  p.u32(0).u32(rop).i32(w).i32(h);
  p.bytes(bmi).bytes(bits);
  return p.b;
}

inline QByteArray ExtTextOutW(int x, int y, const QString& text) {
  // The string follows the 68 fixed parameter bytes directly, at offset 76 from the record's
  // start.
  const std::uint32_t fixed = 8 + 68;
  Le p;
  p.i32(0).i32(0).i32(0).i32(0).u32(1).f32(1).f32(1);
  p.i32(x).i32(y).u32(static_cast<std::uint32_t>(text.size())).u32(fixed).u32(0);
  // Zero rectangle, then an advances offset of 0, and no advances are written.
  p.i32(0).i32(0).i32(-1).i32(-1).u32(0);
  for (QChar c : text) p.u16(c.unicode());
  p.pad4();
  return p.b;
}

inline QByteArray Font(std::uint32_t handle, int height, int escapement = 0, int charset = 1) {
  Le p;
  // Escapement is also used as orientation; weight 400. Three zero style bytes and the charset
  // byte follow, then a zero word.
  p.u32(handle).i32(height).i32(0).i32(escapement).i32(escapement).i32(400);
  p.u8(0).u8(0).u8(0).u8(static_cast<unsigned>(charset)).u32(0);
  const QString face = "IPAPGothic";
  // The face name fills 32 UTF-16 units, padded with zeros.
  for (int i = 0; i < 32; ++i) p.u16(i < face.size() ? face[i].unicode() : 0);
  return p.b;
}

// EMR_EXTTEXTOUTA or W: the string's bytes as stored, with optional advances.
inline QByteArray ExtTextOut(int x, int y, const QByteArray& str, int chars,
                             const std::vector<int>& dx = {}, std::uint32_t options = 0) {
  const std::uint32_t fixed = 8 + 68;
  // The string is padded to a multiple of 4 bytes: 5 bytes take 8, so the advances start at fixed
  // + 8.
  const std::uint32_t str_bytes = static_cast<std::uint32_t>((str.size() + 3) / 4 * 4);
  Le p;
  p.i32(0).i32(0).i32(0).i32(0).u32(1).f32(1).f32(1);
  // chars is passed separately from the bytes, since the A and W forms store different numbers of
  // bytes per character.
  p.i32(x).i32(y).u32(static_cast<std::uint32_t>(chars)).u32(fixed).u32(options);
  p.i32(0).i32(0).i32(-1).i32(-1).u32(dx.empty() ? 0 : fixed + str_bytes);
  p.bytes(str).pad4();
  for (int d : dx) p.i32(d);
  return p.b;
}

struct Expect {
  int x, y;
  QRgb color;
};

// Only the low 24 bits are compared, so alpha is ignored; the printed value includes it.
inline void CheckPixels(const QImage& img, const std::vector<Expect>& want) {
  for (const Expect& e : want) {
    const QRgb got = img.pixel(e.x, e.y);
    EXPECT_EQ(got & 0xFFFFFF, e.color & 0xFFFFFF)
        << "at " << e.x << "," << e.y << " got " << std::hex << got;
  }
}

// QRgb values with red in the high byte, the reverse of the COLORREF order written into records.
inline constexpr QRgb kWhite = 0xFFFFFF, kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF,
               kYellow = 0xFFFF00, kMagenta = 0xFF00FF, kBlack = 0;

// QRect's right and bottom are inclusive, so QRect(0,0,100,28) covers rows 0..27; a pixel counts
// as dark when its grey level is below 128.
inline int DarkPixels(const QImage& img, QRect area) {
  int n = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) n += qGray(img.pixel(x, y)) < 128;
  return n;
}

// ---- WMF writing ----

struct Wmf {
  std::vector<QByteArray> records;
  // Size in 16-bit words: the 4-byte size and 2-byte function make 3, plus one per parameter, so
  // four parameters give 7.
  Wmf& rec(std::uint16_t fn, std::initializer_list<int> words) {
    Le r;
    r.u32(static_cast<std::uint32_t>(3 + words.size())).u16(fn);
    for (int w : words) r.i16(w);
    records.push_back(r.b);
    return *this;
  }
  // params must be of even length, since its byte count halved becomes the word count.
  Wmf& raw(std::uint16_t fn, const QByteArray& params) {
    Le r;
    r.u32(static_cast<std::uint32_t>(3 + params.size() / 2)).u16(fn).bytes(params);
    records.push_back(r.b);
    return *this;
  }
  // Placeable: (0,0)-(200,200) at 192 units per inch, so 100 x 100 pixels.
  QByteArray file(bool placeable = true) const {
    Le out;
    if (placeable) {
      // Bounds 0..200 at 192 units per inch give 200 / 192 × 96 = 100 pixels; these 22 bytes are
      // not counted in the size below.
      out.u32(0x9AC6CDD7).u16(0).i16(0).i16(0).i16(200).i16(200).u16(192).u32(0).u16(0);
    }
    // Size in words: the 9-word header, the 3-word end record and every record.
    std::uint32_t words = 9 + 3;
    for (const auto& r : records) words += static_cast<std::uint32_t>(r.size() / 2);
    out.u16(1).u16(9).u16(0x0300).u32(words).u16(8).u32(0).u16(0);
    for (const auto& r : records) out.bytes(r);
    // End record: 3 words with function 0.
    out.u32(3).u16(0);
    return out.b;
  }
};

inline Wmf& WmfSolid(Wmf& w, std::uint32_t colorref) {
  // Objects take the lowest free slot: the brush 0, the pen 1.
  w.rec(0x02FC, {0, static_cast<int>(colorref & 0xFFFF), static_cast<int>(colorref >> 16), 0});
  // The colour is split into its low and high 16-bit words; slots 0 and 1 hold only when no
  // objects were created before.
  w.rec(0x012D, {0});
  w.rec(0x02FA, {5, 0, 0, 0, 0});
  w.rec(0x012D, {1});
  return w;
}

}  // namespace rv::test
