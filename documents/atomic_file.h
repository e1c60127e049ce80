// A file written beside its final name and renamed over it once complete, so that a failed
// save leaves the old file exactly as it was. Every failure is an EngineError that names the
// file and says why in Japanese, from the system's error number.
#pragma once

#include <QString>
#include <cstddef>
#include <string>

namespace rv {

class AtomicFile {
 public:
  // Creates the temporary file beside `path`. A folder or a device under that name is
  // refused before anything is written.
  explicit AtomicFile(const QString& path);
  // Removes the temporary file unless Commit succeeded.
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  void Write(const void* data, std::size_t size);
  // Flushes to the disk and puts the file in place of the old one.
  void Commit();

 private:
  [[noreturn]] void Fail(int error_number);

  std::string target_;     // the final name, symbolic links followed
  std::string temporary_;  // empty once committed or removed
  std::string shown_;      // the file name as the message shows it
  int fd_ = -1;
};

}  // namespace rv
