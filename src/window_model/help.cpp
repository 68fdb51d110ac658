/*
 * Chooses a help file and title from the station's state, and separately reads such a file as
 * display text.
 */
#include "window_model/help.h"


namespace caption {

namespace {
const QString kTitle = QStringLiteral("使用帮助---");
}

HelpRequest mainHelp(const Station& station) {
  // The scroll topic wins over whatever send mode is set.
  if (station.HelpTopic == 1) return {QStringLiteral("edit_gdcs_readme.txt"), kTitle + QStringLiteral("设置滚动参数")};
  const int mode = station.SendMode();
  const QString title = kTitle + sendModeNames().value(mode);
  // Modes up to 1 share one file, 2 and 3 the next, and higher ones the last.
  if (mode <= 1) return {QStringLiteral("gd_nzzk_readme.txt"), title};
  if (mode <= 3) return {QStringLiteral("jz_nzzk_readme.txt"), title};
  return {QStringLiteral("edit_jztw_readme.txt"), title};
}

HelpRequest deviceListHelp() { return {QStringLiteral("edit_addr_readme.txt"), kTitle + QStringLiteral("编辑设备地址")}; }

HelpRequest otherFunctionsHelp() { return {QStringLiteral("other_readme.txt"), kTitle + QStringLiteral("其他功能")}; }

QString ReadHelpFile(const SaveFiles& files, const QString& file) {
  const QString folder = SaveFiles::matchName(files.programDir(), QStringLiteral("help"));
  const auto text = SaveFiles::readPath(SaveFiles::matchName(folder, file));
  // The notice comes back as ordinary text, so a caller cannot tell it from a file's contents.
  if (!text) return QStringLiteral("帮助文件未找到");
  return splitLines(*text).join(QStringLiteral("\r\n"));
}

}  // namespace caption
