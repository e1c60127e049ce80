#include "floodfill.h"

#include "run_fill.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace rv {

namespace {

using u64 = std::uint64_t;

constexpr std::uint32_t kRgb = 0x00FFFFFFu;
constexpr std::uint32_t kAlpha = 0xFF000000u;

struct Bounds {
  int x0 = INT_MAX, y0 = INT_MAX, x1 = INT_MIN, y1 = INT_MIN;
  void Add(int y, int a, int b) {
    if (a < x0) x0 = a;
    if (b > x1) x1 = b;
    if (y < y0) y0 = y;
    if (y + 1 > y1) y1 = y + 1;
  }
  TRect Rect() const { return x0 >= x1 ? TRect{} : TRect{x0, y0, x1, y1}; }
};

struct FreeDeleter {
  void operator()(void* p) const { std::free(p); }
};
template <class T>
using Buffer = std::unique_ptr<T, FreeDeleter>;

template <class T>
Buffer<T> Allocate(std::size_t n) {
  Buffer<T> b(static_cast<T*>(std::malloc((n == 0 ? 1 : n) * sizeof(T))));
  if (!b) throw EngineError("ﾒﾓﾘが不足しています");
  return b;
}

// The work space of a search: class and region bits for every row, and the queue of rows.
// Only what the search reads before writing is cleared; a row's class and region bits are
// written when the row is first classified.
struct Scratch {
  std::size_t bit_words = 0;  // room in cls and reg
  std::size_t rows = 0;       // room in the per-row arrays
  Buffer<u64> cls, reg;
  Buffer<std::uint8_t> ready;
  Buffer<int> dirty_lo, dirty_hi;
  Buffer<int> queue;  // ring of h + 1 rows; a row is in it at most once
  std::vector<u64> seeds;
  std::vector<u64> fresh;  // pixels taken by the row being processed
  std::vector<u64> none;   // a row without region pixels

  void Prepare(int words, int h) {
    const std::size_t need = static_cast<std::size_t>(words) * h;
    if (need > bit_words) {
      bit_words = 0;  // until both are in place, should either allocation fail
      cls.reset();
      reg.reset();
      cls = Allocate<u64>(need);
      reg = Allocate<u64>(need);
      bit_words = need;
    }
    if (static_cast<std::size_t>(h) > rows) {
      rows = 0;
      ready = Allocate<std::uint8_t>(h);
      dirty_lo = Allocate<int>(h);
      dirty_hi = Allocate<int>(h);
      queue = Allocate<int>(static_cast<std::size_t>(h) + 1);
      rows = h;
    }
    std::memset(ready.get(), 0, static_cast<std::size_t>(h));
    for (int y = 0; y < h; ++y) {
      dirty_lo.get()[y] = 1;  // not queued: lo > hi
      dirty_hi.get()[y] = 0;
    }
    seeds.assign(static_cast<std::size_t>(words), 0);
    fresh.assign(static_cast<std::size_t>(words), 0);
    none.assign(static_cast<std::size_t>(words), 0);
  }
};

// Fills keep their work space from one to the next: on a large picture, having the system
// hand out and clear fresh pages for it took a quarter of a fill's time. For pictures beyond
// 64 million pixels (two bit planes of 8 MB) it is given back after each fill.
constexpr std::size_t kKeptScratchWords = std::size_t{1} << 20;

void PaintCopy(std::uint32_t* p, int n, std::uint32_t v);

// Calls run(a, b) for each run of set bits in words [first, last] of a bit row, joining runs
// across word boundaries; no run goes past limit.
template <class F>
void Runs(const u64* bits, int first, int last, int limit, F&& run) {
  int start = -1;  // open run
  for (int i = first; i <= last; ++i) {
    const u64 word = bits[i];
    const int base = i << 6;
    if (word == ~u64{0}) {
      if (start < 0) start = base;
      continue;
    }
    int pos = 0;
    while (pos < 64) {
      if (start >= 0) {
        const u64 rest = ~word >> pos;
        pos += rest == 0 ? 64 - pos : __builtin_ctzll(rest);
        if (pos < 64) {
          run(start, base + pos);
          start = -1;
        }
      } else {
        const u64 rest = word >> pos;
        if (rest == 0) break;
        pos += __builtin_ctzll(rest);
        start = base + pos;
      }
    }
  }
  if (start >= 0) run(start, std::min((last + 1) << 6, limit));
}

// First clear bit of a bit row at or after x, capped at limit.
[[gnu::always_inline]] inline int NextClear(const u64* row, int words, int x, int limit) {
  int i = x >> 6;
  u64 free = ~row[i] & (~u64{0} << (x & 63));
  while (free == 0) {
    if (++i >= words || (i << 6) >= limit) return limit;
    free = ~row[i];
  }
  const int e = (i << 6) + __builtin_ctzll(free);
  return e < limit ? e : limit;
}

// Smallest a <= x with every bit in [a, x) set.
[[gnu::always_inline]] inline int RunBegin(const u64* row, int x) {
  if (x == 0) return 0;
  int i = (x - 1) >> 6;
  const int off = (x - 1) & 63;
  u64 blocked = ~row[i] & (off == 63 ? ~u64{0} : ((u64{1} << (off + 1)) - 1));
  while (blocked == 0) {
    if (i == 0) return 0;
    blocked = ~row[--i];
  }
  return (i << 6) + 64 - __builtin_clzll(blocked);
}

[[gnu::always_inline]] inline void SetRun(u64* row, int a, int b) {
  int i = a >> 6;
  const int last = (b - 1) >> 6;
  const u64 first_mask = ~u64{0} << (a & 63);
  const int end_off = ((b - 1) & 63) + 1;
  const u64 last_mask = end_off == 64 ? ~u64{0} : ((u64{1} << end_off) - 1);
  if (i == last) {
    row[i] |= first_mask & last_mask;
    return;
  }
  row[i++] |= first_mask;
  while (i < last) row[i++] = ~u64{0};
  row[last] |= last_mask;
}

// Finds the region as bits. Each row is classified (which of its pixels could belong to the
// region) the first time the search reaches it, and its pixels are not read again. The region grows a
// whole run at a time: a row is revisited only for the words where a neighbouring row gained
// pixels, and all its work there is done on 64 pixels at once, so a region winding through
// the whole picture costs little more than an open one.
class RegionFinder {
 public:
  RegionFinder(const std::uint32_t* bits, int w, int h, std::uint32_t key, bool border,
               Scratch& scratch)
      : bits_(bits),
        w_(w),
        h_(h),
        words_((w + 63) / 64),
        key_(key),
        border_(border),
        s_(scratch) {
    s_.Prepare(words_, h);
  }

  // Paints region pixels with the value as they are found (only for painting that does not
  // depend on the pixel, so painting twice is harmless).
  void PaintAsFound(std::uint32_t* bits, std::uint32_t value) {
    paint_bits_ = bits;
    paint_value_ = value;
  }

  TRect Find(int sx, int sy) {
    const u64* cls = Cls(sy);
    if (!((cls[sx >> 6] >> (sx & 63)) & 1u)) return {};
    AddRun(sy, RunBegin(cls, sx), NextClear(cls, words_, sx, w_));
    while (count_ > 0) {
      const int y = s_.queue.get()[head_];
      head_ = head_ == h_ ? 0 : head_ + 1;
      --count_;
      Process(y);
    }
    return bounds_.Rect();
  }

  // Calls run(a, b) for each run of region pixels in row y, left to right.
  template <class F>
  void ForEachRun(int y, F&& run) {
    if (Ready(y)) Runs(Reg(y), 0, words_ - 1, w_, run);
  }

  // The region's bits, for a caller that keeps them; the finder and its scratch are spent
  // afterwards.
  Buffer<u64> TakeRegion() {
    for (int y = 0; y < h_; ++y) {
      if (!Ready(y)) std::memset(Reg(y), 0, static_cast<std::size_t>(words_) * sizeof(u64));
    }
    s_.bit_words = 0;
    return std::move(s_.reg);
  }

 private:
  bool Ready(int y) const { return s_.ready.get()[y] != 0; }
  u64* Reg(int y) { return s_.reg.get() + static_cast<std::size_t>(y) * words_; }
  // Region bits of a row that may not have been reached: none then.
  const u64* RegOrNone(int y) {
    return y >= 0 && y < h_ && Ready(y) ? Reg(y) : s_.none.data();
  }
  const u64* Cls(int y) {
    if (__builtin_expect(!Ready(y), 0)) Classify(y);
    return s_.cls.get() + static_cast<std::size_t>(y) * words_;
  }

  void AddRun(int y, int a, int b) {
    SetRun(Reg(y), a, b);
    if (paint_bits_) PaintCopy(paint_bits_ + static_cast<std::size_t>(y) * w_ + a, b - a, paint_value_);
    bounds_.Add(y, a, b);
    const int lo = a >> 6;
    const int hi = (b - 1) >> 6;
    if (y > 0) Enqueue(y - 1, lo, hi);
    if (y + 1 < h_) Enqueue(y + 1, lo, hi);
  }

  void Enqueue(int y, int lo, int hi) {
    int& dl = s_.dirty_lo.get()[y];
    int& dh = s_.dirty_hi.get()[y];
    if (dl > dh) {
      dl = lo;
      dh = hi;
      int tail = head_ + count_;
      if (tail > h_) tail -= h_ + 1;
      s_.queue.get()[tail] = y;
      ++count_;
    } else {
      if (lo < dl) dl = lo;
      if (hi > dh) dh = hi;
    }
  }

  // Takes every run of row y that touches the region in the rows above or below, within the
  // words where those rows changed. Runs are filled 64 pixels at a time: adding the seed bits
  // to the class bits carries each seed up to the end of its run, and the same on the
  // bit-reversed words carries it down to the start.
  void Process(int y) {
    int& dl = s_.dirty_lo.get()[y];
    int& dh = s_.dirty_hi.get()[y];
    const int lo = dl;
    const int hi = dh;
    dl = 1;
    dh = 0;
    const u64* cls = Cls(y);
    u64* reg = Reg(y);
    const u64* up = RegOrNone(y - 1);
    const u64* down = RegOrNone(y + 1);
    u64* seeds = s_.seeds.data();
    u64* fresh = s_.fresh.data();
    u64 any = 0;
    for (int i = lo; i <= hi; ++i) {
      seeds[i] = cls[i] & ~reg[i] & (up[i] | down[i]);
      any |= seeds[i];
    }
    if (any == 0) return;
    // Whether a run goes on below its lowest seed (a pixel of the class just below a seed
    // that is not one): only then is the downward pass needed. Runs taken before are whole,
    // so that pixel is not taken yet. In an open area no run does.
    u64 below = 0;
    u64 cls_before = lo > 0 ? cls[lo - 1] >> 63 : 0;
    u64 seed_before = 0;
    for (int i = lo; i <= hi; ++i) {
      const u64 sd = seeds[i];
      below |= sd & ((cls[i] << 1) | cls_before) & ~((sd << 1) | seed_before);
      cls_before = cls[i] >> 63;
      seed_before = sd >> 63;
    }
    int first = INT_MAX, last = -1;
    auto take = [&](int i, u64 fill) {
      const u64 got = fill & ~reg[i];
      if (got == 0) return;
      reg[i] |= got;
      fresh[i] |= got;
      if (i < first) first = i;
      if (i > last) last = i;
    };
    // Upwards: the carry out of a word continues the fill into the next.
    unsigned carry = 0;
    for (int i = lo; i < words_; ++i) {
      const u64 sd = i <= hi ? seeds[i] : 0;
      if (i > hi && !carry) break;
      if (sd == 0 && !carry) continue;
      const u64 c = cls[i];
      u64 part, sum;
      const bool o1 = __builtin_add_overflow(c, sd, &part);
      const bool o2 = __builtin_add_overflow(part, static_cast<u64>(carry), &sum);
      carry = o1 || o2;
      take(i, ((sum ^ c) | sd) & c);
    }
    // Downwards, on the reversed words, from the high words to the low ones.
    carry = 0;
    for (int i = below != 0 ? hi : -1; i >= 0; --i) {
      const u64 sd = i >= lo ? seeds[i] : 0;
      if (i < lo && !carry) break;
      if (sd == 0 && !carry) continue;
      const u64 c = Reverse(cls[i]);
      const u64 rs = Reverse(sd);
      u64 part, sum;
      const bool o1 = __builtin_add_overflow(c, rs, &part);
      const bool o2 = __builtin_add_overflow(part, static_cast<u64>(carry), &sum);
      carry = o1 || o2;
      take(i, Reverse(((sum ^ c) | rs) & c));
    }
    if (last < 0) return;
    bounds_.Add(y, (first << 6) + __builtin_ctzll(fresh[first]),
                (last << 6) + 64 - __builtin_clzll(fresh[last]));
    if (paint_bits_) {
      // The row was read when it was classified and is never read again, so its new region
      // pixels can be painted now, while they are still in the cache.
      PaintFresh(paint_bits_ + static_cast<std::size_t>(y) * w_, fresh, first, last);
    }
    std::fill(fresh + first, fresh + last + 1, u64{0});
    if (y > 0) Enqueue(y - 1, first, last);
    if (y + 1 < h_) Enqueue(y + 1, first, last);
  }

  // Paints the pixels of fresh words [first, last] of a row: whole words a run at a time,
  // the others, such as the few pixels a maze of corridors gains at each visit, a pixel at a
  // time, which beats finding their runs.
  void PaintFresh(std::uint32_t* px, const u64* fresh, int first, int last) {
    const std::uint32_t v = paint_value_;
    int whole = -1;  // first word of a stretch of whole words
    for (int i = first; i <= last; ++i) {
      const u64 word = fresh[i];
      if (word == ~u64{0}) {
        if (whole < 0) whole = i;
        continue;
      }
      if (whole >= 0) {
        PaintCopy(px + (whole << 6), (i - whole) << 6, v);
        whole = -1;
      }
      for (u64 b = word; b != 0; b &= b - 1) px[(i << 6) + __builtin_ctzll(b)] = v;
    }
    if (whole >= 0) PaintCopy(px + (whole << 6), std::min((last + 1) << 6, w_) - (whole << 6), v);
  }

  static u64 Reverse(u64 x) {
    x = __builtin_bswap64(x);
    x = ((x >> 4) & 0x0F0F0F0F0F0F0F0Full) | ((x & 0x0F0F0F0F0F0F0F0Full) << 4);
    x = ((x >> 2) & 0x3333333333333333ull) | ((x & 0x3333333333333333ull) << 2);
    x = ((x >> 1) & 0x5555555555555555ull) | ((x & 0x5555555555555555ull) << 1);
    return x;
  }

  [[gnu::noinline]] void Classify(int y) {
    s_.ready.get()[y] = 1;
    std::memset(Reg(y), 0, static_cast<std::size_t>(words_) * sizeof(u64));
    const std::uint32_t* px = bits_ + static_cast<std::size_t>(y) * w_;
    u64* cls = s_.cls.get() + static_cast<std::size_t>(y) * words_;
    int x = 0;
    for (int i = 0; i < words_; ++i) {
      u64 m = 0;
      const int n = std::min(64, w_ - x);
#ifdef __SSE2__
      if (n == 64) {
        // The hardware prefetcher stops at page ends; ask for the pixels a page on (a
        // measured optimum: half a page was a tenth slower on a large open fill).
        _mm_prefetch(reinterpret_cast<const char*>(px + x + 1024), _MM_HINT_T0);
        _mm_prefetch(reinterpret_cast<const char*>(px + x + 1040), _MM_HINT_T0);
        _mm_prefetch(reinterpret_cast<const char*>(px + x + 1056), _MM_HINT_T0);
        _mm_prefetch(reinterpret_cast<const char*>(px + x + 1072), _MM_HINT_T0);
        const __m128i rgb = _mm_set1_epi32(static_cast<int>(kRgb));
        const __m128i key = _mm_set1_epi32(static_cast<int>(key_));
        const auto same = [&](int k) {  // all ones in the lanes of the key's colour
          const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(px + x + k));
          return _mm_cmpeq_epi32(_mm_and_si128(v, rgb), key);
        };
        const auto sixteen = [&](int k) {  // the answers narrowed to bytes, then a bit each
          const __m128i lo = _mm_packs_epi32(same(k), same(k + 4));
          const __m128i hi = _mm_packs_epi32(same(k + 8), same(k + 12));
          const int bits = _mm_movemask_epi8(_mm_packs_epi16(lo, hi));
          return static_cast<u64>(static_cast<unsigned>(bits));
        };
        m = sixteen(0) | sixteen(16) << 16 | sixteen(32) << 32 | sixteen(48) << 48;
        if (border_) m = ~m;
      } else
#endif
      {
        for (int k = 0; k < n; ++k) {
          const bool same = ((px[x + k] ^ key_) & kRgb) == 0;
          if (same != border_) m |= u64{1} << k;
        }
      }
      cls[i] = m;
      x += 64;
    }
  }

  const std::uint32_t* bits_;
  int w_, h_, words_;
  std::uint32_t key_;
  bool border_;
  Scratch& s_;
  std::uint32_t* paint_bits_ = nullptr;
  std::uint32_t paint_value_ = 0;
  int head_ = 0, count_ = 0;
  Bounds bounds_;
};

// The row was just classified and is still in the cache, so plain stores beat streaming ones.
void PaintCopy(std::uint32_t* p, int n, std::uint32_t v) { FillRunCopy(p, n, v, false); }
void PaintNotXor(std::uint32_t* p, int n, std::uint32_t flip) { FillRunNotXor(p, n, flip); }

}  // namespace

TRect FloodFillBits(const FloodRequest& rq) {
  const int w = rq.width;
  const int h = rq.height;
  if (rq.bits == nullptr || w <= 0 || h <= 0) return {};
  if (rq.x < 0 || rq.y < 0 || rq.x >= w || rq.y >= h) return {};
  const std::uint32_t key = rq.color & kRgb;
  const std::uint32_t start = rq.bits[static_cast<std::size_t>(rq.y) * w + rq.x];
  const bool start_same = ((start ^ key) & kRgb) == 0;
  if (start_same == rq.border) return {};
  const std::uint32_t paint = rq.paint | kAlpha;
  const std::uint32_t flip = ~rq.paint & kRgb;
  // Painting that changes nothing: NOT-XOR with white, or the surface's own colour.
  if (rq.not_xor && flip == 0) return {};
  if (!rq.not_xor && !rq.border && ((paint ^ key) & kRgb) == 0) return {};

  thread_local Scratch kept;
  Scratch fresh;
  const bool keep = static_cast<std::size_t>((w + 63) / 64) * h <= kKeptScratchWords;
  RegionFinder g(rq.bits, w, h, key, rq.border, keep ? kept : fresh);
  if (!rq.not_xor) {
    g.PaintAsFound(rq.bits, paint);
    return g.Find(rq.x, rq.y);
  }
  const TRect region = g.Find(rq.x, rq.y);
  for (int y = region.Top; y < region.Bottom; ++y) {
    std::uint32_t* row = rq.bits + static_cast<std::size_t>(y) * w;
    g.ForEachRun(y, [&](int a, int b) {
      PaintNotXor(row + a, b - a, flip);
    });
  }
  return region;
}

void RegionBits::Free::operator()(std::uint64_t* p) const { std::free(p); }

RegionBits FindRegionBits(const std::uint32_t* bits, int width, int height, int x, int y) {
  RegionBits out;
  if (bits == nullptr || width <= 0 || height <= 0) return out;
  if (x < 0 || y < 0 || x >= width || y >= height) return out;
  const std::uint32_t key = bits[static_cast<std::size_t>(y) * width + x] & kRgb;
  Scratch scratch;
  RegionFinder g(bits, width, height, key, false, scratch);
  out.bounds = g.Find(x, y);
  out.words = (width + 63) / 64;
  out.bits.reset(g.TakeRegion().release());
  return out;
}

}  // namespace rv
