// The device list files: the input up to the first 0x00 byte is data.txt, the rest (when there
// is a 0x00) is Lv1Checked.TXT. The list loaded at start must hold only valid, unique codes, and
// writing it back and loading again must give the same rows.

#include "fuzz_support.h"
#include "window_model/device_list.h"

#include <QSet>

CAPTION_FUZZ_CORE_APP()

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace caption;
  fuzz::StationRig rig;
  const QByteArray input = fuzz::bytesOf(data, size);
  const qsizetype cut = input.indexOf('\0');
  rig.put(QStringLiteral("data.txt"), cut < 0 ? input : input.left(cut), true);
  if (cut >= 0) rig.put(QStringLiteral("Lv1Checked.TXT"), input.mid(cut + 1));

  loadDeviceList(rig.ctx);
  const QList<DeviceRow> rows = rig.station.ListView1;
  QSet<QString> codes;
  bool lossy = false;
  for (const DeviceRow& row : rows) {
    if (!isDeviceCode(row.address) || codes.contains(row.address)) std::abort();
    codes.insert(row.address);
    lossy = lossy || row.description.contains(QChar(0xFFFD));
  }
  if (rig.station.listSelection != -1) std::abort();

  if (lossy) return 0;  // bytes that were no GBK character cannot be written back as they were
  if (!SaveDeviceList(rig.ctx) || !SaveCheckedFlags(rig.ctx)) std::abort();
  loadDeviceList(rig.ctx);
  if (rig.station.ListView1 != rows) std::abort();
  return 0;
}
