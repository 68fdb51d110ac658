/*
 * Loads a file at the requested height, tests the limits and packs the bitmap, stopping with a
 * message at the first step that fails; a bitmap can then be written out as PBM.
 */
#include "picture/picture_convert.h"

#include "picture/picture_file.h"

namespace caption {

Conversion convertPictureFile(const QString& path, int requestedHeight, qint64 threshold) {
  WorkSurface surface;
  const LoadResult loaded = LoadScaledPicture(surface, requestedHeight, path);
  if (loaded.status != LoadStatus::Loaded) return {loadMessage(loaded), false, {}};
  // Rounding the width up later cannot break the width limit, since 896 is itself a multiple of
  // 16.
  const LimitProblem problem = checkDeviceLimits(surface.width(), surface.height());
  if (problem != LimitProblem::None) return {limitMessage(problem, LimitMessages::Picture), true, {}};
  return {QString(), false, PackDeviceBitmap(surface.image(), threshold)};
}

QByteArray pbmOf(const DeviceBitmap& bitmap) {
  QByteArray out = "P4\n" + QByteArray::number(bitmap.width) + ' ' + QByteArray::number(bitmap.height) + '\n';
  out += bitmap.rows;
  return out;
}

}  // namespace caption
