#pragma once
// The operator's help: one plain-text file per topic in the `help` folder of the program
// directory, shown in `Form2` under a title naming the topic.

#include "window_model/save_files.h"
#include "window_model/station.h"

namespace caption {

struct HelpRequest {
  QString file;   // in the `help` folder
  QString title;  // "使用帮助---" + the topic
};

// The main help button `Command4`: the scroll-parameter panel when `HelpTopic` is 1, else the
// send mode's file.
HelpRequest mainHelp(const Station& station);
// The device list's help button `Command23`.
HelpRequest deviceListHelp();
// The other-functions item "使用帮助".
HelpRequest otherFunctionsHelp();

// `ReadHelpFile`: the file's lines joined with CR LF, no line end after the last; "帮助文件未找到"
// when it does not exist.
QString ReadHelpFile(const SaveFiles& files, const QString& file);

}  // namespace caption
