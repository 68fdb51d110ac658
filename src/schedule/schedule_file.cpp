/*
 * Converts between schedule text and Entry lists, and moves that text to and from disk. Reading
 * has two stages: parseSchedule collects the raw values of one block, then entryOf converts and
 * checks them once the block is complete, so one key can depend on another whatever their order in
 * the file. A single problem leaves the result without entries. ScheduleFile::load decodes the
 * bytes and hands them to parseSchedule; save calls load first, so text that does not parse also
 * blocks writing. Writer and reader must agree on key names and escapes.
 */
#include "schedule/schedule_file.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringDecoder>
#include <variant>

#include "schedule/recurrence.h"

namespace caption::schedule {

namespace {

// Both lines start with '#', so parseSchedule skips them. A header line without it would be
// reported as content outside an entry.
const QString kHeader = QStringLiteral(
    "# 字幕机定时表 (UTF-8)。每个条目以 [entry] 开头，其后每行一个 \"字段 = 值\"。\n"
    "# 字段: name enabled priority start end rrule exdate tz kind text qr file addresses target verify retries\n");

// Keeps a value on one line of the file. The backslash has to be doubled as well: C:\new is
// written C:\\new, otherwise its \n would be read back as a line break.
QString escaped(const QString& v) {
  QString out;
  for (QChar c : v) {
    if (c == QLatin1Char('\\')) out += QStringLiteral("\\\\");
    else if (c == QLatin1Char('\n')) out += QStringLiteral("\\n");
    else if (c == QLatin1Char('\r')) out += QStringLiteral("\\r");
    else out += c;
  }
  return out;
}

// The reverse of escaped(). A lone backslash at the end, or one before a character other than n, r
// or backslash, gives std::nullopt instead of a guess.
std::optional<QString> unescaped(const QString& v) {
  QString out;
  for (qsizetype i = 0; i < v.size(); ++i) {
    if (v[i] != QLatin1Char('\\')) {
      out += v[i];
      continue;
    }
    if (i + 1 >= v.size()) return std::nullopt;
    const QChar n = v[++i];
    if (n == QLatin1Char('n')) out += QLatin1Char('\n');
    else if (n == QLatin1Char('r')) out += QLatin1Char('\r');
    else if (n == QLatin1Char('\\')) out += QLatin1Char('\\');
    else return std::nullopt;
  }
  return out;
}

// Seconds appear only when they are not zero: 07:30:00 becomes "07:30". timeFrom() reads both
// forms.
QString timeText(const QTime& t) {
  return t.toString(t.second() == 0 ? QStringLiteral("HH:mm") : QStringLiteral("HH:mm:ss"));
}

// The pattern checks only the shape, with a one-digit hour allowed; isValid() then checks the
// ranges. "7:30" passes, while "24:00" matches the pattern but is no valid time.
std::optional<QTime> timeFrom(const QString& s) {
  static const QRegularExpression re(QStringLiteral("^(\\d{1,2}):(\\d{2})(?::(\\d{2}))?$"));
  const auto m = re.match(s);
  if (!m.hasMatch()) return std::nullopt;
  const QTime t(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).isEmpty() ? 0 : m.captured(3).toInt());
  if (!t.isValid()) return std::nullopt;
  return t;
}

std::optional<QDate> dateFrom(const QString& s) {
  const QDate d = QDate::fromString(s, QStringLiteral("yyyy-MM-dd"));
  if (!d.isValid()) return std::nullopt;
  return d;
}

// "2026-12-14 07:30[:ss]"
std::optional<std::pair<QDate, QTime>> dateTimeFrom(const QString& s) {
  // simplified() reduces runs of blanks to one, so extra spaces between date and time do not add
  // empty parts.
  const QStringList parts = s.simplified().split(QLatin1Char(' '));
  if (parts.size() != 2) return std::nullopt;
  const auto d = dateFrom(parts[0]);
  const auto t = timeFrom(parts[1]);
  if (!d || !t) return std::nullopt;
  return std::make_pair(*d, *t);
}

// Accepts the exact lower-case words only; the callers trim the value first.
std::optional<bool> yesNo(const QString& s) {
  if (s == QLatin1String("yes")) return true;
  if (s == QLatin1String("no")) return false;
  return std::nullopt;
}

// Needs e.end to be set; formatSchedule() checks that before calling.
QString endText(const Entry& e) {
  if (e.end->days == 0) return timeText(e.end->time);
  return QStringLiteral("+%1 %2").arg(e.end->days).arg(timeText(e.end->time));
}

// The end of a window from its text and the start it belongs to.
std::optional<WindowEnd> endFrom(const QString& s, const QDate& startDate, const QTime& startTime) {
  const QString v = s.simplified();
  // A bare time is the next such time strictly after the start. With a start of 22:00, "23:00"
  // gives 0 days and "06:00" gives 1; an end equal to the start also gives 1, a full day.
  if (const auto t = timeFrom(v)) return WindowEnd{*t > startTime ? 0 : 1, *t};
  if (v.startsWith(QLatin1Char('+'))) {
    const QStringList parts = v.mid(1).split(QLatin1Char(' '));
    bool ok = false;
    const int days = parts.value(0).toInt(&ok);
    const auto t = timeFrom(parts.value(1));
    // value() returns an empty string for a part that is not there, so both parts can be read
    // before their number is checked here.
    if (parts.size() != 2 || !ok || days < 0 || days > 366 || !t) return std::nullopt;
    return WindowEnd{days, *t};
  }
  if (const auto dt = dateTimeFrom(v)) {
    // A dated end is stored as a distance from the start's date, so that date must be known. A
    // start on 2026-12-14 with the end "2026-12-15 06:00" becomes 1 day and 06:00, which endText()
    // later writes as "+1 06:00".
    if (!startDate.isValid()) return std::nullopt;
    const qint64 days = startDate.daysTo(dt->first);
    if (days < 0 || days > 366) return std::nullopt;
    return WindowEnd{int(days), dt->second};
  }
  return std::nullopt;
}

}  // namespace

QString exdatesText(const QList<ExcludedDate>& list) {
  QStringList parts;
  for (const ExcludedDate& x : list)
    parts << (x.time ? x.date.toString(QStringLiteral("yyyy-MM-dd ")) + timeText(*x.time)
                     : x.date.toString(QStringLiteral("yyyy-MM-dd")));
  return parts.join(QStringLiteral(", "));
}

// One bad item rejects the whole list. An empty item counts as bad, so a trailing comma is refused
// too.
std::optional<QList<ExcludedDate>> exdatesFrom(const QString& s) {
  QList<ExcludedDate> out;
  for (const QString& item : s.split(QLatin1Char(','))) {
    const QString v = item.simplified();
    if (const auto d = dateFrom(v)) out << ExcludedDate{*d, std::nullopt};
    else if (const auto dt = dateTimeFrom(v)) out << ExcludedDate{dt->first, dt->second};
    else return std::nullopt;
  }
  return out;
}

namespace {

// One [entry] block being read: its key lines, checked once the block is complete.
struct Block {
  // Line of the "[entry]" header, used for problems that belong to no key line of their own.
  int line = 0;
  QHash<QString, std::pair<int, QString>> values;  // key -> (line, raw value)
};

// The keys parseSchedule() accepts. A key that formatSchedule() writes must be listed here, or the
// saved file would be refused at the next load.
const QStringList kKeys = {QStringLiteral("name"), QStringLiteral("enabled"), QStringLiteral("priority"),
                           QStringLiteral("start"), QStringLiteral("end"), QStringLiteral("rrule"),
                           QStringLiteral("exdate"), QStringLiteral("tz"), QStringLiteral("kind"),
                           QStringLiteral("text"), QStringLiteral("qr"), QStringLiteral("file"),
                           QStringLiteral("addresses"), QStringLiteral("target"), QStringLiteral("verify"),
                           QStringLiteral("retries")};

// What a key's value must look like, for the message about a value that does not.
QString expectedFormat(QLatin1String key) {
  // Keys without a format here, such as tz, give an empty string, and bad() then leaves the hint
  // out.
  static const QHash<QString, QString> formats{
      {QStringLiteral("enabled"), QStringLiteral("yes 或 no")},
      {QStringLiteral("verify"), QStringLiteral("yes 或 no")},
      {QStringLiteral("priority"), QStringLiteral("interrupt、window 或 default")},
      {QStringLiteral("start"), QStringLiteral("\"YYYY-MM-DD HH:MM\" 或 \"YYYY-MM-DD HH:MM:SS\"")},
      {QStringLiteral("end"), QStringLiteral("\"HH:MM[:SS]\"、\"+天数 HH:MM[:SS]\" 或 \"YYYY-MM-DD HH:MM[:SS]\"(0-366天内)")},
      {QStringLiteral("exdate"), QStringLiteral("以逗号分隔的 \"YYYY-MM-DD\" 或 \"YYYY-MM-DD HH:MM[:SS]\"")},
      {QStringLiteral("kind"), QStringLiteral("scroll-replace、scroll-append、static-text、text-picture、picture-file、"
                                             "qr-code、captions-on、captions-off 或 presence-check")},
      {QStringLiteral("addresses"), QStringLiteral("以逗号分隔的地址 0-254，不重复")},
      {QStringLiteral("target"), QStringLiteral("all、\"address N\" 或 \"queue A,B,...\"(地址 0-254)")},
      {QStringLiteral("retries"), QStringLiteral("0-10 的整数")},
      {QStringLiteral("name"), QStringLiteral("文字，\\n 换行，\\r 回车，\\\\ 反斜杠")},
      {QStringLiteral("text"), QStringLiteral("文字，\\n 换行，\\r 回车，\\\\ 反斜杠")},
      {QStringLiteral("qr"), QStringLiteral("文字，\\n 换行，\\r 回车，\\\\ 反斜杠")},
      {QStringLiteral("file"), QStringLiteral("文件路径，\\\\ 反斜杠")},
  };
  return formats.value(QString(key));
}

// Collects the converted values of one block. It only refers to the Block, which must outlive it.
// Reading goes on after a problem, but the entry is then discarded by entryOf().
struct BlockReader {
  const Block& b;
  Entry e;
  std::optional<FileProblem> problem;

  bool has(const char* key) const { return b.values.contains(QLatin1String(key)); }
  QString raw(const char* key) const { return b.values.value(QLatin1String(key)).second; }
  void fail(const char* key, const QString& reason) {
    if (!problem) problem = FileProblem{b.values.value(QLatin1String(key), {b.line, {}}).first, reason};
  }
  void bad(const char* key) {
    QString reason = QStringLiteral("字段 %1 的值 \"%2\" 无效").arg(QLatin1String(key), raw(key));
    const QString format = expectedFormat(QLatin1String(key));
    if (!format.isEmpty()) reason += QStringLiteral("，应为 ") + format;
    fail(key, reason);
  }
  // The empty string returned after a bad escape never reaches a caller of entryOf(), because
  // bad() has recorded a problem by then.
  QString text(const char* key) {
    const auto v = unescaped(raw(key));
    if (!v) bad(key);
    return v.value_or(QString());
  }
};

// start must be read before end, because endFrom() works out the day count from the start's date
// and time.
void readWhen(BlockReader& r) {
  if (r.has("start")) {
    if (const auto dt = dateTimeFrom(r.raw("start"))) {
      r.e.startDate = dt->first;
      r.e.startTime = dt->second;
    } else {
      r.bad("start");
    }
  }
  if (r.has("end")) {
    r.e.end = endFrom(r.raw("end"), r.e.startDate, r.e.startTime);
    if (!r.e.end) r.bad("end");
  }
  if (r.has("rrule")) {
    r.e.rrule = r.raw("rrule").trimmed();
    // The prefix some calendar texts carry is dropped (6 characters), so the stored rule and the
    // one written back begin with the rule parts themselves.
    if (r.e.rrule.startsWith(QLatin1String("RRULE:"))) r.e.rrule = r.e.rrule.mid(6);
    const QString why = ruleProblem(r.e.rrule);
    if (!why.isEmpty()) r.fail("rrule", why);
  }
  if (r.has("exdate")) {
    const auto x = exdatesFrom(r.raw("exdate"));
    if (x) r.e.exdates = *x;
    else r.bad("exdate");
  }
  if (r.has("tz")) r.e.timeZone = r.raw("tz").trimmed();
}

void readWhat(BlockReader& r) {
  if (!r.has("kind")) {
    // There is no value to quote, so this uses fail() instead of bad(), and the message points at
    // the "[entry]" line.
    r.fail("kind", QStringLiteral("缺少内容类型(kind)"));
  } else if (const auto k = kindFromName(r.raw("kind").trimmed())) {
    r.e.content.kind = *k;
  } else {
    r.bad("kind");
  }
  if (r.has("text")) r.e.content.text = r.text("text");
  if (r.has("qr")) r.e.content.qrData = r.text("qr");
  if (r.has("file")) r.e.content.file = r.text("file");
  if (r.has("addresses")) {
    const auto list = addressListFromText(r.raw("addresses"));
    if (list) r.e.content.addresses = *list;
    else r.bad("addresses");
  }
  if (r.has("target")) {
    const auto t = targetFromText(r.raw("target"));
    if (t) r.e.target = *t;
    else r.bad("target");
  }
  if (r.has("verify")) {
    const auto v = yesNo(r.raw("verify").trimmed());
    if (v) r.e.verify = *v;
    else r.bad("verify");
  }
  if (r.has("retries")) {
    bool ok = false;
    r.e.retries = r.raw("retries").trimmed().toInt(&ok);
    // toInt() gives 0 for text that is no number, which is a valid count, so `ok` has to be tested
    // as well as the range.
    if (!ok || r.e.retries < 0 || r.e.retries > kMaxRetries) r.bad("retries");
  }
}

std::variant<Entry, FileProblem> entryOf(const Block& b) {
  BlockReader r{b, {}, std::nullopt};
  r.e.line = b.line;
  if (r.has("name")) r.e.name = r.text("name");
  if (r.has("enabled")) {
    const auto v = yesNo(r.raw("enabled").trimmed());
    if (v) r.e.enabled = *v;
    else r.bad("enabled");
  }
  if (r.has("priority")) {
    const auto p = priorityFromName(r.raw("priority").trimmed());
    if (p) r.e.priority = *p;
    else r.bad("priority");
  }
  readWhen(r);
  readWhat(r);
  // Problems of single values come first: they name the exact line, and a rejected value leaves
  // something in the entry that was not in the file, which entryProblem() would then judge. A
  // problem of the entry as a whole is reported at its header line.
  if (r.problem) return *r.problem;
  const QString why = entryProblem(r.e);
  if (!why.isEmpty()) return FileProblem{b.line, why};
  return r.e;
}

}  // namespace

QString FileProblem::text() const {
  return QStringLiteral("第%1行：%2").arg(line).arg(reason);
}

ParsedSchedule parseSchedule(const QString& text) {
  ParsedSchedule out;
  std::optional<Block> block;
  // Converts the block read so far, if there is one, and adds its entry. It runs when the next
  // "[entry]" appears and once more at the end of the text, since nothing else marks the end of a
  // block.
  auto finish = [&]() -> bool {
    if (!block) return true;
    auto result = entryOf(*block);
    block.reset();
    if (auto* p = std::get_if<FileProblem>(&result)) {
      out.problem = *p;
      return false;
    }
    out.entries << std::get<Entry>(result);
    return true;
  };
  const QStringList lines = text.split(QLatin1Char('\n'));
  for (qsizetype i = 0; i < lines.size(); ++i) {
    const int lineNo = int(i) + 1;
    QString line = lines[i];
    // Text with CRLF line ends leaves a '\r' here. A carriage return that belongs to a value is
    // written as an escape, so none is lost.
    if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
    const QString trimmed = line.trimmed();
    if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#'))) continue;
    if (trimmed == QLatin1String("[entry]")) {
      if (!finish()) break;
      block = Block{lineNo, {}};
      continue;
    }
    // The first '=' separates key and value, so a value may contain more of them: "rrule =
    // FREQ=DAILY" gives the key rrule and the value FREQ=DAILY.
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (!block || eq < 0) {
      out.problem = FileProblem{lineNo, block ? QStringLiteral("\"%1\" 应为 \"字段 = 值\"").arg(trimmed)
                                              : QStringLiteral("条目外的内容 \"%1\"，条目应以 [entry] 开头").arg(trimmed)};
      break;
    }
    const QString key = line.left(eq).trimmed();
    QString value = line.mid(eq + 1);
    // Removes just the one space formatSchedule() puts after '='. Further leading spaces, and
    // trailing ones, belong to the value, which is why it is cut from `line` and not from
    // `trimmed`.
    if (value.startsWith(QLatin1Char(' '))) value.remove(0, 1);
    if (!kKeys.contains(key)) {
      out.problem = FileProblem{lineNo, QStringLiteral("未知的字段 \"%1\"，可用的字段: %2").arg(key, kKeys.join(QLatin1Char(' ')))};
      break;
    }
    // Without this check the insert below would silently replace the earlier value.
    if (block->values.contains(key)) {
      out.problem = FileProblem{lineNo, QStringLiteral("字段 %1 重复").arg(key)};
      break;
    }
    block->values.insert(key, {lineNo, value});
  }
  // The last block is converted only if the loop found no problem; otherwise a half-read block
  // could replace the problem already found.
  if (!out.problem) finish();
  // Entries before the faulty line are dropped too, so a caller never works with part of a
  // schedule.
  if (out.problem) out.entries.clear();
  return out;
}

// Builds the text from the entries alone, so comments in an existing file are not carried over.
// Optional fields that are empty are left out, while enabled, priority, target, verify and retries
// are written even at their defaults.
QString formatSchedule(const QList<Entry>& entries) {
  QString out = kHeader;
  for (const Entry& e : entries) {
    out += QStringLiteral("\n[entry]\n");
    auto put = [&out](const char* key, const QString& value) {
      out += QLatin1String(key) + QStringLiteral(" = ") + value + QLatin1Char('\n');
    };
    put("name", escaped(e.name));
    put("enabled", e.enabled ? QStringLiteral("yes") : QStringLiteral("no"));
    put("priority", priorityName(e.priority));
    put("start", e.startDate.toString(QStringLiteral("yyyy-MM-dd ")) + timeText(e.startTime));
    if (e.end) put("end", endText(e));
    if (!e.rrule.isEmpty()) put("rrule", e.rrule);
    if (!e.exdates.isEmpty()) put("exdate", exdatesText(e.exdates));
    if (!e.timeZone.isEmpty()) put("tz", e.timeZone);
    put("kind", kindName(e.content.kind));
    if (!e.content.text.isEmpty()) put("text", escaped(e.content.text));
    if (!e.content.qrData.isEmpty()) put("qr", escaped(e.content.qrData));
    if (!e.content.file.isEmpty()) put("file", escaped(e.content.file));
    if (!e.content.addresses.isEmpty()) put("addresses", addressListText(e.content.addresses));
    put("target", targetText(e.target));
    put("verify", e.verify ? QStringLiteral("yes") : QStringLiteral("no"));
    put("retries", QString::number(e.retries));
  }
  return out;
}

ScheduleFile::ScheduleFile(QString programDir) : programDir_(std::move(programDir)) {}

QString ScheduleFile::path() const {
  const QDir dir(QDir(programDir_).filePath(QStringLiteral("savefiles")));
  const QString wanted = QString::fromLatin1(kScheduleFileName);
  // On a file system that distinguishes case, a file named schedule.txt would otherwise be
  // overlooked and a second one created beside it. Without a match, or without the folder, the
  // standard spelling is returned.
  for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden))
    if (name.compare(wanted, Qt::CaseInsensitive) == 0) return dir.filePath(name);
  return dir.filePath(wanted);
}

ScheduleFile::Loaded ScheduleFile::load() const {
  Loaded out;
  QFile file(path());
  if (!file.exists()) {
    // A missing file is not a problem, which lets save() create the first one.
    out.missing = true;
    return out;
  }
  // Tested before reading, so an oversized file is not pulled into memory.
  if (file.size() > kMaxScheduleFileBytes) {
    out.problem = FileProblem{1, QStringLiteral("文件过大")};
    return out;
  }
  if (!file.open(QIODevice::ReadOnly)) {
    out.problem = FileProblem{1, QStringLiteral("无法读取文件")};
    return out;
  }
  const QByteArray bytes = file.readAll();
  // Find the first line that is not UTF-8, so that the message can name it.
  const QList<QByteArray> rawLines = bytes.split('\n');
  QString text;
  for (qsizetype i = 0; i < rawLines.size(); ++i) {
    // A fresh decoder for each line keeps an error from carrying over to the next. Splitting the
    // bytes at '\n' cannot cut a character, since that byte never occurs inside a multi-byte UTF-8
    // sequence.
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString line = decoder.decode(rawLines[i]);
    if (decoder.hasError()) {
      out.problem = FileProblem{int(i) + 1, QStringLiteral("不是UTF-8文字")};
      return out;
    }
    // A byte order mark left here would stick to the first line, and an "[entry]" there would not
    // be recognised.
    if (i == 0 && line.startsWith(QChar(0xFEFF))) line.remove(0, 1);
    text += line;
    // No break follows the last piece, so parseSchedule() sees the same lines and its line numbers
    // match the file.
    if (i + 1 < rawLines.size()) text += QLatin1Char('\n');
  }
  ParsedSchedule parsed = parseSchedule(text);
  out.entries = parsed.entries;
  out.problem = parsed.problem;
  return out;
}

QString ScheduleFile::save(const QList<Entry>& entries) const {
  // Reads the file again at each save, so a faulty edit made by hand since the last load is
  // noticed and not overwritten.
  const Loaded onDisk = load();
  if (onDisk.problem)
    return QStringLiteral("定时表文件有误，未保存（%1）。请先修正 %2").arg(onDisk.problem->text(), path());
  for (const Entry& e : entries) {
    // Applies the same two checks as reading. An entry that got past them here would make the file
    // fail its next load, and that would block later saves too.
    const QString why = entryProblem(e).isEmpty() ? ruleProblem(e.rrule) : entryProblem(e);
    if (!why.isEmpty()) return QStringLiteral("条目 \"%1\"：%2，未保存").arg(e.name, why);
  }
  // QSaveFile does not create folders, so opening would fail in a program directory that has no
  // savefiles yet.
  if (!QDir().mkpath(QFileInfo(path()).absolutePath())) return QStringLiteral("无法创建 savefiles 文件夹");
  QSaveFile file(path());
  const QByteArray bytes = formatSchedule(entries).toUtf8();
  // The bytes go to a temporary file first. After a failed open or a short write it is discarded,
  // and the schedule on disk stays as it was.
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
    file.cancelWriting();
    return QStringLiteral("无法写入 %1").arg(path());
  }
  // Only commit() puts the new content in place of the old, so its result decides whether the save
  // succeeded.
  if (!file.commit()) return QStringLiteral("无法写入 %1").arg(path());
  return {};
}

}  // namespace caption::schedule
