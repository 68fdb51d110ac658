#pragma once
// The static picture store's two sends (send modes 4 and 5): a picture file and a text rendered
// in a font (the conversion of a picture file alone, for previews: picture_convert.h).

#include "picture/picture_convert.h"
#include "picture/picture_send.h"

namespace caption {

// The filter of the picture dialog, in the Qt file dialog's form.
QString pictureFileFilter();

// The picture file send: a requested height below 1 is refused ("图片高度必须在1到310之间"); an
// empty path stops with nothing shown; the picture loaded at the requested height onto
// `surface`; the busy notice; a file that cannot be read, or a picture over a device limit, is
// refused with its message (Stopped); packed with the gray setting's threshold; sent in a
// `PictureDownloadFrame` (open, 10 ms, header, 10 ms, block); `FinishPictureSend`, which
// empties the work surface.
Result SendPictureFile(const SendContext& ctx, WorkSurface& surface, const PictureFileRequest& request);

// The text picture send: opens the link first; renders the text onto `surface`; a size below 1,
// a text over a device limit, or one that renders to nothing, is refused with its message and
// the link closed (Stopped); packed with 0xFFFFFF; header, 20 ms, block; `FinishPictureSend`
// without emptying the work surface.
Result SendTextPicture(const SendContext& ctx, WorkSurface& surface, const TextPictureRequest& request);

}  // namespace caption
