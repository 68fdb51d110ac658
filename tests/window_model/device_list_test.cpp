// The device address list: loading (also damaged files), adding, modifying, deleting,
// checking rows, the address-mode options, and the exact bytes of their files.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "window_model/device_list.h"
#include "support/window_side.h"

using namespace caption;
using caption::testing::WindowSide;

namespace {

// The literals are UTF-8, while the files hold GBK; comparing with these rows therefore also
// checks the decoding.
DeviceRow row(const char* code, const char* description, bool checked = false) {
  return DeviceRow{QString::fromUtf8(code), QString::fromUtf8(description), checked};
}

// "code|description|0 or 1" per row, joined by ";", for readable failures.
QString dump(const QList<DeviceRow>& rows) {
  QStringList out;
  for (const DeviceRow& r : rows)
    out.append(r.address + QLatin1Char('|') + r.description + QLatin1Char('|') +
               (r.checked ? QLatin1Char('1') : QLatin1Char('0')));
  return out.join(QLatin1Char(';'));
}

// Tests compare the whole recorded Message with this, so a wrong icon or button set fails as well
// as a wrong text.
Message plainBox(const char* title, const char* text) {
  return Message{Icon::None, QString::fromUtf8(title), QString::fromUtf8(text), Buttons::Ok, Answer::Ok};
}

// Tests set the fields of station, call a function with ctx, then look at station, the messages in
// op and the bytes on disk. The file helpers here go through QFile directly, so an error in the
// saving or loading code cannot hide itself.
struct DeviceList : ::testing::Test, WindowSide {
  QString programPath(const QString& name) const { return QDir(dir.path()).filePath(name); }
  QString savedPath(const QString& name) const { return QDir(files.savefilesDir()).filePath(name); }

  // A failed ASSERT leaves this helper, not the calling test. Truncating matters in the table
  // tests, where a shorter content follows a longer one in the same file.
  static void putRaw(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
  }
  // The marker tells an absent file from an empty one, so comparing with an empty QByteArray also
  // proves that the file was written.
  static QByteArray raw(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return QByteArray("<missing>");
    return f.readAll();
  }
  void putData(const QByteArray& bytes) { putRaw(programPath(QStringLiteral("data.txt")), bytes); }
  // The flags lie in the savefiles directory, which has to exist before the file can be opened;
  // data.txt lies directly in the program directory.
  void putFlags(const QByteArray& bytes) {
    ASSERT_TRUE(files.ensureSavefiles());
    putRaw(savedPath(QStringLiteral("Lv1Checked.TXT")), bytes);
  }
  QByteArray dataBytes() const { return raw(programPath(QStringLiteral("data.txt"))); }
  QByteArray flagBytes() const { return raw(savedPath(QStringLiteral("Lv1Checked.TXT"))); }

  // A list of rows as if loaded, with files matching it.
  void start(const QList<DeviceRow>& rows) {
    // Both files are written first, so a later difference in their bytes comes from the call under
    // test.
    station.ListView1 = rows;
    ASSERT_TRUE(SaveDeviceList(ctx));
    ASSERT_TRUE(SaveCheckedFlags(ctx));
  }
  void type(const char* code, const char* description) {
    station.Text8_0 = QString::fromUtf8(code);
    station.Text8_1 = QString::fromUtf8(description);
  }
};

}  // namespace

// ---- loading ----

TEST_F(DeviceList, WithoutADataFileTheListStaysEmptyAndTheCaptionUnchanged) {
  // Flags without a data file must not make rows.
  putFlags("111");
  station.Frame13Caption = QStringLiteral("before");
  loadDeviceList(ctx);
  EXPECT_TRUE(station.ListView1.isEmpty());
  EXPECT_EQ(station.Frame13Caption, QStringLiteral("before"));
  EXPECT_TRUE(op.messages.isEmpty());
}

TEST_F(DeviceList, LoadsPairsInOrderWithTheirFlags) {
  // A row takes two lines, code and description. The empty line after 3 is its description, not a
  // gap, so 200 is read as the next code.
  putData("12\r\n\xD2\xBB\xC2\xA5\xB4\xF3\xCC\xFC\r\n3\r\n\r\n200\r\nB\r\n9\r\nC\r\n");
  putFlags("101");  // the fourth row has no flag: unchecked
  // A selection left from an earlier list; loading has to reset it to -1, as its row number means
  // nothing in the new list.
  station.listSelection = 2;
  loadDeviceList(ctx);
  EXPECT_EQ(dump(station.ListView1), QStringLiteral("12|一楼大厅|1;3||0;200|B|1;9|C|0"));
  EXPECT_EQ(station.Frame13Caption, QStringLiteral("设备地址队列 -- 共有4条设备地址记录"));
  EXPECT_EQ(station.listSelection, -1);
}

TEST_F(DeviceList, FlagFileIsFoundWhateverTheCaseOfItsName) {
  ASSERT_TRUE(files.ensureSavefiles());
  // The second flag is set, so a file missed because of its spelling would show as 2|B|0 instead
  // of 2|B|1.
  putRaw(savedPath(QStringLiteral("lv1checked.txt")), "01");
  putData("1\r\nA\r\n2\r\nB\r\n");
  loadDeviceList(ctx);
  EXPECT_EQ(dump(station.ListView1), QStringLiteral("1|A|0;2|B|1"));
}

TEST_F(DeviceList, ADamagedDataFileKeepsEveryGoodRow) {
  QByteArray threeHundred;
  QStringList expected300;
  // Codes 0 to 254 are valid, so 255 of the 300 pairs remain and those from 255 to 299 are
  // dropped.
  for (int i = 0; i < 300; ++i) {
    threeHundred += QByteArray::number(i) + "\r\nR" + QByteArray::number(i) + "\r\n";
    if (i <= 254) expected300.append(QStringLiteral("%1|R%1|0").arg(i));
  }
  struct Case {
    const char* what;
    QByteArray data;
    QByteArray flags;
    QString rows;
  };
  // Flags are counted by pair in the file, not by row kept: with the pairs 1, bad, 3 and the flags
  // 001, code 3 becomes the second row but takes the third flag. Codes are compared as text, so
  // 007 stays beside 7, while a second 7 is dropped. 0254 is refused for its length although its
  // value would fit.
  const Case cases[] = {
      {"empty file", "", "", QString()},
      {"odd number of lines", "1\r\nA\r\n2\r\n", "11", QStringLiteral("1|A|1;2||1")},
      {"letters in a code", "1\r\nA\r\nx1\r\nB\r\n3\r\nC\r\n", "", QStringLiteral("1|A|0;3|C|0")},
      {"code out of range, too long, blank, empty",
       "255\r\nX\r\n0254\r\nY\r\n 5\r\nZ\r\n\r\nE\r\n254\r\nW\r\n", "", QStringLiteral("254|W|0")},
      {"repeated code", "7\r\nA\r\n7\r\nB\r\n007\r\nC\r\n", "", QStringLiteral("7|A|0;007|C|0")},
      {"flags stay with their pair when one is skipped", "1\r\nA\r\nbad\r\nB\r\n3\r\nC\r\n", "010",
       QStringLiteral("1|A|0;3|C|0")},
      {"a skipped pair's flag is not given to the next row", "1\r\nA\r\nbad\r\nB\r\n3\r\nC\r\n", "001",
       QStringLiteral("1|A|0;3|C|1")},
      {"CR or LF alone ends a line", "1\rA\r2\nB", "", QStringLiteral("1|A|0;2|B|0")},
      {"300 rows", threeHundred, "", expected300.join(QLatin1Char(';'))},
  };
  // All cases load into the same station, so the rows of one case must replace those of the case
  // before.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    putData(c.data);
    putFlags(c.flags);
    loadDeviceList(ctx);
    EXPECT_EQ(dump(station.ListView1), c.rows);
    // The caption counts the rows kept: 2 for the repeated code, although the file has three
    // pairs.
    EXPECT_EQ(station.Frame13Caption,
              QStringLiteral("设备地址队列 -- 共有%1条设备地址记录").arg(station.ListView1.size()));
  }
  EXPECT_TRUE(op.messages.isEmpty());
}

TEST_F(DeviceList, BytesThatAreNotGbkLoseOnlyTheirOwnRow) {
  // A code line of bytes without meaning; a lead byte before a blank; a lead byte before CR LF.
  putData("1\r\nok\r\n\xFF\xFF\r\nX\r\n2\r\n\x81\x20\r\n3\r\nC\x81\r\n4\r\nD\r\n");
  // Five pairs go in and four rows come out. Codes 3 and 4 follow damaged descriptions and are
  // still read as codes, which shows that the damage did not shift the pairing of lines.
  loadDeviceList(ctx);
  ASSERT_EQ(station.ListView1.size(), 4);
  EXPECT_EQ(station.ListView1[0], row("1", "ok"));
  EXPECT_EQ(station.ListView1[1].address, QStringLiteral("2"));  // descriptions garbled
  EXPECT_EQ(station.ListView1[2].address, QStringLiteral("3"));
  EXPECT_TRUE(station.ListView1[2].description.startsWith(QLatin1Char('C')));
  EXPECT_EQ(station.ListView1[3], row("4", "D"));
}

TEST_F(DeviceList, AHugeDataFileIsReadOnlyUpToTheLimit) {
  // The 4 MiB limit falls inside the code line "254": that line is left out, not read as "25".
  constexpr qsizetype kLimit = 4 * 1024 * 1024;
  QByteArray data = "1\r\nA\r\n2\r\n";
  // The start takes 9 bytes; the two 2s are the CR LF after the long line and the digits "25".
  // That gives 4194304 - 9 - 2 - 2 = 4194291 bytes of x, and "254" begins at 4194302, with its
  // last digit just past the limit.
  const qsizetype longLine = kLimit - data.size() - 2 - 2;
  data += QByteArray(longLine, 'x') + "\r\n254\r\nZ\r\n";
  // A good pair well beyond the limit, which must not turn up in the list.
  data += QByteArray(1024 * 1024, 'y') + "\r\n3\r\nC\r\n";
  ASSERT_EQ(data.indexOf("254"), kLimit - 2);
  putData(data);
  loadDeviceList(ctx);
  ASSERT_EQ(station.ListView1.size(), 2);
  EXPECT_EQ(station.ListView1[0], row("1", "A"));
  EXPECT_EQ(station.ListView1[1].address, QStringLiteral("2"));
  // Loading keeps a description at its full length; the limits of adding and modifying do not
  // apply here.
  EXPECT_EQ(station.ListView1[1].description.size(), longLine);
}

// ---- the files ----

TEST_F(DeviceList, DataFileIsGbkWithCrLfAfterEveryLine) {
  // The row without a description still has to write its empty line, or the code 200 would be read
  // back as the description of 3.
  station.ListView1 = {row("12", "一楼大厅", true), row("3", ""), row("200", "会议室")};
  ASSERT_TRUE(SaveDeviceList(ctx));
  EXPECT_EQ(dataBytes(), QByteArray("12\r\n\xD2\xBB\xC2\xA5\xB4\xF3\xCC\xFC\r\n3\r\n\r\n200\r\n\xBB\xE1\xD2\xE9\xCA\xD2\r\n"));
  // An empty list must empty the file, or the deleted rows would return at the next load.
  station.ListView1.clear();
  ASSERT_TRUE(SaveDeviceList(ctx));
  EXPECT_EQ(dataBytes(), QByteArray());
}

TEST_F(DeviceList, ALineBreakInADescriptionCannotShiftTheRowsAfterIt) {
  // A CR LF pair becomes one blank, and so does a lone LF. Written as they are, they would add a
  // line and turn later descriptions into codes.
  station.ListView1 = {row("1", "a\r\nb"), row("2", "c\nd")};
  ASSERT_TRUE(SaveDeviceList(ctx));
  EXPECT_EQ(dataBytes(), QByteArray("1\r\na b\r\n2\r\nc d\r\n"));
}

TEST_F(DeviceList, FlagFileHoldsOneFlagPerRowWithoutLineEnd) {
  station.ListView1 = {row("1", "", true), row("2", ""), row("3", "", true)};
  EXPECT_EQ(CheckedFlagsText(station.ListView1), QStringLiteral("101"));
  ASSERT_TRUE(SaveCheckedFlags(ctx));
  EXPECT_EQ(flagBytes(), QByteArray("101"));
  station.ListView1.clear();
  EXPECT_EQ(CheckedFlagsText(station.ListView1), QString());
  ASSERT_TRUE(SaveCheckedFlags(ctx));
  EXPECT_EQ(flagBytes(), QByteArray());  // written, also when empty
}

TEST_F(DeviceList, TogglingACheckBoxRewritesTheFlagsOfAllRows) {
  // The flag file starts as 010; setting row 2 gives 011, and clearing row 1 gives 001.
  start({row("1", "A"), row("2", "B", true), row("3", "C")});
  toggleCheck(ctx, 2, true);
  EXPECT_EQ(flagBytes(), QByteArray("011"));
  toggleCheck(ctx, 1, false);
  EXPECT_EQ(flagBytes(), QByteArray("001"));
  EXPECT_EQ(dump(station.ListView1), QStringLiteral("1|A|0;2|B|0;3|C|1"));
  toggleCheck(ctx, 7, true);  // no such row
  EXPECT_EQ(flagBytes(), QByteArray("001"));
}

// ---- adding ----

TEST_F(DeviceList, AddingAppendsAnUncheckedRowAndRewritesBothFiles) {
  start({row("5", "A", true)});
  // The code is cut to three characters before it is checked, so 1234 is accepted as 123 and not
  // refused as too large.
  type("1234", "二楼");
  ASSERT_TRUE(addDevice(ctx));
  EXPECT_EQ(station.Text8_0, QStringLiteral("123"));  // the box shows the cut code
  EXPECT_EQ(dump(station.ListView1), QStringLiteral("5|A|1;123|二楼|0"));
  EXPECT_EQ(dataBytes(), QByteArray("5\r\nA\r\n123\r\n\xB6\xFE\xC2\xA5\r\n"));
  EXPECT_EQ(flagBytes(), QByteArray("10"));
  // The wording differs from the caption after loading, which says 条设备地址记录; modifying sets a third
  // form.
  EXPECT_EQ(station.Frame13Caption, QStringLiteral("设备地址队列 -- 共有2条记录"));
  EXPECT_TRUE(op.messages.isEmpty());
}

TEST_F(DeviceList, AddingRefusesABadCodeWithItsMessage) {
  struct Case {
    const char* code;
    const char* message;
    const char* boxAfter;
  };
  // The steps run in the order cut, digits, range: 12.7 becomes "12." and fails as not a number,
  // while 2550 becomes 255 and fails as too large. A blank, a sign or an exponent is not a digit,
  // so those codes get the first message.
  const Case cases[] = {
      {"", "地址码必须是数字", ""},
      {"12a", "地址码必须是数字", "12a"},
      {"-1", "地址码必须是数字", "-1"},
      {"1.5", "地址码必须是数字", "1.5"},
      {" 12", "地址码必须是数字", " 12"},
      {"1e2", "地址码必须是数字", "1e2"},
      {"12.7", "地址码必须是数字", "12."},  // cut to 3 first
      {"255", "地址码不能大于254", "255"},
      {"999", "地址码不能大于254", "999"},
      {"2550", "地址码不能大于254", "255"},
  };
  start({row("5", "A")});
  const QByteArray before = dataBytes();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    // Cleared so that the count of 1 below stands for this case alone.
    op.messages.clear();
    type(c.code, "desc");
    EXPECT_FALSE(addDevice(ctx));
    EXPECT_EQ(station.Text8_0, QString::fromUtf8(c.boxAfter));
    ASSERT_EQ(op.messages.size(), 1);
    EXPECT_EQ(op.messages[0].message, plainBox("错误", c.message));
    EXPECT_EQ(dump(station.ListView1), QStringLiteral("5|A|0"));
  }
  EXPECT_EQ(dataBytes(), before);
  // Both ends of the range, 254 and 0, are valid codes.
  type("254", "top");
  EXPECT_TRUE(addDevice(ctx));
  type("0", "bottom");
  EXPECT_TRUE(addDevice(ctx));
  EXPECT_EQ(dump(station.ListView1), QStringLiteral("5|A|0;254|top|0;0|bottom|0"));
}

TEST_F(DeviceList, AddingAnExistingCodeSelectsItsRowEvenWhenItIsTheSelectedOne) {
  start({row("7", "A"), row("8", "B"), row("9", "C")});
  selectRow(ctx, 1);
  // Typed after selecting, because selectRow() puts the row's own code and description into the
  // boxes. Adding makes no exception for the selected row, as modifying does.
  type("8", "new");
  EXPECT_FALSE(addDevice(ctx));
  ASSERT_EQ(op.messages.size(), 1);
  EXPECT_EQ(op.messages[0].message, plainBox("", "地址码已存在，不能重复！"));
  EXPECT_EQ(station.listSelection, 1);
  selectRow(ctx, 0);
  type("9", "new");
  EXPECT_FALSE(addDevice(ctx));
  EXPECT_EQ(station.listSelection, 2);  // the selection moved to the clashing row
  EXPECT_EQ(station.ListView1.size(), 3);
  // Codes are compared as text.
  type("007", "other");
  EXPECT_TRUE(addDevice(ctx));
  EXPECT_EQ(station.ListView1.last(), row("007", "other"));
  // Still the two messages of the clashes: 007 was added without one.
  EXPECT_EQ(op.messages.size(), 2);
}

TEST_F(DeviceList, DescriptionLimitsOfAddingAndModifying) {
  // The length that triggers the cut when adding is not the length it cuts to: 33 characters are
  // kept whole, but 34 are cut to 30.
  const QString d30(30, QChar(u'室'));
  const QString d33(33, QChar(u'室'));
  const QString d34(34, QChar(u'室'));
  const QString d61(61, QChar(u'室'));
  station.Text8_0 = QStringLiteral("1");
  station.Text8_1 = d33;
  ASSERT_TRUE(addDevice(ctx));
  EXPECT_EQ(station.ListView1[0].description, d33);
  station.Text8_0 = QStringLiteral("2");
  station.Text8_1 = d34;
  ASSERT_TRUE(addDevice(ctx));
  EXPECT_EQ(station.ListView1[1].description, d30);
  EXPECT_EQ(station.Text8_1, d30);  // the box shows the cut text

  // Modifying has its own limit of 60, so the 34 characters that adding cut are kept here, and 61
  // become 60.
  selectRow(ctx, 1);
  station.Text8_1 = d34;
  ASSERT_TRUE(modifyDevice(ctx));
  EXPECT_EQ(station.ListView1[1].description, d34);
  station.Text8_1 = d61;
  ASSERT_TRUE(modifyDevice(ctx));
  EXPECT_EQ(station.ListView1[1].description, d61.left(60));
  EXPECT_EQ(station.Text8_1, d61.left(60));
}

// ---- modifying ----

TEST_F(DeviceList, ModifyingTheSelectedRowKeepsItsCheckBox) {
  start({row("1", "A", true), row("2", "B")});
  selectRow(ctx, 0);
  EXPECT_EQ(station.Text8_0, QStringLiteral("1"));
  EXPECT_EQ(station.Text8_1, QStringLiteral("A"));
  station.Text8_1 = QStringLiteral("会议室");  // its own code: no clash
  ASSERT_TRUE(modifyDevice(ctx));
  // The second change works because the first one left row 0 selected; without a selection
  // modifyDevice() does nothing.
  station.Text8_0 = QStringLiteral("30");
  ASSERT_TRUE(modifyDevice(ctx));
  EXPECT_EQ(dump(station.ListView1), QStringLiteral("30|会议室|1;2|B|0"));
  EXPECT_EQ(dataBytes(), QByteArray("30\r\n\xBB\xE1\xD2\xE9\xCA\xD2\r\n2\r\nB\r\n"));
  EXPECT_EQ(flagBytes(), QByteArray("10"));
  // Modifying sets the caption without the leading 设备地址队列 that loading, adding and deleting show.
  EXPECT_EQ(station.Frame13Caption, QStringLiteral("共有2条记录"));
  EXPECT_TRUE(op.messages.isEmpty());
}

TEST_F(DeviceList, ModifyingToAnotherRowsCodeIsRefused) {
  start({row("1", "A"), row("2", "B")});
  selectRow(ctx, 0);
  station.Text8_0 = QStringLiteral("2");
  EXPECT_FALSE(modifyDevice(ctx));
  EXPECT_EQ(op.messages.size(), 1);
  EXPECT_EQ(op.messages[0].message, plainBox("", "地址码已存在，不能重复！"));
  // The selection has moved to the clashing row, so the two calls below act on row 1.
  EXPECT_EQ(station.listSelection, 1);
  EXPECT_EQ(dump(station.ListView1), QStringLiteral("1|A|0;2|B|0"));
  station.Text8_0 = QStringLiteral("x");
  EXPECT_FALSE(modifyDevice(ctx));
  EXPECT_EQ(op.messages.last().message, plainBox("错误", "地址码必须是数字"));
  station.Text8_0 = QStringLiteral("4000");
  EXPECT_FALSE(modifyDevice(ctx));
  EXPECT_EQ(station.Text8_0, QStringLiteral("400"));
  EXPECT_EQ(op.messages.last().message, plainBox("错误", "地址码不能大于254"));
}

TEST_F(DeviceList, ModifyingWithoutASelectedRowDoesNothing) {
  start({row("1", "A")});
  station.Frame13Caption = QStringLiteral("before");
  // A code that would be cut and refused if it were looked at. It stays whole and brings no
  // message, so the missing selection is noticed before the code is touched.
  type("99999", "B");
  EXPECT_FALSE(modifyDevice(ctx));
  EXPECT_EQ(station.Text8_0, QStringLiteral("99999"));
  EXPECT_EQ(dump(station.ListView1), QStringLiteral("1|A|0"));
  EXPECT_EQ(station.Frame13Caption, QStringLiteral("before"));
  EXPECT_TRUE(op.messages.isEmpty());
}

// ---- deleting ----

TEST_F(DeviceList, DeletingAsksFirstAndNoKeepsTheRow) {
  start({row("1", "A", true), row("45", "B"), row("3", "C", true)});
  selectRow(ctx, 1);
  // One answer for the first question. The second deleteDevice() below finds none left and gets
  // the default in the message.
  op.answers.push_back(Answer::No);
  EXPECT_FALSE(deleteDevice(ctx));
  // The question names the address of the selected row, 45, and not its place in the list.
  ASSERT_EQ(op.messages.size(), 1);
  EXPECT_EQ(op.messages[0].message,
            (Message{Icon::Question, QString(), QStringLiteral("真的要删除地址为 45 的记录吗？"), Buttons::YesNo,
                     Answer::No}));
  EXPECT_EQ(station.ListView1.size(), 3);
  EXPECT_FALSE(deleteDevice(ctx));  // Enter presses the default: No
  EXPECT_EQ(station.ListView1.size(), 3);
}

TEST_F(DeviceList, DeletingRewritesTheListTheFlagsAndTheCaption) {
  // The flags 001 are chosen so that removing the first leaves 01; dropping the last one by
  // mistake would leave 00.
  start({row("1", "A", false), row("45", "B"), row("3", "C", true)});
  selectRow(ctx, 0);
  op.answers.push_back(Answer::Yes);
  ASSERT_TRUE(deleteDevice(ctx));
  EXPECT_EQ(dump(station.ListView1), QStringLiteral("45|B|0;3|C|1"));
  EXPECT_EQ(dataBytes(), QByteArray("45\r\nB\r\n3\r\nC\r\n"));
  EXPECT_EQ(flagBytes(), QByteArray("01"));  // the flags move with their rows
  EXPECT_EQ(station.Frame13Caption, QStringLiteral("设备地址队列 -- 共有2条记录"));
  // With the selection gone, a second press on delete cannot remove the row that moved up.
  EXPECT_EQ(station.listSelection, -1);
  loadDeviceList(ctx);  // the next start sees the same rows checked
  EXPECT_EQ(dump(station.ListView1), QStringLiteral("45|B|0;3|C|1"));
}

TEST_F(DeviceList, DeletingFromAnEmptyListOrWithoutSelectionAsksNothing) {
  // No row and no file exists yet; the second call below has a row but no selection.
  EXPECT_FALSE(deleteDevice(ctx));
  start({row("1", "A")});
  EXPECT_FALSE(deleteDevice(ctx));
  EXPECT_TRUE(op.messages.isEmpty());
  EXPECT_EQ(station.ListView1.size(), 1);
}

TEST_F(DeviceList, RowsAddedAfterADamagedLoadGetTheirOwnFlags) {
  putData("1\r\nA\r\nbad\r\nB\r\n3\r\nC\r\n");
  putFlags("001");
  loadDeviceList(ctx);
  type("4", "D");
  ASSERT_TRUE(addDevice(ctx));
  // The load kept codes 1 and 3 with the flags 0 and 1. Adding rewrites both files from the rows,
  // so the bad pair and its flag go together; a flag merely appended to the old file would give
  // 0010 and uncheck code 3 at the next load.
  EXPECT_EQ(flagBytes(), QByteArray("010"));
  loadDeviceList(ctx);
  EXPECT_EQ(dump(station.ListView1), QStringLiteral("1|A|0;3|C|1;4|D|0"));
}

// ---- selecting ----

TEST_F(DeviceList, ClickingARowFillsTheEditingRow) {
  start({row("1", "A"), row("200", "会议室")});
  selectRow(ctx, 1);
  EXPECT_EQ(station.listSelection, 1);
  EXPECT_EQ(station.Text8_0, QStringLiteral("200"));
  EXPECT_EQ(station.Text8_1, QStringLiteral("会议室"));
  // An index past the end leaves the selection and both boxes as they were.
  selectRow(ctx, 5);  // no row there: nothing happens
  EXPECT_EQ(station.listSelection, 1);
  EXPECT_EQ(station.Text8_0, QStringLiteral("200"));
}

// ---- address-mode options ----

TEST_F(DeviceList, AddressModeIsRememberedAndSetsTheVerificationBox) {
  struct Case {
    int index;
    AddressMode mode;
    bool check1;
    const char* file;
  };
  // Broadcast comes again after Specified, so the box is seen to be cleared and hidden after it
  // was shown. The file holds the bare index without a line end.
  const Case cases[] = {
      {0, AddressMode::Broadcast, false, "0"},
      {1, AddressMode::Specified, true, "1"},
      {0, AddressMode::Broadcast, false, "0"},
      {2, AddressMode::Queue, true, "2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    // Set to the opposite of what is expected, so the check passes only if choosing the mode
    // writes the box itself.
    station.Check1 = !c.check1;  // whatever the operator left it at
    chooseAddressMode(ctx, c.index);
    EXPECT_EQ(station.Option2, c.mode);
    EXPECT_EQ(station.Check1, c.check1);
    EXPECT_EQ(station.Check1Visible, c.check1);
    EXPECT_EQ(raw(savedPath(QStringLiteral("Gb_Dl_Dz.TXT"))), QByteArray(c.file));
  }
  // The options run from 0 to 2; any other index must leave both the mode and its file alone.
  chooseAddressMode(ctx, 3);  // not an option
  EXPECT_EQ(station.Option2, AddressMode::Queue);
  EXPECT_EQ(raw(savedPath(QStringLiteral("Gb_Dl_Dz.TXT"))), QByteArray("2"));
}

TEST_F(DeviceList, AddressModeFileIsOneFileWhateverTheCaseOfItsName) {
  ASSERT_TRUE(files.ensureSavefiles());
  putRaw(savedPath(QStringLiteral("Gb_Dl_Dz.txt")), "2");
  chooseAddressMode(ctx, 1);
  EXPECT_EQ(raw(savedPath(QStringLiteral("Gb_Dl_Dz.txt"))), QByteArray("1"));
  // A second file under the spelling with .TXT would show up here on a case-sensitive file system,
  // and the two could then hold different modes.
  EXPECT_EQ(QDir(files.savefilesDir()).entryList(QDir::Files), QStringList{QStringLiteral("Gb_Dl_Dz.txt")});
}
