// Linked into every test program that makes a main window: the program keeps its pictures
// (XDG_STATE_HOME) in a fresh temporary folder of its own, removed at its end, so that no test
// writes into the user's folder or finds pictures another test left behind.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

class PrivateStateHome {
 public:
  PrivateStateHome() {
    std::string pattern = (std::filesystem::temp_directory_path() / "ranoveh-state.XXXXXX").string();
    if (mkdtemp(pattern.data())) {
      dir_ = pattern;
      setenv("XDG_STATE_HOME", dir_.c_str(), 1);
    } else {
      // Better no folder at all than the user's.
      setenv("XDG_STATE_HOME", "/nonexistent/ranoveh-test-state", 1);
    }
  }
  ~PrivateStateHome() {
    std::error_code ignored;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
  }

 private:
  std::string dir_;
};

const PrivateStateHome kPrivateStateHome;

}  // namespace
