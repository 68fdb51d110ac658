// PseudoTerminal on POSIX: posix_openpt, grantpt, unlockpt; the line's settings are read and set
// through the master, which on Linux reaches the slave's terminal settings.
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <array>
#include <cerrno>
#include <cstring>
#include <thread>

#include "link/pseudo_terminal.h"

namespace caption {

namespace {

struct Rate {
  speed_t code;
  qint32 bits;
};

// cfgetospeed() yields a speed_t code that need not equal the rate (on Linux B9600 is 13), so
// baudRate() looks the code up here; a code without a row reads as 0.
constexpr std::array<Rate, 18> kRates{{
    {B50, 50},       {B75, 75},       {B110, 110},       {B134, 134},     {B150, 150},
    {B200, 200},     {B300, 300},     {B600, 600},       {B1200, 1200},   {B1800, 1800},
    {B2400, 2400},   {B4800, 4800},   {B9600, 9600},     {B19200, 19200}, {B38400, 38400},
    {B57600, 57600}, {B115200, 115200}, {B230400, 230400},
}};

// Reads errno, so it must run straight after the failed call, before anything else can change
// errno.
QString systemError(const char* what) {
  return QString::fromLatin1(what) + QStringLiteral(": ") +
         QString::fromLocal8Bit(std::strerror(errno));
}

}  // namespace

PseudoTerminal::~PseudoTerminal() { close(); }

bool PseudoTerminal::open() {
  close();
  // The error text doubles as the success flag further down, so a text left from an earlier failed
  // open() would fail this one too.
  error_.clear();
  const int fd = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (fd < 0) {
    error_ = systemError("posix_openpt");
    return false;
  }
  const char* name = nullptr;
  termios tio{};
  // The slave cannot be opened before unlockpt(); the chain stops at the first failure, so errno
  // still belongs to that call.
  if (::grantpt(fd) != 0 || ::unlockpt(fd) != 0 || (name = ::ptsname(fd)) == nullptr) {
    error_ = systemError("grantpt/unlockpt/ptsname");
  } else if (::tcgetattr(fd, &tio) != 0) {
    error_ = systemError("tcgetattr");
  } else {
    ::cfmakeraw(&tio);
    // readAvailable() and write() loop until the system refuses more; on a blocking descriptor
    // that last call could hang. O_NONBLOCK is added to the flags already set.
    const int flags = ::fcntl(fd, F_GETFL);
    if (::tcsetattr(fd, TCSANOW, &tio) != 0 || flags < 0 ||
        ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0)
      error_ = systemError("raw mode");
  }
  if (!error_.isEmpty()) {
    ::close(fd);
    return false;
  }
  slavePath_ = QString::fromLocal8Bit(name);
  fd_.store(fd);
  return true;
}

QByteArray PseudoTerminal::readAvailable() {
  QByteArray out;
  const int fd = fd_.load();
  if (fd < 0) return out;
  std::array<char, 4096> buffer{};
  for (;;) {
    const ssize_t n = ::read(fd, buffer.data(), buffer.size());
    if (n > 0) {
      out.append(buffer.data(), static_cast<qsizetype>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    return out;  // EAGAIN: nothing more; EIO: no program has the slave open
  }
}

bool PseudoTerminal::waitReadable(int timeoutMs) {
  QElapsedTimer elapsed;
  elapsed.start();
  for (;;) {
    const int fd = fd_.load();
    if (fd < 0) return false;
    // What is left of the whole time, so interrupted or hung-up rounds do not extend it: with a
    // timeout of 50 and 30 ms gone, poll gets 20.
    const qint64 left = timeoutMs - elapsed.elapsed();
    if (left < 0) return false;
    pollfd p{fd, POLLIN, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(left));
    if (ready > 0 && (p.revents & POLLIN) != 0) return true;
    if (ready == 0) return false;
    // Hang-up without input: no program has the slave open now. Look again shortly.
    if (ready < 0 && errno != EINTR) return false;
    // poll() reports a hang-up at once instead of waiting, so without this pause the loop would
    // spin until the timeout.
    if (ready > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

qint64 PseudoTerminal::write(const QByteArray& bytes) {
  const int fd = fd_.load();
  if (fd < 0) return -1;
  qint64 done = 0;
  while (done < bytes.size()) {
    const auto left = static_cast<size_t>(bytes.size() - done);
    const ssize_t n = ::write(fd, bytes.constData() + done, left);
    if (n > 0) {
      done += n;
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      break;  // EAGAIN: the station's receive buffer is full
    }
  }
  return done;
}

void PseudoTerminal::close() {
  // The exchange hands the descriptor to one caller, so a repeated close() finds -1 and cannot
  // close a number the system has since reused.
  const int fd = fd_.exchange(-1);
  if (fd >= 0) ::close(fd);
  slavePath_.clear();
}

qint32 PseudoTerminal::baudRate() const {
  const int fd = fd_.load();
  termios tio{};
  if (fd < 0 || ::tcgetattr(fd, &tio) != 0) return 0;
  const speed_t code = ::cfgetospeed(&tio);
  for (const Rate& r : kRates)
    if (r.code == code) return r.bits;
  return 0;
}

}  // namespace caption
