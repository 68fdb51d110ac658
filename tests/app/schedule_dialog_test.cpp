// The entry dialog gives back every field it was given, writes the rule from the everyday
// recurrence choices, and refuses an entry with a problem with a box.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QTimeZone>
#include <QTest>

#include "app/schedule/schedule_entry_dialog.h"

namespace caption::app {
namespace {

using namespace schedule;

// Loads entries into EntryDialog with setEntry(), works its fields as an operator would, and reads
// the outcome from entry(), problem() and accept(). The dialog is never run modally.
// CountingOperator stands in for the message boxes: it keeps each message and answers at once, so
// a refusal can be counted without a person. base() supplies the name and start that the entries
// share, and a test adds what it is about. The recurrence choices are also tested without the
// dialog, from choice to rule text and back.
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

// Sets a name and a start only. The default kind is a scrolling text, which needs its text, so a
// caller that expects no problem has to fill in the content too.
Entry base(const QString& name) {
  Entry e;
  e.name = name;
  e.startDate = QDate(2026, 12, 14);
  e.startTime = QTime(7, 30);
  return e;
}

// Between them the entries move the fields away from their defaults: kind, target, priority, rule,
// end, exclusions, zone, retries, verify and enabled. A field added to Entry needs an unusual
// value in one of them, or the round trip cannot notice that the dialog drops it.
QList<Entry> sampleEntries() {
  QList<Entry> out;
  Entry weekly = base(QStringLiteral("早餐"));
  weekly.end = WindowEnd{0, QTime(9, 30)};
  weekly.rrule = QStringLiteral("FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,WE,FR");
  // One exclusion has no time and the other names one, so both forms must survive the dialog.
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
  // The first number counts days after the start day. {1, 06:00} with a start at 22:00 ends the
  // next morning, while {0, 09:30} above ends on the same day.
  night.end = WindowEnd{1, QTime(6, 0)};
  night.rrule = QStringLiteral("FREQ=DAILY;BYHOUR=22,23");  // more than the choices say: kept as typed
  night.content.kind = ContentKind::QrCode;
  night.content.text = QStringLiteral("扫码");
  night.content.qrData = QStringLiteral("https://example.org");
  // The addresses are deliberately not in rising order. The comparison is exact, so a dialog that
  // sorted them would fail.
  night.target = Target{TargetKind::Queue, 0, {5, 1, 3}};
  night.retries = 3;
  out << night;
  Entry presence = base(QStringLiteral("巡检"));
  presence.content.kind = ContentKind::PresenceCheck;
  presence.content.addresses = {1, 2, 254};
  out << presence;
  return out;
}

// One dialog takes all the entries in turn, so a value left over from the entry before shows up as
// a difference. The last entry, for one, must not keep the three retries of the night entry.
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
  // The choice holds the frequency, the interval, the weekdays with Monday as 1, the day of the
  // month and the last date. An interval of 1 is not written: {Weekly, 2, {1}} gives
  // FREQ=WEEKLY;INTERVAL=2;BYDAY=MO, and with 1 the INTERVAL part would be missing.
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
  // Reading back compares the whole choice, so parts that the rule does not mention must return as
  // the values in the table, such as interval 1 and day of the month 1.
  for (const Row& r : rows) {
    EXPECT_EQ(r.choice.rule(), r.rule);
    EXPECT_EQ(RecurrenceChoice::fromRule(r.rule), r.choice) << r.rule.toStdString();
  }
  // Rules that the choices cannot express give no choice at all, not the nearest one. Otherwise a
  // limit such as COUNT=3 would be lost when the rule is written again.
  for (const char* other : {"FREQ=YEARLY", "FREQ=DAILY;COUNT=3", "FREQ=DAILY;BYDAY=MO", "BYDAY=MO", "FREQ=MONTHLY"})
    EXPECT_FALSE(RecurrenceChoice::fromRule(QString::fromLatin1(other)).has_value()) << other;
}

TEST(EntryDialog, PickingWeeklyDaysFillsTheRuleField) {
  CountingOperator op;
  EntryDialog dialog(op);
  dialog.setEntry(base(QStringLiteral("例会")));
  // The enum value serves as the index, so the order of the items in the box must match the order
  // of RecurrenceChoice.
  dialog.frequencyBox()->setCurrentIndex(RecurrenceChoice::Weekly);
  for (QCheckBox* box : dialog.findChildren<QCheckBox*>())
    if (box->text() == QStringLiteral("二") || box->text() == QStringLiteral("四")) box->setChecked(true);
  // The entry starts on a Monday, yet MO does not appear: the rule holds the ticked days and does
  // not add the start day by itself.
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
  // A click on a disabled button does nothing, so a failure here would otherwise look like a
  // broken picker.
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
    // Each row damages one field through the dialog's widgets, as typing would, and not through
    // setEntry().
    std::function<void(EntryDialog&)> spoil;
  };
  const QList<Row> rows = {
      {"empty name", [](EntryDialog& d) { d.nameEdit()->setText(QString()); }},
      {"bad rule", [](EntryDialog& d) { d.ruleEdit()->setText(QStringLiteral("FREQ=SOMETIMES")); }},
      {"bad exdate",
       [](EntryDialog& d) {
         // The exclusion field is recognised by the example date in its placeholder, so changing
         // that example also means changing this search.
         for (QLineEdit* edit : d.findChildren<QLineEdit*>())
           if (edit->placeholderText().contains(QStringLiteral("2026-12-25"))) edit->setText(QStringLiteral("圣诞"));
       }},
  };
  for (const Row& r : rows) {
    dialog.setEntry(base(QStringLiteral("好条目")));
    r.spoil(dialog);
    EXPECT_FALSE(dialog.problem().isEmpty()) << r.what;
    // The operator is shared by all rows, so the count before accept() is kept and exactly one
    // more box is expected.
    const qsizetype before = op.shown.size();
    dialog.accept();
    EXPECT_EQ(op.shown.size(), before + 1) << r.what;
    EXPECT_NE(dialog.result(), QDialog::Accepted) << r.what;
  }
}

// The time zone box names this computer's zone and offers the common zones by their cities;
// the entry keeps the zone's name, none for this computer's.
TEST(EntryDialog, TheTimeZoneBoxSaysThisComputersZoneAndNamesCities) {
  CountingOperator op;
  EntryDialog dialog(op);
  QComboBox* zone = dialog.zoneBox();
  ASSERT_FALSE(zone->isEditable());
  EXPECT_EQ(zone->itemData(0).toString(), QString());
  // The expected label is built from the zone of the machine that runs the test, so it holds
  // wherever that is.
  EXPECT_TRUE(zone->itemText(0).startsWith(QStringLiteral("本机时区（") + QString::fromUtf8(QTimeZone::systemTimeZoneId())))
      << zone->itemText(0).toStdString();
  const int shanghai = zone->findData(QStringLiteral("Asia/Shanghai"));
  // findData() gives -1 for a missing zone and 0 is this computer's own entry, so only a value
  // above 0 is a real hit.
  ASSERT_GT(shanghai, 0);
  EXPECT_TRUE(zone->itemText(shanghai).startsWith(QStringLiteral("北京/上海（Asia/Shanghai，UTC+08:00）")))
      << zone->itemText(shanghai).toStdString();
  // By the alphabet Africa/Abidjan would come before Asia/Shanghai, so a plainly sorted list fails
  // here.
  EXPECT_LT(shanghai, zone->findData(QStringLiteral("Africa/Abidjan")));  // the common ones first

  // The unknown zone must stay last, because the check after the loop reads the problem of the
  // entry loaded last.
  for (const QString& id : {QString(), QStringLiteral("Asia/Shanghai"), QStringLiteral("Europe/London"),
                            QStringLiteral("America/Argentina/Salta"), QStringLiteral("Mars/Olympus")}) {
    Entry e = base(QStringLiteral("条目"));
    // With the text filled in, a missing text cannot be the problem that is reported after the
    // loop.
    e.content.text = QStringLiteral("文字");
    e.timeZone = id;
    dialog.setEntry(e);
    EXPECT_EQ(dialog.entry().timeZone, id) << id.toStdString();
  }
  EXPECT_TRUE(dialog.problem().startsWith(QStringLiteral("未知的时区")));  // the unknown one is kept and said
}

// What the boxes show before anything is typed reads as an example, never as a value.
TEST(EntryDialog, PlaceholdersReadAsExamples) {
  CountingOperator op;
  EntryDialog dialog(op);
  for (QLineEdit* box : {dialog.queueEdit(), dialog.addressesEdit(), dialog.exdatesEdit(), dialog.ruleEdit()})
    EXPECT_TRUE(box->placeholderText().startsWith(QStringLiteral("例如 "))) << box->placeholderText().toStdString();
}

// The dialog's reasons name what the operator sees: no field names of the file, the date format.
TEST(EntryDialog, ReasonsNameWhatTheOperatorSees) {
  CountingOperator op;
  EntryDialog dialog(op);
  Entry e = base(QStringLiteral("条目"));
  dialog.setEntry(e);  // a scrolling text without its text
  EXPECT_EQ(dialog.problem(), QStringLiteral("缺少要发送的文字"));
  // The missing text is cured first, so the next problem() can speak about the exclusion dates.
  e.content.text = QStringLiteral("文字");
  dialog.setEntry(e);
  dialog.exdatesEdit()->setText(QStringLiteral("12/25"));
  const QString exdates = dialog.problem();
  EXPECT_TRUE(exdates.startsWith(QStringLiteral("排除日期格式有误：")));
  EXPECT_TRUE(exdates.contains(QStringLiteral("2026-12-25")) && exdates.contains(QStringLiteral("07:30")))
      << exdates.toStdString();
}

// Selecting the whole end time and typing a new one gives the time typed.
TEST(EntryDialog, TypingOverTheSelectedEndTimeGivesThatTime) {
  CountingOperator op;
  EntryDialog dialog(op);
  Entry e = base(QStringLiteral("条目"));
  e.content.text = QStringLiteral("文字");
  e.end = WindowEnd{0, QTime(9, 0)};
  dialog.setEntry(e);
  for (const char* typed : {"10:30", "1030", "23:05"}) {
    dialog.endTimeEdit()->setFocus();
    // Selecting everything before each round makes the typing replace the old time instead of
    // changing one part of it.
    dialog.endTimeEdit()->selectAll();
    QTest::keyClicks(dialog.endTimeEdit(), QString::fromLatin1(typed));
    // Takes the expected time from the typed text: "23:05" becomes "2305", of which the first two
    // digits give 23 and the rest 5. Input with and without the colon is judged alike.
    const QString digits = QString::fromLatin1(typed).remove(QLatin1Char(':'));
    EXPECT_EQ(dialog.endTimeEdit()->time(), QTime(digits.left(2).toInt(), digits.mid(2).toInt())) << typed;
  }
}

// A tab typed in the text box moves on to the next box: the text keeps no tab.
TEST(EntryDialog, TabLeavesTheTextBox) {
  CountingOperator op;
  EntryDialog dialog(op);
  dialog.textEdit()->setPlainText(QStringLiteral("早安"));
  // A plain text edit in Qt inserts a tab by default, so this fails if the box is not set to pass
  // the key on.
  QTest::keyClick(dialog.textEdit(), Qt::Key_Tab);
  EXPECT_EQ(dialog.textEdit()->toPlainText(), QStringLiteral("早安"));
}

}  // namespace
}  // namespace caption::app
