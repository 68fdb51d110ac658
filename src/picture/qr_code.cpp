/*
 * Turns text into a QR picture file and later loads such a file back with its caption.
 * MakeQrPicture runs the first half: text to UTF-8, bytes to a symbol with one pixel per module,
 * symbol to a scaled square, square to a BMP file. LoadQrPicture runs the second, reading a file
 * and placing caption and symbol on the work surface. The file's path is the only link between the
 * halves, so a failed MakeQrPicture removes whatever was there.
 */
#include "picture/qr_code.h"

#include <qrencode.h>

#include <QFile>
#include <QPainter>
#include <QSaveFile>
#include <cerrno>
#include <cstring>
#include <memory>

#include "picture/text_render.h"

namespace caption {

namespace {

struct QrFree {
  void operator()(QRcode* code) const { QRcode_free(code); }
};

QrPictureResult failed(const QString& path, QrProblem problem, const QString& message) {
  QFile::remove(path);
  return {problem, message};
}

// Words only the problems encodeQrSymbol can set; MakeQrPicture writes its own text for TooSmall
// and NotSaved.
QString problemMessage(const QrSymbol& symbol, qsizetype byteCount) {
  switch (symbol.problem) {
    case QrProblem::Empty:
      return QStringLiteral("二维码的文字信息或链接网址是空的，请输入要生成二维码的文字");
    case QrProblem::TooLong:
      return QStringLiteral("二维码的文字信息太长：UTF-8编码后有%1字节，一个二维码最多只能容纳%2字节").arg(byteCount).arg(kMaxQrBytes);
    default:
      return QStringLiteral("%1|QRcode_encodeData|%2").arg(symbol.errorNumber).arg(symbol.errorText);
  }
}

}  // namespace

QByteArray TextToUtf8(const QString& text) { return text.toUtf8(); }

QrSymbol encodeQrSymbol(const QByteArray& bytes) {
  QrSymbol symbol;
  if (bytes.isEmpty()) {
    symbol.problem = QrProblem::Empty;
    return symbol;
  }
  // This bound also keeps the narrowing of the size to int below lossless.
  if (bytes.size() > kMaxQrBytes) {
    symbol.problem = QrProblem::TooLong;
    return symbol;
  }
  // Cleared first so that a value left by an earlier call is not taken for the encoder's; ERANGE
  // afterwards means the data fits no version.
  errno = 0;
  const std::unique_ptr<QRcode, QrFree> code(QRcode_encodeData(static_cast<int>(bytes.size()),
                                                               reinterpret_cast<const unsigned char*>(bytes.constData()),
                                                               0, QR_ECLEVEL_M));
  if (!code) {
    const int error = errno;
    symbol.problem = error == ERANGE ? QrProblem::TooLong : QrProblem::EncoderFailed;
    symbol.errorNumber = error;
    symbol.errorText = QString::fromLocal8Bit(std::strerror(error));
    return symbol;
  }
  const int n = code->width;
  const int side = n + 2 * kQrQuietZone;
  symbol.modules = n;
  symbol.image = QImage(side, side, WorkSurface::kFormat);
  symbol.image.fill(0xFFFFFFFFu);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x)
      if (code->data[y * n + x] & 1) symbol.image.setPixel(x + kQrQuietZone, y + kQrQuietZone, 0xFF000000u);
  return symbol;
}

QImage qrSquare(const QrSymbol& symbol, int height) {
  if (symbol.image.isNull() || height < 1) return {};
  // Integer division keeps modules equal in size. With 21 modules and height 100: 100 / 29 = 3
  // pixels each, 87 drawn, offset 13 / 2 = 6, so the right and bottom edges get the odd pixel.
  const int module = height / minimumQrHeight(symbol.modules);
  if (module < 1) return {};
  QImage square(height, height, WorkSurface::kFormat);
  square.fill(0xFFFFFFFFu);
  const int drawn = symbol.image.width() * module;
  const int at = (height - drawn) / 2;
  QPainter painter(&square);
  painter.drawImage(QRect(at, at, drawn, drawn), symbol.image);  // whole multiples: no smoothing
  return square;
}

QrPictureResult MakeQrPicture(const QString& text, const QString& path, int height) {
  const QByteArray bytes = TextToUtf8(text);
  const QrSymbol symbol = encodeQrSymbol(bytes);
  if (symbol.problem != QrProblem::None) return failed(path, symbol.problem, problemMessage(symbol, bytes.size()));
  const QImage square = qrSquare(symbol, height);
  if (square.isNull())
    return failed(path, QrProblem::TooSmall,
                  QStringLiteral("图片高度%1像素放不下这个二维码：它连同四周的空白需要至少%2像素高，请加大图片高度或缩短文字")
                      .arg(height)
                      .arg(minimumQrHeight(symbol.modules)));
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || !square.save(&file, "BMP") || !file.commit())
    return failed(path, QrProblem::NotSaved, QStringLiteral("不能写入二维码图片文件 ") + path);
  return {};
}

int qrCaptionLines(const QrCaption& caption) {
  if (caption.text.isEmpty()) return 0;
  return std::clamp(caption.lineCount, 1, 2);
}

LoadResult LoadQrPicture(WorkSurface& surface, int requestedHeight, const QString& path, const QrCaption& caption) {
  // Loading into a separate surface leaves the caller's unchanged when the load fails.
  WorkSurface symbol;
  LoadResult result = LoadScaledPicture(symbol, requestedHeight, path);
  if (result.status != LoadStatus::Loaded) return result;
  const int c = qrCaptionLines(caption);
  // With one caption line and a symbol 100 rows high, the surface has 132 rows and the symbol
  // starts at row 24, which leaves 8 rows below it.
  surface.resize(symbol.width(), qrPictureHeight(symbol.height(), c));
  if (c > 0) DrawTextLines(surface, caption.text, caption.fontName, std::max(1, caption.size), 2, 2, false);
  if (!surface.image().isNull()) {
    QPainter painter(&surface.image());
    painter.drawImage(0, qrSymbolTop(c), symbol.image());
  }
  result.drawnSize = QSize(surface.width(), surface.height());
  return result;
}

}  // namespace caption
