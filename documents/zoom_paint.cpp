#include "documents/zoom_paint.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace rv {

namespace {

// Channel by channel, the darker of two pixels.
inline std::uint32_t Darker(std::uint32_t a, std::uint32_t b) {
#if defined(__SSE2__)
  return static_cast<std::uint32_t>(
      _mm_cvtsi128_si32(_mm_min_epu8(_mm_cvtsi32_si128(static_cast<int>(a)),
                                     _mm_cvtsi32_si128(static_cast<int>(b)))));
#else
  std::uint32_t r = 0;
  for (int s = 0; s < 32; s += 8) r |= std::min((a >> s) & 0xFFu, (b >> s) & 0xFFu) << s;
  return r;
#endif
}

// acc[i] := the darker of acc[i] and row[i], for n pixels.
void DarkenRow(std::uint32_t* acc, const std::uint32_t* row, int n) {
  int i = 0;
#if defined(__SSE2__)
  for (; i + 4 <= n; i += 4) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(acc + i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(acc + i), _mm_min_epu8(a, b));
  }
#endif
  for (; i < n; ++i) acc[i] = Darker(acc[i], row[i]);
}

// acc[i] := the darker of acc[i] and acc[i + step], for n pixels (acc holds n + step).
void DarkenShifted(std::uint32_t* acc, int step, int n) {
  int i = 0;
#if defined(__SSE2__)
  for (; i + 4 <= n; i += 4) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(acc + i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(acc + i + step));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(acc + i), _mm_min_epu8(a, b));
  }
#endif
  for (; i < n; ++i) acc[i] = Darker(acc[i], acc[i + step]);
}

// Along one axis of the area: the first bitmap pixel each widget pixel shows and the end of
// its block, held inside the bitmap.
struct Samples {
  std::vector<int> first;
  std::vector<int> end;
};

// floor((w + scroll) × den / num) for w = from, from + 1, ... stepped without dividing again.
void Sample(Samples& s, std::int64_t from, int count, int size, const Zoom& zoom,
            std::int64_t scroll) {
  const std::int64_t num = zoom.Num();
  const std::int64_t den = zoom.Den();
  const std::int64_t step = den / num;
  const std::int64_t rest = den % num;
  const std::int64_t at = (from + scroll) * den;
  std::int64_t q = at / num;
  std::int64_t r = at % num;
  if (r < 0) {
    r += num;
    --q;
  }
  s.first.resize(static_cast<std::size_t>(count));
  s.end.resize(static_cast<std::size_t>(count));
  static thread_local std::vector<std::int64_t> under;
  under.resize(static_cast<std::size_t>(count) + 1);
  for (int i = 0; i <= count; ++i) {
    under[i] = q;
    q += step;
    r += rest;
    if (r >= num) {
      r -= num;
      ++q;
    }
  }
  for (int i = 0; i < count; ++i) {
    const std::int64_t end = std::max(under[i] + 1, under[i + 1]);
    s.first[i] = static_cast<int>(std::clamp<std::int64_t>(under[i], 0, size - 1));
    s.end[i] = static_cast<int>(std::clamp<std::int64_t>(end, s.first[i] + 1, size));
  }
}

// Enlarged: each output row is the row of the bitmap pixel under it, each pixel the pixel
// under it; rows under the same bitmap row are copies.
void Enlarge(const TBitmap& bmp, const Samples& cols, const Samples& rows, QImage& out) {
  const int w = static_cast<int>(cols.first.size());
  const int h = static_cast<int>(rows.first.size());
  const int* col = cols.first.data();
  uchar* base = out.bits();
  const qsizetype stride = out.bytesPerLine();
  for (int y = 0; y < h; ++y) {
    auto* dst = reinterpret_cast<std::uint32_t*>(base + y * stride);
    if (y > 0 && rows.first[y] == rows.first[y - 1]) {
      const auto* above = reinterpret_cast<const std::uint32_t*>(base + (y - 1) * stride);
      // The narrow strips a rubber band's edges give are many short rows: no call for those.
      if (w >= 32) {
        std::memcpy(dst, above, static_cast<std::size_t>(w) * 4);
      } else {
        for (int x = 0; x < w; ++x) dst[x] = above[x];
      }
      continue;
    }
    const std::uint32_t* src = bmp.ScanLine(rows.first[y]);
    for (int x = 0; x < w; ++x) dst[x] = src[col[x]];
  }
}

// Reduced: the rows of each block darkened into one row, then each block of that row into
// one pixel. Blocks of 2, 4 or 8 (50, 25 and 12.5 %) halve the row a step at a time, four
// pixels to an instruction.
void Reduce(const TBitmap& bmp, const Samples& cols, const Samples& rows, QImage& out) {
  const int w = static_cast<int>(cols.first.size());
  const int h = static_cast<int>(rows.first.size());
  const int c0 = cols.first.front();
  const int c1 = cols.end.back();
  const int n = c1 - c0;
  // Every block equally wide and starting on a multiple of its width: halving works.
  int block = cols.end[0] - cols.first[0];
  bool even = block == 2 || block == 4 || block == 8;
  for (int x = 0; even && x < w; ++x) {
    even = cols.first[x] == c0 + x * block && cols.end[x] - cols.first[x] == block;
  }
  static thread_local std::vector<std::uint32_t> acc;
  acc.resize(static_cast<std::size_t>(n) + 8);
  uchar* base = out.bits();
  const qsizetype stride = out.bytesPerLine();
  for (int y = 0; y < h; ++y) {
    std::memcpy(acc.data(), bmp.ScanLine(rows.first[y]) + c0, static_cast<std::size_t>(n) * 4);
    for (int r = rows.first[y] + 1; r < rows.end[y]; ++r) {
      DarkenRow(acc.data(), bmp.ScanLine(r) + c0, n);
    }
    auto* dst = reinterpret_cast<std::uint32_t*>(base + y * stride);
    if (even) {
      // acc[i] becomes the darkest of acc[i .. i + block); the last block needs no more.
      for (int step = 1; step < block; step *= 2) DarkenShifted(acc.data(), step, n - step);
      for (int x = 0; x < w; ++x) dst[x] = acc[static_cast<std::size_t>(x) * block];
      continue;
    }
    for (int x = 0; x < w; ++x) {
      const std::uint32_t* a = acc.data() - c0;
      std::uint32_t m = a[cols.first[x]];
      for (int c = cols.first[x] + 1; c < cols.end[x]; ++c) m = Darker(m, a[c]);
      dst[x] = m;
    }
  }
}

}  // namespace

void RenderZoomed(const TBitmap& bmp, const PixelMapping& map, const QRect& area, QImage& out) {
  if (area.isEmpty() || bmp.Width() <= 0 || bmp.Height() <= 0) return;
  static thread_local Samples cols, rows;
  Sample(cols, area.left(), area.width(), bmp.Width(), map.GetZoom(), map.Scroll().x());
  Sample(rows, area.top(), area.height(), bmp.Height(), map.GetZoom(), map.Scroll().y());
  if (map.GetZoom().Num() >= map.GetZoom().Den()) {
    Enlarge(bmp, cols, rows, out);
  } else {
    Reduce(bmp, cols, rows, out);
  }
}

void PaintZoomed(QPainter& p, const TBitmap& bmp, const PixelMapping& map, const QRect& area) {
  const QRect shown = area.intersected(map.ToWidget(TRect{0, 0, bmp.Width(), bmp.Height()}));
  if (shown.isEmpty()) return;
  // One buffer kept for every repaint: a drag repaints many times a second.
  static thread_local std::vector<std::uint32_t> pixels;
  const std::size_t need = static_cast<std::size_t>(shown.width()) * shown.height();
  if (pixels.size() < need) pixels.resize(need);
  QImage part(reinterpret_cast<uchar*>(pixels.data()), shown.width(), shown.height(),
              shown.width() * 4, QImage::Format_RGB32);
  RenderZoomed(bmp, map, shown, part);
  p.drawImage(shown.topLeft(), part);
}

namespace {

#if defined(__x86_64__) && defined(__GNUC__)
// 32 pixels at a time where the processor has 32-byte compares: the comparison is what a
// zoomed repaint mostly costs. (Intrinsics cannot go through a lambda here: a lambda would
// not carry the target.)
__attribute__((target("avx2"))) int FirstDifferenceWide(const std::uint32_t* a,
                                                        const std::uint32_t* b, int x, int to) {
#define RV_SAME8(i)                                                              \
  _mm256_cmpeq_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + (i))), \
                     _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + (i))))
  for (; x + 32 <= to; x += 32) {
    const __m256i all = _mm256_and_si256(_mm256_and_si256(RV_SAME8(x), RV_SAME8(x + 8)),
                                         _mm256_and_si256(RV_SAME8(x + 16), RV_SAME8(x + 24)));
    if (_mm256_movemask_epi8(all) != -1) break;
  }
  for (; x + 8 <= to; x += 8) {
    if (_mm256_movemask_epi8(RV_SAME8(x)) != -1) break;
  }
#undef RV_SAME8
  while (x < to && a[x] == b[x]) ++x;
  return x;
}

const bool kWide = __builtin_cpu_supports("avx2");
#endif

// The first x in [from, to) where the two rows differ, or `to`; sixteen pixels at a time
// while they agree, as a rubber band's rows mostly do.
int FirstDifference(const std::uint32_t* a, const std::uint32_t* b, int from, int to) {
  int x = from;
#if defined(__x86_64__) && defined(__GNUC__)
  if (kWide) return FirstDifferenceWide(a, b, x, to);
#endif
#if defined(__SSE2__)
  auto same = [&](int i) {
    return _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i)),
                           _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i)));
  };
  for (; x + 16 <= to; x += 16) {
    const __m128i all = _mm_and_si128(_mm_and_si128(same(x), same(x + 4)),
                                      _mm_and_si128(same(x + 8), same(x + 12)));
    if (_mm_movemask_epi8(all) != 0xFFFF) break;
  }
  for (; x + 4 <= to; x += 4) {
    if (_mm_movemask_epi8(same(x)) != 0xFFFF) break;
  }
#endif
  while (x < to && a[x] == b[x]) ++x;
  return x;
}

// Changed runs of widget pixels, band by band from the top, joined into rectangles where a
// band's run continues one of the band above; many pieces become their bounding box.
class ChangedArea {
 public:
  void Run(int top, int bottom, int left, int right) {
    bounds_ = bounds_.united(QRect(left, top, right - left, bottom - top));
    if (top != band_top_) {
      // A new band: the pieces of the band before that were not continued are finished.
      for (const Piece& o : above_) {
        if (!o.continued) done_.push_back(o);
      }
      above_.swap(band_);
      band_.clear();
      band_top_ = top;
    }
    for (Piece& o : above_) {
      if (!o.continued && o.left == left && o.right == right && o.bottom == top) {
        o.continued = true;
        band_.push_back({left, right, o.top, bottom, false});
        return;
      }
    }
    band_.push_back({left, right, top, bottom, false});
  }

  QRegion Region() {
    for (const Piece& o : above_) {
      if (!o.continued) done_.push_back(o);
    }
    done_.insert(done_.end(), band_.begin(), band_.end());
    // Beyond a few dozen pieces a region costs more than painting their bounding box.
    if (done_.size() > 48) return QRegion(bounds_);
    QRegion r;
    for (const Piece& o : done_) r += QRect(o.left, o.top, o.right - o.left, o.bottom - o.top);
    return r;
  }

 private:
  struct Piece {
    int left, right, top, bottom;
    bool continued;
  };
  std::vector<Piece> above_, band_, done_;
  int band_top_ = INT_MIN;
  QRect bounds_;
};

}  // namespace

void ZoomedPicture::Follow(const PixelMapping& map, QSize viewport) {
  if (map.GetZoom() == map_.GetZoom() && map.Scroll() == map_.Scroll() && viewport == viewport_) {
    return;
  }
  map_ = map;
  viewport_ = viewport;
  seen_ = map_.GetZoom().Num() > map_.GetZoom().Den() && !viewport.isEmpty()
              ? map_.ToPixels(QRect(QPoint(0, 0), viewport))
              : TRect{};
  shown_.assign(static_cast<std::size_t>(seen_.Width()) * seen_.Height(), kUnknown);
}

void ZoomedPicture::Clear() {
  map_ = PixelMapping();
  viewport_ = QSize();
  seen_ = TRect{};
  std::vector<std::uint32_t, PixelAllocator>().swap(shown_);
}

std::uint32_t* ZoomedPicture::Shown(int x, int y) {
  return shown_.data() + static_cast<std::size_t>(y - seen_.Top) * seen_.Width() + (x - seen_.Left);
}

QRegion ZoomedPicture::Update(const TBitmap& bmp, const TRect& pixels) {
  const QRect view(QPoint(0, 0), viewport_);
  const TRect whole{0, 0, bmp.Width(), bmp.Height()};
  if (seen_.IsEmpty()) return map_.ToWidget(pixels.Intersected(whole)).intersected(view);
  const TRect px = pixels.Intersected(whole).Intersected(seen_);
  ChangedArea changed;
  const int n = px.Width();
  for (int y = px.Top; y < px.Bottom; ++y) {
    // Both from the area's left edge.
    const std::uint32_t* now = bmp.ScanLine(y) + px.Left;
    const std::uint32_t* was = Shown(px.Left, y);
    const int top = static_cast<int>(std::clamp<std::int64_t>(map_.WidgetY(y), 0, view.height()));
    const int bottom =
        static_cast<int>(std::clamp<std::int64_t>(map_.WidgetY(y + 1), 0, view.height()));
    for (int i = 0; i < n;) {
      i = FirstDifference(now, was, i, n);
      if (i == n) break;
      const int start = i;
      while (i < n && now[i] != was[i]) ++i;
      const int left =
          static_cast<int>(std::clamp<std::int64_t>(map_.WidgetX(px.Left + start), 0, view.width()));
      const int right =
          static_cast<int>(std::clamp<std::int64_t>(map_.WidgetX(px.Left + i), 0, view.width()));
      if (left < right && top < bottom) changed.Run(top, bottom, left, right);
    }
  }
  return changed.Region();
}

void ZoomedPicture::Paint(QPainter& p, const TBitmap& bmp, const QRegion& region,
                          const QColor& window) {
  const QRect picture = map_.ToWidget(TRect{0, 0, bmp.Width(), bmp.Height()});
  for (const QRect& r : region & picture) {
    PaintZoomed(p, bmp, map_, r);
    if (!seen_.IsEmpty()) Painted(bmp, r);
  }
  for (const QRect& r : region - picture) p.fillRect(r, window);
}

void ZoomedPicture::Painted(const TBitmap& bmp, const QRect& r) {
  const TRect px = map_.ToPixels(r).Intersected(seen_).Intersected(TRect{0, 0, bmp.Width(), bmp.Height()});
  if (px.IsEmpty()) return;
  const QRect view(QPoint(0, 0), viewport_);
  // Whether the part of bitmap pixel b's square in view lies wholly inside r.
  auto wholeAcross = [&](int b) {
    return std::clamp<std::int64_t>(map_.WidgetX(b), 0, view.width()) >= r.left() &&
           std::clamp<std::int64_t>(map_.WidgetX(b + 1), 0, view.width()) <= r.right() + 1;
  };
  auto wholeDown = [&](int b) {
    return std::clamp<std::int64_t>(map_.WidgetY(b), 0, view.height()) >= r.top() &&
           std::clamp<std::int64_t>(map_.WidgetY(b + 1), 0, view.height()) <= r.bottom() + 1;
  };
  const bool firstWhole = wholeAcross(px.Left);
  const bool lastWhole = wholeAcross(px.Right - 1);
  const int n = px.Width();
  for (int y = px.Top; y < px.Bottom; ++y) {
    std::uint32_t* shown = Shown(px.Left, y);
    if (!wholeDown(y)) {
      // Partly painted: its square may show two values now; the next Update redraws it.
      std::fill(shown, shown + n, kUnknown);
      continue;
    }
    std::memcpy(shown, bmp.ScanLine(y) + px.Left, static_cast<std::size_t>(n) * 4);
    if (!firstWhole) shown[0] = kUnknown;
    if (!lastWhole) shown[n - 1] = kUnknown;
  }
}

}  // namespace rv
