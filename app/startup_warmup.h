// Start-up work that the first window does not wait for: while the window thread builds the
// main window, a second thread loads Qt's image format plugins. The style's first icon (the
// menu bar makes one) loads every one of them, a few milliseconds of libraries to open; loaded
// here, they are there when the icon asks. Qt's plugin loader is thread-safe and hands the
// plugins to the window's thread.
#pragma once

#include <thread>

namespace rv {

class TStartupWarmup {
 public:
  // Call once the application object exists.
  TStartupWarmup();
  ~TStartupWarmup();
  TStartupWarmup(const TStartupWarmup&) = delete;
  TStartupWarmup& operator=(const TStartupWarmup&) = delete;

 private:
  std::thread thread_;
};

}  // namespace rv
