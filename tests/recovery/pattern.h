// A picture that differs with its seed, drawn through the canvas as the user would draw it.
#pragma once

#include <QImage>
#include <cstring>
#include <random>

#include "drawing/canvas.h"

namespace rv::test {

inline void DrawPattern(TBitmap& b, unsigned seed, int figures = 6) {
  std::mt19937 rng(seed);
  TCanvas& c = b.Canvas();
  for (int i = 0; i < figures; ++i) {
    const int x1 = rng() % b.Width(), y1 = rng() % b.Height();
    const int x2 = rng() % b.Width(), y2 = rng() % b.Height();
    c.Pen.Color = rng() & 0xFFFFFF;
    c.Brush.Color = rng() & 0xFFFFFF;
    c.Pen.SetWidth(1 + rng() % 7);
    if (i % 2) {
      c.Rectangle(x1, y1, x2, y2);
    } else {
      c.MoveTo(x1, y1);
      c.LineTo(x2, y2);
    }
  }
}

// Every pixel different from its neighbours: a picture that compresses badly.
inline void DrawNoise(TBitmap& b, unsigned seed) {
  std::mt19937 rng(seed);
  for (int y = 0; y < b.Height(); ++y) {
    for (int x = 0; x < b.Width(); ++x) b.Canvas().SetPixel(x, y, rng() & 0xFFFFFF);
  }
}

inline QImage ImageOf(const TBitmap& b) {
  return QImage(reinterpret_cast<const uchar*>(b.Bits()), b.Width(), b.Height(), b.BytesPerLine(),
                QImage::Format_RGB32)
      .copy();
}

}  // namespace rv::test
