/*
 * Turns the station's bytes into messages with one shared reader and offers each message to every
 * device at the line's rate, collecting the answers in device order. A cut limits the bytes before
 * they reach the reader. Close timers run ahead of each message, so a device handles it in its
 * up-to-date state.
 */
#include "sim/sim_line.h"

#include <QElapsedTimer>
#include <algorithm>

#include "protocol/bytes.h"
#include "sim/admin_frames.h"

namespace caption::sim {

SimLine::SimLine(const QList<int>& addresses, int channels, qint32 baud) {
  auto started = std::make_shared<QElapsedTimer>();
  started->start();
  // The lambda shares ownership of the timer, which therefore outlives the constructor.
  clock_ = [started] { return started->elapsed(); };
  const int perMachine = channels == 4 ? 4 : 1;
  for (int v : addresses) {
    const int first = v * perMachine;
    // With four channels, value 62 gives 248 to 251, while 63 would reach 255 and is left out.
    if (v < 0 || first + perMachine - 1 > 254) continue;
    for (int c = 0; c < perMachine; ++c)
      devices_.append(std::make_shared<VirtualDevice>(static_cast<quint8>(first + c), static_cast<quint8>(c), baud));
  }
}

QList<Answer> SimLine::answer(const QByteArray& bytes, qint32 lineBaud) {
  QByteArray heard = bytes;
  // With a cut at 10 and 7 bytes already received, a write of 5 keeps 3. The lower limit of 0
  // covers a cut set below the count already received.
  if (cutAt_ >= 0) heard.truncate(std::max<qint64>(0, std::min<qint64>(heard.size(), cutAt_ - received_)));
  received_ += heard.size();
  // A partial message at the former rate cannot be finished at this one.
  if (lineBaud != readerBaud_) reader_.reset();
  readerBaud_ = lineBaud;
  QList<Answer> answers;
  for (const Message& m : reader_.feed(heard)) answers += deliver(m, lineBaud);
  return answers;
}

void SimLine::tick() {
  const qint64 now = clock_();
  for (const auto& d : devices_)
    for (const QString& line : d->advanceTo(now)) addLog(line);
}

void SimLine::addLog(const QString& line) {
  // Makes room for the new line first, so the log never exceeds kLogLimit.
  if (log_.size() >= kLogLimit) log_.remove(0, log_.size() - kLogLimit + 1);
  log_.append(line);
  ++logTotal_;
}

QList<Answer> SimLine::deliver(const Message& m, qint32 lineBaud) {
  tick();
  QList<Answer> answers;
  bool anyAtRate = false;
  QByteArray joined;
  for (const auto& d : devices_) {
    if (d->baudRate() != lineBaud) continue;
    // Set before the address check, so the log note means a wrong rate and not an unknown address.
    anyAtRate = true;
    if (!d->addressedBy(m)) continue;
    // The device handles the message before the fault is applied, even if no answer is left
    // afterwards.
    Answer a = applyFault(d->fault(), d->handle(m), random_);
    if (a.bytes.isEmpty()) continue;
    // Joined before the split, so the log shows the whole answer.
    joined += a.bytes;
    const qsizetype first = firstPartSize(m.command);
    if (first > 0 && a.bytes.size() > first) {
      a.rest = a.bytes.mid(first);
      a.bytes.truncate(first);
    }
    answers.append(a);
  }
  QString line = describe(m);
  if (m.command == 0x91 && !joined.isEmpty()) line += QStringLiteral(" ack ") + HexReply(joined);
  if (!anyAtRate) line += QStringLiteral(" [no device listens at %1 baud]").arg(lineBaud);
  addLog(line);
  return answers;
}

QByteArray SimLine::receive(const QByteArray& bytes, qint32 lineBaud) {
  held_.clear();
  QByteArray replies;
  for (const Answer& a : answer(bytes, lineBaud)) {
    replies += a.bytes;
    held_ += a.rest;
  }
  return replies;
}

QByteArray SimLine::takeHeld() {
  QByteArray out;
  out.swap(held_);
  return out;
}

bool SimLine::setFault(quint8 address, const Fault& fault) {
  bool found = false;
  for (const auto& d : devices_) {
    if (d->address() != address) continue;
    if (fault.kind != Fault::Kind::CutAfterBytes) d->setFault(fault);  // a cut is the line's
    found = true;
  }
  // The smallest count stays: 100, then 60, then 80 leaves 60.
  if (found && fault.kind == Fault::Kind::CutAfterBytes) cutAt_ = cutAt_ < 0 ? fault.arg : std::min<qint64>(cutAt_, fault.arg);
  return found;
}

// The line keeps ownership; with duplicate addresses the first device is returned, whereas
// setFault reaches all of them.
const VirtualDevice* SimLine::device(quint8 address) const {
  for (const auto& d : devices_)
    if (d->address() == address) return d.get();
  return nullptr;
}

QList<int> SimLine::addresses() const {
  QList<int> out;
  for (const auto& d : devices_) out.append(d->address());
  return out;
}

}  // namespace caption::sim
