// captionctl commands for static texts in the devices' built-in fonts and for the scroll
// parameters. Each reads the savefiles of the program directory as the window would (the
// layout file of the static mode, GDCS.txt), so an option that is not given keeps the saved
// value, or the window's initial value when nothing is saved.
#include "tools/cli_commands.h"

#include "window_model/picture_panel.h"
#include "window_model/static_params.h"
#include "window_sends/scroll_params.h"
#include "text/static_send.h"

namespace caption {

namespace {

// (Functions, not constants: the texts are translated once the program has chosen its language.)
QString layoutDefault() {
  return Cli::tr("Default: the value saved in savefiles/jz_zkda_cs.txt (jz_zkxia_cs.txt with --small), else %1.");
}
QString gdcsDefault() { return Cli::tr("Default: the value saved in savefiles/GDCS.txt, else %1."); }

// A line feed typed on the command line stands for the editor's CR LF.
QString editorLines(const QString& text) {
  QString t = text;
  t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  t.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
  return t;
}

// "0 ⒈字符最亮, 1 ⒉字符较亮, ...": a selector's entries with their indexes.
QString indexed(const QStringList& entries) {
  QStringList items;
  for (qsizetype i = 0; i < entries.size(); ++i) items.append(QStringLiteral("%1 %2").arg(i).arg(entries[i]));
  return items.join(QStringLiteral(", "));
}

// An index option's text: what it sets, its entries, and its default with the entry's text.
QString indexHelp(const QString& what, const QStringList& entries, const QString& defaultText, int initial) {
  return Cli::tr("%1, an index of: %2. ").arg(what, indexed(entries)) +
         defaultText.arg(QStringLiteral("%1 (%2)").arg(initial).arg(entries.value(initial)));
}

void staticOptions(QCommandLineParser& p) {
  const Station initial;
  p.addOption({QStringLiteral("small"), Cli::tr("Small built-in font (send mode 3, 24 characters a line); "
                                                "the default is the big font (mode 2, 16 a line).")});
  p.addOption({QStringLiteral("spacing"),
               Cli::tr("Line spacing in scan lines, 0..16. ") + layoutDefault().arg(initial.Combo5),
               QStringLiteral("N")});
  p.addOption({QStringLiteral("x"), Cli::tr("Horizontal offset 0..860. ") + layoutDefault().arg(initial.Text4),
               QStringLiteral("N")});
  p.addOption({QStringLiteral("y"), Cli::tr("Vertical position 0..620. ") + layoutDefault().arg(initial.Text21),
               QStringLiteral("N")});
  p.addOption({QStringLiteral("brightness"),
               indexHelp(Cli::tr("Brightness"), brightnessEntries(), layoutDefault(), initial.Combo26),
               QStringLiteral("I")});
  p.addOption({QStringLiteral("background"),
               indexHelp(Cli::tr("Background"), backgroundEntries(), layoutDefault(), initial.Combo21),
               QStringLiteral("I")});
  p.addOption({QStringLiteral("power-on"),
               Cli::tr("Also keep the text as the devices' power-on static text (\"保存为开机\").")});
  p.addOption({QStringLiteral("close-after"),
               Cli::tr("Seconds 0..60000 after which the devices close the text. Default: 0, kept."),
               QStringLiteral("SECONDS")});
  p.addPositionalArgument(QStringLiteral("TEXT"),
                          Cli::tr("The text; a line feed stands for a line break. The layout row is saved "
                                  "to the mode's layout file after the send."));
}

int runStatic(CliSession& s, const QCommandLineParser& p) {
  const QStringList args = p.positionalArguments();
  if (args.size() != 1) throw UsageError{Cli::tr("static takes exactly one TEXT argument")};
  const bool small = p.isSet(QStringLiteral("small"));
  const int mode = small ? 3 : 2;
  // An option not given keeps the mode's layout file, as the switch to the mode reads it.
  StaticLayoutRow row = openedStaticLayout(s.op, s.files, mode);
  row.spacing = intOption(p, QStringLiteral("spacing"), 0, 16, row.spacing);
  row.x = intOption(p, QStringLiteral("x"), 0, 860, row.x);
  row.y = intOption(p, QStringLiteral("y"), 0, 620, row.y);
  row.brightness = intOption(p, QStringLiteral("brightness"), 0, 4, row.brightness);
  row.background = intOption(p, QStringLiteral("background"), 0, 7, row.background);

  StaticTextRequest request;
  request.delivery = s.delivery;
  request.text = editorLines(args[0]);
  request.smallFont = small;
  request.powerOn = p.isSet(QStringLiteral("power-on"));
  request.layout = StaticTextLayout{row.spacing, static_cast<quint16>(row.x), static_cast<quint16>(row.y),
                                    StyleByte(static_cast<quint8>(row.brightness), static_cast<quint8>(row.background))};
  request.autoCloseSeconds = static_cast<quint16>(intOption(p, QStringLiteral("close-after"), 0, 60000, 0));
  const Result result = SendStaticMessage(s.ctx, request);
  if (result.written) writeStaticLayout(s.files, mode, row);  // the row is kept once the text went out
  return exitStatus(result);
}

// The option of selector `Combo7(i)`, and whether its help lists the entries.
struct SelectorOption {
  const char* name;
  int selector;
  const char* what;
  bool listEntries;
};
const SelectorOption kSelectorOptions[] = {
    {"count", 0, QT_TRANSLATE_NOOP("Cli", "Scroll count (\"滚动次数\")"), true},
    {"brightness", 1, QT_TRANSLATE_NOOP("Cli", "Character brightness (\"字符亮度\")"), true},
    {"background", 2, QT_TRANSLATE_NOOP("Cli", "Background bar effect (\"背景条效果\")"), true},
    {"bar-above", 3, QT_TRANSLATE_NOOP("Cli", "Background bar height above the text (\"背景条上部高度\")"), false},
    {"bar-below", 4, QT_TRANSLATE_NOOP("Cli", "Background bar height below the text (\"背景条下部高度\")"), false},
    {"speed", 5, QT_TRANSLATE_NOOP("Cli", "Scroll speed (\"滚动速度\")"), true},
    {"x", 6, QT_TRANSLATE_NOOP("Cli", "Horizontal offset (\"水平偏移\")"), false},
    {"video", 7, QT_TRANSLATE_NOOP("Cli", "Video source (\"视频选择\", not shown in the window)"), true},
    {"no-video", 8, QT_TRANSLATE_NOOP("Cli", "Without video input switch to (\"无视频输入自动切换为\", not shown in the window)"), true},
};

void scrollParamsOptions(QCommandLineParser& p) {
  const Station initial;
  for (const SelectorOption& o : kSelectorOptions) {
    const QStringList entries = scrollParamEntries(o.selector);
    const int fallback = kScrollParamDefaults.at(static_cast<size_t>(o.selector));
    const QString what = Cli::tr(o.what);
    const QString help = o.listEntries
                             ? indexHelp(what, entries, gdcsDefault(), fallback)
                             : QStringLiteral("%1, 0..%2. ").arg(what).arg(entries.size() - 1) + gdcsDefault().arg(fallback);
    p.addOption({QString::fromLatin1(o.name), help, QStringLiteral("I")});
    if (o.selector == 0)  // the vertical position follows the count, as in the panel
      p.addOption({QStringLiteral("y"),
                   Cli::tr("Vertical position (\"滚动垂直位置\"), 0..590. ") + gdcsDefault().arg(initial.Text16),
                   QStringLiteral("N")});
  }
  p.addOption({QStringLiteral("pause"),
               Cli::tr("Pause between scroll cycles (\"循环间歇时间(秒)\"), seconds 0..60000. Not saved. "
                       "Default: %1.")
                   .arg(initial.Text17),
               QStringLiteral("SECONDS")});
  p.addOption({QStringLiteral("no-save"),
               Cli::tr("Send without saving the values to savefiles/GDCS.txt (\"保存\" cleared).")});
}

// The block value `Combo7(selector)` gives.
quint8& selectorField(ScrollParams& params, int selector) {
  switch (selector) {
    case 0: return params.scrollCount;
    case 1: return params.brightness;
    case 2: return params.barEffect;
    case 3: return params.barAbove;
    case 4: return params.barBelow;
    case 5: return params.speed;
    case 6: return params.horizontalOffset;
    case 7: return params.videoSource;
    default: return params.noVideoSwitch;
  }
}

int runScrollParams(CliSession& s, const QCommandLineParser& p) {
  if (!p.positionalArguments().isEmpty()) throw UsageError{Cli::tr("scroll-params takes no argument")};
  // An option not given keeps what the panel opens with: GDCS.txt, else the initial values.
  ScrollParamsRequest request{s.delivery, openedScrollParams(s.op, s.files)};
  ScrollParams& params = request.params;
  for (const SelectorOption& o : kSelectorOptions) {
    quint8& value = selectorField(params, o.selector);
    const int last = static_cast<int>(scrollParamEntries(o.selector).size()) - 1;
    value = static_cast<quint8>(intOption(p, QString::fromLatin1(o.name), 0, last, value));
  }
  params.verticalPosition = static_cast<quint16>(intOption(p, QStringLiteral("y"), 0, 590, params.verticalPosition));
  params.pauseSeconds = static_cast<quint16>(intOption(p, QStringLiteral("pause"), 0, 60000, params.pauseSeconds));
  params.save = !p.isSet(QStringLiteral("no-save"));
  return exitStatus(SendAndSaveScrollParams(s.ctx, s.files, request));
}

}  // namespace

QList<CliCommand> staticCommands() {
  return {
      CliCommand{QStringLiteral("static"),
                 QStringLiteral("[--small] [--spacing N] [--x N] [--y N] [--brightness I] [--background I] "
                                "[--power-on] [--close-after SECONDS] TEXT"),
                 Cli::tr("Send a static text in the devices' built-in font."), true, staticOptions, runStatic},
      CliCommand{QStringLiteral("scroll-params"),
                 QStringLiteral("[--count I] [--y N] [--brightness I] [--background I] [--bar-above N] "
                                "[--bar-below N] [--speed I] [--x I] [--video I] [--no-video I] [--pause SECONDS] "
                                "[--no-save]"),
                 Cli::tr("Set the devices' scroll parameters (\"设置\" of \"滚动参数设置\")."), true,
                 scrollParamsOptions, runScrollParams},
  };
}

}  // namespace caption
