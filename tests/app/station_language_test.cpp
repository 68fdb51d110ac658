// The window's Qt texts after the station's start-up language loading: the standard buttons of
// a message box and the file dialog in Chinese, from Qt's own translations, whatever the locale.
// (A program of its own: the translators it installs stay for the rest of the process.)

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include "app/main/main_window.h"

namespace {

TEST(StationLanguage, StandardButtonsAndFileDialogAreChineseInEveryLocale) {
  // The locale asks for English; the window's Qt texts are Chinese all the same.
  qputenv("LC_ALL", "C");
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  int argc = 1;
  char name[] = "station_language_tests";
  char* argv[] = {name, nullptr};
  QApplication app(argc, argv);

  {
    QMessageBox before;
    before.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(before.button(QMessageBox::Yes)->text(), QStringLiteral("&Yes"));  // Qt's untranslated text
  }

  ASSERT_TRUE(caption::app::useStationLanguage()) << "Qt's translations (qt6-translations-l10n) are not installed";

  QMessageBox box;
  box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
  EXPECT_EQ(box.button(QMessageBox::Yes)->text(), QStringLiteral("是(&Y)"));
  EXPECT_EQ(box.button(QMessageBox::No)->text(), QStringLiteral("否(&N)"));
  EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), QStringLiteral("取消"));

  QFileDialog dialog(nullptr, QStringLiteral("打开"));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  const auto* lookIn = dialog.findChild<QLabel*>(QStringLiteral("lookInLabel"));
  ASSERT_NE(lookIn, nullptr);
  EXPECT_EQ(lookIn->text(), QStringLiteral("查找范围："));
  QStringList buttons;
  for (const QPushButton* b : dialog.findChildren<QPushButton*>()) buttons << b->text();
  EXPECT_TRUE(buttons.contains(QStringLiteral("打开(&O)"))) << buttons.join(QLatin1Char('|')).toStdString();

  // A second start-up call adds nothing and still succeeds.
  EXPECT_TRUE(caption::app::useStationLanguage());
  EXPECT_EQ(box.button(QMessageBox::No)->text(), QStringLiteral("否(&N)"));
}

}  // namespace
