/*
 * Picks English or Chinese from locale values and adds Qt translators to the running application.
 * A translator that loaded is kept in a file-level slot, so repeated calls for Chinese neither
 * load nor install it twice.
 */
#include "l10n/language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace caption::l10n {

namespace {

// One translator per file for the life of the program, installed at most once each.
bool installOnce(QTranslator*& slot, const QString& file, const QString& dir) {
  if (slot != nullptr) return true;
  auto* translator = new QTranslator(QCoreApplication::instance());
  if (!translator->load(file, dir)) {
    delete translator;
    return false;
  }
  QCoreApplication::installTranslator(translator);
  // Filled only after a successful load, so a later call can try again after a failure.
  slot = translator;
  return true;
}

QTranslator* qtChinese = nullptr;
QTranslator* ownChinese = nullptr;

}  // namespace

Language languageOf(const QString& lcAll, const QString& lcMessages, const QString& lang) {
  for (const QString& value : {lcAll, lcMessages, lang}) {
    // The first non-empty value decides alone: "", "en_US.UTF-8", "zh_CN.UTF-8" gives English.
    if (value.isEmpty()) continue;
    return value.startsWith(QLatin1String("zh")) ? Language::Chinese : Language::English;
  }
  return Language::English;
}

Language languageFromEnvironment() {
  return languageOf(qEnvironmentVariable("LC_ALL"), qEnvironmentVariable("LC_MESSAGES"), qEnvironmentVariable("LANG"));
}

bool installQtTranslations(Language language) {
  if (language == Language::English) return true;
  return installOnce(qtChinese, QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
}

bool installTranslations(Language language) {
  if (language == Language::English) return true;
  // Both installs run before their results are combined, so a missing own translation does not
  // keep Qt's out.
  const bool own = installOnce(ownChinese, QStringLiteral("caption_zh_CN"), QStringLiteral(":/i18n"));
  const bool qt = installQtTranslations(language);
  return own && qt;
}

}  // namespace caption::l10n
