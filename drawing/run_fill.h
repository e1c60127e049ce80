// Painting one run of pixels of a row: the two inner loops every fill of the canvas ends in.
#pragma once

#include <cstdint>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace rv {

inline constexpr std::uint32_t kPixelAlpha = 0xFF000000u;

// Runs at least this long are written past the cache: a figure that large will not fit in it
// anyway, and skipping the read of each line before it is overwritten saves half the traffic.
inline constexpr int kStreamRun = 2048;

// Sets n pixels to v. `stream` allows non-temporal stores for long runs; leave it off where
// the row was just read and is still in the cache. After streaming, call StreamFence() before
// the pixels are handed to anyone else.
inline void FillRunCopy(std::uint32_t* p, int n, std::uint32_t v, bool stream) {
#ifdef __SSE2__
  if (n >= 4) {
    const __m128i vv = _mm_set1_epi32(static_cast<int>(v));
    std::uint32_t* const end = p + n;
    if (stream && n >= kStreamRun) {
      // Only whole cache lines are streamed. A line streamed in part, or touched by a plain
      // store as well, is flushed half-full and costs a read-modify-write in memory; that
      // made such fills slower than plain stores.
      constexpr std::uintptr_t kLine = 64;
      const auto at = [](std::uintptr_t a) { return reinterpret_cast<std::uint32_t*>(a); };
      std::uint32_t* const a = at((reinterpret_cast<std::uintptr_t>(p) + kLine - 1) & ~(kLine - 1));
      std::uint32_t* const b = at(reinterpret_cast<std::uintptr_t>(end) & ~(kLine - 1));
      for (; p + 4 <= a; p += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(p), vv);
      for (; p < a; ++p) *p = v;
      for (; p < b; p += 16) {
        _mm_stream_si128(reinterpret_cast<__m128i*>(p), vv);
        _mm_stream_si128(reinterpret_cast<__m128i*>(p + 4), vv);
        _mm_stream_si128(reinterpret_cast<__m128i*>(p + 8), vv);
        _mm_stream_si128(reinterpret_cast<__m128i*>(p + 12), vv);
      }
      for (; p + 4 <= end; p += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(p), vv);
      for (; p < end; ++p) *p = v;
      return;
    }
    // One unaligned store for the start, aligned ones from the next 16-byte boundary (so
    // that none straddles two cache lines), and one unaligned store for the end, which may
    // overlap the ones before it.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), vv);
    p = reinterpret_cast<std::uint32_t*>((reinterpret_cast<std::uintptr_t>(p) + 16) &
                                         ~std::uintptr_t{15});
    for (; p + 16 <= end; p += 16) {
      _mm_store_si128(reinterpret_cast<__m128i*>(p), vv);
      _mm_store_si128(reinterpret_cast<__m128i*>(p + 4), vv);
      _mm_store_si128(reinterpret_cast<__m128i*>(p + 8), vv);
      _mm_store_si128(reinterpret_cast<__m128i*>(p + 12), vv);
    }
    for (; p + 4 <= end; p += 4) _mm_store_si128(reinterpret_cast<__m128i*>(p), vv);
    if (p < end) _mm_storeu_si128(reinterpret_cast<__m128i*>(end - 4), vv);
    return;
  }
#else
  (void)stream;
#endif
  for (; n > 0; --n) *p++ = v;
}

// Orders streamed stores before whatever follows: once per figure, not once per run, since
// each fence waits for the stores in flight.
inline void StreamFence() {
#ifdef __SSE2__
  _mm_sfence();
#endif
}

// NOT(pixel XOR colour) on n pixels: `flip` is the complement of the colour's RGB bits.
inline void FillRunNotXor(std::uint32_t* p, int n, std::uint32_t flip) {
#ifdef __SSE2__
  const __m128i f = _mm_set1_epi32(static_cast<int>(flip));
  const __m128i a = _mm_set1_epi32(static_cast<int>(kPixelAlpha));
  for (; n >= 4; n -= 4, p += 4) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    v = _mm_or_si128(_mm_xor_si128(v, f), a);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
  }
#endif
  for (; n > 0; --n, ++p) *p = (*p ^ flip) | kPixelAlpha;
}

}  // namespace rv
