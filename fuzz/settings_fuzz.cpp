// The settings files read at start-up and by the panels, all from one input: the input is cut at
// each 0x00 byte and the k-th part becomes the k-th file of kFiles (fewer parts: the later files
// are missing). Then start-up restores the station from them, and the panels read theirs.

#include "fuzz_support.h"
#include "window_model/picture_params.h"
#include "window_model/send_mode.h"
#include "window_model/startup.h"
#include "window_model/static_params.h"
#include "window_model/scroll_params_panel.h"

namespace {

struct SettingsFile {
  const char* name;
  bool programDir;
};

// The files in input order; names in the case the station does not write them, as the lookup
// ignores letter case.
constexpr SettingsFile kFiles[] = {
    {"COM.TXT", false},          {"BTL.TXT", false},         {"end_fs_mode.txt", false},
    {"Gb_Dl_Dz.txt", false},     {"GDCS.txt", false},        {"jz_pic_cs.txt", false},
    {"jz_zkda_cs.txt", false},   {"jz_zkxia_cs.txt", false}, {"Lv1Checked.TXT", false},
    {"data.txt", true},          {"Fszk_Gdd.TXT", false},    {"fszk_gdx.txt", false},
    {"FSZK_JZD.TXT", false},     {"Fszk_jzx.TXT", false},    {"pic_char.TXT", false},
    {"SoFtwareName.TXT", true},  {"KjSelect.txt", false},
};

// A text read from a settings file and written back whole reads back the same (texts holding
// U+FFFD, the mark of bytes that were no GBK character, cannot be written back as they were).
void checkRoundTrip(const caption::SaveFiles& files, const char* name) {
  const QString fileName = QString::fromLatin1(name);
  const auto text = files.readText(fileName);
  if (!text || text->contains(QChar(0xFFFD))) return;
  if (!files.writeText(fileName, *text)) std::abort();
  const auto again = files.readText(fileName);
  if (!again || *again != *text) std::abort();
  const auto first = files.readFirstLine(fileName);
  const QStringList lines = caption::splitLines(*text);
  if (!first || *first != (lines.isEmpty() ? QString() : lines.first())) std::abort();
}

}  // namespace

CAPTION_FUZZ_CORE_APP()

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace caption;
  fuzz::StationRig rig;
  const QList<QByteArray> parts = fuzz::splitAt(fuzz::bytesOf(data, size), '\0');
  for (qsizetype i = 0; i < parts.size() && i < qsizetype{std::size(kFiles)}; ++i)
    rig.put(QString::fromLatin1(kFiles[i].name), parts[i], kFiles[i].programDir);

  for (qsizetype i = 0; i < parts.size() && i < qsizetype{std::size(kFiles)}; ++i)
    if (!kFiles[i].programDir) checkRoundTrip(rig.files, kFiles[i].name);

  restoreSettings(rig.ctx);
  restoreAddressMode(rig.ctx);
  restoreSendMode(rig.ctx);
  LoadPictureParams(rig.ctx);
  LoadStaticParams(rig.ctx, 2);
  LoadStaticParams(rig.ctx, 3);
  OpenScrollParams(rig.ctx);
  for (int mode = 0; mode < 4; ++mode) (void)rig.files.ReadSaveFile(draftFileName(mode));
  // What start-up restored must survive the round trip through the files it writes back.
  saveAtShutdown(rig.ctx);
  restoreSettings(rig.ctx);
  return 0;
}
