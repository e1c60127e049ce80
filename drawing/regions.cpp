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

// Joins each row's runs to those above with a union-find over region labels. Only the labels
// of the last row are alive, and the others are reused, so memory grows with the width of
// the picture. Asked to, it also keeps the runs of every region that may be a room (closed so
// far and not of the skipped colour), so a room needs no second search to be placed in.
class RegionScan {
 public:
  struct Options {
    std::int64_t min_pixels = 1;
    bool rooms_only = false;      // emit only closed regions not of `skip`, with their runs
    std::uint32_t skip = 0;       // RGB bits
    std::size_t max_kept = 0;     // runs kept at once, at most
  };

  RegionScan(int w, int h, Options o) : w_(w), h_(h), opt_(o) {}

  std::vector<ClosedRegion> Scan(const TBitmap& bmp) {
    for (int y = 0; y < h_; ++y) {
      ScanRuns(bmp.ScanLine(y), w_, cur_);
      JoinRow(y);
      std::swap(prev_, cur_);
    }
    for (int label : used_) Emit(label);  // the regions reaching the last row
    std::sort(out_.begin(), out_.end(), [](const ClosedRegion& a, const ClosedRegion& b) {
      return a.stats.seed.Y != b.stats.seed.Y ? a.stats.seed.Y < b.stats.seed.Y
                                              : a.stats.seed.X < b.stats.seed.X;
    });
    return std::move(out_);
  }

 private:
  // Runs kept for rooms, chained per label, in a bounded pool: a room whose runs do not fit is
  // left for a search from its seed instead.
  struct KeptRun {
    int y, x0, x1, next;
  };

  struct Label {
    int parent;
    int stamp;  // the last row with a run of this region
    std::uint32_t color;
    int seed_x, seed_y;
    int x0, x1, y0, y1;  // inclusive extent
    std::int64_t count, sum2x, sumy;
    bool keep;      // may be a room: its runs are kept
    bool overflow;  // may be a room, but its runs did not fit in the pool
    int head, tail;  // kept runs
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
    const bool keep = opt_.rooms_only && r.color != opt_.skip;
    labels_[id] = Label{id, -1, r.color, r.x0, y, INT_MAX, INT_MIN, INT_MAX, INT_MIN, 0, 0, 0,
                        keep, false, -1, -1};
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

  // Gives a label's kept runs back to the pool.
  void DropRuns(Label& l) {
    if (l.head >= 0) {
      pool_[static_cast<std::size_t>(l.tail)].next = pool_free_;
      pool_free_ = l.head;
    }
    l.head = l.tail = -1;
  }

  void KeepRun(Label& l, int y, const Run& r) {
    if (y == 0 || y == h_ - 1 || r.x0 == 0 || r.x1 == w_) {  // reaches the edge: no room
      l.keep = false;
      DropRuns(l);
      return;
    }
    if (l.overflow) return;
    int id = pool_free_;
    if (id >= 0) {
      pool_free_ = pool_[static_cast<std::size_t>(id)].next;
    } else if (pool_.size() < opt_.max_kept) {
      id = static_cast<int>(pool_.size());
      pool_.emplace_back();
    } else {
      l.overflow = true;
      DropRuns(l);
      return;
    }
    pool_[static_cast<std::size_t>(id)] = KeptRun{y, r.x0, r.x1, -1};
    if (l.tail >= 0) {
      pool_[static_cast<std::size_t>(l.tail)].next = id;
    } else {
      l.head = id;
    }
    l.tail = id;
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
    root.keep = root.keep && gone.keep;
    root.overflow = root.overflow || gone.overflow;
    if (!root.keep || root.overflow) {
      DropRuns(root);
      DropRuns(gone);
    } else if (gone.head >= 0) {
      if (root.tail >= 0) {
        pool_[static_cast<std::size_t>(root.tail)].next = gone.head;
      } else {
        root.head = gone.head;
      }
      root.tail = gone.tail;
      gone.head = gone.tail = -1;
    }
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
    live_.clear();
    for (Run& r : cur_) {
      const int root = r.label < 0 ? NewLabel(r, y) : Find(r.label);
      r.label = root;
      Label& l = labels_[root];
      if (l.stamp != y) {
        l.stamp = y;
        live_.push_back(root);
      }
      const std::int64_t len = r.x1 - r.x0;
      l.x0 = std::min(l.x0, r.x0);
      l.x1 = std::max(l.x1, r.x1 - 1);
      l.y0 = std::min(l.y0, y);
      l.y1 = y;
      l.count += len;
      l.sum2x += std::int64_t{r.x0 + r.x1 - 1} * len;
      l.sumy += std::int64_t{y} * len;
      if (l.keep) KeepRun(l, y, r);
    }
    // Nothing refers to a label this row did not reach: a root left behind is a finished
    // region, any other label was merged into a root.
    for (int label : used_) {
      if (labels_[label].stamp == y && labels_[label].parent == label) continue;
      if (labels_[label].parent == label) Emit(label);
      free_.push_back(label);
    }
    std::swap(used_, live_);
  }

  void Emit(int label) {
    Label& l = labels_[label];
    if (l.count < opt_.min_pixels || (opt_.rooms_only && !l.keep)) {
      DropRuns(l);
      return;
    }
    ClosedRegion out;
    RegionStats& r = out.stats;
    r.color = PixelToColor(l.color);
    r.pixels = l.count;
    r.bounds = TRect{l.x0, l.y0, l.x1 + 1, l.y1 + 1};
    r.touchesEdge = l.x0 == 0 || l.y0 == 0 || l.x1 == w_ - 1 || l.y1 == h_ - 1;
    r.seed = TPoint{l.seed_x, l.seed_y};
    const double n = static_cast<double>(l.count);
    r.cx = static_cast<double>(l.sum2x) / (2.0 * n) + 0.5;
    r.cy = static_cast<double>(l.sumy) / n + 0.5;
    for (int k = l.head; k >= 0; k = pool_[static_cast<std::size_t>(k)].next) {
      const KeptRun& kr = pool_[static_cast<std::size_t>(k)];
      out.runs.push_back({kr.y, kr.x0, kr.x1});
    }
    DropRuns(l);
    out_.push_back(std::move(out));
  }

  int w_, h_;
  Options opt_;
  std::vector<Run> prev_, cur_;
  std::vector<Label> labels_;
  std::vector<int> free_;
  std::vector<int> used_;  // every label in existence: the roots of the row above and new ones
  std::vector<int> live_;  // the roots of this row
  std::vector<KeptRun> pool_;
  int pool_free_ = -1;
  std::vector<ClosedRegion> out_;
};

// ---- Fitting a box into a region ----

// A region's pixels as bits over its bounds: row r is picture row top + r, bit c of a row is
// column left + c, where left is a multiple of 64.
struct BitGrid {
  int left = 0, top = 0;
  int rows = 0, words = 0;
  std::vector<u64> bits;

  explicit BitGrid(const TRect& bounds)
      : left((bounds.Left >> 6) << 6),
        top(bounds.Top),
        rows(bounds.Height()),
        words(((bounds.Right - 1) >> 6) - (bounds.Left >> 6) + 1),
        bits(static_cast<std::size_t>(rows) * words) {}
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

// dst row r &= src row r + k, and cleared where src has no such row. dst may be src: rows are
// taken from below, before they change.
void AndRowBelow(BitGrid& dst, const BitGrid& src, int k) {
  for (int r = 0; r < dst.rows; ++r) {
    u64* d = dst.Row(r);
    if (r + k >= src.rows) {
      std::fill(d, d + dst.words, u64{0});
      continue;
    }
    const u64* s = src.Row(r + k);
    for (int i = 0; i < dst.words; ++i) d[i] &= s[i];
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
      AndRowBelow(acc, p, off);
      off += len;
    }
    if (len <= (h >> 1)) AndRowBelow(p, p, len);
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

// Whether bits c .. c + n - 1 of a row are all set.
bool AllSet(const u64* row, int c, int n) {
  for (int end = c + n; c < end;) {
    const int stop = std::min(end, (c | 63) + 1);
    const int k = stop - c;
    const u64 want = (k == 64 ? ~u64{0} : ((u64{1} << k) - 1)) << (c & 63);
    if ((row[c >> 6] & want) != want) return false;
    c = stop;
  }
  return true;
}

// The corner nearest to centring a w x h box on (cx, cy) at which the box lies wholly in the
// region (b its bounds, already known to be at least w x h).
std::optional<TPoint> PlaceInGrid(BitGrid g, const TRect& b, int w, int h, double cx,
                                  double cy) {
  const double tx = cx - w / 2.0;
  const double ty = cy - h / 2.0;
  // Most rooms take the box right at their centre.
  const int ix = static_cast<int>(std::floor(tx + 0.5));
  const int iy = static_cast<int>(std::floor(ty + 0.5));
  if (ix >= b.Left && iy >= b.Top && ix + w <= b.Right && iy + h <= b.Bottom) {
    bool fits = true;
    for (int r = iy - g.top; fits && r < iy - g.top + h; ++r) fits = AllSet(g.Row(r), ix - g.left, w);
    if (fits) return TPoint{ix, iy};
  }

  // Every corner where the box fits: the region eroded by the box.
  ErodeAcross(g, w);
  ErodeDown(g, h);

  // The nearest set bit to (tx, ty); in each row only the set bits either side of tx can be.
  // Of two equally near, the later one wins, as halves round upwards above.
  const double lx = tx - g.left;
  double best = INFINITY;
  std::optional<TPoint> found;
  for (int r = 0; r < g.rows; ++r) {
    const double dy = g.top + r - ty;
    if (dy * dy > best) continue;
    const u64* row = g.Row(r);
    const int at = static_cast<int>(std::clamp(std::floor(lx), -1.0, 64.0 * g.words));
    for (int c : {PrevSet(row, g.words, at), NextSet(row, g.words, at + 1)}) {
      if (c < 0) continue;
      const double dx = c - lx;
      const double d = dx * dx + dy * dy;
      if (d <= best) {
        best = d;
        found = TPoint{g.left + c, g.top + r};
      }
    }
  }
  return found;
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
  RegionScan scan(bmp.Width(), bmp.Height(), {std::max<std::int64_t>(minPixels, 1), false, 0, 0});
  std::vector<RegionStats> out;
  for (ClosedRegion& r : scan.Scan(bmp)) out.push_back(r.stats);
  return out;
}

std::vector<ClosedRegion> FindClosedRegions(const TBitmap& bmp, std::int64_t minPixels,
                                            TColor skip, std::size_t maxKeptRuns) {
  if (bmp.Width() <= 0 || bmp.Height() <= 0) return {};
  RegionScan scan(bmp.Width(), bmp.Height(),
                  {std::max<std::int64_t>(minPixels, 1), true, ColorToPixel(skip) & kRgb,
                   std::min(maxKeptRuns, std::size_t{INT_MAX})});
  return scan.Scan(bmp);
}

std::optional<TPoint> PlaceBox(const RegionMask& region, int w, int h, double cx, double cy) {
  const TRect b = region.Bounds();
  if (w <= 0 || h <= 0 || b.Width() < w || b.Height() < h) return std::nullopt;
  BitGrid g(b);
  for (int r = 0; r < g.rows; ++r) {
    const u64* src = region.Row(b.Top + r) + (b.Left >> 6);
    std::copy(src, src + g.words, g.Row(r));
  }
  return PlaceInGrid(std::move(g), b, w, h, cx, cy);
}

std::optional<TPoint> PlaceBox(const ClosedRegion& region, int w, int h) {
  const TRect b = region.stats.bounds;
  if (w <= 0 || h <= 0 || b.Width() < w || b.Height() < h) return std::nullopt;
  BitGrid g(b);
  for (const RegionRun& run : region.runs) {
    u64* row = g.Row(run.y - g.top);
    for (int x = run.x0 - g.left; x < run.x1 - g.left;) {
      const int end = std::min(run.x1 - g.left, (x | 63) + 1);
      const int n = end - x;
      row[x >> 6] |= (n == 64 ? ~u64{0} : ((u64{1} << n) - 1)) << (x & 63);
      x = end;
    }
  }
  return PlaceInGrid(std::move(g), b, w, h, region.stats.cx, region.stats.cy);
}

}  // namespace rv
