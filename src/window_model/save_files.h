#pragma once
// The program directory and its `savefiles` folder. Every file is GBK text; file names are
// matched without regard to letter case (the files are written and read under names that
// differ in case). Writes are atomic: a crash leaves the old file or the new one, never a mix.

#include <QString>
#include <optional>

namespace caption {

class SaveFiles {
 public:
  explicit SaveFiles(QString programDir);

  const QString& programDir() const { return programDir_; }
  QString savefilesDir() const;
  // Creates `savefiles` when it is missing; false when that fails.
  bool ensureSavefiles() const;

  // The path of `name` in `dir`, using an existing file's own spelling when one matches
  // without regard to case.
  static QString matchName(const QString& dir, const QString& name);

  // Whole text of a file in `savefiles` (GBK), or std::nullopt when it does not exist or
  // cannot be read. Files of more than `kMaxFileBytes` are not read (std::nullopt).
  std::optional<QString> readText(const QString& fileName) const;
  // Writes `text` whole (GBK, no line end added) to a file in `savefiles`, creating the
  // folder; returns false when the file could not be written (the old one then stays).
  bool writeText(const QString& fileName, const QString& text) const;
  bool exists(const QString& fileName) const;

  // The same for files of the program directory itself (data.txt, SoFtwareName.TXT).
  std::optional<QString> readProgramText(const QString& fileName) const;
  bool writeProgramText(const QString& fileName, const QString& text) const;

  // A GBK text file anywhere, whole (std::nullopt: missing, unreadable or over the size limit).
  static std::optional<QString> readPath(const QString& path) { return readFrom(path); }

  // `ReadSaveFile`: the lines of `name` + ".TXT" joined with CR LF (a CR alone also ends a
  // line), no line end after the last; the empty text when the file is missing.
  QString ReadSaveFile(const QString& name) const;
  // `WriteSaveFile`: writes `text` whole to `name` + ".TXT", unless `text` is empty (an
  // existing file then keeps its content).
  void WriteSaveFile(const QString& name, const QString& text) const;

  // The first line of a file (for the one-value settings files), or std::nullopt.
  std::optional<QString> readFirstLine(const QString& fileName) const;

  // Removes what interrupted writes left in `savefiles`: a file "NAME.XXXXXX" (six random
  // letters and digits, with upper- and lower-case letters among them) beside an existing file
  // NAME, once it is older than `minAgeMs` (a younger one may belong to a write still going on
  // in another process). A name like "NAME.backup" is kept. Returns the number removed.
  int removeInterruptedWrites(qint64 minAgeMs = 60000) const;

  static constexpr qint64 kMaxFileBytes = 4 * 1024 * 1024;

 private:
  static std::optional<QString> readFrom(const QString& path);
  static bool writeTo(const QString& path, const QString& text);

  QString programDir_;
};

// Splits a file's text into lines at CR LF, CR or LF; a final line end adds no empty line.
QStringList splitLines(const QString& text);

}  // namespace caption
