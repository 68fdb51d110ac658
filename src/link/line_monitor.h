#pragma once
// The line monitor's raw side and its rows. `LineRecorder` is the tap a DeviceLink writes into:
// a locked queue, nothing more. `LineRowMaker` turns the recorded events into rows (decoding
// each write and reply in its context) wherever the rows are wanted: the monitor window on a
// timer, captionctl's trace on a worker thread, the log file.

#include <QList>
#include <QMutex>
#include <QString>
#include <QTimeZone>
#include <QWaitCondition>

#include "link/line_tap.h"
#include "protocol/line_decoder.h"

namespace caption {

class LineRecorder final : public LineTap {
 public:
  // The most events kept between two takes; older ones drop off (nobody took them in time).
  static constexpr qsizetype kMaxEvents = 20000;

  void record(const LineEvent& event) override;
  // Takes every event recorded so far, oldest first.
  QList<LineEvent> takeAll();
  // Waits up to `ms` for an event; returns whether one waits.
  bool waitForEvents(unsigned long ms);
  // Wakes a waiter without an event (for a worker that is told to stop).
  void wake();

 private:
  QMutex mutex_;
  QWaitCondition arrived_;
  QList<LineEvent> events_;
};

// One row of the monitor.
struct LineRow {
  qint64 epochMs = 0;   // wall time, milliseconds since 1970
  QString time;         // "HH:mm:ss.zzz"
  QString direction;    // "发送", "接收", "超时", "错误"
  QString port;         // "/dev/ttyUSB0 115200"
  int address = -1;     // the device concerned, -1 when unknown
  QString kind;         // "0x22", or "超时" / "错误" / "未知" for rows without a command
  QString meaning;      // the decoded line
  QString hex;          // the bytes, folded when long
  qint64 pauseMs = -1;  // since the event before it
  bool damaged = false;
  QString date;         // "yyyy-MM-dd", the day of `time`
  QList<int> queue;     // the queued addresses of the frame the row belongs to
  bool toAll = false;   // to every device (address 255 without a queue), or an answer to such a query
};

// Whether a row concerns device `address`: its own address, a member of its queue, or a row
// that went to every device.
bool rowConcerns(const LineRow& row, int address);

// The hex of `bytes`, spaced; longer than `limit` bytes: the first 16, "…", the last 4 and the
// count ("5A 5B FF 91 … 00 00 00 00 (4096 字节)").
QString foldedHex(const QByteArray& bytes, qsizetype limit = 32);

// A row as one line of text, for copying, the log file and captionctl --trace:
// time, direction, port, pause, meaning, hex, separated by two spaces.
QString rowText(const LineRow& row);
// A row as a line of the log file: rowText with the date before the time (one space between),
// so that a log read days later still says when.
QString logRowText(const LineRow& row);

class LineRowMaker {
 public:
  // `clockToEpochMs` turns Clock time into wall time; rows show it in `zone`. The meanings are
  // worded in `wording` (English for captionctl's trace, Chinese for the window's monitor).
  explicit LineRowMaker(qint64 clockToEpochMs = 0, QTimeZone zone = QTimeZone::systemTimeZone(),
                        Wording wording = Wording::English)
      : decoder_(wording), offsetMs_(clockToEpochMs), zone_(std::move(zone)) {}
  LineRow make(const LineEvent& event);

 private:
  LineDecoder decoder_;
  qint64 offsetMs_;
  QTimeZone zone_;
};

}  // namespace caption
