// Picture headers (0x88, 0x89), the bitmap block and the picture parameter frame (0x8B).

#include "protocol/bytes.h"
#include "protocol/frames.h"

namespace caption {

namespace {

void appendByte(QByteArray& out, quint8 value) { out.append(static_cast<char>(value)); }

// Bytes 4..10 shared by both picture headers: bytes per row, height, the two offsets.
void appendGeometry(QByteArray& f, const PicturePlacement& p) {
  // One byte holds 8 dots, so a picture 128 dots wide has 16 here. LineDecoder multiplies this
  // byte by the height to know how long the bitmap block must be.
  appendByte(f, p.bytesPerRow);
  appendWord(f, p.height);
  appendWord(f, p.horizontalOffset);
  appendWord(f, p.verticalOffset);
}

}  // namespace

// Builds 18 fixed bytes and then the queue. The queue count sits at byte 13 and the check at byte
// 17, and LineDecoder relies on both positions.
QByteArray PictureDownloadFrame(const AddressTarget& target, const PicturePlacement& picture,
                                StoreKind store) {
  QByteArray f = frameHead(target.TargetAddress, Command::PictureDownload);
  appendGeometry(f, picture);
  appendByte(f, picture.style);
  appendByte(f, static_cast<quint8>(store));
  appendByte(f, target.QueueCount());
  appendByte(f, store == StoreKind::PowerOn ? 1 : 0);
  appendWord(f, picture.displaySeconds);
  // The check covers byte 4 up to here. It has to be taken before the queue is appended, because
  // the queue is not part of it.
  appendByte(f, XorCheck(f, 4));
  f.append(target.AddressQueue);
  return f;
}

// Matches the picture header up to byte 16, then adds two more times, which moves the check to
// byte 21 and the queue to byte 22. The store kind is fixed, so `picture` supplies only the
// geometry, the style and the display time.
QByteArray LogoDownloadFrame(const AddressTarget& target, const PicturePlacement& picture,
                             quint16 pauseSeconds, quint16 qrShowSeconds) {
  QByteArray f = frameHead(target.TargetAddress, Command::LogoDownload);
  appendGeometry(f, picture);
  appendByte(f, picture.style);
  appendByte(f, static_cast<quint8>(StoreKind::LogoOrQr));
  appendByte(f, target.QueueCount());
  appendByte(f, 0x00);
  appendWord(f, picture.displaySeconds);
  appendWord(f, pauseSeconds);
  appendWord(f, qrShowSeconds);
  appendByte(f, XorCheck(f, 4));
  f.append(target.AddressQueue);
  return f;
}

// `rows` must hold bytesPerRow * height bytes as announced in the header. For 16 bytes per row and
// 32 rows that is 512 bytes, 513 with the check.
QByteArray BitmapBlock(const QByteArray& rows) {
  QByteArray b = rows;
  appendByte(b, XorCheck(rows));
  return b;
}

// Has no check byte and ends with the queue count at byte 11; a non-empty queue follows in its own
// write.
QByteArray PictureParamFrame(const AddressTarget& target, quint16 horizontalOffset,
                             quint16 verticalOffset, quint8 style, StoreKind store) {
  QByteArray f = frameHead(target.TargetAddress, Command::PictureParam);
  appendWord(f, horizontalOffset);
  appendWord(f, verticalOffset);
  appendByte(f, style);
  appendByte(f, static_cast<quint8>(store));
  appendByte(f, 0x01);
  appendByte(f, target.QueueCount());
  return f;
}

}  // namespace caption
