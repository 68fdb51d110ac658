/*
 * Locates and loads the network module through Qt's own QLibrary, giving failures back as text in
 * `why`, which must not be null.
 */
#include <QCoreApplication>
#include <QLibrary>

#include "link/network_module_api.h"
#include "link/network_module_os.h"

namespace caption::network_module::os {

QString programDir() {
  // applicationDirPath() needs an application object; without one the empty result leaves
  // searchDirs() with no folders.
  return QCoreApplication::instance() != nullptr ? QCoreApplication::applicationDirPath() : QString();
}

QString moduleFileName() {
#ifdef Q_OS_WIN
  return QStringLiteral("caption-network.dll");
#else
  return QStringLiteral("libcaption-network.so");
#endif
}

CaptionNetworkModuleEntry loadEntry(const QString& path, QString* why) {
  // Never unloaded: the ports it made may live until the program ends.
  QLibrary library(path);
  library.setLoadHints(QLibrary::PreventUnloadHint);
  if (!library.load()) {
    *why = library.errorString();
    return nullptr;
  }
  const QFunctionPointer entry = library.resolve(CAPTION_NETWORK_MODULE_ENTRY);
  if (entry == nullptr) *why = library.errorString();
  // A missing entry passes through as nullptr, with `*why` already set.
  return reinterpret_cast<CaptionNetworkModuleEntry>(entry);
}

}  // namespace caption::network_module::os
