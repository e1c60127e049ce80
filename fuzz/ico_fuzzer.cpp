// Icon files: pick and decode the best entry, then show it on white.
#include "documents/ico_codec.h"
#include "fuzz_common.h"

namespace {

// Whether an entry of the icon's directory announces more than the capped pixels: icons may
// be 4096 pixels a side, and decoding one that large on every run leaves no time for faults.
bool LargeIcon(const std::uint8_t* d, std::size_t n) {
  using rv::fuzz::Le16;
  using rv::fuzz::Le32;
  using rv::fuzz::LeI32;
  const auto be32 = [&](std::size_t i) {
    return (std::uint32_t{d[i]} << 24) | (std::uint32_t{d[i + 1]} << 16) |
           (std::uint32_t{d[i + 2]} << 8) | d[i + 3];
  };
  if (n < 6) return false;
  const auto count = static_cast<std::size_t>(Le16(d, 4));
  for (std::size_t e = 0; e < count && 6 + 16 * e + 16 <= n; ++e) {
    const std::size_t at = Le32(d, 6 + 16 * e + 12);
    if (at >= n || n - at < 24) continue;
    std::int64_t w = 0, h = 0;
    if (d[at] == 0x89 && d[at + 1] == 'P') {
      w = be32(at + 16);
      h = be32(at + 20);
    } else {
      w = std::abs(LeI32(d, at + 4));
      h = std::abs(LeI32(d, at + 8)) / 2;
    }
    // Either side alone may be past the cap (and their product past 64 bits).
    constexpr std::int64_t kMax = rv::fuzz::kMaxFuzzPixels;
    if (w > kMax || h > kMax || w * h > kMax) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (LargeIcon(data, size)) return 0;
  try {
    auto icon = rv::IconGraphic::Decode(
        QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    icon->Render();
  } catch (const rv::EngineError&) {
  }
  return 0;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  rv::fuzz::StartQt();
  return 0;
}
