#include "documents/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <vector>

#include "documents/file_errors.h"
#include "drawing/types.h"

namespace rv {

namespace {

std::string Encoded(const QString& path) { return QFile::encodeName(path).toStdString(); }

}  // namespace

AtomicFile::AtomicFile(const QString& path) {
  const QFileInfo info(path);
  shown_ = ("\"" + info.fileName() + "\"").toStdString();
  // A link is saved through: the file it points at is replaced, the link stays.
  const QString real = info.isSymLink() && !info.canonicalFilePath().isEmpty()
                           ? info.canonicalFilePath()
                           : info.absoluteFilePath();
  target_ = Encoded(real);
  struct stat old {};
  const bool exists = ::stat(target_.c_str(), &old) == 0;
  if (exists && S_ISDIR(old.st_mode)) Fail(EISDIR);
  // A device or pipe would be replaced by a plain file, or block the program.
  if (exists && !S_ISREG(old.st_mode)) {
    throw EngineError("ﾌｧｲﾙ " + shown_ + " に書き込めません (通常のﾌｧｲﾙではありません)");
  }
  const std::string dir = Encoded(QFileInfo(real).absolutePath());
  std::string name = Encoded(QFileInfo(real).fileName());
  std::vector<char> pattern(dir.begin(), dir.end());
  const std::string tail = "/." + name + ".XXXXXX";
  pattern.insert(pattern.end(), tail.begin(), tail.end());
  pattern.push_back('\0');
  fd_ = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd_ < 0) Fail(errno);
  temporary_ = pattern.data();
  // The new file keeps the old one's permissions, or gets the usual ones for a new file.
  mode_t mode = old.st_mode & 07777;
  if (!exists) {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  if (::fchmod(fd_, mode) != 0) Fail(errno);
}

AtomicFile::~AtomicFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
}

void AtomicFile::Fail(int error_number) {
  throw EngineError("ﾌｧｲﾙ " + shown_ + " に書き込めません (" +
                    FileErrorCause(error_number, FileAccess::Write) + ")");
}

void AtomicFile::Write(const void* data, std::size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = ::write(fd_, p, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail(errno);
    }
    p += n;
    size -= static_cast<std::size_t>(n);
  }
}

void AtomicFile::Commit() {
  // A full disk may only show when the data really goes out.
  if (::fsync(fd_) != 0) Fail(errno);
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) Fail(errno);
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) Fail(errno);
  temporary_.clear();
}

}  // namespace rv
