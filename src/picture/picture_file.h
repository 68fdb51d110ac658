#pragma once
// Picture files: what a file's header says (type, claimed size, whether its data is all there),
// the size a picture is drawn at, and `LoadScaledPicture`, which puts it on the work surface.

#include <QByteArray>
#include <QSize>
#include <QString>

#include "picture/work_surface.h"

namespace caption {

// The picture types the station reads.
enum class PictureKind { Unknown, Bmp, Gif, Jpeg, Png, Ico };

struct PictureFileFacts {
  PictureKind kind = PictureKind::Unknown;
  QSize claimed;         // the size the header states; invalid when it could not be read
  bool complete = true;  // false: the file ends before its picture data does
};

// Reads the header of a picture file held in `bytes` (pure; never fails). `complete` is judged
// where the format allows it cheaply: BMP (uncompressed data against the file size), GIF (the
// first image's data blocks end inside the file), JPEG (an end marker after the scan start),
// PNG (every chunk lies inside the file, up to the end chunk); ICO: only a PNG held as its first
// icon is checked, the rest is left to the decoder.
PictureFileFacts inspectPictureFile(const QByteArray& bytes);

// The widest picture a file is drawn at; only rendered text reaches the device's 896.
inline constexpr int kMaxDrawnWidth = 816;
// Largest picture a file may claim: 8192 × 8192 pixels, and no side above 32767.
inline constexpr qint64 kMaxFilePixels = qint64{8192} * 8192;
inline constexpr int kMaxFileSide = 32767;
// Files above this many bytes are not read.
inline constexpr qint64 kMaxFileBytes = qint64{256} * 1024 * 1024;

// The drawn size of a w0 × h0 picture for the requested height: reduced to that height when
// taller, never enlarged, aspect kept, at most 816 wide. Fractions round to the nearest whole
// pixel (halves to even); a side never rounds below 1 pixel. Requires w0, h0 ≥ 1 and
// requestedHeight ≥ 1.
QSize drawnSize(int w0, int h0, int requestedHeight);

// What became of a load.
enum class LoadStatus {
  Loaded,      // the surface holds the picture at its drawn size
  Missing,     // no such file (the surface is not changed)
  NotPicture,  // empty, unreadable, or not a BMP, GIF, JPEG, ICO or PNG picture
  Truncated,   // the file ends before its picture data does
  TooLarge,    // the header claims more than kMaxFilePixels (or the file is over kMaxFileBytes)
  Damaged,     // the header was read but the picture data could not be decoded
};

struct LoadResult {
  LoadStatus status = LoadStatus::Loaded;
  QSize fileSize;   // the size the file's header states, when known
  QSize drawnSize;  // the surface size after a load
};

// How a JPEG is decoded. Both give the same pixels; Direct is the faster and never holds the file.
enum class JpegDecoder {
  Direct,  // libjpeg straight from the file, at the reduced size (gray, YCbCr and RGB files;
           // other colour layouts go through Qt)
  Reader,  // Qt's image reader on the whole file held in memory
};

// `LoadScaledPicture` (without the QR caption variant): reads `path` and draws it on `surface`
// at drawnSize(w0, h0, requestedHeight) on white (transparent parts stay white). A JPEG is
// decoded straight at a reduced size; every reduction is an area-averaging (box) filter.
// A picture already at its drawn size is copied pixel for pixel. On any status but Loaded the
// surface is left as it was. Precondition: requestedHeight ≥ 1.
LoadResult LoadScaledPicture(WorkSurface& surface, int requestedHeight, const QString& path,
                             JpegDecoder jpeg = JpegDecoder::Direct);

// The operator's message for a failed load (empty for Loaded).
QString loadMessage(const LoadResult& result);

}  // namespace caption
