// Start-up work that the first window does not wait for, each piece on a thread of its own.
#pragma once

#include <thread>

namespace rv {

// Sets up fontconfig, the first thing any text needs: it reads every configuration file of the
// system and the user and takes a good part of start-up. It needs no application object, so it
// can run while that is made. A failure is Qt's to meet later, as it would be without it.
void SetUpFontConfig();

// Loads Qt's image format plugins; needs the application object. The style's first icon (the
// menu bar makes one) loads every one of them, a few milliseconds of libraries to open; loaded
// beforehand, they are there when the icon asks. Qt's plugin loader is thread-safe and hands
// the plugins to the window's thread.
void LoadImagePlugins();

// Runs `work` on a thread from construction; joins it at Wait or at the end.
class TStartupWarmup {
 public:
  explicit TStartupWarmup(void (*work)());
  ~TStartupWarmup();
  TStartupWarmup(const TStartupWarmup&) = delete;
  TStartupWarmup& operator=(const TStartupWarmup&) = delete;

  void Wait();

 private:
  std::thread thread_;
};

}  // namespace rv
