/*
 * Restores the settings of the last run from small text files and writes them back at shut-down.
 * An index file is accepted only when its first line is a whole number in range, otherwise a
 * default takes its place. `restoreSettings` clears the drafts and seeds the one of mode 0, so it
 * has to run before `restoreSendMode`, whose panel switch fills the editor from those drafts. At
 * shut-down `DraftSent` decides which drafts reach the disk.
 */
#include "window_model/startup.h"

#include "window_model/device_list.h"
#include "window_model/picture_params.h"
#include "window_model/port_selection.h"
#include "window_model/send_mode.h"
#include "window_model/static_params.h"

namespace caption {

namespace {

// The index on the first line of a one-value file, when it is a whole number in 0..max.
std::optional<int> indexIn(const SaveFiles& files, const QString& name, int max) {
  // A missing file, text such as "7.0" and a number above `max` all give `nullopt`, so callers
  // need a single fallback.
  const auto line = files.readFirstLine(name);
  if (!line) return std::nullopt;
  bool ok = false;
  const int value = line->trimmed().toInt(&ok);
  if (!ok || value < 0 || value > max) return std::nullopt;
  return value;
}

}  // namespace

QString welcomeText() { return QStringLiteral("欢迎使用多功能彩色滚动字幕机。"); }

QString windowTitleFrom(const SaveFiles& files) {
  const auto first = [&]() -> std::optional<QString> {
    const auto text = files.readProgramText(QStringLiteral("SoFtwareName.TXT"));
    if (!text) return std::nullopt;
    const QStringList lines = splitLines(*text);
    // An existing but empty file gives an empty title; only a file that cannot be read leads to
    // the built-in one.
    return lines.isEmpty() ? QString() : lines.first();
  }();
  return first ? *first : QStringLiteral("KV702视频字幕机信息发布程序PX-V1.0");
}

void restoreSettings(Context& ctx) {
  Station& st = ctx.station;
  st.windowTitle = windowTitleFrom(ctx.files);
  st.Text1 = QStringLiteral("0");
  st.EditorDraft = {};
  st.DraftSent = {};
  st.HelpTopic = 0;

  const QString draft = ctx.files.ReadSaveFile(QStringLiteral("Fszk_Gdd"));
  st.RichTextBox1 = draft.isEmpty() ? welcomeText() : draft;
  // With this slot filled, the later switch to mode 0 takes the draft and does not read the file
  // again. `DraftSent` stays false, so the welcome text alone is not saved at shut-down.
  st.EditorDraft[0] = st.RichTextBox1;

  ctx.files.ensureSavefiles();
  ctx.files.removeInterruptedWrites();
  loadDeviceList(ctx);

  const auto port = indexIn(ctx.files, QStringLiteral("COM.TXT"), 12);
  // A stored 0 is valid and keeps the port closed. A stored 13 is refused: the file is rewritten
  // as 1 and COM1 is selected below.
  if (!port) ctx.files.writeText(QStringLiteral("COM.TXT"), QStringLiteral("1"));
  const auto baud = indexIn(ctx.files, QStringLiteral("BTL.TXT"), 7);
  if (!baud) ctx.files.writeText(QStringLiteral("BTL.TXT"), QStringLiteral("7"));
  st.Combo2 = baud.value_or(7);
  const qint32 rate = baudRateOf(st.Combo2);
  // `rate` is captured by value because the posted function may run after this one has returned.
  ctx.line.post([rate](DeviceLink& link) { link.port().setBaudRate(rate); });
  // The splash shows: the port is named, not opened, and nothing is awaited.
  Task<int> named = SelectPort(ctx, port.value_or(1));
  (void)named;

  if (!ctx.files.exists(QStringLiteral("KjSelect.txt")))
    ctx.files.writeText(QStringLiteral("KjSelect.txt"), QStringLiteral("0"));
  st.Text1 = QStringLiteral("0");
}

void restoreAddressMode(Context& ctx) {
  chooseAddressMode(ctx, indexIn(ctx.files, QStringLiteral("Gb_Dl_Dz.txt"), 2).value_or(0));
}

int savedSendMode(Context& ctx) { return indexIn(ctx.files, QStringLiteral("end_fs_mode.txt"), 6).value_or(0); }

void restoreSendMode(Context& ctx) {
  // Must come first, since `ApplySendMode` reads the mode from `Combo8`.
  ctx.station.Combo8 = savedSendMode(ctx);
  ApplySendMode(ctx);
}

Task<void> testSavedPort(Context& ctx) {
  if (ctx.station.Combo1 < 1) co_return;
  // A missing port is deselected when the request comes back (onLine).
  Task<bool> probe = onLine(ctx, [](const SendContext& line) {
    if (!line.link.OpenLink()) return false;
    line.link.CloseLink();
    return true;
  });
  co_await probe;
}

void SaveTextDrafts(Context& ctx) {
  const Station& st = ctx.station;
  for (int mode = 0; mode < 4; ++mode) {
    // A draft that was edited but not sent in this run is skipped, so its file keeps the earlier
    // text.
    if (!st.DraftSent[static_cast<size_t>(mode)]) continue;
    ctx.files.WriteSaveFile(draftFileName(mode), st.EditorDraft[static_cast<size_t>(mode)]);
    SaveStaticParams(ctx, mode);  // modes 2 and 3: the layout row as it shows now
  }
}

void saveAtShutdown(Context& ctx) {
  SavePictureParams(ctx);
  SaveTextLayoutParams(ctx);
  ctx.files.writeText(QStringLiteral("end_fs_mode.txt"), QString::number(ctx.station.SendMode()));
  SaveTextDrafts(ctx);
  ctx.files.writeText(QStringLiteral("pic_char.txt"), ctx.station.RichTextBox4);
}

}  // namespace caption
