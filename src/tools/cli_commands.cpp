/*
 * Joins the command groups into one list built afresh on each call, in the order of the lines
 * below.
 */
#include "tools/cli_commands.h"

namespace caption {

QList<CliCommand> allCommands() {
  QList<CliCommand> all;
  all += textCommands();
  all += staticCommands();
  all += pictureCommands();
  all += qrCommands();
  all += deviceCommands();
  all += readbackCommands();
  all += adminCommands();
  all += scheduleCommands();
  all += tokenCommands();
  all += serveCommands();
  return all;
}

}  // namespace caption
