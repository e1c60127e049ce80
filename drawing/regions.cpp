#include "regions.h"

#include <algorithm>
#include <climits>
#include <cmath>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace rv {

namespace {

using u64 = std::uint64_t;
constexpr std::uint32_t kRgb = 0x00FFFFFFu;

// ---- Finding every region: runs of one colour per row, joined to the row above ----

struct Run {
  int x0, x1;
  std::uint32_t color;  // RGB bits of the pixel
  int label;
};

// Splits a row into maximal runs of one colour.
void ScanRuns(const std::uint32_t* px, int w, std::vector<Run>& out) {
  out.clear();
  int start = 0;
  auto end_at = [&](int end) {
    out.push_back({start, end, px[start] & kRgb, -1});
    start = end;
  };
  int x = 0;
#ifdef __SSE2__
  // Sixteen neighbour comparisons at a time; rooms and walls are long runs, so most blocks
  // hold no boundary at all.
  const __m128i rgb = _mm_set1_epi32(static_cast<int>(kRgb));
  const __m128i zero = _mm_setzero_si128();
  for (; x + 17 <= w; x += 16) {
    unsigned diff = 0;
    for (int k = 0; k < 16; k += 4) {
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(px + x + k));
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(px + x + k + 1));
      const __m128i same = _mm_cmpeq_epi32(_mm_and_si128(_mm_xor_si128(a, b), rgb), zero);
      diff |= static_cast<unsigned>(~_mm_movemask_ps(_mm_castsi128_ps(same)) & 0xF) << k;
    }
    while (diff != 0) {
      end_at(x + __builtin_ctz(diff) + 1);
      diff &= diff - 1;
    }
  }
#endif
  for (; x + 1 < w; ++x) {
    if ((px[x] ^ px[x + 1]) & kRgb) end_at(x + 1);
  }
  end_at(w);
}

class RegionScan {
 public:
  RegionScan(int w, int h, std::int64_t min_pixels) : w_(w), h_(h), min_(min_pixels) {}

  std::vector<RegionStats> Scan(const TBitmap& bmp) {
    for (int y = 0; y < h_; ++y) {
      ScanRuns(bmp.ScanLine(y), w_, cur_);
      JoinRow(y);
      std::swap(prev_, cur_);
    }
    for (int label : used_) Emit(label);  // the regions reaching the last row
    std::sort(out_.begin(), out_.end(), [](const RegionStats& a, const RegionStats& b) {
      return a.seed.Y != b.seed.Y ? a.seed.Y < b.seed.Y : a.seed.X < b.seed.X;
    });
    return std::move(out_);
  }

 private:
  struct Label {
    int parent;
    int stamp;  // the last row with a run of this region
    std::uint32_t color;
    int seed_x, seed_y;
    int x0, x1, y0, y1;  // inclusive extent
    std::int64_t count, sum2x, sumy;
  };

  int NewLabel(const Run& r, int y) {
    int id;
    if (!free_.empty()) {
      id = free_.back();
      free_.pop_back();
    } else {
      id = static_cast<int>(labels_.size());
      labels_.emplace_back();
    }
    labels_[id] = Label{id, -1, r.color, r.x0, y, INT_MAX, INT_MIN, INT_MAX, INT_MIN, 0, 0, 0};
    used_.push_back(id);
    return id;
  }

  int Find(int a) {
    while (labels_[a].parent != a) {
      labels_[a].parent = labels_[labels_[a].parent].parent;
      a = labels_[a].parent;
    }
    return a;
  }

  void Union(int a, int b) {
    a = Find(a);
    b = Find(b);
    if (a == b) return;
    Label& la = labels_[a];
    Label& lb = labels_[b];
    // The root keeps the earlier seed.
    const bool a_first = la.seed_y != lb.seed_y ? la.seed_y < lb.seed_y : la.seed_x < lb.seed_x;
    Label& root = a_first ? la : lb;
    Label& gone = a_first ? lb : la;
    gone.parent = a_first ? a : b;
    root.x0 = std::min(root.x0, gone.x0);
    root.x1 = std::max(root.x1, gone.x1);
    root.y0 = std::min(root.y0, gone.y0);
    root.y1 = std::max(root.y1, gone.y1);
    root.count += gone.count;
    root.sum2x += gone.sum2x;
    root.sumy += gone.sumy;
  }

  void JoinRow(int y) {
    // Runs of the row above and this one that overlap, walked in step: both tile the row.
    std::size_t i = 0, j = 0;
    while (i < prev_.size() && j < cur_.size()) {
      Run& p = prev_[i];
      Run& c = cur_[j];
      if (p.color == c.color) {
        if (c.label < 0) {
          c.label = p.label;
        } else {
          Union(c.label, p.label);
        }
      }
      if (p.x1 < c.x1) {
        ++i;
      } else if (c.x1 < p.x1) {
        ++j;
      } else {
        ++i;
        ++j;
      }
    }
    // Every run points at its root from now on, and adds itself to it.
    std::vector<int> live;
    live.reserve(cur_.size());
    for (Run& r : cur_) {
      const int root = r.label < 0 ? NewLabel(r, y) : Find(r.label);
      r.label = root;
      Label& l = labels_[root];
      if (l.stamp != y) {
        l.stamp = y;
        live.push_back(root);
      }
      const std::int64_t len = r.x1 - r.x0;
      l.x0 = std::min(l.x0, r.x0);
      l.x1 = std::max(l.x1, r.x1 - 1);
      l.y0 = std::min(l.y0, y);
      l.y1 = y;
      l.count += len;
      l.sum2x += std::int64_t{r.x0 + r.x1 - 1} * len;
      l.sumy += std::int64_t{y} * len;
    }
    // Nothing refers to a label this row did not reach: a root left behind is a finished
    // region, any other label was merged into a root.
    for (int label : used_) {
      if (labels_[label].stamp == y && labels_[label].parent == label) continue;
      if (labels_[label].parent == label) Emit(label);
      free_.push_back(label);
    }
    used_ = std::move(live);
  }

  void Emit(int label) {
    const Label& l = labels_[label];
    if (l.count < min_) return;
    RegionStats r;
    r.color = PixelToColor(l.color);
    r.pixels = l.count;
    r.bounds = TRect{l.x0, l.y0, l.x1 + 1, l.y1 + 1};
    r.touchesEdge = l.x0 == 0 || l.y0 == 0 || l.x1 == w_ - 1 || l.y1 == h_ - 1;
    r.seed = TPoint{l.seed_x, l.seed_y};
    const double n = static_cast<double>(l.count);
    r.cx = static_cast<double>(l.sum2x) / (2.0 * n) + 0.5;
    r.cy = static_cast<double>(l.sumy) / n + 0.5;
    out_.push_back(r);
  }

  int w_, h_;
  std::int64_t min_;
  std::vector<Run> prev_, cur_;
  std::vector<Label> labels_;
  std::vector<int> free_;
  std::vector<int> used_;  // every label in existence: the roots of the row above and new ones
  std::vector<RegionStats> out_;
};

// ---- Fitting a box into a region ----

// Bits over a rectangle of the region's words: rows × words.
struct BitGrid {
  int rows = 0, words = 0;
  std::vector<u64> bits;
  u64* Row(int r) { return bits.data() + static_cast<std::size_t>(r) * words; }
  const u64* Row(int r) const { return bits.data() + static_cast<std::size_t>(r) * words; }
};

// dst bit c = src bit c + s; bits from past the row are clear.
void ShiftDown(const u64* src, u64* dst, int words, int s) {
  const int q = s >> 6, r = s & 63;
  for (int i = 0; i < words; ++i) {
    const u64 lo = i + q < words ? src[i + q] : 0;
    const u64 hi = i + q + 1 < words ? src[i + q + 1] : 0;
    dst[i] = r == 0 ? lo : (lo >> r) | (hi << (64 - r));
  }
}

// Keeps bit c of each row only if bits c .. c + w - 1 are all set (w >= 1).
void ErodeAcross(BitGrid& g, int w) {
  std::vector<u64> p(static_cast<std::size_t>(g.words)), acc(p.size()), tmp(p.size());
  for (int r = 0; r < g.rows; ++r) {
    u64* row = g.Row(r);
    std::copy(row, row + g.words, p.begin());
    std::fill(acc.begin(), acc.end(), ~u64{0});
    int off = 0;
    for (int len = 1; len <= w; len <<= 1) {
      if (w & len) {
        ShiftDown(p.data(), tmp.data(), g.words, off);
        for (int i = 0; i < g.words; ++i) acc[i] &= tmp[i];
        off += len;
      }
      if (len <= (w >> 1)) {
        ShiftDown(p.data(), tmp.data(), g.words, len);
        for (int i = 0; i < g.words; ++i) p[i] &= tmp[i];
      }
    }
    std::copy(acc.begin(), acc.end(), row);
  }
}

// Keeps a bit only if it is set in this row and the h - 1 rows below (h >= 1).
void ErodeDown(BitGrid& g, int h) {
  BitGrid p = g;
  BitGrid acc = g;
  std::fill(acc.bits.begin(), acc.bits.end(), ~u64{0});
  int off = 0;
  for (int len = 1; len <= h; len <<= 1) {
    if (h & len) {
      for (int r = 0; r < g.rows; ++r) {
        u64* a = acc.Row(r);
        if (r + off >= g.rows) {
          std::fill(a, a + g.words, u64{0});
          continue;
        }
        const u64* s = p.Row(r + off);
        for (int i = 0; i < g.words; ++i) a[i] &= s[i];
      }
      off += len;
    }
    if (len <= (h >> 1)) {
      for (int r = 0; r < g.rows; ++r) {
        u64* d = p.Row(r);
        if (r + len >= g.rows) {
          std::fill(d, d + g.words, u64{0});
          continue;
        }
        const u64* s = p.Row(r + len);
        for (int i = 0; i < g.words; ++i) d[i] &= s[i];
      }
    }
  }
  g = std::move(acc);
}

bool Bit(const u64* row, int c) { return (row[c >> 6] >> (c & 63)) & 1u; }

// First set bit at or after c, or -1.
int NextSet(const u64* row, int words, int c) {
  if (c < 0) c = 0;
  int i = c >> 6;
  if (i >= words) return -1;
  u64 m = row[i] & (~u64{0} << (c & 63));
  while (m == 0) {
    if (++i >= words) return -1;
    m = row[i];
  }
  return (i << 6) + __builtin_ctzll(m);
}

// Last set bit at or before c, or -1.
int PrevSet(const u64* row, int words, int c) {
  if (c < 0) return -1;
  int i = c >> 6;
  if (i >= words) {
    i = words - 1;
    c = (i << 6) + 63;
  }
  const int off = c & 63;
  u64 m = row[i] & (off == 63 ? ~u64{0} : ((u64{1} << (off + 1)) - 1));
  while (m == 0) {
    if (--i < 0) return -1;
    m = row[i];
  }
  return (i << 6) + 63 - __builtin_clzll(m);
}

}  // namespace

RegionMask::RegionMask(RegionBits bits, int pictureWidth, int pictureHeight, TColor color)
    : bits_(std::move(bits)), width_(pictureWidth), height_(pictureHeight), color_(color) {
  const TRect b = bits_.bounds;
  const int first = b.Left >> 6;
  const int last = b.IsEmpty() ? first - 1 : (b.Right - 1) >> 6;
  for (int y = b.Top; y < b.Bottom; ++y) {
    const u64* row = Row(y);
    for (int i = first; i <= last; ++i) count_ += __builtin_popcountll(row[i]);
  }
}

bool RegionMask::TouchesEdge() const {
  const TRect b = Bounds();
  return !b.IsEmpty() && (b.Left == 0 || b.Top == 0 || b.Right == width_ || b.Bottom == height_);
}

bool RegionMask::Contains(int x, int y) const {
  const TRect b = Bounds();
  if (x < b.Left || x >= b.Right || y < b.Top || y >= b.Bottom) return false;
  return Bit(Row(y), x);
}

std::optional<RegionMask> MeasureRegion(const TBitmap& bmp, int x, int y) {
  if (x < 0 || y < 0 || x >= bmp.Width() || y >= bmp.Height()) return std::nullopt;
  const TColor color = PixelToColor(bmp.ScanLine(y)[x]);
  return RegionMask(FindRegionBits(bmp.Bits(), bmp.Width(), bmp.Height(), x, y), bmp.Width(),
                    bmp.Height(), color);
}

std::vector<RegionStats> FindRegions(const TBitmap& bmp, std::int64_t minPixels) {
  if (bmp.Width() <= 0 || bmp.Height() <= 0) return {};
  RegionScan scan(bmp.Width(), bmp.Height(), std::max<std::int64_t>(minPixels, 1));
  return scan.Scan(bmp);
}

std::optional<TPoint> PlaceBox(const RegionMask& region, int w, int h, double cx, double cy) {
  const TRect b = region.Bounds();
  if (w <= 0 || h <= 0 || b.Width() < w || b.Height() < h) return std::nullopt;
  // The corner that centres the box on (cx, cy), and whether the box fits there already,
  // as it does in most rooms.
  const double tx = cx - w / 2.0;
  const double ty = cy - h / 2.0;
  const int ix = static_cast<int>(std::floor(tx + 0.5));
  const int iy = static_cast<int>(std::floor(ty + 0.5));
  const int base = (b.Left >> 6) << 6;
  auto fits_at = [&](int x, int y) {
    if (x < b.Left || y < b.Top || x + w > b.Right || y + h > b.Bottom) return false;
    for (int r = y; r < y + h; ++r) {
      const u64* row = region.Row(r);
      if (NextSet(row, region.WordsPerRow(), x) != x) return false;
      // The first clear bit after x must lie at x + w or beyond.
      for (int c = x; c < x + w;) {
        const u64 rest = ~row[c >> 6] >> (c & 63);
        if (rest != 0) {
          if (c + __builtin_ctzll(rest) < x + w) return false;
          break;
        }
        c = (c | 63) + 1;
      }
    }
    return true;
  };
  if (fits_at(ix, iy)) return TPoint{ix, iy};

  // Every corner where the box fits: the region eroded by the box.
  BitGrid g;
  g.rows = b.Height();
  g.words = ((b.Right - 1) >> 6) - (b.Left >> 6) + 1;
  g.bits.resize(static_cast<std::size_t>(g.rows) * g.words);
  for (int r = 0; r < g.rows; ++r) {
    const u64* src = region.Row(b.Top + r) + (b.Left >> 6);
    std::copy(src, src + g.words, g.Row(r));
  }
  ErodeAcross(g, w);
  ErodeDown(g, h);

  // The nearest set bit to (tx, ty); in each row only the set bits either side of tx can be.
  // Of two equally near, the later one wins, as halves round upwards above.
  const double lx = tx - base;
  double best = INFINITY;
  std::optional<TPoint> found;
  for (int r = 0; r < g.rows; ++r) {
    const double dy = b.Top + r - ty;
    if (dy * dy > best) continue;
    const u64* row = g.Row(r);
    const int at = static_cast<int>(std::clamp(std::floor(lx), -1.0, 64.0 * g.words));
    for (int c : {PrevSet(row, g.words, at), NextSet(row, g.words, at + 1)}) {
      if (c < 0) continue;
      const double dx = c - lx;
      const double d = dx * dx + dy * dy;
      if (d <= best) {
        best = d;
        found = TPoint{base + c, b.Top + r};
      }
    }
  }
  return found;
}

}  // namespace rv
