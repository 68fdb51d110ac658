// The entry dialog gives back every field it was given, writes the rule from the everyday
// recurrence choices, and refuses an entry with a problem with a box.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "app/schedule/schedule_entry_dialog.h"

namespace caption::app {
namespace {

using namespace schedule;

struct CountingOperator final : Operator {
  QList<Message> shown;
  Answer ask(const Message& m) override {
    shown << m;
    return Answer::Ok;
  }
  void showNotice(const QString&) override {}
  void hideNotice() override {}
  void beep() override {}
};

Entry base(const QString& name) {
  Entry e;
  e.name = name;
  e.startDate = QDate(2026, 12, 14);
  e.startTime = QTime(7, 30);
  return e;
}

QList<Entry> sampleEntries() {
  QList<Entry> out;
  Entry weekly = base(QStringLiteral("早餐"));
  weekly.end = WindowEnd{0, QTime(9, 30)};
  weekly.rrule = QStringLiteral("FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,WE,FR");
  weekly.exdates = {ExcludedDate{QDate(2026, 12, 25), std::nullopt}, ExcludedDate{QDate(2027, 1, 1), QTime(7, 30)}};
  weekly.timeZone = QStringLiteral("Asia/Shanghai");
  weekly.content.text = QStringLiteral("早餐 7:30-9:30\n二楼餐厅");
  out << weekly;
  Entry monthly = base(QStringLiteral("月会"));
  monthly.priority = Priority::Default;
  monthly.enabled = false;
  monthly.rrule = QStringLiteral("FREQ=MONTHLY;BYMONTHDAY=15;UNTIL=20271231");
  monthly.content.kind = ContentKind::PictureFile;
  monthly.content.file = QStringLiteral("/srv/pictures/meeting.bmp");
  monthly.target = Target{TargetKind::Address, 12, {}};
  monthly.verify = false;
  out << monthly;
  Entry night = base(QStringLiteral("夜间"));
  night.priority = Priority::Interrupt;
  night.startTime = QTime(22, 0);
  night.end = WindowEnd{1, QTime(6, 0)};
  night.rrule = QStringLiteral("FREQ=DAILY;BYHOUR=22,23");  // more than the choices say: kept as typed
  night.content.kind = ContentKind::QrCode;
  night.content.text = QStringLiteral("扫码");
  night.content.qrData = QStringLiteral("https://example.org");
  night.target = Target{TargetKind::Queue, 0, {5, 1, 3}};
  night.retries = 3;
  out << night;
  Entry presence = base(QStringLiteral("巡检"));
  presence.content.kind = ContentKind::PresenceCheck;
  presence.content.addresses = {1, 2, 254};
  out << presence;
  return out;
}

TEST(EntryDialog, GivesBackEveryFieldItWasGiven) {
  CountingOperator op;
  EntryDialog dialog(op);
  for (const Entry& e : sampleEntries()) {
    dialog.setEntry(e);
    EXPECT_EQ(dialog.entry(), e) << e.name.toStdString();
    EXPECT_EQ(dialog.problem(), QString()) << e.name.toStdString() << " " << dialog.problem().toStdString();
  }
}

TEST(EntryDialog, ChoicesWriteTheRule) {
  struct Row {
    RecurrenceChoice choice;
    QString rule;
  };
  const QList<Row> rows = {
      {{RecurrenceChoice::Once, 1, {}, 1, {}}, QString()},
      {{RecurrenceChoice::Daily, 1, {}, 1, {}}, QStringLiteral("FREQ=DAILY")},
      {{RecurrenceChoice::Weekly, 1, {1, 2, 3, 4, 5}, 1, {}}, QStringLiteral("FREQ=WEEKLY;BYDAY=MO,TU,WE,TH,FR")},
      {{RecurrenceChoice::Weekly, 2, {1}, 1, {}}, QStringLiteral("FREQ=WEEKLY;INTERVAL=2;BYDAY=MO")},
      {{RecurrenceChoice::Monthly, 1, {}, 15, {}}, QStringLiteral("FREQ=MONTHLY;BYMONTHDAY=15")},
      {{RecurrenceChoice::Daily, 1, {}, 1, QDate(2027, 1, 31)}, QStringLiteral("FREQ=DAILY;UNTIL=20270131")},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(r.choice.rule(), r.rule);
    EXPECT_EQ(RecurrenceChoice::fromRule(r.rule), r.choice) << r.rule.toStdString();
  }
  for (const char* other : {"FREQ=YEARLY", "FREQ=DAILY;COUNT=3", "FREQ=DAILY;BYDAY=MO", "BYDAY=MO", "FREQ=MONTHLY"})
    EXPECT_FALSE(RecurrenceChoice::fromRule(QString::fromLatin1(other)).has_value()) << other;
}

TEST(EntryDialog, PickingWeeklyDaysFillsTheRuleField) {
  CountingOperator op;
  EntryDialog dialog(op);
  dialog.setEntry(base(QStringLiteral("例会")));
  dialog.frequencyBox()->setCurrentIndex(RecurrenceChoice::Weekly);
  for (QCheckBox* box : dialog.findChildren<QCheckBox*>())
    if (box->text() == QStringLiteral("二") || box->text() == QStringLiteral("四")) box->setChecked(true);
  EXPECT_EQ(dialog.ruleEdit()->text(), QStringLiteral("FREQ=WEEKLY;BYDAY=TU,TH"));
  EXPECT_EQ(dialog.entry().rrule, QStringLiteral("FREQ=WEEKLY;BYDAY=TU,TH"));
}

TEST(EntryDialog, BrowseFillsThePictureFile) {
  CountingOperator op;
  EntryDialog dialog(op);
  Entry e = base(QStringLiteral("菜单"));
  e.content.kind = ContentKind::PictureFile;
  e.content.file = QStringLiteral("/old.bmp");
  dialog.setEntry(e);
  dialog.chooseFile = [] { return QStringLiteral("/srv/menu.png"); };
  ASSERT_TRUE(dialog.browseButton()->isEnabled());
  QTest::mouseClick(dialog.browseButton(), Qt::LeftButton);
  EXPECT_EQ(dialog.entry().content.file, QStringLiteral("/srv/menu.png"));
  dialog.chooseFile = [] { return QString(); };  // cancelled: the file stays
  QTest::mouseClick(dialog.browseButton(), Qt::LeftButton);
  EXPECT_EQ(dialog.entry().content.file, QStringLiteral("/srv/menu.png"));
}

TEST(EntryDialog, RefusesAnEntryWithAProblem) {
  CountingOperator op;
  EntryDialog dialog(op);
  struct Row {
    const char* what;
    std::function<void(EntryDialog&)> spoil;
  };
  const QList<Row> rows = {
      {"empty name", [](EntryDialog& d) { d.nameEdit()->setText(QString()); }},
      {"bad rule", [](EntryDialog& d) { d.ruleEdit()->setText(QStringLiteral("FREQ=SOMETIMES")); }},
      {"bad exdate",
       [](EntryDialog& d) {
         for (QLineEdit* edit : d.findChildren<QLineEdit*>())
           if (edit->placeholderText().startsWith(QStringLiteral("2026-12-25"))) edit->setText(QStringLiteral("圣诞"));
       }},
  };
  for (const Row& r : rows) {
    dialog.setEntry(base(QStringLiteral("好条目")));
    r.spoil(dialog);
    EXPECT_FALSE(dialog.problem().isEmpty()) << r.what;
    const qsizetype before = op.shown.size();
    dialog.accept();
    EXPECT_EQ(op.shown.size(), before + 1) << r.what;
    EXPECT_NE(dialog.result(), QDialog::Accepted) << r.what;
  }
}

}  // namespace
}  // namespace caption::app
