#pragma once
// Which folder is the program directory (data.txt, savefiles, help), for the station and
// captionctl alike:
//
// - `--program-dir DIR` names it, whatever else holds (nothing is seeded there).
// - A program started from where it was built keeps its files in its own folder.
// - An installed program keeps them in the user's data folder, "<data home>/caption-station"
//   (data home: $XDG_DATA_HOME, else ~/.local/share), seeded at start with the help texts and
//   an empty savefiles folder. A program counts as installed when the package's data folder
//   "../share/caption-station/help" lies beside its folder, or when its folder cannot be
//   written (root may write /usr/bin, but an installed station must still not keep files there).

#include <QString>

namespace caption {

// Where the package puts its data (the help texts), relative to the folder of the programs.
inline constexpr const char* kInstalledDataFromBin = "../share/caption-station";
// The name of the per-user program directory inside the user's data home.
inline constexpr const char* kUserProgramDirName = "caption-station";

struct ProgramDirInputs {
  QString option;         // the value of --program-dir; empty when it was not given
  QString programFolder;  // the folder of the running program
  bool programFolderWritable = true;
  QString userDataHome;   // the user's data home; empty when it is not known
};

struct ProgramDir {
  QString path;        // absolute
  QString helpSource;  // the installed help texts to seed `path` from; empty: no seeding
};

// The rule above, on given facts (no environment read). Without a known data home an
// installed program falls back to its own folder.
ProgramDir chooseProgramDir(const ProgramDirInputs& in);

// Seeds a per-user program directory: creates it and its `savefiles` folder, and copies each
// help text of `helpSource` that its `help` folder lacks (a name matched without regard to
// case; a text already there, perhaps changed by the user, stays). Does nothing without a
// `helpSource`. False when a folder could not be made or a text could not be copied.
bool seedProgramDir(const ProgramDir& dir);

// The rule with this process's facts: the option, the program's folder, whether it can be
// written, and the generic data location of QStandardPaths. Seeds the directory when the rule
// says so; a seeding failure is printed on stderr and the directory is still returned (the
// start-up then reports what it cannot write, as in any folder). Needs a QCoreApplication.
QString programDirectory(const QString& option);

}  // namespace caption
