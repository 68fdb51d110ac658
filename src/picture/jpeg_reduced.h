#pragma once
// A JPEG file decoded straight at a reduced size with libjpeg, read from the file in small
// pieces (the file is never held whole). The result is the one Qt's image reader gives for the
// same file and the same scaled size: the same reduction factor M/8 inside the decoder, the same
// slow integer transform and upsampling, then the same area-averaging step to the exact size.

#include <QImage>
#include <QSize>
#include <QString>

namespace caption {

enum class JpegRead {
  Decoded,      // `picture` holds the picture at the requested size
  Unsupported,  // a colour layout this path does not take (CMYK, YCCK, ...): read it otherwise
  Damaged,      // libjpeg could not read the header or the picture data
};

struct JpegHeader {
  QSize size;  // pixels, as the frame header states; invalid when the header could not be read
  bool supported = false;  // 1-component gray, or 3-component YCbCr or RGB
};

// Reads the header of the JPEG file at `path` (up to its first scan).
JpegHeader readJpegHeader(const QString& path);

// Decodes the JPEG file at `path` to `target` (1 ≤ target ≤ its own size): RGB32 for colour,
// Grayscale8 for gray when no averaging step is needed. A file that ends early decodes with its
// missing part filled in, as libjpeg does. `picture` is left as it was unless Decoded.
JpegRead readJpegReduced(const QString& path, QSize target, QImage& picture);

}  // namespace caption
