/*
 * Decides which folder holds the program's files and prepares it. chooseProgramDir works on the
 * facts it is given, apart from looking on disk for the installed help folder; its `helpSource`
 * then tells seedProgramDir whether there is anything to do. programDirectory collects the facts
 * from Qt and runs the two in that order.
 */
#include "window_model/program_dir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <cstdio>

#include "window_model/save_files.h"

namespace caption {

namespace {

// The installed help texts beside a program's folder, or the empty text when there are none.
QString installedHelp(const QString& programFolder) {
  // cleanPath resolves the ".." as text: /usr/bin leads to /usr/share/caption-station/help.
  const QString help = QDir::cleanPath(QDir(programFolder).filePath(
      QString::fromLatin1(kInstalledDataFromBin) + QStringLiteral("/help")));
  return QFileInfo(help).isDir() ? help : QString();
}

}  // namespace

ProgramDir chooseProgramDir(const ProgramDirInputs& in) {
  // A relative option is taken from the current directory.
  if (!in.option.isEmpty()) return {QDir(in.option).absolutePath(), QString()};
  const QString own = QDir(in.programFolder).absolutePath();
  const QString help = installedHelp(own);
  const bool installed = !help.isEmpty() || !in.programFolderWritable;
  if (!installed || in.userDataHome.isEmpty()) return {own, QString()};
  const QString perUser =
      QDir::cleanPath(QDir(in.userDataHome).absoluteFilePath(QString::fromLatin1(kUserProgramDirName)));
  // `help` is empty when only the unwritable folder marked the program as installed;
  // seedProgramDir then returns without creating a folder.
  return {perUser, help};
}

bool seedProgramDir(const ProgramDir& dir) {
  if (dir.helpSource.isEmpty()) return true;
  const QDir root(dir.path);
  // mkpath also makes missing parents, so this creates the program directory itself.
  if (!root.mkpath(QStringLiteral("savefiles"))) return false;
  // An existing "HELP" folder is used rather than a second one made beside it.
  const QString help = SaveFiles::matchName(dir.path, QStringLiteral("help"));
  if (!QDir().mkpath(help)) return false;
  bool ok = true;
  const QDir source(dir.helpSource);
  for (const QString& name : source.entryList(QDir::Files | QDir::Readable, QDir::Name)) {
    const QString target = SaveFiles::matchName(help, name);
    // QFile::copy refuses an existing target, so without this test each later start would report a
    // failure.
    if (QFileInfo::exists(target)) continue;
    if (!QFile::copy(source.filePath(name), target)) {
      // One failed copy does not keep the remaining texts from being tried.
      ok = false;
      continue;
    }
    // The installed texts are read-only to the user; the copies are the user's own.
    QFile::setPermissions(target, QFile::permissions(target) | QFileDevice::WriteOwner);
  }
  return ok;
}

QString programDirectory(const QString& option) {
  ProgramDirInputs in;
  in.option = option;
  in.programFolder = QCoreApplication::applicationDirPath();
  in.programFolderWritable = QFileInfo(in.programFolder).isWritable();
  in.userDataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  const ProgramDir dir = chooseProgramDir(in);
  if (!seedProgramDir(dir))
    std::fprintf(stderr, "%s: could not prepare the program directory %s\n",
                 qPrintable(QCoreApplication::applicationName()), qPrintable(dir.path));
  return dir.path;
}

}  // namespace caption
