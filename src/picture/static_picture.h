#pragma once
// The static picture panel's two sends (`SendMode` 4 and 5): a picture file ("图片下载",
// `Command30`) and the panel's text rendered in a font ("<< 字符下载", `Command31`), and the
// conversion of a picture file alone, for previews.

#include "picture/picture_send.h"

namespace caption {

// The filter of the picture dialog, in the Qt file dialog's form.
QString pictureFileFilter();

// `PickPictureFile`: the open-file dialog in the program directory with the picture filter;
// the chosen path, or the empty text when the operator cancelled.
QString PickPictureFile(PictureContext& pctx);

// The picture download (the click of `Command30`): an empty `Text23` becomes "0"; a picture
// height `Text5` that is empty or 0 is refused ("图片高度必须在1到310之间"); the dialog (cancel:
// Stopped, nothing shown); the picture loaded at the height `Text5`; the busy notice; a file that
// cannot be read, or a picture over a device limit, is refused with its message (Stopped);
// packed with the threshold of `Text23`; sent in a `PictureDownloadFrame` (open, 10 ms,
// header, 10 ms, block); `FinishPictureSend`, which empties the work surface.
Outcome PictureDownload(PictureContext& pctx);

// The character download (the click of `Command31`): opens the link first; renders `Text13` with
// the panel's font settings; a text over a device limit, or one that renders to nothing, is
// refused with its message and the link closed (Stopped); packed with 0xFFFFFF; header, 20 ms,
// block; `FinishPictureSend` without emptying the work surface.
Outcome CharacterDownload(PictureContext& pctx);

// A picture file converted as the picture download would send it: the bitmap, or the message
// that refuses the file (a load failure or a device limit). Needs no link.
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
