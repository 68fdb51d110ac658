#include "window_model/save_files.h"

#include <algorithm>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSaveFile>

#include "protocol/gbk.h"

namespace caption {

SaveFiles::SaveFiles(QString programDir) : programDir_(std::move(programDir)) {}

QString SaveFiles::savefilesDir() const { return QDir(programDir_).filePath(QStringLiteral("savefiles")); }

bool SaveFiles::ensureSavefiles() const { return QDir(programDir_).mkpath(QStringLiteral("savefiles")); }

QString SaveFiles::matchName(const QString& dir, const QString& name) {
  const QDir d(dir);
  if (d.exists(name)) return d.filePath(name);
  const QStringList entries = d.entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
  for (const QString& entry : entries)
    if (entry.compare(name, Qt::CaseInsensitive) == 0) return d.filePath(entry);
  return d.filePath(name);
}

std::optional<QString> SaveFiles::readFrom(const QString& path) {
  QFile file(path);
  if (!file.exists() || file.size() > kMaxFileBytes || !file.open(QIODevice::ReadOnly)) return std::nullopt;
  // The file's own size (at most the limit, checked above): asking for the limit itself would
  // allocate and clear 4 MiB for every small settings file read.
  return fromGbk(file.read(std::min(file.size(), kMaxFileBytes)));
}

bool SaveFiles::writeTo(const QString& path, const QString& text) {
  const QByteArray bytes = toGbkReplacing(text);  // a character without a GBK code becomes '?'
  // A file that already holds these bytes is left as it is: the station writes its settings at
  // every start and close, mostly unchanged, and each atomic write costs a sync to the disk.
  if (QFile same(path); same.size() == bytes.size() && same.open(QIODevice::ReadOnly) && same.readAll() == bytes)
    return true;
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  if (file.write(bytes) != bytes.size()) {
    file.cancelWriting();
    return false;
  }
  return file.commit();
}

std::optional<QString> SaveFiles::readText(const QString& fileName) const {
  return readFrom(matchName(savefilesDir(), fileName));
}

bool SaveFiles::writeText(const QString& fileName, const QString& text) const {
  if (!ensureSavefiles()) return false;
  return writeTo(matchName(savefilesDir(), fileName), text);
}

bool SaveFiles::exists(const QString& fileName) const {
  return QFile::exists(matchName(savefilesDir(), fileName));
}

std::optional<QString> SaveFiles::readProgramText(const QString& fileName) const {
  return readFrom(matchName(programDir_, fileName));
}

bool SaveFiles::writeProgramText(const QString& fileName, const QString& text) const {
  return writeTo(matchName(programDir_, fileName), text);
}

namespace {

// The temporary name of an atomic write: the target's name, a dot and six random letters and
// digits. Six letters of one case are taken for a name someone chose ("backup", "ORIG12").
bool isTemporaryNameOf(const QString& name, QString* target) {
  constexpr qsizetype kTail = 6;
  if (name.size() < kTail + 2 || name[name.size() - kTail - 1] != u'.') return false;
  const QStringView tail = QStringView(name).right(kTail);
  bool lower = false;
  bool upper = false;
  for (const QChar c : tail) {
    const char16_t u = c.unicode();
    if (u >= u'a' && u <= u'z') lower = true;
    else if (u >= u'A' && u <= u'Z') upper = true;
    else if (u < u'0' || u > u'9') return false;
  }
  if (!lower || !upper) return false;
  *target = name.left(name.size() - kTail - 1);
  return true;
}

}  // namespace

int SaveFiles::removeInterruptedWrites(qint64 minAgeMs) const {
  const QDir d(savefilesDir());
  const QDateTime now = QDateTime::currentDateTimeUtc();
  int removed = 0;
  for (const QFileInfo& info : d.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot)) {
    QString target;
    if (!isTemporaryNameOf(info.fileName(), &target) || !QFileInfo(d.filePath(target)).isFile()) continue;
    if (info.lastModified().toUTC().msecsTo(now) < minAgeMs) continue;
    if (QFile::remove(info.filePath())) ++removed;
  }
  return removed;
}

QStringList splitLines(const QString& text) {
  QString normal = text;
  normal.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  normal.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  QStringList lines = normal.split(QLatin1Char('\n'));
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

QString SaveFiles::ReadSaveFile(const QString& name) const {
  const auto text = readText(name + QStringLiteral(".TXT"));
  if (!text) return {};
  return splitLines(*text).join(QStringLiteral("\r\n"));
}

void SaveFiles::WriteSaveFile(const QString& name, const QString& text) const {
  if (text.isEmpty()) return;
  writeText(name + QStringLiteral(".TXT"), text);
}

std::optional<QString> SaveFiles::readFirstLine(const QString& fileName) const {
  const auto text = readText(fileName);
  if (!text) return std::nullopt;
  const QStringList lines = splitLines(*text);
  return lines.isEmpty() ? QString() : lines.first();
}

}  // namespace caption
