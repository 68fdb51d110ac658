#pragma once
// How network_module.cpp loads a file of code on each platform. One implementation file per
// platform: network_module_posix.cpp (dlopen) and network_module_other.cpp (QLibrary).

#include <QString>

#include "link/network_module_api.h"

namespace caption::network_module::os {

// The folder of the running program's file; empty when it cannot be told.
QString programDir();
// The module's file name here ("libcaption-network.so").
QString moduleFileName();
// The module's entry point (CAPTION_NETWORK_MODULE_ENTRY) from the file at `path`, which stays
// loaded; nullptr with `*why` set when the file cannot be loaded or has no such entry.
CaptionNetworkModuleEntry loadEntry(const QString& path, QString* why);

}  // namespace caption::network_module::os
