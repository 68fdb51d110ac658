#include "window_model/static_params.h"

#include "window_model/numbers.h"
#include "window_model/picture_panel.h"
#include "window_model/validation.h"

namespace caption {

namespace {

// At most this many lines of a layout file are looked at.
constexpr int kMaxLayoutLines = 11;

// The index on `line` when it is a whole number 0..count-1.
std::optional<int> indexOn(const QString& line, int count) {
  bool ok = false;
  const int value = line.trimmed().toInt(&ok);
  if (!ok || value < 0 || value >= count) return std::nullopt;
  return value;
}

// Fills a box from a non-empty `line`, checked as if typed: a refused text shows its message
// and leaves the box at its fallback text. An empty line leaves the box as it was.
void fillBoxFrom(Operator& op, const QString& line, Box box, QString& boxText) {
  QString text = line.trimmed();
  if (text.isEmpty()) return;
  validateBox(op, box, text);
  boxText = text;
}

}  // namespace

QString staticParamsFileName(int mode) {
  if (mode == 2) return QStringLiteral("jz_zkda_cs.txt");
  if (mode == 3) return QStringLiteral("jz_zkxia_cs.txt");
  return {};
}

QString staticParamsText(const Station& st) {
  const QString crlf = QStringLiteral("\r\n");
  return QString::number(st.Combo5) + crlf + st.Text4 + crlf + st.Text21 + crlf + QString::number(st.Combo26) +
         crlf + QString::number(st.Combo21) + crlf;
}

void SaveStaticParams(Context& ctx, int mode) {
  const QString name = staticParamsFileName(mode);
  if (name.isEmpty()) return;
  ctx.files.writeText(name, staticParamsText(ctx.station));
}

void LoadStaticParams(Context& ctx, int mode) { loadStaticRow(ctx.op, ctx.files, mode, ctx.station); }

void loadStaticRow(Operator& op, const SaveFiles& files, int mode, Station& st) {
  const QString name = staticParamsFileName(mode);
  if (name.isEmpty()) return;
  const auto text = files.readText(name);
  if (!text) return;
  const QStringList lines = splitLines(*text).mid(0, kMaxLayoutLines);
  if (const auto v = indexOn(lines.value(0), static_cast<int>(lineSpacingEntries().size()))) st.Combo5 = *v;
  fillBoxFrom(op, lines.value(1), Box::Text4, st.Text4);
  fillBoxFrom(op, lines.value(2), Box::Text21, st.Text21);
  if (const auto v = indexOn(lines.value(3), static_cast<int>(brightnessEntries().size()))) st.Combo26 = *v;
  if (const auto v = indexOn(lines.value(4), static_cast<int>(backgroundEntries().size()))) st.Combo21 = *v;
}

StaticLayoutRow openedStaticLayout(Operator& op, const SaveFiles& files, int mode) {
  Station row;  // the boxes as the window starts
  loadStaticRow(op, files, mode, row);
  return StaticLayoutRow{row.Combo5, static_cast<int>(boxValue(row.Text4, 860)), static_cast<int>(boxValue(row.Text21, 620)),
                         row.Combo26, row.Combo21};
}

bool writeStaticLayout(const SaveFiles& files, int mode, const StaticLayoutRow& row) {
  const QString name = staticParamsFileName(mode);
  if (name.isEmpty()) return false;
  const QString crlf = QStringLiteral("\r\n");
  QString text;
  for (const int value : {row.spacing, row.x, row.y, row.brightness, row.background}) text += QString::number(value) + crlf;
  return files.writeText(name, text);
}

}  // namespace caption
