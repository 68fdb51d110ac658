#include <dlfcn.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include "link/network_module_api.h"
#include "link/network_module_os.h"

namespace caption::network_module::os {

QString programDir() {
  // /proc/self/exe where there is one (Linux): right before an application object exists too.
  char self[4096];
  const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  if (length > 0) {
    self[length] = '\0';
    return QFileInfo(QFile::decodeName(self)).absolutePath();
  }
  return QCoreApplication::instance() != nullptr ? QCoreApplication::applicationDirPath() : QString();
}

QString moduleFileName() { return QStringLiteral("libcaption-network.so"); }

CaptionNetworkModuleEntry loadEntry(const QString& path, QString* why) {
  // Bound at once (a missing symbol is told here, not at the first call) and kept to itself.
  void* handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* error = dlerror();
    *why = error != nullptr ? QString::fromLocal8Bit(error) : path;
    return nullptr;
  }
  dlerror();
  void* entry = dlsym(handle, CAPTION_NETWORK_MODULE_ENTRY);
  if (entry == nullptr) {
    *why = path + QStringLiteral(": no ") + QStringLiteral(CAPTION_NETWORK_MODULE_ENTRY);
    dlclose(handle);
    return nullptr;
  }
  return reinterpret_cast<CaptionNetworkModuleEntry>(entry);
}

}  // namespace caption::network_module::os
