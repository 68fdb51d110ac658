#include "picture/jpeg_reduced.h"

#include <QFile>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <memory>

extern "C" {
#include <jpeglib.h>
}

namespace caption {

namespace {

struct Failure {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

extern "C" void onJpegError(j_common_ptr info) {
  std::longjmp(reinterpret_cast<Failure*>(info->err)->jump, 1);
}
// Warnings (a file that ends early, corrupt data the decoder steps over) are not printed: the
// picture is still read, as it always was.
extern "C" void onJpegMessage(j_common_ptr) {}

// One open file and its decompressor; both released however the decoding ends.
struct Decoder {
  explicit Decoder(const QString& path) : file(std::fopen(QFile::encodeName(path).constData(), "rb")) {
    info.err = jpeg_std_error(&failure.manager);
    failure.manager.error_exit = onJpegError;
    failure.manager.output_message = onJpegMessage;
    if (file) std::setvbuf(file, nullptr, _IOFBF, 64 * 1024);
  }
  ~Decoder() {
    jpeg_destroy_decompress(&info);  // safe before creation: nothing is held yet
    if (file) std::fclose(file);
  }
  Decoder(const Decoder&) = delete;
  Decoder& operator=(const Decoder&) = delete;

  std::FILE* file;
  jpeg_decompress_struct info{};
  Failure failure{};
};

// Runs `steps`, which call libjpeg; false when libjpeg stopped at an error. `steps` must not
// hold objects with destructors across a libjpeg call: an error jumps straight back here.
template <class Steps>
bool guarded(Decoder& d, Steps&& steps) {
  if (setjmp(d.failure.jump)) return false;
  steps();
  return true;
}

bool startHeader(Decoder& d) {
  if (!d.file) return false;
  return guarded(d, [&] {
    jpeg_create_decompress(&d.info);
    jpeg_stdio_src(&d.info, d.file);
    jpeg_read_header(&d.info, TRUE);
  });
}

bool supportedLayout(const jpeg_decompress_struct& info) {
  switch (info.jpeg_color_space) {
    case JCS_GRAYSCALE: return info.num_components == 1;
    case JCS_YCbCr:
    case JCS_RGB: return info.num_components == 3;
    default: return false;
  }
}

}  // namespace

JpegHeader readJpegHeader(const QString& path) {
  Decoder d(path);
  JpegHeader header;
  if (!startHeader(d)) return header;
  header.size = QSize(static_cast<int>(d.info.image_width), static_cast<int>(d.info.image_height));
  header.supported = supportedLayout(d.info);
  return header;
}

JpegRead readJpegReduced(const QString& path, QSize target, QImage& picture) {
  Decoder d(path);
  if (!startHeader(d)) return JpegRead::Damaged;
  if (!supportedLayout(d.info)) return JpegRead::Unsupported;
  jpeg_decompress_struct& info = d.info;
  const QSize size(static_cast<int>(info.image_width), static_cast<int>(info.image_height));
  if (target != size) {
    // The smallest factor M/8 (M = 1..8) whose result still covers the target on both sides.
    const double f = std::min(double(size.width()) / target.width(), double(size.height()) / target.height());
    info.scale_num = static_cast<unsigned>(std::clamp(static_cast<int>(std::ceil(8 / f)), 1, 8));
    info.scale_denom = 8;
  }
  QImage decoded;
  const bool gray = info.num_components == 1;
  const bool read = guarded(d, [&] {
    jpeg_calc_output_dimensions(&info);
    decoded = QImage(static_cast<int>(info.output_width), static_cast<int>(info.output_height),
                     gray ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
    if (decoded.isNull()) return;
    jpeg_start_decompress(&info);
    JSAMPARRAY row = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                              info.output_width * 3, 1);
    while (info.output_scanline < info.output_height) {
      const int y = static_cast<int>(info.output_scanline);
      if (gray) {
        JSAMPROW line = decoded.scanLine(y);
        jpeg_read_scanlines(&info, &line, 1);
        continue;
      }
      jpeg_read_scanlines(&info, row, 1);
      const JSAMPLE* in = row[0];
      auto* out = reinterpret_cast<QRgb*>(decoded.scanLine(y));
      for (JDIMENSION x = 0; x < info.output_width; ++x, in += 3) out[x] = qRgb(in[0], in[1], in[2]);
    }
    jpeg_finish_decompress(&info);
  });
  if (!read || decoded.isNull()) return JpegRead::Damaged;
  if (decoded.size() != target)
    decoded = decoded.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  picture = std::move(decoded);
  return JpegRead::Decoded;
}

}  // namespace caption
