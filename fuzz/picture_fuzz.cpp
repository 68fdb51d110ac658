// Picture files of any content: the header inspection, `LoadScaledPicture` from a file holding
// the input, and the packing of the loaded surface into the device bitmap. A loaded picture must
// fit the drawn size rules, and the packed bitmap must have the size and check byte it states.

#include "fuzz_support.h"
#include "picture/device_bitmap.h"
#include "picture/picture_file.h"

#include <QGuiApplication>

namespace {

QTemporaryDir* folder = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  caption::fuzz::startQt<QGuiApplication>();
  folder = new QTemporaryDir;
  if (!folder->isValid()) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace caption;
  const QByteArray input = fuzz::bytesOf(data, size);
  const PictureFileFacts facts = inspectPictureFile(input);
  (void)facts;

  const QString path = folder->filePath(QStringLiteral("picture"));
  {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(input) != input.size()) std::abort();
  }
  const int requestedHeight = 1 + static_cast<int>(size % 600);
  WorkSurface surface;
  const LoadResult result = LoadScaledPicture(surface, requestedHeight, path);
  if (result.status != LoadStatus::Loaded) {
    if (loadMessage(result).isEmpty() || surface.width() != 0) std::abort();
    return 0;
  }
  const QSize drawn = result.drawnSize;
  if (surface.width() != drawn.width() || surface.height() != drawn.height()) std::abort();
  if (drawn.width() < 1 || drawn.width() > kMaxDrawnWidth) std::abort();
  if (drawn.height() < 1 || drawn.height() > std::min(requestedHeight, result.fileSize.height()))
    std::abort();

  for (const qint64 threshold : {kTextThreshold, pictureThreshold(0.0), pictureThreshold(-650.0)}) {
    const DeviceBitmap bitmap = PackDeviceBitmap(surface.image(), threshold);
    if (bitmap.width != stretchedWidth(surface.width()) || bitmap.height != surface.height()) std::abort();
    if (bitmap.rows.size() != qsizetype{bitmap.height} * bitmap.bytesPerRow()) std::abort();
    quint8 check = 0;
    for (const char b : bitmap.rows) check ^= static_cast<quint8>(b);
    if (check != bitmap.check || bitmap.packed().size() != bitmap.rows.size() + 1) std::abort();
  }
  (void)checkDeviceLimits(surface.width(), surface.height());
  return 0;
}
