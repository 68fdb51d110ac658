// The line monitor "通信监视" in the station window (offscreen), on the built-in simulated line
// in virtual time: opening it, its rows, filters, pause, clear, copy, save, the log switch, the
// cap on rows and a whole font library download.

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <algorithm>
#include <set>

#include "app/monitor/line_monitor_window.h"
#include "app/main/picture_panel.h"
#include "station_window_fixture.h"

using namespace caption;
using namespace caption::app;

namespace {

struct LineMonitorTest : caption::app::testing::StationWindowTest {
  // A station on COM1 = sim:<devices>, sending to the checked rows 1, 2 and 9, with the monitor
  // open through its menu entry.
  void start(const QByteArray& devices = "1,2") {
    simulatedCom1(devices);
    put(QStringLiteral("data.txt"), "1\r\nA\r\n2\r\nB\r\n9\r\nC\r\n");
    put(QStringLiteral("savefiles/Lv1Checked.TXT"), "111");
    put(QStringLiteral("savefiles/Gb_Dl_Dz.TXT"), "2");
    startStation();
    QAction* entry = w().findChild<QAction*>(QStringLiteral("lineMonitorAction"));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->text(), QStringLiteral("通信监视"));
    EXPECT_EQ(entry->shortcut(), QKeySequence(QStringLiteral("Ctrl+L")));
    EXPECT_TRUE(w().actions().contains(entry));  // in the window's context menu
    entry->trigger();
    ASSERT_NE(app->lineMonitor(), nullptr);
  }
  LineMonitorWindow& mon() { return *app->lineMonitor(); }
  void sendScroll(const QString& text) {
    w().richTextBox1()->setPlainText(text);
    QTest::mouseClick(w().command25(0), Qt::LeftButton);
    mon().drain();
  }
  // The shown rows' content column.
  QStringList shownMeanings() {
    QStringList out;
    for (int r = 0; r < mon().filter().rowCount(); ++r)
      out.append(mon().filter().index(r, LineMonitorModel::Meaning).data().toString());
    return out;
  }
};

}  // namespace

TEST_F(LineMonitorTest, ShowsEveryWriteAndReplyOfASendDecoded) {
  start();
  EXPECT_TRUE(mon().isVisible());
  EXPECT_EQ(mon().windowTitle(), QStringLiteral("通信监视"));
  sendScroll(QStringLiteral("你好"));
  const QStringList rows = shownMeanings();
  ASSERT_EQ(rows.size(), 9) << rows.join(QLatin1Char('\n')).toStdString();
  const QAbstractItemModel& m = mon().filter();
  // In the window's language, with its terms: "刷新发送" replaces, the mode's "大号字".
  EXPECT_EQ(rows[0], QStringLiteral("0x22 滚动字幕 地址 255 替换 队列 [1,2,9]，校验正确"));
  EXPECT_EQ(rows[1], QStringLiteral("0x22 字号：大号字，字符码 4 字节"));
  EXPECT_EQ(rows[2], QStringLiteral("0x22 文字：你好，校验正确"));
  EXPECT_EQ(rows[3], QStringLiteral("0xD2 发送校验 地址 1"));
  EXPECT_EQ(rows[4], QStringLiteral("0xD2 地址 1 应答：已确认收到（00）"));
  EXPECT_EQ(rows[7], QStringLiteral("0xD2 发送校验 地址 9"));
  EXPECT_EQ(rows[8], QStringLiteral("超时：0xD2 地址 9 无应答（应收 1 字节），100 毫秒内无数据"));
  EXPECT_EQ(m.index(8, LineMonitorModel::Meaning).data(Qt::ToolTipRole).toString(), rows[8]);
  EXPECT_EQ(m.headerData(0, Qt::Horizontal).toString(), QStringLiteral("时间"));
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d$"))
                  .match(m.index(0, LineMonitorModel::Time).data().toString())
                  .hasMatch());
  EXPECT_EQ(m.index(0, LineMonitorModel::Direction).data().toString(), QStringLiteral("发送"));
  EXPECT_EQ(m.index(4, LineMonitorModel::Direction).data().toString(), QStringLiteral("接收"));
  EXPECT_EQ(m.index(8, LineMonitorModel::Direction).data().toString(), QStringLiteral("超时"));
  EXPECT_EQ(m.index(0, LineMonitorModel::Port).data().toString(), QStringLiteral("sim:1,2 115200"));
  // The 2 ms after the frame's last piece, the 20 ms pause of the send, the 2 ms before the block.
  EXPECT_EQ(m.index(1, LineMonitorModel::Pause).data().toString(), QStringLiteral("24 ms"));
  EXPECT_EQ(m.index(3, LineMonitorModel::Hex).data().toString(), QStringLiteral("5A 5B 01 D2"));
}

TEST_F(LineMonitorTest, FiltersByAddressAndKind) {
  start();
  sendScroll(QStringLiteral("AB"));
  // Device 9: the frame that queues it (the frame and its two blocks), its query and the
  // timeout of its query.
  mon().addressBox()->setText(QStringLiteral("9"));
  QStringList rows = shownMeanings();
  ASSERT_EQ(rows.size(), 5) << rows.join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(rows[0], QStringLiteral("0x22 滚动字幕 地址 255 替换 队列 [1,2,9]，校验正确"));
  EXPECT_EQ(rows[1], QStringLiteral("0x22 字号：大号字，字符码 4 字节"));
  EXPECT_TRUE(rows[2].startsWith(QStringLiteral("0x22 文字：AB")));
  EXPECT_EQ(rows[3], QStringLiteral("0xD2 发送校验 地址 9"));
  EXPECT_TRUE(rows[4].startsWith(QStringLiteral("超时：0xD2 地址 9 无应答")));
  // Device 5 is not in the queue: nothing of it.
  mon().addressBox()->setText(QStringLiteral("5"));
  EXPECT_TRUE(shownMeanings().isEmpty()) << shownMeanings().join(QLatin1Char('\n')).toStdString();
  mon().addressBox()->clear();
  // The kinds carry the command's name beside its code; the filter takes the code.
  const int kind = mon().kindBox()->findData(QStringLiteral("0x22"));
  ASSERT_GT(kind, 0);
  EXPECT_EQ(mon().kindBox()->itemText(kind), QStringLiteral("0x22 滚动字幕"));
  EXPECT_EQ(mon().kindBox()->itemText(mon().kindBox()->findData(QStringLiteral("0xD2"))), QStringLiteral("0xD2 发送校验"));
  mon().kindBox()->setCurrentIndex(kind);
  EXPECT_EQ(shownMeanings().size(), 3);
  for (const QString& r : shownMeanings()) EXPECT_TRUE(r.startsWith(QStringLiteral("0x22 "))) << r.toStdString();
  // The frame's row names the command as the kind list does.
  EXPECT_TRUE(shownMeanings().value(0).startsWith(mon().kindBox()->itemText(kind) + QLatin1Char(' ')));
  mon().kindBox()->setCurrentIndex(mon().kindBox()->findData(QStringLiteral("0xD2")));
  const QStringList delivery = shownMeanings();
  ASSERT_EQ(delivery.size(), 6);  // three queries, two answers and the timeout of its query
  EXPECT_TRUE(delivery[5].startsWith(QStringLiteral("超时：0xD2 地址 9 无应答")));
  EXPECT_TRUE(delivery[0].startsWith(mon().kindBox()->currentText() + QLatin1Char(' '))) << delivery[0].toStdString();
  mon().kindBox()->setCurrentIndex(0);
  EXPECT_EQ(shownMeanings().size(), 9);
}

// Each kind shows whole, its name beside its code: the box is as wide as its longest entry.
TEST_F(LineMonitorTest, KindsShowWhole) {
  start();
  QComboBox* kinds = mon().kindBox();
  mon().layout()->activate();
  // What the box takes beside its text (frame, arrow), from its width with "全部" alone.
  const int beside = kinds->width() - kinds->fontMetrics().horizontalAdvance(kinds->itemText(0));
  sendScroll(QStringLiteral("AB"));
  ASSERT_GE(kinds->count(), 3);  // "全部", "0x22 滚动字幕", "0xD2 发送校验"
  int widest = 0;
  for (int i = 0; i < kinds->count(); ++i) widest = std::max(widest, kinds->fontMetrics().horizontalAdvance(kinds->itemText(i)));
  mon().layout()->activate();
  EXPECT_GE(kinds->width(), widest + beside) << kinds->width() << " px for entries of " << widest << " px";
}

TEST_F(LineMonitorTest, PauseHoldsRowsUntilResumedAndClearEmptiesTheTable) {
  start();
  mon().pauseBox()->setChecked(true);
  sendScroll(QStringLiteral("AB"));
  EXPECT_EQ(mon().model().rowCount(), 0);
  mon().pauseBox()->setChecked(false);
  EXPECT_EQ(mon().model().rowCount(), 9);
  QTest::mouseClick(mon().clearButton(), Qt::LeftButton);
  EXPECT_EQ(mon().model().rowCount(), 0);
  sendScroll(QStringLiteral("AB"));
  EXPECT_EQ(mon().model().rowCount(), 9);
}

TEST_F(LineMonitorTest, CopiesAndSavesTheShownRowsAsText) {
  start();
  sendScroll(QStringLiteral("AB"));
  mon().addressBox()->setText(QStringLiteral("1"));
  QTest::mouseClick(mon().copyButton(), Qt::LeftButton);
  const QStringList copied = QApplication::clipboard()->text().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
  ASSERT_EQ(copied.size(), 5);  // the queued frame's three rows, the query and its answer
  EXPECT_TRUE(copied[3].contains(QStringLiteral("  发送  sim:1,2 115200  +")));
  EXPECT_TRUE(copied[3].endsWith(QStringLiteral("0xD2 发送校验 地址 1  [5A 5B 01 D2]"))) << copied[3].toStdString();
  EXPECT_TRUE(copied[4].endsWith(QStringLiteral("0xD2 地址 1 应答：已确认收到（00）  [00]"))) << copied[4].toStdString();

  const QString path = QDir(dir.path()).filePath(QStringLiteral("rows.txt"));
  mon().chooseSaveFile = [&] { return path; };
  QTest::mouseClick(mon().saveButton(), Qt::LeftButton);
  EXPECT_EQ(QString::fromUtf8(file(QStringLiteral("rows.txt"))), QApplication::clipboard()->text());
  EXPECT_EQ(mon().countLabel()->text(), QStringLiteral("已保存"));
  mon().chooseSaveFile = [&] { return QDir(dir.path()).filePath(QStringLiteral("no/such/dir/rows.txt")); };
  QTest::mouseClick(mon().saveButton(), Qt::LeftButton);
  EXPECT_TRUE(mon().countLabel()->text().startsWith(QStringLiteral("保存失败")));
}

TEST_F(LineMonitorTest, TheLogSwitchWritesTheSameRowsUnderTheProgramDirectory) {
  start();
  EXPECT_FALSE(mon().logging());  // off by default
  sendScroll(QStringLiteral("AB"));
  EXPECT_EQ(file(QStringLiteral("logs/line.log")), QByteArray("<missing>"));
  mon().logBox()->setChecked(true);
  QTest::mouseClick(mon().clearButton(), Qt::LeftButton);
  sendScroll(QStringLiteral("CD"));
  // The same rows, each with its date before its time.
  QString dated;
  for (const QString& line : mon().shownText(false).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
    dated += QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd ")) + line + QStringLiteral("\r\n");
  EXPECT_EQ(QString::fromUtf8(file(QStringLiteral("logs/line.log"))), dated);
  // The window's record: its rows in the window's words.
  EXPECT_TRUE(QString::fromUtf8(file(QStringLiteral("logs/line.log"))).contains(QStringLiteral("  0x22 文字：CD，校验正确  [")));
  mon().logBox()->setChecked(false);
  sendScroll(QStringLiteral("EF"));
  EXPECT_EQ(QString::fromUtf8(file(QStringLiteral("logs/line.log"))).count(QStringLiteral("\r\n")), 9);
}

TEST_F(LineMonitorTest, AFontDownloadShowsItsRowsAsItRuns) {
  start("1");
  put(QStringLiteral("font.bin"), QByteArray(51 * 4096, '\x3C'));
  const QString path = QDir(dir.path()).filePath(QStringLiteral("font.bin"));
  app->chooseFontFile = [&] { return path; };
  QList<int> seen;  // rows shown at each progress notice of the download
  app->op().noticed = [&](const QString&) {
    mon().drain();
    seen.append(mon().model().rowCount());
  };
  QTest::mouseClick(w().command18(), Qt::LeftButton);
  app->op().noticed = nullptr;
  mon().drain();
  ASSERT_FALSE(boxes.isEmpty());
  EXPECT_EQ(boxes.last().text, QStringLiteral("下载完成"));
  ASSERT_EQ(mon().model().rowCount(), 51 * 3);
  // Rows arrived while the download ran, block by block, not all at its end: before block k
  // the rows of the k blocks already sent were shown.
  const std::set<int> shown(seen.begin(), seen.end());
  for (int k = 1; k <= 50; ++k) EXPECT_TRUE(shown.count(3 * k)) << "no look at the rows before block " << k;
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  const LineMonitorModel& m = mon().model();
  EXPECT_EQ(m.row(3 * 50).meaning, QStringLiteral("0x91 下载字库 第 50 块 地址 255"));
  EXPECT_EQ(m.row(3 * 50 + 1).meaning, QStringLiteral("0x91 字库第 50 块数据，4096 字节（分 64 段写入）"));
  EXPECT_EQ(m.row(3 * 50 + 1).hex, QStringLiteral("3C 3C 3C 3C 3C 3C 3C 3C 3C 3C 3C 3C 3C 3C 3C 3C … 3C 3C 3C 3C (4096 字节)"));
  EXPECT_EQ(m.row(3 * 50 + 2).meaning, QStringLiteral("0x91 地址 255 应答：字库第 50 块已收到（55）"));
}

// The whole station on its simulated line: the scan button, the status read of the other
// functions and a picture download, each read back from the monitor's rows.
TEST_F(LineMonitorTest, AScanAStatusReadAndAPictureSendShowInTheMonitor) {
  simulatedCom1("5");
  put(QStringLiteral("data.txt"), "5\r\nA\r\n6\r\nB\r\n");
  put(QStringLiteral("savefiles/Lv1Checked.TXT"), "11");
  put(QStringLiteral("savefiles/end_fs_mode.txt"), "4");  // the static picture panel
  unansweredYesNo = Answer::Ok;
  startStation([this] {
    app->picturePanel().pickFile = [](const QString&, const QString&) {
      return QStringLiteral(PICTURE_DATA_DIR "/pattern_32x8.bmp");
    };
  });
  emit w().findChild<QAction*>(QStringLiteral("lineMonitorAction"))->triggered();
  ASSERT_NE(app->lineMonitor(), nullptr);

  QTest::mouseClick(w().command28(), Qt::LeftButton);  // scan the listed devices 5 and 6
  f2().close();
  QTest::mouseClick(w().label8(), Qt::LeftButton);     // the other functions
  w().text1()->clear();
  QTest::keyClicks(w().text1(), QStringLiteral("5"));
  QTest::mouseClick(w().label2(8), Qt::LeftButton);    // the status of the specified address
  ASSERT_TRUE(f2().isVisible());
  f2().close();
  QTest::mouseClick(w().label8(), Qt::LeftButton);
  QTest::mouseClick(app->picturePanel().command30(), Qt::LeftButton);
  mon().drain();

  const QStringList rows = shownMeanings();
  const auto indexOf = [&rows](const QString& start, qsizetype from) {
    for (qsizetype i = from; i < rows.size(); ++i)
      if (rows[i].startsWith(start)) return i;
    return qsizetype{-1};
  };
  const QString all = rows.join(QLatin1Char('\n'));
  qsizetype at = 0;
  for (const char* expected : {"0x16 在线检测 地址 5", "0x16 地址 5 应答：在线，地址码 5", "0x16 在线检测 地址 6",
                               "超时：0x16 地址 6 无应答", "0x84 读字幕信息 地址 5",
                               "0x84 地址 5 应答：字幕信息头：滚动文字 0 字节",
                               "0x84 地址 5 应答：字幕信息：以下是地址码为 5 的字幕信息 | ", "0x88 静止图片 地址 ",
                               "0x88 点阵 32×8，32 字节，校验正确"}) {
    const qsizetype found = indexOf(QString::fromUtf8(expected), at);
    ASSERT_GE(found, 0) << "missing in order: " << expected << "\n" << all.toStdString();
    at = found + 1;
  }
  EXPECT_TRUE(rows[at - 2].contains(QStringLiteral(" 临时图文 32×8 位置 ")));
  EXPECT_TRUE(rows[at - 2].endsWith(QStringLiteral("，校验正确")));
  for (int r = 0; r < mon().model().rowCount(); ++r) {
    const LineRow& row = mon().model().row(r);
    EXPECT_FALSE(row.meaning.contains(QStringLiteral("损坏"))) << row.meaning.toStdString();
    // Chinese throughout: no English word (a run of lower-case letters) in any meaning.
    EXPECT_FALSE(row.meaning.contains(QRegularExpression(QStringLiteral("[a-z]{2,}")))) << row.meaning.toStdString();
  }
}

TEST(LineMonitorModelTest, HoldsTheLast20000Rows) {
  LineMonitorModel model;
  const auto rowsFrom = [](int first, int count) {
    QList<LineRow> rows;
    for (int i = 0; i < count; ++i) {
      LineRow row;
      row.meaning = QString::number(first + i);
      rows.append(row);
    }
    return rows;
  };
  model.append(rowsFrom(0, 15000));
  model.append(rowsFrom(15000, 5005));
  ASSERT_EQ(model.rowCount(), 20000);
  EXPECT_EQ(model.row(0).meaning, QStringLiteral("5"));
  EXPECT_EQ(model.row(19999).meaning, QStringLiteral("20004"));
  model.append(rowsFrom(30000, 25000));  // more than the cap at once
  ASSERT_EQ(model.rowCount(), 20000);
  EXPECT_EQ(model.row(0).meaning, QStringLiteral("35000"));
  EXPECT_EQ(model.row(19999).meaning, QStringLiteral("54999"));
}

// The monitor opens below the main window; on a screen too small for that it is moved up and
// left until all of it shows, frame included.
TEST_F(LineMonitorTest, OpensInsideTheScreen) {
  start();
  // (The offscreen screen is 800 wide, narrower than the monitor: only its left edge is checked.)
  const QRect free = mon().screen()->availableGeometry();
  const QRect frame = mon().frameGeometry();
  EXPECT_GE(frame.left(), free.left());
  EXPECT_GE(frame.top(), free.top());
  EXPECT_LE(frame.bottom(), free.bottom()) << "the monitor runs " << frame.bottom() - free.bottom() << " px below the screen";
}
