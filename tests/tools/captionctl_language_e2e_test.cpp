// The command lines' language: help and usage errors in English or Chinese as the locale
// variables say, Qt's own parser errors with them, and the station's own Chinese messages the
// same in every locale.

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>

#include "l10n/language.h"

namespace {

using caption::l10n::Language;
using caption::l10n::languageOf;

// Runs captionctl and caption-sim as child processes under chosen locale variables and compares
// their help and error texts, mostly word for word. Beside that, languageOf, which picks the
// language from three variable values, is checked directly with a table. runWith clears the locale
// variables before it sets those of the case, so the results do not depend on the locale of
// whoever runs the tests, and hands back the exit code and both output streams as an Outcome.
// kLocales feeds the same locales to the test of texts that follow the locale and to the test of
// those that must not.
struct Outcome {
  int exitCode = -1;
  QString out;
  QString err;
};

// Runs `program` with the locale variables of `locale` ("NAME=VALUE" each) and no others.
Outcome runWith(const char* program, const QStringList& locale, const QStringList& args) {
  // Starts from the full environment because the child may need the rest of it, such as the
  // library search path.
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // All four go, not just those the case sets: an inherited LC_ALL would override the LANG under
  // test.
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG", "LANGUAGE"}) env.remove(QString::fromLatin1(name));
  // Splits at the first equals sign: the name is section 0 alone, the value everything from
  // section 1 on, so a value with an equals sign of its own stays whole.
  for (const QString& assignment : locale) env.insert(assignment.section(QLatin1Char('='), 0, 0), assignment.section(QLatin1Char('='), 1));
  QProcess p;
  p.setProcessEnvironment(env);
  p.setProgram(QString::fromLatin1(program));
  p.setArguments(args);
  p.setStandardInputFile(QProcess::nullDevice());
  p.start();
  // Not ASSERT_TRUE, which returns without a value and so does not compile in a function that
  // returns an Outcome. After a timeout the test is marked as failed and still gets whatever was
  // read.
  EXPECT_TRUE(p.waitForFinished(60000));
  return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

TEST(Language, ChosenFromTheLocaleVariablesInPosixOrder) {
  struct Case {
    const char* lcAll;
    const char* lcMessages;
    const char* lang;
    Language expected;
  };
  // An empty value hands the choice on to the next variable, but a value of C is a choice in
  // itself. So an empty LC_ALL with LC_MESSAGES=C gives English even though LANG is zh_CN.UTF-8.
  const Case cases[] = {
      {"", "", "", Language::English},  // nothing set: the C locale
      {"", "", "C", Language::English},
      {"", "", "POSIX", Language::English},
      {"", "", "C.UTF-8", Language::English},
      {"", "", "en_US.UTF-8", Language::English},
      {"", "", "de_DE.UTF-8", Language::English},  // no German: the texts as written
      {"", "", "zh_CN.UTF-8", Language::Chinese},
      {"", "", "zh_TW.UTF-8", Language::Chinese},
      {"", "", "zh_CN", Language::Chinese},
      {"C", "", "zh_CN.UTF-8", Language::English},  // LC_ALL first
      {"zh_CN.UTF-8", "C", "C", Language::Chinese},
      {"", "zh_CN.UTF-8", "C", Language::Chinese},  // then LC_MESSAGES
      {"", "C", "zh_CN.UTF-8", Language::English},
  };
  for (const Case& c : cases)
    EXPECT_EQ(languageOf(QString::fromLatin1(c.lcAll), QString::fromLatin1(c.lcMessages), QString::fromLatin1(c.lang)),
              c.expected)
        << c.lcAll << "|" << c.lcMessages << "|" << c.lang;
}

// An empty locale list means that none of the variables is set. The flag is the language expected
// of help and usage errors only; the station's own messages do not follow it.
struct LocaleCase {
  QStringList locale;
  bool chinese;
};

// The last two rows override LANG in opposite directions: LC_ALL=C takes Chinese away and
// LC_MESSAGES brings it in. The first row is an English locale, which the comparison of the
// station's messages uses as its reference.
const LocaleCase kLocales[] = {
    {{QStringLiteral("LANG=C")}, false},
    {{}, false},
    {{QStringLiteral("LANG=en_US.UTF-8")}, false},
    {{QStringLiteral("LANG=zh_CN.UTF-8")}, true},
    {{QStringLiteral("LANG=zh_CN.UTF-8"), QStringLiteral("LC_ALL=C")}, false},
    {{QStringLiteral("LANG=C"), QStringLiteral("LC_MESSAGES=zh_CN.UTF-8")}, true},
};

TEST(Language, CaptionctlHelpAndUsageErrorsFollowTheLocale) {
  for (const LocaleCase& c : kLocales) {
    // Adds the locale to each failure message inside the loop; the checks are the same for each
    // row and could not be told apart otherwise.
    SCOPED_TRACE(c.locale.join(QLatin1Char(' ')).toStdString());
    const Outcome help = runWith(CAPTIONCTL_PATH, c.locale, {QStringLiteral("--help")});
    EXPECT_EQ(help.exitCode, 0);
    const Outcome command = runWith(CAPTIONCTL_PATH, c.locale, {QStringLiteral("frobnicate")});
    // Exit codes are checked before the split by language, since they must be the same in both.
    EXPECT_EQ(command.exitCode, 2);
    const Outcome option = runWith(CAPTIONCTL_PATH, c.locale, {QStringLiteral("--bogus"), QStringLiteral("scan")});
    EXPECT_EQ(option.exitCode, 2);
    // The port is a valid simulated one, so the address is the only thing to complain about: 300
    // is above the limit of 255.
    const Outcome range = runWith(CAPTIONCTL_PATH, c.locale, {QStringLiteral("--port"), QStringLiteral("sim:1"),
                                                          QStringLiteral("status"), QStringLiteral("300")});
    EXPECT_EQ(range.exitCode, 2);
    if (c.chinese) {
      EXPECT_TRUE(help.out.startsWith(QStringLiteral("captionctl 通过串行线路向字幕机发送内容并管理字幕机。\n\n用法：captionctl ")))
          << help.out.left(200).toStdString();
      EXPECT_TRUE(help.out.contains(QStringLiteral("显示本帮助。"))) << help.out.toStdString();
      EXPECT_TRUE(help.out.contains(QStringLiteral("退出状态："))) << help.out.toStdString();
      // The absence of the other language is checked as well, which catches a help text that is
      // only partly translated.
      EXPECT_FALSE(help.out.contains(QStringLiteral("Show this help."))) << help.out.toStdString();
      EXPECT_EQ(command.err, QStringLiteral("captionctl: 未知命令“frobnicate”\n请试用“captionctl --help”。\n"));
      // This sentence comes from Qt's parser and ends in a full stop of its own, unlike the
      // captionctl messages before and after it. The program adds its name in front and the hint
      // line behind.
      EXPECT_EQ(option.err, QStringLiteral("captionctl: 未知选项“bogus”。\n请试用“captionctl --help”。\n"));
      EXPECT_EQ(range.err, QStringLiteral("captionctl: status 只接受地址 0..255，而不是“300”\n请试用“captionctl --help”。\n"));
    } else {
      EXPECT_TRUE(help.out.startsWith(QStringLiteral(
          "captionctl sends content to caption machines and manages them over a serial line.\n\nUsage: captionctl ")))
          << help.out.left(200).toStdString();
      EXPECT_TRUE(help.out.contains(QStringLiteral("Show this help."))) << help.out.toStdString();
      EXPECT_FALSE(help.out.contains(QStringLiteral("显示本帮助"))) << help.out.toStdString();
      EXPECT_EQ(command.err, QStringLiteral("captionctl: unknown command \"frobnicate\"\nTry 'captionctl --help'.\n"));
      EXPECT_EQ(option.err, QStringLiteral("captionctl: Unknown option 'bogus'.\nTry 'captionctl --help'.\n"));
      EXPECT_EQ(range.err, QStringLiteral("captionctl: status takes an address 0..255, not \"300\"\nTry 'captionctl --help'.\n"));
    }
  }
}

TEST(Language, TheCommandsOwnHelpIsTranslatedWithTheQtHeadings) {
  // Asks for the help of one command, which needs no port. Its usage line names scroll after the
  // global options.
  const Outcome zh = runWith(CAPTIONCTL_PATH, {QStringLiteral("LANG=zh_CN.UTF-8")}, {QStringLiteral("scroll"), QStringLiteral("--help")});
  EXPECT_EQ(zh.exitCode, 0);
  EXPECT_TRUE(zh.out.startsWith(QStringLiteral("用法：captionctl [全局选项] scroll "))) << zh.out.toStdString();
  EXPECT_TRUE(zh.out.contains(QStringLiteral("用设备的内置字体发送滚动消息。"))) << zh.out.toStdString();
  // The newlines around the heading make sure it stands on a line of its own.
  EXPECT_TRUE(zh.out.contains(QStringLiteral("\n选项：\n"))) << zh.out.toStdString();
  EXPECT_TRUE(zh.out.contains(QStringLiteral("追加到设备的滚动消息（“追加发送”），而不是替换它。"))) << zh.out.toStdString();
  // In the full help, a command without options of its own lists none: Qt's heading is
  // recognised in Chinese too.
  const Outcome full = runWith(CAPTIONCTL_PATH, {QStringLiteral("LANG=zh_CN.UTF-8")}, {QStringLiteral("--help")});
  const qsizetype restart = full.out.indexOf(QStringLiteral("\n  restart \n"));
  // Fatal because the position is used to cut out the section below; -1 would cut in the wrong
  // place.
  ASSERT_GE(restart, 0) << full.out.toStdString();
  // Takes the text from the command's heading up to the next empty line, so that the options of
  // neighbouring commands do not count.
  const QString section = full.out.mid(restart, full.out.indexOf(QStringLiteral("\n\n"), restart + 1) - restart);
  EXPECT_FALSE(section.contains(QStringLiteral("选项："))) << section.toStdString();
  EXPECT_FALSE(section.contains(QStringLiteral("--help"))) << section.toStdString();
}

TEST(Language, TheStationsOwnMessagesAreChineseInEveryLocale) {
  // Keeps the output of the first locale, LANG=C, as the reference. The first pass compares it
  // with itself; the later ones must match it exactly, including under zh_CN.UTF-8.
  QString english;
  for (const LocaleCase& c : kLocales) {
    SCOPED_TRACE(c.locale.join(QLatin1Char(' ')).toStdString());
    const Outcome scan = runWith(CAPTIONCTL_PATH, c.locale,
                             {QStringLiteral("--port"), QStringLiteral("sim:1,2"), QStringLiteral("scan"), QStringLiteral("1,2,3")});
    EXPECT_EQ(scan.exitCode, 0) << scan.err.toStdString();
    // Two of the three scanned addresses are simulated, so the count is 2. This check also makes
    // sure that the shared text is the Chinese one, which equality between the locales alone would
    // not show.
    EXPECT_TRUE(scan.out.contains(QStringLiteral("已连接设备：2个"))) << scan.out.toStdString();
    if (english.isEmpty()) english = scan.out;
    EXPECT_EQ(scan.out, english);
  }
}

TEST(Language, CaptionSimHelpAndUsageErrorsFollowTheLocale) {
  const Outcome zh = runWith(CAPTION_SIM_PATH, {QStringLiteral("LANG=zh_CN.UTF-8")}, {QStringLiteral("--help")});
  // One sentence from the program's own option descriptions and one general heading are checked,
  // as the two could be translated independently of each other.
  EXPECT_TRUE(zh.out.contains(QStringLiteral("设备地址 0..254，以逗号分隔。"))) << zh.out.toStdString();
  EXPECT_TRUE(zh.out.contains(QStringLiteral("用法："))) << zh.out.toStdString();
  const Outcome en = runWith(CAPTION_SIM_PATH, {QStringLiteral("LANG=C")}, {QStringLiteral("--help")});
  EXPECT_TRUE(en.out.contains(QStringLiteral("Device addresses 0..254, comma separated."))) << en.out.toStdString();
  EXPECT_TRUE(en.out.contains(QStringLiteral("Usage:"))) << en.out.toStdString();

  // 3 lies between the two accepted values, 1 and 4, so this also shows that they are a choice and
  // not a range.
  const Outcome zhError = runWith(CAPTION_SIM_PATH, {QStringLiteral("LANG=zh_CN.UTF-8")}, {QStringLiteral("--channels"), QStringLiteral("3")});
  EXPECT_EQ(zhError.exitCode, 2);
  // The comparison covers the whole of standard error, so caption-sim prints just this line,
  // without the hint to try --help that captionctl adds.
  EXPECT_EQ(zhError.err, QStringLiteral("caption-sim: --channels 只接受 1 或 4\n"));
  const Outcome enError = runWith(CAPTION_SIM_PATH, {QStringLiteral("LANG=C")}, {QStringLiteral("--channels"), QStringLiteral("3")});
  EXPECT_EQ(enError.exitCode, 2);
  EXPECT_EQ(enError.err, QStringLiteral("caption-sim: --channels takes 1 or 4\n"));
}

}  // namespace
