#pragma once
// A picture file converted as the picture send would send it, with no link: for previews and
// `captionctl convert`. Apart from the sends, so that a program converting pictures alone links
// no line.

#include <QByteArray>
#include <QString>

#include "picture/device_bitmap.h"

namespace caption {

// The bitmap, or the message that refuses the file (a load failure or a device limit).
struct Conversion {
  QString message;         // empty: converted
  bool overLimit = false;  // the message is a device limit's (shown without icon or title)
  DeviceBitmap bitmap;
};
Conversion convertPictureFile(const QString& path, int requestedHeight, qint64 threshold);

// The bitmap as a binary PBM file (P4): "P4\n", width, " ", height, "\n", then the rows as the
// device gets them (1 = ink = black); the check byte is not part of it.
QByteArray pbmOf(const DeviceBitmap& bitmap);

}  // namespace caption
