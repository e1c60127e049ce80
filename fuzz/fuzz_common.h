// Shared set-up for the fuzz targets: an offscreen Qt GUI application for fonts and painting.
#pragma once

#include <QGuiApplication>
#include <cstdint>
#include <cstdlib>
#include <cstddef>

namespace rv::fuzz {

inline void StartQt() {
  static int argc = 1;
  static char name[] = "ranoveh-fuzz";
  static char* argv[] = {name, nullptr};
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  static QGuiApplication* app = new QGuiApplication(argc, argv);
  (void)app;
}

// Work per input is capped: a few bytes of run-length data can describe a picture of
// millions of pixels, and filling one on every run leaves no time to find faults. A
// picture of 65,536 pixels still has every row length and stride the readers handle (one
// row 65,536 wide, or one column as tall); the readers' own size limits are checked by the
// tests.
constexpr std::int64_t kMaxFuzzPixels = std::int64_t{1} << 16;

// Little-endian fields of an input; the caller has checked that the bytes are there.
inline std::int64_t Le16(const std::uint8_t* d, std::size_t i) {
  return std::int64_t{d[i]} | (std::int64_t{d[i + 1]} << 8);
}
inline std::uint32_t Le32(const std::uint8_t* d, std::size_t i) {
  return static_cast<std::uint32_t>(Le16(d, i)) | (static_cast<std::uint32_t>(Le16(d, i + 2)) << 16);
}
// A signed 32-bit field, widened so that its absolute value and products cannot overflow.
inline std::int64_t LeI32(const std::uint8_t* d, std::size_t i) {
  return static_cast<std::int64_t>(static_cast<std::int32_t>(Le32(d, i)));
}

// Whether a BMP-style info header at `at` announces more than the capped pixels.
inline bool TooLargeBmp(const std::uint8_t* data, std::size_t size, std::size_t at) {
  if (size < at + 12) return false;
  if (Le16(data, at) == 12) return Le16(data, at + 4) * Le16(data, at + 6) > kMaxFuzzPixels;
  return std::abs(LeI32(data, at + 4)) * std::abs(LeI32(data, at + 8)) > kMaxFuzzPixels;
}

}  // namespace rv::fuzz
