// The port map file (PORTMAP.TXT) as any text, read through the settings files as the station
// reads it. Every entry it sets must be a device of one of the lines, the malformed lines must
// be lines of the file, and every selector entry must still map to a device name.

#include "fuzz_support.h"
#include "link/port_map.h"

CAPTION_FUZZ_CORE_APP()

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace caption;
  const QByteArray input = fuzz::bytesOf(data, size);

  // Straight from the bytes (as Latin-1 and as UTF-8), and through the GBK file reader.
  const PortMap latin = parsePortMap(QString::fromLatin1(input));
  (void)parsePortMap(QString::fromUtf8(input));
  fuzz::StationRig rig;
  rig.put(QStringLiteral("portmap.txt"), input);
  const QString text = rig.files.ReadSaveFile(QString::fromLatin1(kPortMapSaveName));
  const PortMap map = parsePortMap(text);

  const qsizetype lines = text.count(QLatin1Char('\n')) + text.count(QLatin1Char('\r')) + 1;
  for (const int line : map.malformedLines)
    if (line < 1 || line > lines) std::abort();
  for (int i = 1; i <= 12; ++i) {
    if (!map.overrides[static_cast<size_t>(i)].isEmpty() &&
        !text.contains(map.overrides[static_cast<size_t>(i)]))
      std::abort();
    const auto none = [](const QString&) { return false; };
    if (portDeviceFor(i, map, PortPlatform::Unix, none).isEmpty()) std::abort();
    if (portDeviceFor(i, latin, PortPlatform::Windows, none).isEmpty()) std::abort();
  }
  if (!portDeviceFor(0, map, PortPlatform::Unix, [](const QString&) { return true; }).isEmpty()) std::abort();
  return 0;
}
