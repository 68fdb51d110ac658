#pragma once
// The language of what a user reads. The program's own messages (the boxes, notices and reports
// the station shows) are Chinese and stay so in every language; the command lines' help and
// usage errors are written in English and translated (translations/caption_zh_CN.ts), and Qt's
// own texts (standard buttons, file dialogs, the command-line parser's) come from Qt's
// translations (qtbase_zh_CN.qm, Debian's qt6-translations-l10n).

#include <QString>

namespace caption::l10n {

enum class Language { English, Chinese };

// The language of messages as the POSIX locale variables name it: the first of LC_ALL,
// LC_MESSAGES and LANG that is set and not empty. A name that begins with "zh" is Chinese;
// anything else (C, POSIX, en_US.UTF-8, a language without a translation, nothing set) is
// English, the language the texts are written in.
Language languageOf(const QString& lcAll, const QString& lcMessages, const QString& lang);
Language languageFromEnvironment();

// Installs into the running application the translations of the command lines' texts and Qt's
// own texts into `language` (nothing for English). False when one of them could not be loaded;
// the English texts stay where a translation is missing.
bool installTranslations(Language language);

// Qt's own texts alone (standard buttons, dialogs) in `language`: the station window shows them
// in Chinese whatever the locale, beside its own Chinese texts. False when Qt's translations are
// not installed.
bool installQtTranslations(Language language);

}  // namespace caption::l10n
