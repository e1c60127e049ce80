// Draws the program's icon with the program's own canvas at each size of the hicolor theme and
// writes OUT/hicolor/<n>x<n>/apps/<ID>.png. Run at build time:
//   ranoveh-icon OUT ID 16 22 24 32 48 64 128 256
// A floor plan seen from above: outer walls, a tatami room, a tiled room and a door swinging
// into it. Every size is drawn afresh, not scaled, so the walls stay whole pixels.
#include <QDir>
#include <QImage>
#include <cmath>
#include <cstdio>
#include <exception>

#include "drawing/canvas.h"

namespace {

using rv::TBitmap;
using rv::TCanvas;
using rv::TColor;

// Painted where the icon is transparent; used nowhere in the drawing.
constexpr TColor kClear = 0xFF00FF;
constexpr TColor kWall = 0x202020;
constexpr TColor kFloor = 0xFFFFFF;
constexpr TColor kTatami = 0x6EC8BE;
constexpr TColor kJoint = 0x3C6450;
constexpr TColor kTiles = 0xE6C88C;

class IconPainter {
 public:
  explicit IconPainter(int size) : s_(size), bmp_(size, size, kClear), c_(bmp_.Canvas()) {}

  // A fraction of the side, in whole pixels.
  int At(double f) const { return static_cast<int>(std::lround(f * s_)); }

  void Block(int l, int t, int r, int b, TColor color) {
    c_.Pen.SetWidth(1);
    c_.Pen.Color = color;
    c_.Brush.Color = color;
    c_.Rectangle(l, t, r, b);
  }

  void Line(int x0, int y0, int x1, int y1, int width, TColor color) {
    c_.Pen.SetWidth(width);
    c_.Pen.Color = color;
    c_.MoveTo(x0, y0);
    c_.LineTo(x1, y1);
  }

  void Arc(int l, int t, int r, int b, int x3, int y3, int x4, int y4, int width, TColor color) {
    c_.Pen.SetWidth(width);
    c_.Pen.Color = color;
    c_.Arc(l, t, r, b, x3, y3, x4, y4);
  }

  QImage Image() const {
    QImage out(s_, s_, QImage::Format_ARGB32);
    for (int y = 0; y < s_; ++y) {
      const std::uint32_t* in = bmp_.ScanLine(y);
      auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
      for (int x = 0; x < s_; ++x) row[x] = in[x] == rv::ColorToPixel(kClear) ? 0u : in[x];
    }
    return out;
  }

 private:
  int s_;
  TBitmap bmp_;
  TCanvas& c_;
};

QImage DrawIcon(int s) {
  IconPainter p(s);
  const int wall = std::max(1, static_cast<int>(std::lround(s * 0.07)));
  const int joint = std::max(1, s / 64);
  const int l = p.At(0.06), t = p.At(0.06), r = s - l, b = s - t;  // outer edge of the house
  const int il = l + wall, it = t + wall, ir = r - wall, ib = b - wall;  // inside the walls
  const int split = p.At(0.52);  // the wall between the tatami room and the others
  const int mid = p.At(0.50);    // the wall between the two rooms on the right

  p.Block(l, t, r, b, kWall);
  p.Block(il, it, split, ib, kTatami);
  p.Block(split + wall, it, ir, mid, kFloor);
  p.Block(split + wall, mid + wall, ir, ib, kTiles);

  if (s >= 24) {
    // Mat joints: two mats side by side above, one across below.
    const int across = (it + ib) / 2;
    p.Line(il, across, split, across, joint, kJoint);
    const int down = (il + split) / 2;
    p.Line(down, it, down, across, joint, kJoint);
  }
  if (s >= 48) {
    // A door in the wall between the right-hand rooms, hinged at its left end, swinging down.
    const int hinge = split + wall + p.At(0.04);
    const int leaf = p.At(0.16);
    p.Block(hinge, mid, hinge + leaf, mid + wall, kFloor);
    const int y = mid + wall / 2;
    p.Line(hinge, y, hinge, y + leaf, joint, kWall);
    // Counter-clockwise from the open leaf to the closed one.
    p.Arc(hinge - leaf, y - leaf, hinge + leaf, y + leaf, hinge, y + leaf, hinge + leaf, y, joint,
          kWall);
  }
  return p.Image();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s OUT ID SIZE...\n", argv[0]);
    return 2;
  }
  const QString out = QString::fromLocal8Bit(argv[1]);
  const QString id = QString::fromLocal8Bit(argv[2]);
  try {
    for (int i = 3; i < argc; ++i) {
      const int size = std::atoi(argv[i]);
      if (size < 16 || size > 1024) throw std::runtime_error(std::string("bad size ") + argv[i]);
      const QString dir = QStringLiteral("%1/hicolor/%2x%2/apps").arg(out).arg(size);
      const QString file = dir + "/" + id + ".png";
      if (!QDir().mkpath(dir) || !DrawIcon(size).save(file, "PNG")) {
        throw std::runtime_error("cannot write " + file.toStdString());
      }
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", argv[0], e.what());
    return 1;
  }
  return 0;
}
