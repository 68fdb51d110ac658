/*
 * Shows one schedule entry as a form and reads the form back as an entry, translating between a
 * recurrence rule and the choices an operator can tick. setEntry fills the widgets, entry collects
 * them again, and accept closes the dialog once problem finds nothing to object to. The rule line
 * and the recurrence choices mirror each other: a changed choice rewrites the rule through
 * writeRule, and a typed rule moves the choices through showChoice. The shared flag writing_ is
 * set while the program fills the choices, so that one direction does not set off the other.
 * updateEnabled also decides which content and target fields entry takes.
 */
#include "app/schedule/schedule_entry_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QSpinBox>
#include <QTimeEdit>
#include <QTimeZone>
#include <algorithm>

#include "schedule/recurrence.h"
#include "schedule/schedule_file.h"

namespace caption::app {

using namespace schedule;

namespace {

// Position 0 is Monday, so weekday number d is found at d - 1: Friday, number 5, is kDayCodes[4],
// "FR". The check boxes in weekdays_ are made from kDayNames in the same order.
constexpr const char* kDayCodes[] = {"MO", "TU", "WE", "TH", "FR", "SA", "SU"};
constexpr const char* kDayNames[] = {"一", "二", "三", "四", "五", "六", "日"};
// The item of frequency_ that follows the four Frequency values 0 to 3. It stands for a rule the
// choices cannot express and has no Frequency of its own, so it must not be cast to one.
constexpr int kCustomFrequency = 4;

// The order of the items in kind_: setEntry turns a kind into its position here and entry turns
// the position back. Close has a display name but is not in the list, so the dialog does not offer
// it.
const QList<ContentKind> kKinds = {ContentKind::ScrollReplace, ContentKind::ScrollAppend, ContentKind::StaticText,
                                   ContentKind::TextPicture,   ContentKind::PictureFile,  ContentKind::QrCode,
                                   ContentKind::CaptionsOn,    ContentKind::CaptionsOff,  ContentKind::PresenceCheck};
// Ties the items of priority_ to their ranks by position, as kKinds does for the kinds.
const QList<Priority> kRanks = {Priority::Interrupt, Priority::Window, Priority::Default};

// The zones most stations run in, by the cities the operator knows them by.
struct CommonZone {
  const char* id;
  const char* city;
};
constexpr CommonZone kCommonZones[] = {
    {"Asia/Shanghai", "北京/上海"}, {"Asia/Urumqi", "乌鲁木齐"},   {"Asia/Hong_Kong", "香港"},
    {"Asia/Macau", "澳门"},         {"Asia/Taipei", "台北"},       {"Asia/Tokyo", "东京"},
    {"Asia/Seoul", "首尔"},         {"Asia/Singapore", "新加坡"},  {"Asia/Bangkok", "曼谷"},
    {"Asia/Kolkata", "新德里"},     {"Asia/Dubai", "迪拜"},        {"Europe/Moscow", "莫斯科"},
    {"Europe/Berlin", "柏林"},      {"Europe/Paris", "巴黎"},      {"Europe/London", "伦敦"},
    {"UTC", "协调世界时"},          {"America/New_York", "纽约"},  {"America/Chicago", "芝加哥"},
    {"America/Los_Angeles", "洛杉矶"}, {"Australia/Sydney", "悉尼"},
};

// "UTC+08:00" for a zone now.
QString offsetText(const QTimeZone& zone) {
  // The offset is the one in force at this moment, so a zone with summer time shows a different
  // text in winter and in summer.
  const int seconds = zone.offsetFromUtc(QDateTime::currentDateTimeUtc());
  // The sign is taken off before dividing, otherwise both hours and minutes would carry it. An
  // offset of -12600 seconds gives 210 minutes, then 3 and 30, shown as "UTC-03:30".
  const int minutes = std::abs(seconds) / 60;
  return QStringLiteral("UTC%1%2:%3")
      .arg(seconds < 0 ? QLatin1Char('-') : QLatin1Char('+'))
      .arg(minutes / 60, 2, 10, QLatin1Char('0'))
      .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

// A message of the entry's checks without the field name of the schedule file after it
// ("缺少要发送的文字(text)" shows as "缺少要发送的文字"): the dialog names its fields itself.
QString withoutFieldName(const QString& problem) {
  // Matches at the end of the message only, and only lower-case letters and hyphens between ASCII
  // parentheses, so a bracketed number or Chinese words in brackets stay.
  static const QRegularExpression field(QStringLiteral("\\([a-z-]+\\)$"));
  QString text = problem;
  return text.remove(field);
}

// Sets widgets side by side, packed to the left by the closing stretch. The box has no parent yet;
// the caller hands it to a form layout, which places it in the dialog and so gives it an owner.
QWidget* row(std::initializer_list<QWidget*> widgets) {
  auto* box = new QWidget;
  auto* layout = new QHBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  for (QWidget* w : widgets) layout->addWidget(w);
  layout->addStretch();
  return box;
}

}  // namespace

QString kindDisplay(ContentKind kind) {
  switch (kind) {
    case ContentKind::ScrollReplace: return QStringLiteral("滚动字幕(替换)");
    case ContentKind::ScrollAppend: return QStringLiteral("滚动字幕(追加)");
    case ContentKind::StaticText: return QStringLiteral("静止字幕");
    case ContentKind::TextPicture: return QStringLiteral("文字图片");
    case ContentKind::PictureFile: return QStringLiteral("图片文件");
    case ContentKind::QrCode: return QStringLiteral("二维码");
    case ContentKind::CaptionsOn: return QStringLiteral("打开字幕");
    case ContentKind::CaptionsOff: return QStringLiteral("关闭字幕");
    case ContentKind::PresenceCheck: return QStringLiteral("在线检测");
    case ContentKind::Close: return QStringLiteral("关闭");
  }
  // Reached only by a value outside the cases above. Without a default label the compiler can warn
  // when a new kind has no name here.
  return {};
}

QString rankDisplay(Priority p) {
  switch (p) {
    case Priority::Interrupt: return QStringLiteral("插播");
    case Priority::Window: return QStringLiteral("时段");
    case Priority::Default: return QStringLiteral("默认");
  }
  return {};
}

// Writes only the parts that the frequency uses, so weekdays left ticked under a monthly choice do
// not get into the rule. Weekly with interval 2, weekdays 1 and 5 and an end on 2026-12-31 gives
// "FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,FR;UNTIL=20261231". An interval of 1 is left out, and Once
// gives an empty string.
QString RecurrenceChoice::rule() const {
  // Indexed by Frequency, so its order must follow the enum.
  static const char* const kFreq[] = {"", "DAILY", "WEEKLY", "MONTHLY"};
  if (frequency == Once) return {};
  QString r = QStringLiteral("FREQ=") + QLatin1String(kFreq[frequency]);
  if (interval > 1) r += QStringLiteral(";INTERVAL=%1").arg(interval);
  if (frequency == Weekly && !weekdays.isEmpty()) {
    QStringList days;
    for (int d : weekdays) days << QLatin1String(kDayCodes[d - 1]);
    r += QStringLiteral(";BYDAY=") + days.join(QLatin1Char(','));
  }
  if (frequency == Monthly) r += QStringLiteral(";BYMONTHDAY=%1").arg(monthDay);
  if (until.isValid()) r += QStringLiteral(";UNTIL=") + until.toString(QStringLiteral("yyyyMMdd"));
  return r;
}

// Reads the parts in any order and any letter case, and gives up on the first one the choices
// cannot show. Giving up matters: a part silently skipped here would be lost from the rule as soon
// as the operator changed a choice. Blank text is a valid answer, the default choice Once.
std::optional<RecurrenceChoice> RecurrenceChoice::fromRule(const QString& text) {
  RecurrenceChoice c;
  if (text.trimmed().isEmpty()) return c;
  bool hasFreq = false;
  for (const QString& part : text.trimmed().split(QLatin1Char(';'))) {
    const QString key = part.section(QLatin1Char('='), 0, 0).toUpper();
    const QString value = part.section(QLatin1Char('='), 1).toUpper();
    bool ok = true;
    if (key == QLatin1String("FREQ")) {
      hasFreq = true;
      if (value == QLatin1String("DAILY")) c.frequency = Daily;
      else if (value == QLatin1String("WEEKLY")) c.frequency = Weekly;
      else if (value == QLatin1String("MONTHLY")) c.frequency = Monthly;
      else return std::nullopt;
    } else if (key == QLatin1String("INTERVAL")) {
      // The upper limit is that of the interval_ spin box; a larger number accepted here would be
      // cut to 99 when shown.
      c.interval = value.toInt(&ok);
      if (!ok || c.interval < 1 || c.interval > 99) return std::nullopt;
    } else if (key == QLatin1String("BYDAY")) {
      for (const QString& d : value.split(QLatin1Char(','))) {
        int index = -1;
        for (int i = 0; i < 7; ++i)
          if (d == QLatin1String(kDayCodes[i])) index = i + 1;
        // Refuses a day named twice and anything that is not a bare day code, such as "1MO" for
        // the first Monday.
        if (index < 0 || c.weekdays.contains(index)) return std::nullopt;
        c.weekdays << index;
      }
      // Puts the days in week order, so "FR,MO" and "MO,FR" give equal choices.
      std::sort(c.weekdays.begin(), c.weekdays.end());
    } else if (key == QLatin1String("BYMONTHDAY")) {
      // A list such as "1,15" fails to convert, and -1, the last day of the month, falls outside
      // the range; both end up as a custom rule.
      c.monthDay = value.toInt(&ok);
      if (!ok || c.monthDay < 1 || c.monthDay > 31) return std::nullopt;
    } else if (key == QLatin1String("UNTIL")) {
      // Takes the date from the first eight characters, with or without a time after it:
      // "20261231T155959Z" has 16 characters and gives 2026-12-31. The time is checked for length
      // only and is not kept in the choice.
      c.until = QDate::fromString(value.left(8), QStringLiteral("yyyyMMdd"));
      if (!c.until.isValid() || (value.size() != 8 && value.size() < 15)) return std::nullopt;
    } else {
      return std::nullopt;
    }
  }
  // The text is asked because the choice cannot tell: monthDay is 1 both by default and after
  // BYMONTHDAY=1. The two searches do not disturb each other, since "BYMONTHDAY" does not contain
  // "BYDAY".
  const bool byDay = text.contains(QLatin1String("BYDAY"), Qt::CaseInsensitive);
  const bool byMonthDay = text.contains(QLatin1String("BYMONTHDAY"), Qt::CaseInsensitive);
  // Weekdays go with a weekly rule only, and a month day must be there exactly when the rule is
  // monthly. So "FREQ=DAILY;BYDAY=MO" and a plain "FREQ=MONTHLY" are both left to the custom
  // choice.
  if (!hasFreq || (byDay && c.frequency != Weekly) || (c.frequency == Monthly) != byMonthDay) return std::nullopt;
  return c;
}

// The three build methods must all have run before setEntry, because updateEnabled, which it
// calls, touches widgets from each of them.
EntryDialog::EntryDialog(Operator& op, QWidget* parent) : QDialog(parent), op_(op) {
  setObjectName(QStringLiteral("scheduleEntryDialog"));
  setWindowTitle(QStringLiteral("定时条目"));
  auto* outer = new QVBoxLayout(this);
  auto* columns = new QHBoxLayout;
  auto* left = new QFormLayout;
  auto* right = new QFormLayout;
  columns->addLayout(left);
  columns->addSpacing(12);
  columns->addLayout(right);
  outer->addLayout(columns);
  name_ = new QLineEdit;
  enabled_ = new QCheckBox(QStringLiteral("启用"));
  priority_ = new QComboBox;
  for (Priority p : kRanks) priority_->addItem(rankDisplay(p));
  left->addRow(QStringLiteral("名称"), name_);
  left->addRow(QStringLiteral("级别"), row({priority_, enabled_}));
  buildWhen(left);
  buildWhat(right);
  buildWhom(right);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
  buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
  connect(buttons, &QDialogButtonBox::accepted, this, &EntryDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &EntryDialog::reject);
  outer->addWidget(buttons);
  chooseFile = [this] {
    return QFileDialog::getOpenFileName(this, QStringLiteral("选择图片"), QString(),
                                        QStringLiteral("图片 (*.bmp *.png *.jpg *.jpeg *.gif);;所有文件 (*)"));
  };
  // A cancelled dialog returns an empty path, and an unset chooseFile counts as the same; the file
  // already entered then stays.
  connect(browse_, &QPushButton::clicked, this, [this] {
    const QString path = chooseFile ? chooseFile() : QString();
    if (!path.isEmpty()) file_->setText(path);
  });
  setEntry(Entry{});
}

// Makes the time, recurrence and zone fields, and connects them only after they have their items
// and ranges. Filling a combo box moves its index, and the slots reach into widgets that buildWhat
// and buildWhom have yet to make.
void EntryDialog::buildWhen(QFormLayout* form) {
  start_ = new QDateTimeEdit;
  start_->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm"));
  start_->setCalendarPopup(true);
  start_->installEventFilter(this);
  hasEnd_ = new QCheckBox(QStringLiteral("结束于"));
  endDays_ = new QSpinBox;
  endDays_->setRange(0, 366);
  endDays_->setPrefix(QStringLiteral("+"));
  endDays_->setSuffix(QStringLiteral(" 天"));
  endTime_ = new QTimeEdit;
  endTime_->setDisplayFormat(QStringLiteral("HH:mm"));
  endTime_->installEventFilter(this);
  form->addRow(QStringLiteral("开始"), start_);
  form->addRow(hasEnd_, row({endDays_, endTime_}));
  frequency_ = new QComboBox;
  frequency_->addItems({QStringLiteral("不重复"), QStringLiteral("每天"), QStringLiteral("每周"), QStringLiteral("每月"),
                        QStringLiteral("自定义")});
  interval_ = new QSpinBox;
  interval_->setRange(1, 99);
  interval_->setPrefix(QStringLiteral("每 "));
  form->addRow(QStringLiteral("重复"), row({frequency_, interval_}));
  auto* days = new QWidget;
  auto* daysLayout = new QHBoxLayout(days);
  daysLayout->setContentsMargins(0, 0, 0, 0);
  for (const char* name : kDayNames) {
    weekdays_ << new QCheckBox(QString::fromUtf8(name));
    daysLayout->addWidget(weekdays_.last());
  }
  form->addRow(QStringLiteral("星期"), days);
  monthDay_ = new QSpinBox;
  monthDay_->setRange(1, 31);
  monthDay_->setSuffix(QStringLiteral(" 日"));
  form->addRow(QStringLiteral("每月"), monthDay_);
  hasUntil_ = new QCheckBox(QStringLiteral("直到"));
  until_ = new QDateEdit;
  until_->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
  until_->setCalendarPopup(true);
  form->addRow(hasUntil_, until_);
  rule_ = new QLineEdit;
  rule_->setPlaceholderText(QStringLiteral("例如 FREQ=WEEKLY;BYDAY=MO,FR"));
  form->addRow(QStringLiteral("规则"), rule_);
  exdates_ = new QLineEdit;
  exdates_->setPlaceholderText(QStringLiteral("例如 2026-12-25, 2027-01-01 07:30"));
  form->addRow(QStringLiteral("排除日期"), exdates_);
  // The zone the times are in: this computer's (kept as no zone in the file), a common one by
  // its city, or any other by its name. The entry's zone is the item's data.
  zone_ = new QComboBox;
  zone_->setObjectName(QStringLiteral("timeZoneBox"));
  const QTimeZone local = QTimeZone::systemTimeZone();
  // The item data is what entry stores as the zone. This computer's zone carries an empty string,
  // so the entry follows whatever computer reads it.
  zone_->addItem(QStringLiteral("本机时区（%1，%2）").arg(QString::fromUtf8(local.id()), offsetText(local)), QString());
  QSet<QString> listed;
  for (const CommonZone& z : kCommonZones) {
    const QByteArray id(z.id);
    // Which zones exist depends on the time zone data of the system, so a common zone it lacks is
    // not offered.
    if (!QTimeZone::isTimeZoneIdAvailable(id)) continue;
    zone_->addItem(QStringLiteral("%1（%2，%3）").arg(QString::fromUtf8(z.city), QString::fromLatin1(id), offsetText(QTimeZone(id))),
                   QString::fromLatin1(id));
    // Remembered so that the full list after the separator does not offer the same zone twice.
    listed.insert(QString::fromLatin1(id));
  }
  zone_->insertSeparator(zone_->count());
  for (const QByteArray& id : QTimeZone::availableTimeZoneIds())
    if (!listed.contains(QString::fromUtf8(id))) zone_->addItem(QString::fromUtf8(id), QString::fromUtf8(id));
  zone_->setMaxVisibleItems(20);
  form->addRow(QStringLiteral("时区"), zone_);

  const auto changed = [this] { writeRule(); };
  for (QCheckBox* box : weekdays_) connect(box, &QCheckBox::toggled, this, changed);
  connect(frequency_, &QComboBox::currentIndexChanged, this, changed);
  connect(interval_, &QSpinBox::valueChanged, this, changed);
  connect(monthDay_, &QSpinBox::valueChanged, this, changed);
  connect(hasUntil_, &QCheckBox::toggled, this, changed);
  connect(until_, &QDateEdit::dateChanged, this, changed);
  connect(hasEnd_, &QCheckBox::toggled, this, &EntryDialog::updateEnabled);
  // textEdited comes from the user's typing and not from setText, so the text that writeRule sets
  // does not come back here.
  connect(rule_, &QLineEdit::textEdited, this, [this](const QString& text) {
    const auto c = RecurrenceChoice::fromRule(text);
    // Moving the choices fires their signals, and without the flag writeRule would replace the
    // text under the cursor while it is being typed. A half-typed "FREQ=WEE" cannot be read, so
    // the box shows custom until the rule is complete.
    writing_ = true;
    if (c) showChoice(*c);
    else frequency_->setCurrentIndex(kCustomFrequency);
    writing_ = false;
    // Called here because writeRule returned early during the change and left the enabled states
    // as they were.
    updateEnabled();
  });
}

// Installed on start_ and endTime_; QTimeEdit derives from QDateTimeEdit, so one cast covers both.
// The filter moves the selection and then passes the key on, so the edit itself still enters the
// digit.
bool EntryDialog::eventFilter(QObject* watched, QEvent* event) {
  // A digit typed over the whole selected time (or date and time) starts it anew from its first
  // field: "10:30" typed over 09:00 gives 10:30. Left alone, the whole text is replaced by the
  // digit, which the edit refuses, and what follows lands in the minutes.
  auto* edit = qobject_cast<QDateTimeEdit*>(watched);
  if (edit != nullptr && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    // The inner line edit is looked up as a child because its accessor in the spin box base class
    // is protected.
    const QLineEdit* line = edit->findChild<QLineEdit*>();
    if (line != nullptr && !key->text().isEmpty() && key->text().at(0).isDigit() && line->hasSelectedText() &&
        line->selectedText() == line->text())
      edit->setSelectedSection(edit->sectionAt(0));
  }
  return QDialog::eventFilter(watched, event);
}

void EntryDialog::buildWhat(QFormLayout* form) {
  kind_ = new QComboBox;
  for (ContentKind k : kKinds) kind_->addItem(kindDisplay(k));
  text_ = new QPlainTextEdit;
  text_->setTabChangesFocus(true);
  text_->setMinimumHeight(60);
  text_->setMinimumWidth(280);
  qr_ = new QLineEdit;
  file_ = new QLineEdit;
  browse_ = new QPushButton(QStringLiteral("浏览..."));
  // Built by hand instead of with row, whose closing stretch would take the width that the path
  // needs.
  auto* fileRow = new QWidget;
  auto* fileLayout = new QHBoxLayout(fileRow);
  fileLayout->setContentsMargins(0, 0, 0, 0);
  fileLayout->addWidget(file_, 1);
  fileLayout->addWidget(browse_);
  addresses_ = new QLineEdit;
  addresses_->setPlaceholderText(QStringLiteral("例如 1,2,3"));
  form->addRow(QStringLiteral("内容"), kind_);
  form->addRow(QStringLiteral("文字"), text_);
  form->addRow(QStringLiteral("二维码"), qr_);
  form->addRow(QStringLiteral("图片"), fileRow);
  form->addRow(QStringLiteral("检测地址"), addresses_);
  // Connected after the items are added: the first addItem already changes the index, and
  // updateEnabled would then use target_ and queue_, which buildWhom makes later.
  connect(kind_, &QComboBox::currentIndexChanged, this, &EntryDialog::updateEnabled);
}

void EntryDialog::buildWhom(QFormLayout* form) {
  target_ = new QComboBox;
  // The order must match TargetKind, since setEntry and entry cast between the index and the enum,
  // and updateEnabled counts on 1 for a single address and 2 for a queue.
  target_->addItems({QStringLiteral("全部设备"), QStringLiteral("单个地址"), QStringLiteral("队列")});
  address_ = new QSpinBox;
  address_->setRange(0, 254);
  queue_ = new QLineEdit;
  queue_->setPlaceholderText(QStringLiteral("例如 1,2,3"));
  verify_ = new QCheckBox(QStringLiteral("校验送达"));
  retries_ = new QSpinBox;
  retries_->setRange(0, kMaxRetries);
  retries_->setSuffix(QStringLiteral(" 次"));
  form->addRow(QStringLiteral("目标"), row({target_, address_}));
  form->addRow(QStringLiteral("队列"), queue_);
  form->addRow(QString(), verify_);
  form->addRow(QStringLiteral("重试"), retries_);
  connect(target_, &QComboBox::currentIndexChanged, this, &EntryDialog::updateEnabled);
}

// Gathers the choices into a RecurrenceChoice and replaces the text in rule_ with its rule. It
// does nothing while writing_ is set, which is what keeps a loaded or typed rule as it was
// written.
void EntryDialog::writeRule() {
  if (writing_) return;
  RecurrenceChoice c;
  const int f = frequency_->currentIndex();
  // Choosing custom leaves the rule text alone, so the operator can go on from the rule the
  // choices last produced.
  if (f == kCustomFrequency) {
    updateEnabled();
    return;
  }
  c.frequency = RecurrenceChoice::Frequency(f);
  c.interval = interval_->value();
  for (int d = 0; d < 7; ++d)
    if (weekdays_[d]->isChecked()) c.weekdays << d + 1;
  c.monthDay = monthDay_->value();
  if (hasUntil_->isChecked()) c.until = until_->date();
  rule_->setText(c.rule());
  updateEnabled();
}

// Each setter here can fire a signal connected to writeRule, so callers set writing_ first.
// Otherwise the first change would write a rule from a mix of old and new choices.
void EntryDialog::showChoice(const RecurrenceChoice& c) {
  frequency_->setCurrentIndex(c.frequency);
  interval_->setValue(c.interval);
  for (int d = 0; d < 7; ++d) weekdays_[d]->setChecked(c.weekdays.contains(d + 1));
  monthDay_->setValue(c.monthDay);
  hasUntil_->setChecked(c.until.isValid());
  // Without an end the date box keeps its value, ready for when the operator ticks it.
  if (c.until.isValid()) until_->setDate(c.until);
}

// Derives every enabled state from the current choices, so it can be called at any time once all
// fields exist. The states are more than looks: entry and problem skip disabled content fields.
void EntryDialog::updateEnabled() {
  const int f = frequency_->currentIndex();
  const bool choosing = f != kCustomFrequency && f != RecurrenceChoice::Once;
  interval_->setEnabled(choosing);
  static const char* const kUnits[] = {" 次", " 天", " 周", " 月", " 次"};
  // With the prefix of the box this reads as "每 2 周". The clamp keeps an index of -1, a box with
  // nothing chosen, inside the table.
  interval_->setSuffix(QString::fromUtf8(kUnits[std::clamp(f, 0, kCustomFrequency)]));
  for (QCheckBox* box : weekdays_) box->setEnabled(f == RecurrenceChoice::Weekly);
  monthDay_->setEnabled(f == RecurrenceChoice::Monthly);
  hasUntil_->setEnabled(choosing);
  until_->setEnabled(choosing && hasUntil_->isChecked());
  endDays_->setEnabled(hasEnd_->isChecked());
  endTime_->setEnabled(hasEnd_->isChecked());
  const ContentKind k = kKinds[std::max(0, kind_->currentIndex())];
  text_->setEnabled(k != ContentKind::PictureFile && k != ContentKind::CaptionsOn && k != ContentKind::CaptionsOff &&
                    k != ContentKind::PresenceCheck);
  qr_->setEnabled(k == ContentKind::QrCode);
  file_->setEnabled(k == ContentKind::PictureFile);
  browse_->setEnabled(k == ContentKind::PictureFile);
  addresses_->setEnabled(k == ContentKind::PresenceCheck);
  address_->setEnabled(target_->currentIndex() == 1);
  queue_->setEnabled(target_->currentIndex() == 2);
}

// Fills the form without touching the rule: "FREQ=DAILY;INTERVAL=1" stays as it is in the entry
// until a recurrence choice changes. Missing values get something usable to start from: today,
// 08:00, and 09:00 for the end.
void EntryDialog::setEntry(const Entry& e) {
  writing_ = true;
  name_->setText(e.name);
  enabled_->setChecked(e.enabled);
  priority_->setCurrentIndex(std::max(0, int(kRanks.indexOf(e.priority))));
  const QDate day = e.startDate.isValid() ? e.startDate : QDate::currentDate();
  start_->setDateTime(QDateTime(day, e.startTime.isValid() ? e.startTime : QTime(8, 0)));
  hasEnd_->setChecked(e.end.has_value());
  endDays_->setValue(e.end ? e.end->days : 0);
  endTime_->setTime(e.end ? e.end->time : QTime(9, 0));
  rule_->setText(e.rrule);
  // Goes after rule_ is set; under writing_ the choices only follow the rule.
  if (const auto c = RecurrenceChoice::fromRule(e.rrule)) showChoice(*c);
  else {
    showChoice(RecurrenceChoice{});  // the choices do not say this rule: none stays ticked
    frequency_->setCurrentIndex(kCustomFrequency);
  }
  // Only a proposal, a month after the start, for when the operator ticks the box; with the box
  // clear it does not reach the rule.
  if (!hasUntil_->isChecked()) until_->setDate(day.addMonths(1));
  exdates_->setText(exdatesText(e.exdates));
  int zoneAt = zone_->findData(e.timeZone);
  if (zoneAt < 0) {  // a zone this computer does not know: kept, and said when the entry is kept
    zone_->addItem(e.timeZone, e.timeZone);
    zoneAt = zone_->count() - 1;
  }
  zone_->setCurrentIndex(zoneAt);
  kind_->setCurrentIndex(std::max(0, int(kKinds.indexOf(e.content.kind))));
  text_->setPlainText(e.content.text);
  qr_->setText(e.content.qrData);
  file_->setText(e.content.file);
  addresses_->setText(addressListText(e.content.addresses));
  target_->setCurrentIndex(int(e.target.kind));
  address_->setValue(e.target.address);
  queue_->setText(addressListText(e.target.queue));
  verify_->setChecked(e.verify);
  retries_->setValue(e.retries);
  // The signals fired above did not write the rule, and updateEnabled now settles the states once
  // for the whole entry.
  writing_ = false;
  updateEnabled();
}

// Builds the entry from what the form holds now, leaving out the content that the chosen kind does
// not use. Text typed before switching to a picture file stays in its box but not in the entry.
// Lists that cannot be read come out empty without a word, so problem has to be asked before the
// result is kept.
Entry EntryDialog::entry() const {
  Entry e;
  e.name = name_->text().trimmed();
  e.enabled = enabled_->isChecked();
  e.priority = kRanks[std::max(0, priority_->currentIndex())];
  e.startDate = start_->date();
  // Drops the seconds, which the edit does not show.
  e.startTime = QTime(start_->time().hour(), start_->time().minute());
  if (hasEnd_->isChecked()) e.end = WindowEnd{endDays_->value(), endTime_->time()};
  e.rrule = rule_->text().trimmed();
  if (const auto x = exdatesFrom(exdates_->text()); x && !exdates_->text().trimmed().isEmpty()) e.exdates = *x;
  e.timeZone = zone_->currentData().toString();
  e.content.kind = kKinds[std::max(0, kind_->currentIndex())];
  if (text_->isEnabled()) e.content.text = text_->toPlainText();
  if (qr_->isEnabled()) e.content.qrData = qr_->text();
  if (file_->isEnabled()) e.content.file = file_->text().trimmed();
  if (addresses_->isEnabled()) e.content.addresses = addressListFromText(addresses_->text()).value_or(QList<int>{});
  e.target.kind = TargetKind(target_->currentIndex());
  if (e.target.kind == TargetKind::Address) e.target.address = address_->value();
  if (e.target.kind == TargetKind::Queue) e.target.queue = addressListFromText(queue_->text()).value_or(QList<int>{});
  e.verify = verify_->isChecked();
  e.retries = retries_->value();
  return e;
}

// Checks the typed lists first, since entry turns an unreadable one into an empty one and the
// later checks could not tell the difference. The first problem found is the one returned.
QString EntryDialog::problem() const {
  if (!exdates_->text().trimmed().isEmpty() && !exdatesFrom(exdates_->text()))
    return QStringLiteral("排除日期格式有误：应为“年-月-日”或“年-月-日 时:分”，如 2026-12-25 或 2027-01-01 07:30，多个之间用逗号隔开");
  if (addresses_->isEnabled() && !addressListFromText(addresses_->text()))
    return QStringLiteral("检测地址格式有误");
  if (queue_->isEnabled() && !addressListFromText(queue_->text())) return QStringLiteral("队列地址格式有误");
  const Entry e = entry();
  if (const QString p = entryProblem(e); !p.isEmpty()) return withoutFieldName(p);
  if (!e.rrule.isEmpty())
    if (const QString p = ruleProblem(e.rrule); !p.isEmpty()) return withoutFieldName(p);
  if (!e.timeZone.isEmpty() && !QTimeZone::isTimeZoneIdAvailable(e.timeZone.toUtf8()))
    return QStringLiteral("未知的时区");
  return {};
}

// Also reached through the OK button. With a problem the dialog tells it and stays open with the
// input as it was.
void EntryDialog::accept() {
  const QString p = problem();
  if (!p.isEmpty()) {
    tell(op_, Icon::Warning, QStringLiteral("定时条目"), p);
    return;
  }
  QDialog::accept();
}

}  // namespace caption::app
