#include "tools/cli_commands.h"

namespace caption {

QList<CliCommand> allCommands() {
  QList<CliCommand> all;
  all += textCommands();
  return all;
}

}  // namespace caption
