#include "platform/filebuffer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <utility>

#include "platform/largememory.h"

namespace platform {

namespace {

// Memory for `bytes` of a file, given back whole when the last copy of the buffer goes.
class Memory {
 public:
  explicit Memory(std::size_t bytes)
      : size_(filledAtOnceSize(std::max<std::size_t>(bytes, 1))),
        at_(static_cast<char*>(allocateLarge(size_))) {}
  ~Memory() { releaseLarge(at_, size_); }
  Memory(const Memory&) = delete;
  Memory& operator=(const Memory&) = delete;

  char* at() const { return at_; }
  std::size_t size() const { return size_; }
  // Hands the memory to a shared owner that gives it back the same way.
  std::shared_ptr<const char> share() {
    const std::size_t size = size_;
    // Let go first: should the shared owner not be made, it has given the memory back.
    char* const at = std::exchange(at_, nullptr);
    return std::shared_ptr<const char>(at,
                                       [size](const char* p) { releaseLarge(const_cast<char*>(p), size); });
  }

 private:
  std::size_t size_;
  char* at_;
};

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

bool failed(const QString& path, int err, QString* error) {
  if (error)
    *error = QStringLiteral("Cannot read %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(err)));
  return false;
}

}  // namespace

bool readWholeFile(const QString& path, FileBuffer* buffer, QString* error) {
  const Descriptor fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) return failed(path, errno, error);
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return failed(path, errno, error);
  try {
    // One byte more than the file's size, so that a file that grew since shows itself;
    // then the memory grows until the file ends.
    auto memory = std::make_unique<Memory>(static_cast<std::size_t>(std::max<off_t>(st.st_size, 0)) + 1);
    std::size_t got = 0;
    for (;;) {
      if (got == memory->size()) {
        auto larger = std::make_unique<Memory>(memory->size() * 2);
        std::memcpy(larger->at(), memory->at(), got);
        memory = std::move(larger);
      }
      const ssize_t n = ::read(fd.get(), memory->at() + got, memory->size() - got);
      if (n < 0) {
        if (errno == EINTR) continue;
        return failed(path, errno, error);
      }
      if (n == 0) break;
      got += static_cast<std::size_t>(n);
    }
    buffer->bytes_ = memory->share();
    buffer->size_ = static_cast<qsizetype>(got);
  } catch (const std::bad_alloc&) {
    return failed(path, ENOMEM, error);
  }
  return true;
}

}  // namespace platform
