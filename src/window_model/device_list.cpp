#include "window_model/device_list.h"

#include <QFile>
#include <QSet>

#include "protocol/gbk.h"

namespace caption {

namespace {

const QString kDataFile = QStringLiteral("data.txt");
const QString kFlagsFile = QStringLiteral("Lv1Checked.TXT");

bool allDigits(const QString& text) {
  for (const QChar c : text)
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
  return true;
}

// A description as one line: each line break becomes a blank.
QString singleLine(QString text) {
  text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
  text.replace(QLatin1Char('\r'), QLatin1Char(' '));
  text.replace(QLatin1Char('\n'), QLatin1Char(' '));
  return text;
}

// The text of data.txt, or nothing when it is missing or cannot be opened. Of a file larger
// than the settings limit only the whole lines within the limit are taken (a GBK trail byte is
// never CR or LF, so cutting after a line end never splits a character).
std::optional<QString> readDataFile(const SaveFiles& files) {
  QFile file(SaveFiles::matchName(files.programDir(), kDataFile));
  if (!file.exists() || !file.open(QIODevice::ReadOnly)) return std::nullopt;
  QByteArray bytes = file.read(std::min(file.size(), SaveFiles::kMaxFileBytes));  // not 4 MiB per read
  if (!file.atEnd()) {
    const qsizetype cut = std::max(bytes.lastIndexOf('\n'), bytes.lastIndexOf('\r'));
    bytes.truncate(cut + 1);
  }
  return fromGbk(bytes);
}

// The checks "添加" and "修改" share on `Text8(0)`: cut to 3 characters, digits only, at most
// 254. Messages have the title "错误" and no icon.
bool acceptCodeBox(Context& ctx) {
  QString& code = ctx.station.Text8_0;
  if (code.size() > 3) code.truncate(3);
  if (code.isEmpty() || !allDigits(code)) {
    tell(ctx.op, Icon::None, QStringLiteral("错误"), QStringLiteral("地址码必须是数字"));
    return false;
  }
  if (code.toInt() > 254) {
    tell(ctx.op, Icon::None, QStringLiteral("错误"), QStringLiteral("地址码不能大于254"));
    return false;
  }
  return true;
}

// The description box made single-line and cut: longer than `keep` characters, it keeps its
// first `cutTo`. The box shows the result.
QString takeDescription(Station& st, qsizetype keep, qsizetype cutTo) {
  QString text = singleLine(st.Text8_1);
  if (text.size() > keep) text.truncate(cutTo);
  st.Text8_1 = text;
  return text;
}

bool hasSelection(const Station& st) {
  return st.listSelection >= 0 && st.listSelection < st.ListView1.size();
}

// After every change of the rows both files are rewritten, so the positional flags on disk
// always belong to the rows on disk.
void saveRows(Context& ctx) {
  SaveDeviceList(ctx);
  SaveCheckedFlags(ctx);
}

}  // namespace

bool isDeviceCode(const QString& code) {
  return !code.isEmpty() && code.size() <= 3 && allDigits(code) && code.toInt() <= 254;
}

QString loadedCaption(qsizetype n) {
  return QStringLiteral("设备地址队列 -- 共有%1条设备地址记录").arg(n);
}
QString addedCaption(qsizetype n) { return QStringLiteral("设备地址队列 -- 共有%1条记录").arg(n); }
QString modifiedCaption(qsizetype n) { return QStringLiteral("共有%1条记录").arg(n); }

QString deviceListFileText(const QList<DeviceRow>& rows) {
  QString text;
  for (const DeviceRow& row : rows)
    text += singleLine(row.address) + QStringLiteral("\r\n") + singleLine(row.description) +
            QStringLiteral("\r\n");
  return text;
}

QList<DeviceRow> parseDeviceList(const QString& dataText, const QString& flags) {
  const QStringList lines = splitLines(dataText);
  QList<DeviceRow> rows;
  QSet<QString> seen;
  for (qsizetype i = 0; i < lines.size(); i += 2) {
    const QString& code = lines[i];
    if (!isDeviceCode(code) || seen.contains(code)) continue;
    seen.insert(code);
    const qsizetype pair = i / 2;
    const bool checked = pair < flags.size() && flags[pair] == QLatin1Char('1');
    rows.append(DeviceRow{code, i + 1 < lines.size() ? lines[i + 1] : QString(), checked});
  }
  return rows;
}

void loadDeviceList(Context& ctx) {
  Station& st = ctx.station;
  st.ListView1.clear();
  st.listSelection = -1;
  const auto text = readDataFile(ctx.files);
  if (!text) return;
  const QString flags = ctx.files.readFirstLine(kFlagsFile).value_or(QString());
  st.ListView1 = parseDeviceList(*text, flags);
  st.Frame13Caption = loadedCaption(st.ListView1.size());
}

bool SaveDeviceList(Context& ctx) {
  return ctx.files.writeProgramText(kDataFile, deviceListFileText(ctx.station.ListView1));
}

QString CheckedFlagsText(const QList<DeviceRow>& rows) {
  QString flags;
  for (const DeviceRow& row : rows) flags += row.checked ? QLatin1Char('1') : QLatin1Char('0');
  return flags;
}

bool SaveCheckedFlags(Context& ctx) {
  return ctx.files.writeText(kFlagsFile, CheckedFlagsText(ctx.station.ListView1));
}

bool PD_ADD(Context& ctx, const QString& code, bool modifying) {
  Station& st = ctx.station;
  for (qsizetype i = 0; i < st.ListView1.size(); ++i) {
    if (st.ListView1[i].address != code) continue;
    if (modifying && i == st.listSelection) continue;
    tell(ctx.op, Icon::None, QString(), QStringLiteral("地址码已存在，不能重复！"));
    st.listSelection = static_cast<int>(i);
    return true;
  }
  return false;
}

bool addDevice(Context& ctx) {
  Station& st = ctx.station;
  if (!acceptCodeBox(ctx)) return false;
  if (PD_ADD(ctx, st.Text8_0, false)) return false;
  const QString description = takeDescription(st, 33, 30);
  st.ListView1.append(DeviceRow{st.Text8_0, description, false});
  saveRows(ctx);
  st.Frame13Caption = addedCaption(st.ListView1.size());
  return true;
}

bool modifyDevice(Context& ctx) {
  Station& st = ctx.station;
  if (!hasSelection(st)) return false;
  if (!acceptCodeBox(ctx)) return false;
  if (PD_ADD(ctx, st.Text8_0, true)) return false;
  const QString description = takeDescription(st, 60, 60);
  DeviceRow& row = st.ListView1[st.listSelection];
  row.address = st.Text8_0;
  row.description = description;
  saveRows(ctx);
  st.Frame13Caption = modifiedCaption(st.ListView1.size());
  return true;
}

bool deleteDevice(Context& ctx) {
  Station& st = ctx.station;
  if (st.ListView1.isEmpty() || !hasSelection(st)) return false;
  const Message question{Icon::Question, QString(),
                         QStringLiteral("真的要删除地址为 ") + st.ListView1[st.listSelection].address +
                             QStringLiteral(" 的记录吗？"),
                         Buttons::YesNo, Answer::No};
  if (ctx.op.ask(question) != Answer::Yes) return false;
  st.ListView1.removeAt(st.listSelection);
  st.listSelection = -1;
  saveRows(ctx);
  st.Frame13Caption = addedCaption(st.ListView1.size());
  return true;
}

void selectRow(Context& ctx, int index) {
  Station& st = ctx.station;
  if (index < 0 || index >= st.ListView1.size()) return;
  st.listSelection = index;
  st.Text8_0 = st.ListView1[index].address;
  st.Text8_1 = st.ListView1[index].description;
}

void toggleCheck(Context& ctx, int index, bool checked) {
  Station& st = ctx.station;
  if (index < 0 || index >= st.ListView1.size()) return;
  st.ListView1[index].checked = checked;
  SaveCheckedFlags(ctx);
}

void chooseAddressMode(Context& ctx, int index) {
  if (index < 0 || index > 2) return;
  Station& st = ctx.station;
  st.Option2 = static_cast<AddressMode>(index);
  ctx.files.WriteSaveFile(QStringLiteral("Gb_Dl_Dz"), QString::number(index));
  const bool verifiable = st.Option2 != AddressMode::Broadcast;
  st.Check1 = verifiable;
  st.Check1Visible = verifiable;
}

}  // namespace caption
