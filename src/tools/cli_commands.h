#pragma once
// The commands of captionctl, one group per file.

#include <QCommandLineParser>
#include <QList>

#include "tools/cli_session.h"

namespace caption {

struct CliCommand {
  QString name;
  QString synopsis;  // the command's own options and arguments
  QString summary;   // one sentence
  bool needsPort = true;
  void (*addOptions)(QCommandLineParser& parser) = nullptr;
  // Runs the command; throws UsageError for bad arguments. Returns the exit status.
  int (*run)(CliSession& session, const QCommandLineParser& parser) = nullptr;
  // For a command that needs the port only in some forms (needsPort false): true for those.
  bool (*needsPortWhen)(const QCommandLineParser& parser) = nullptr;
  // The line's worker on a thread of its own (a command that runs an event loop meanwhile).
  bool ownLineThread = false;
};

QList<CliCommand> textCommands();
QList<CliCommand> deviceCommands();
QList<CliCommand> staticCommands();  // static, scroll-params
QList<CliCommand> pictureCommands();  // picture, text-picture, convert
QList<CliCommand> qrCommands();       // qr, logo, picture-params
QList<CliCommand> readbackCommands();  // status, scan, identity, stored-subtitle
QList<CliCommand> adminCommands();     // write-address, baud, factory, font-download, service-read
QList<CliCommand> scheduleCommands();  // schedule list|next|add|remove|enable|disable|check|log|why|run
QList<CliCommand> tokenCommands();     // token add|list|revoke
QList<CliCommand> serveCommands();     // serve

// Every command, in the order --help lists them.
QList<CliCommand> allCommands();

}  // namespace caption
