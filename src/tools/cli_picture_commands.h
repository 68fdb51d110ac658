#pragma once
// captionctl's picture commands need fonts for one of them: whether a command line asks for it.

namespace caption {

// True when the command line runs a command that draws text (text-picture), which needs a
// QGuiApplication rather than a QCoreApplication.
bool needsGuiApplication(int argc, char** argv);

}  // namespace caption
