#pragma once
// The station's side of the line read back as text: each write (a frame or a block) and each
// reply, decoded in the context of what went before it. The station writes a frame and its
// blocks in separate writes and reads counted replies to its queries, so the decoder keeps the
// frame being written (to name its next blocks) and the last query (to read its answer).
// Pure and total: any bytes give a row; unknown or damaged bytes show as hex with the reason.
// The rows are worded in English (captionctl's trace) or in Chinese (the window's monitor).

#include <QByteArray>
#include <QList>
#include <QString>

#include "protocol/frame_decoder.h"

namespace caption {

// One decoded write or reply.
struct DecodedRow {
  int command = -1;  // the command the bytes belong to, -1 when unknown
  int address = -1;  // the device address they concern, -1 when unknown
  QString meaning;   // one line
  bool damaged = false;  // unknown bytes, a wrong length or a wrong check byte
  QList<int> queue;      // the queued addresses of the frame the bytes belong to
  bool toAll = false;    // sent to every device (address 255 without a queue), or answering such a query
};

// The command's short name in the window's language ("滚动字幕" for 0x22); empty when unknown.
QString commandName(int command);

class LineDecoder {
 public:
  explicit LineDecoder(Wording wording = Wording::English) : w_(wording) {}
  Wording wording() const { return w_; }

  // One write of the station (a frame, or a block that belongs to the frame before it).
  DecodedRow written(const QByteArray& bytes);
  // One counted reply, read as the answer to the last query.
  DecodedRow replied(const QByteArray& bytes);
  // A counted read of `expected` bytes that saw another count (`got`, none by default) before
  // the line fell silent: names the query that went unanswered or was answered by a count the
  // read does not take.
  DecodedRow timedOut(int expected, int got = 0);
  // Forgets the frame and the query (the link closed, or a new operation began).
  void reset();

 private:
  DecodedRow frameRow(const QByteArray& bytes);
  DecodedRow blockRow(const QByteArray& bytes);
  // The meaning of a block that is not a queue, after "0x22 "; marks `row` damaged on a bad check.
  QString contentBlockText(const QByteArray& block, int blocksBefore, DecodedRow& row);
  // The answers to the queries of one byte, and to the two-step reads of 0x84 and 0x90.
  DecodedRow oneByteAnswer(const QByteArray& bytes, const QString& to);
  DecodedRow twoStepAnswer(const QByteArray& bytes, const QString& to);
  // english or chinese, in the decoder's wording.
  QString say(const QString& english, const QString& chinese) const { return worded(w_, english, chinese); }
  // ", check ok" or ", check bad (0x12, expected 0x34)"; marks `row` damaged when bad.
  QString checkText(DecodedRow& row, quint8 got, quint8 want) const;
  // "<bytes> bytes where <want> belong", the words of a wrong length.
  QString lengthText(qsizetype bytes, qsizetype want) const;
  // "0x16 from 5", the query a reply or timeout belongs to.
  QString queryText() const;

  Wording w_;

  FrameMessage current_;           // the last frame and the blocks written after it
  QList<qsizetype> blockSizes_;    // the blocks still expected after it (-1: size unknown)
  int query_ = -1;                 // the command of the last query, -1 when none waits
  int queryAddress_ = -1;
  QList<int> queue_;               // the queue of the frame being written
  bool toAll_ = false;             // the frame being written goes to every device
  int queryDetail_ = 0;            // the channel, the service read kind or the font block
  int replyStep_ = 0;              // 0 the first counted reply to the query, 1 the second
  quint16 announced_ = 0;          // the length the first reply announced
};

}  // namespace caption
