/*
 * Keeps the picture panel and the static-text row in small text files where a value is known only
 * by its line number. SavePictureParams lists the fields in a fixed order and LoadPictureParams
 * runs a table of steps in that same order, so a field added, removed or moved in one must change
 * in the other too. Each step writes straight into the panel, which is why a bad line leaves the
 * fields before it changed and those after it untouched.
 */
#include "window_model/picture_params.h"

#include "window_model/picture_panel.h"
#include "window_model/validation.h"

namespace caption {

namespace {

QString joined(const QStringList& lines) { return lines.join(QStringLiteral("\r\n")); }

// A list index read from a settings line: a whole decimal number in -1..count-1.
std::optional<int> listIndex(const QString& line, qsizetype count) {
  // toInt returns 0 on failure, so `ok` has to be tested: "abc" would otherwise select entry 0.
  // With a count of 8, "-1" and "7" pass and "8" does not; an empty list admits only -1.
  bool ok = false;
  const int value = line.trimmed().toInt(&ok);
  if (!ok || value < -1 || value >= count) return std::nullopt;
  return value;
}

}  // namespace

void setPictureEditorText(Station& station, const QString& text) {
  station.RichTextBox4 = text;
  station.Text13 = text;
}

bool SavePictureParams(Context& ctx) {
  const PicturePanel& p = ctx.station.Frame12;
  // An empty text still takes up its line, so the values after it keep their places. The last
  // value is a number, so splitLines finds no empty last line to drop.
  const QStringList lines{p.Text12,
                          QString::number(p.Combo4),
                          QString::number(p.Combo16),
                          QString::number(p.Combo15),
                          QString::number(p.Combo17),
                          QString::number(p.Check4 ? 1 : 0),
                          p.Text22,
                          p.Text9,
                          QString::number(p.Combo13),
                          p.Text23,
                          QString::number(p.Combo27)};
  return ctx.files.writeText(QStringLiteral("jz_pic_cs.txt"), joined(lines));
}

bool SaveTextLayoutParams(Context& ctx) {
  const Station& st = ctx.station;
  const QStringList lines{QString::number(st.Combo5), st.Text4, st.Text21, QString::number(st.Combo26),
                          QString::number(st.Combo21)};
  return ctx.files.writeText(QStringLiteral("jz_char_cs.txt"), joined(lines));
}

void LoadPictureParams(Context& ctx) {
  const auto text = ctx.files.readText(QStringLiteral("jz_pic_cs.txt"));
  if (!text) return;
  const QStringList lines = splitLines(*text);
  PicturePanel& p = ctx.station.Frame12;

  // One step per line, in file order; a step that returns false ends the loading.
  const auto setText = [&](QString& field, Box box) {
    // The step outlives this call, so `box` is copied; `field` refers on to the panel's own
    // member.
    return [&field, box, &ctx](const QString& line) {
      field = line;
      // The check works on the field itself and may replace the text just stored. Its outcome does
      // not end the loading.
      validateBox(ctx.op, box, field);
      return true;
    };
  };
  const auto setIndex = [](int& field, qsizetype count) {
    return [&field, count](const QString& line) {
      const auto index = listIndex(line, count);
      if (index) field = *index;
      return index.has_value();
    };
  };
  // Combo16 is bounded by the list the panel holds now, so Combo16List must be filled before
  // loading: while it is empty, any index but -1 stops here and Check4 and the later fields keep
  // their values.
  const std::function<bool(const QString&)> steps[] = {
      setText(p.Text12, Box::Text12),
      setIndex(p.Combo4, lineSpacingEntries().size()),
      setIndex(p.Combo16, p.Combo16List.size()),
      setIndex(p.Combo15, verticalAdjustEntries().size()),
      setIndex(p.Combo17, extraRowEntries().size()),
      [&p](const QString& line) {
        const QString v = line.trimmed();
        if (v != QStringLiteral("0") && v != QStringLiteral("1")) return false;
        p.Check4 = v == QStringLiteral("1");
        return true;
      },
      setText(p.Text22, Box::Text22),
      setText(p.Text9, Box::Text9),
      setIndex(p.Combo13, backgroundEntries().size()),
      setText(p.Text23, Box::Text23),
      setIndex(p.Combo27, brightnessEntries().size()),
  };
  qsizetype i = 0;
  for (const auto& step : steps) {
    // The length is tested first because a short file runs out of lines before the steps do;
    // surplus lines are ignored.
    if (i >= lines.size() || !step(lines[i])) return;
    ++i;
  }
}

}  // namespace caption
