#include "picture/picture_file.h"

#include "picture/jpeg_reduced.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace caption {

namespace {

quint32 byteAt(const QByteArray& b, qsizetype i) { return static_cast<quint8>(b[i]); }
quint32 le16(const QByteArray& b, qsizetype i) { return byteAt(b, i) | (byteAt(b, i + 1) << 8); }
quint32 le32(const QByteArray& b, qsizetype i) { return le16(b, i) | (le16(b, i + 2) << 16); }
quint32 be16(const QByteArray& b, qsizetype i) { return (byteAt(b, i) << 8) | byteAt(b, i + 1); }
quint32 be32(const QByteArray& b, qsizetype i) { return (be16(b, i) << 16) | be16(b, i + 2); }

int clampedSide(qint64 v) {
  return static_cast<int>(std::min<qint64>(std::abs(v), std::numeric_limits<int>::max()));
}

PictureFileFacts inspectBmp(const QByteArray& b) {
  PictureFileFacts f{PictureKind::Bmp, {}, false};
  if (b.size() < 26) return f;
  const qint64 dataOffset = le32(b, 10);
  const quint32 headerSize = le32(b, 14);
  qint64 width = 0, height = 0;
  quint32 bits = 0, compression = 0;
  if (headerSize == 12) {
    width = le16(b, 18);
    height = le16(b, 20);
    bits = le16(b, 24);
  } else {
    if (b.size() < 34) return f;
    width = static_cast<qint32>(le32(b, 18));
    height = static_cast<qint32>(le32(b, 22));
    bits = le16(b, 28);
    compression = le32(b, 30);
  }
  if (width != 0 && height != 0) f.claimed = QSize(clampedSide(width), clampedSide(height));
  f.complete = true;
  if (compression == 0 || compression == 3 || compression == 6) {  // uncompressed rows
    // Compared by division: a header can claim rows whose total size does not fit 64 bits.
    const qint64 stride = (std::abs(width) * bits + 31) / 32 * 4;
    const qint64 room = b.size() - dataOffset;
    f.complete = room >= 0 && (stride == 0 || std::abs(height) <= room / stride);
  }
  return f;
}

// Skips GIF data sub-blocks from `pos`; the position after the terminator, or -1 past the end.
qsizetype skipSubBlocks(const QByteArray& b, qsizetype pos) {
  for (;;) {
    if (pos >= b.size()) return -1;
    const qsizetype n = byteAt(b, pos);
    pos += 1;
    if (n == 0) return pos;
    pos += n;
  }
}

PictureFileFacts inspectGif(const QByteArray& b) {
  PictureFileFacts f{PictureKind::Gif, {}, false};
  if (b.size() < 13) return f;
  f.claimed = QSize(static_cast<int>(le16(b, 6)), static_cast<int>(le16(b, 8)));
  qsizetype pos = 13;
  if (byteAt(b, 10) & 0x80) pos += 3 * (qsizetype{2} << (byteAt(b, 10) & 7));
  while (pos < b.size()) {
    const quint32 block = byteAt(b, pos);
    if (block == 0x21) {  // extension: introducer, label, data sub-blocks
      pos = skipSubBlocks(b, pos + 2);
      if (pos < 0) return f;
    } else if (block == 0x2C) {  // the first image: descriptor, colour table, LZW data
      if (pos + 10 > b.size()) return f;
      const quint32 flags = byteAt(b, pos + 9);
      pos += 10;
      if (flags & 0x80) pos += 3 * (qsizetype{2} << (flags & 7));
      f.complete = skipSubBlocks(b, pos + 1) >= 0;
      return f;
    } else {
      f.complete = true;  // trailer or an unknown block: the decoder judges
      return f;
    }
  }
  return f;
}

// The bytes of a picture as the header checks read them: a whole file held in memory.
struct HeldBytes {
  const QByteArray& b;
  qsizetype size() const { return b.size(); }
  quint32 at(qsizetype i) const { return byteAt(b, i); }
  // Whether an end marker (FF D9) starts anywhere after `pos`.
  bool endMarkerAfter(qsizetype pos) const { return b.lastIndexOf(QByteArrayView("\xFF\xD9", 2)) > pos; }
};

// The same bytes read from an open file in blocks, on demand: the checks of a JPEG read its
// markers up to the first scan and search its end backwards, and never hold the whole file.
class FileBytes {
 public:
  explicit FileBytes(QFile& file) : file_(file), size_(static_cast<qsizetype>(file.size())) {}
  qsizetype size() const { return size_; }
  quint32 at(qsizetype i) {
    if (i >= size_) return 0;
    if (i < start_ || i >= start_ + block_.size()) {
      start_ = i;
      block_ = readAt(i, std::min(kBlock, size_ - i));
    }
    return i - start_ < block_.size() ? byteAt(block_, i - start_) : 0;
  }
  bool endMarkerAfter(qsizetype pos) {
    for (qsizetype end = size_; end > pos + 1;) {
      const qsizetype from = std::max(pos + 1, end - kBlock);
      // One byte past the block, for a marker that starts on its last byte.
      const QByteArray piece = readAt(from, std::min(size_, end + 1) - from);
      if (piece.lastIndexOf(QByteArrayView("\xFF\xD9", 2)) >= 0) return true;
      end = from;
    }
    return false;
  }
  // Whether a read failed or came back short (the file shrank or could not be read).
  bool failed() const { return failed_; }

 private:
  static constexpr qsizetype kBlock = 64 * 1024;
  QByteArray readAt(qsizetype offset, qsizetype length) {
    QByteArray piece;
    if (!file_.seek(offset) || (piece = file_.read(length)).size() != length) failed_ = true;
    return piece;
  }

  QFile& file_;
  qsizetype size_;
  qsizetype start_ = 0;
  QByteArray block_;
  bool failed_ = false;
};

template <class Bytes>
quint32 be16At(Bytes& b, qsizetype i) { return (b.at(i) << 8) | b.at(i + 1); }

template <class Bytes>
PictureFileFacts inspectJpeg(Bytes& b) {
  PictureFileFacts f{PictureKind::Jpeg, {}, false};
  qsizetype pos = 2;
  while (pos + 4 <= b.size()) {
    if (b.at(pos) != 0xFF) {
      f.complete = true;  // not a marker where one belongs: the decoder judges
      return f;
    }
    const quint32 marker = b.at(pos + 1);
    if (marker == 0xFF) {  // fill byte
      ++pos;
      continue;
    }
    pos += 2;
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) continue;  // no length
    if (marker == 0xD9) return f;                                         // ends before any scan
    const qsizetype length = be16At(b, pos);
    const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame && pos + 7 <= b.size())
      f.claimed = QSize(static_cast<int>(be16At(b, pos + 5)), static_cast<int>(be16At(b, pos + 3)));
    if (marker == 0xDA) {  // start of scan: the end marker must follow somewhere after it
      f.complete = b.endMarkerAfter(pos);
      return f;
    }
    pos += length;
  }
  return f;
}

// A PNG is complete when its chunks, walked by their stated lengths, reach the end chunk inside
// the file. The decoder takes a chunk's length on trust and sets aside (and clears) that much
// memory before reading it: a 268-byte file whose text chunk claimed 1.9 GB cost that much.
bool pngChunksEndInside(const QByteArray& b) {
  qsizetype pos = 8;
  while (pos + 12 <= b.size()) {
    const qint64 length = be32(b, pos);
    const qint64 end = qint64{pos} + 12 + length;  // length, type, data, check
    if (end > b.size()) return false;
    if (b.mid(pos + 4, 4) == "IEND") return true;
    pos = static_cast<qsizetype>(end);
  }
  return false;
}

PictureFileFacts inspectPng(const QByteArray& b) {
  PictureFileFacts f{PictureKind::Png, {}, false};
  if (b.size() < 24) return f;
  f.claimed = QSize(clampedSide(be32(b, 16)), clampedSide(be32(b, 20)));
  f.complete = pngChunksEndInside(b);
  return f;
}

PictureFileFacts inspectIco(const QByteArray& b) {
  PictureFileFacts f{PictureKind::Ico, {}, true};
  if (b.size() < 8) {
    f.complete = false;
    return f;
  }
  const int w = static_cast<int>(byteAt(b, 6));
  const int h = static_cast<int>(byteAt(b, 7));
  f.claimed = QSize(w == 0 ? 256 : w, h == 0 ? 256 : h);
  // The first icon may be a whole PNG file (at the offset and length its entry states), which
  // the decoder reads as such: it must pass the PNG check too.
  if (b.size() >= 22) {
    const qint64 length = le32(b, 14);
    const qint64 offset = le32(b, 18);
    if (offset < b.size()) {
      const QByteArray icon = b.mid(static_cast<qsizetype>(offset),
                                    static_cast<qsizetype>(std::min<qint64>(length, b.size() - offset)));
      if (icon.startsWith("\x89PNG\r\n\x1A\n")) f.complete = pngChunksEndInside(icon);
    }
  }
  return f;
}

const char* formatName(PictureKind kind) {
  switch (kind) {
    case PictureKind::Bmp: return "bmp";
    case PictureKind::Gif: return "gif";
    case PictureKind::Jpeg: return "jpeg";
    case PictureKind::Png: return "png";
    case PictureKind::Ico: return "ico";
    case PictureKind::Unknown: break;
  }
  return "";
}

// Rounds a positive real to a whole pixel count: nearest, halves to even, at least 1.
int wholePixels(double value) { return std::max(1, static_cast<int>(std::nearbyint(value))); }

// A picture with transparent parts laid on white: out = premultiplied colour + (255 − alpha).
QImage onWhite(const QImage& picture) {
  if (!picture.hasAlphaChannel()) return picture.convertToFormat(WorkSurface::kFormat);
  QImage out = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < out.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < out.width(); ++x) {
      const QRgb p = line[x];
      const int cover = 255 - qAlpha(p);
      line[x] = qRgb(qRed(p) + cover, qGreen(p) + cover, qBlue(p) + cover);
    }
  }
  return out.convertToFormat(WorkSurface::kFormat);
}

}  // namespace

PictureFileFacts inspectPictureFile(const QByteArray& b) {
  if (b.startsWith("BM")) return inspectBmp(b);
  if (b.startsWith("GIF87a") || b.startsWith("GIF89a")) return inspectGif(b);
  if (b.startsWith("\xFF\xD8")) {
    HeldBytes held{b};
    return inspectJpeg(held);
  }
  if (b.startsWith("\x89PNG\r\n\x1A\n")) return inspectPng(b);
  if (b.size() >= 6 && b.startsWith(QByteArrayView("\0\0\1\0", 4)) && le16(b, 4) > 0) return inspectIco(b);
  return {};
}

QSize drawnSize(int w0, int h0, int requestedHeight) {
  const auto limitedWidth = [&] {
    return QSize(kMaxDrawnWidth, wholePixels(static_cast<double>(h0) * kMaxDrawnWidth / w0));
  };
  if (h0 > requestedHeight) {
    const double width = static_cast<double>(w0) * requestedHeight / h0;
    if (width > kMaxDrawnWidth) return limitedWidth();
    return QSize(wholePixels(width), requestedHeight);
  }
  if (w0 <= kMaxDrawnWidth) return QSize(w0, h0);
  return limitedWidth();
}

namespace {

bool overSizeLimits(QSize size) {
  return size.width() > kMaxFileSide || size.height() > kMaxFileSide ||
         qint64{size.width()} * size.height() > kMaxFilePixels;
}

// The checks on what the header says: a claimed size over the limits, data missing at the end.
// False (with the status set) when the file is refused.
bool headerAccepted(const PictureFileFacts& facts, LoadResult& result) {
  result.fileSize = facts.claimed;
  if (facts.claimed.isValid() && overSizeLimits(facts.claimed)) {
    result.status = LoadStatus::TooLarge;
    return false;
  }
  if (!facts.complete) {
    result.status = LoadStatus::Truncated;
    return false;
  }
  return true;
}

// The checks on the size the decoder reads. False (with the status set) when it is refused.
bool decodedSizeAccepted(QSize size, LoadResult& result) {
  if (!size.isValid() || size.isEmpty()) {
    result.status = LoadStatus::Damaged;
    return false;
  }
  result.fileSize = size;
  // The decoder's own size is bounded too: a header the check above could not read (stray
  // bytes before a JPEG's first marker, which the decoder skips) must not decode at any size.
  if (overSizeLimits(size)) {
    result.status = LoadStatus::TooLarge;
    return false;
  }
  return true;
}

// Any picture file through Qt's image reader, the whole file in `bytes`. A JPEG is decoded at a
// reduced size there as well (libjpeg reduces by M/8, Qt averages the rest); every other type is
// read whole. False (with the status set) when it is refused.
bool readThroughQt(QByteArray& bytes, PictureKind kind, int requestedHeight, QImage& picture, LoadResult& result) {
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, formatName(kind));
  reader.setDecideFormatFromContent(false);
  reader.setAllocationLimit(1024);  // MB; the header check above already bounds the picture
  const QSize size = reader.size();
  if (!decodedSizeAccepted(size, result)) return false;
  result.drawnSize = drawnSize(size.width(), size.height(), requestedHeight);
  if (result.drawnSize != size && kind == PictureKind::Jpeg) reader.setScaledSize(result.drawnSize);
  if (!reader.read(&picture) || picture.isNull()) {
    result.status = LoadStatus::Damaged;
    return false;
  }
  return true;
}

// A JPEG in a colour layout libjpeg's direct path takes: decoded at the reduced size straight
// from the file. Unsupported when the layout is another (the file is then read through Qt).
JpegRead readJpegDirect(const QString& path, int requestedHeight, QImage& picture, LoadResult& result) {
  const JpegHeader header = readJpegHeader(path);
  if (header.size.isValid() && !header.supported) return JpegRead::Unsupported;
  if (!decodedSizeAccepted(header.size, result)) return JpegRead::Damaged;
  result.drawnSize = drawnSize(header.size.width(), header.size.height(), requestedHeight);
  const JpegRead read = readJpegReduced(path, result.drawnSize, picture);
  if (read == JpegRead::Damaged) result.status = LoadStatus::Damaged;
  return read;
}

// The decoded picture averaged to its drawn size where the decoder did not get there, laid on
// white and put on the surface.
void placePicture(WorkSurface& surface, QImage picture, QSize target) {
  if (picture.size() != target) {
    // Qt averages only 32- and 64-bit colour pictures; a 1-bit, indexed or gray one would be
    // sampled. The conversion keeps the depth so that Qt can do it in place: a picture at the
    // size limit (256 MB at 32 bits, 512 MB at 64) is not held twice.
    const bool wide = picture.depth() == 64;
    const QImage::Format averaged =
        picture.hasAlphaChannel()
            ? (wide ? QImage::Format_RGBA64_Premultiplied : QImage::Format_ARGB32_Premultiplied)
            : (wide ? QImage::Format_RGBX64 : QImage::Format_RGB32);
    picture = std::move(picture).convertToFormat(averaged);
    picture = picture.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  }
  surface.assign(onWhite(picture));
}

}  // namespace

LoadResult LoadScaledPicture(WorkSurface& surface, int requestedHeight, const QString& path, JpegDecoder jpeg) {
  LoadResult result;
  const QFileInfo info(path);
  if (!info.exists()) return {LoadStatus::Missing, {}, {}};
  if (!info.isFile()) return {LoadStatus::NotPicture, {}, {}};
  if (info.size() > kMaxFileBytes) return {LoadStatus::TooLarge, {}, {}};
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {LoadStatus::NotPicture, {}, {}};

  QImage picture;
  if (jpeg == JpegDecoder::Direct && file.peek(2) == QByteArrayView("\xFF\xD8", 2)) {
    // A JPEG is checked and decoded from the file in pieces: the whole file is never held.
    FileBytes bytes(file);
    const PictureFileFacts facts = inspectJpeg(bytes);
    if (bytes.failed()) return {LoadStatus::NotPicture, {}, {}};
    if (!headerAccepted(facts, result)) return result;
    file.close();
    const JpegRead read = readJpegDirect(path, requestedHeight, picture, result);
    if (read == JpegRead::Damaged) {
      result.drawnSize = {};
      return result;
    }
    if (read == JpegRead::Decoded) {
      placePicture(surface, std::move(picture), result.drawnSize);
      return result;
    }
    if (!file.open(QIODevice::ReadOnly)) return {LoadStatus::NotPicture, {}, {}};
  }

  QByteArray bytes = file.readAll();
  file.close();
  const PictureFileFacts facts = inspectPictureFile(bytes);
  if (facts.kind == PictureKind::Unknown) return {LoadStatus::NotPicture, {}, {}};
  if (!headerAccepted(facts, result)) return result;
  if (!readThroughQt(bytes, facts.kind, requestedHeight, picture, result)) {
    result.drawnSize = {};
    return result;
  }
  placePicture(surface, std::move(picture), result.drawnSize);
  return result;
}

QString loadMessage(const LoadResult& result) {
  switch (result.status) {
    case LoadStatus::Loaded:
      return {};
    case LoadStatus::Missing:
      return QStringLiteral("图片文件不存在");
    case LoadStatus::NotPicture:
      return QStringLiteral("不能读取这个文件：文件是空的，或不是BMP、GIF、JPEG、ICO、PNG图片");
    case LoadStatus::Truncated:
      return QStringLiteral("图片文件不完整，图片数据缺失，不能读取");
    case LoadStatus::TooLarge:
      if (!result.fileSize.isValid()) return QStringLiteral("图片文件太大，不能读取");
      return QStringLiteral("图片文件的尺寸太大（%1×%2像素），不能读取，最大为8192×8192像素")
          .arg(result.fileSize.width())
          .arg(result.fileSize.height());
    case LoadStatus::Damaged:
      return QStringLiteral("图片文件已损坏，不能读取");
  }
  return {};
}

}  // namespace caption
