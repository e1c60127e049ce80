// Start-up work that the first window does not wait for, each on a second thread.
//
// TFontConfigWarmup sets up fontconfig, the first thing any text needs: it reads every
// configuration file of the system and the user and takes a good part of start-up. It needs no
// application object, so it starts first and runs while the application object is made.
//
// TStartupWarmup loads Qt's image format plugins while the window thread builds the main
// window. The style's first icon (the menu bar makes one) loads every one of them, a few
// milliseconds of libraries to open; loaded here, they are there when the icon asks. Qt's
// plugin loader is thread-safe and hands the plugins to the window's thread.
#pragma once

#include <thread>

namespace rv {

class TFontConfigWarmup {
 public:
  TFontConfigWarmup();
  ~TFontConfigWarmup();
  TFontConfigWarmup(const TFontConfigWarmup&) = delete;
  TFontConfigWarmup& operator=(const TFontConfigWarmup&) = delete;

  // Call before the first font is used: two set-ups at once would each do the whole work.
  void Wait();

 private:
  std::thread thread_;
};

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
