// The device scan, its report announcement and the channel identity read, against scripted
// devices on the in-memory line in virtual time.
#include "readback_fixture.h"

#include "window_model/device_list.h"

using namespace caption;
using caption::testing::Readback;
using caption::testing::s;

namespace {

// The presence query of an address 0..254, as written on the line.
QString presence(int address) { return QStringLiteral("5A5B") + QStringLiteral("%1").arg(address, 2, 16, QLatin1Char('0')).toUpper() + QStringLiteral("160102"); }

// The mode has to be sampled during the write: by the time ScanDevices returns, the former value
// is back in station.Option2 and a later check could not see what was in force.
struct Scan : Readback {
  // The address mode in force at each write.
  QList<AddressMode> modesAtWrites;
  Scan() {
    // Copy the fixture's handler before the assignment below replaces it. The new hook passes
    // every write on to this copy; without it no scripted reply would reach the line.
    auto device = line.onWrite;
    line.onWrite = [this, device](const QByteArray& bytes, qint64 atMs) {
      modesAtWrites.append(station.Option2);
      device(bytes, atMs);
    };
  }
};

}  // namespace

TEST_F(Scan, OnlyDevice2Answers) {
  station.Option2 = AddressMode::Queue;
  checkRows({{1, true}, {2, true}, {3, true}});
  // A device answers its presence query with one byte, its own address. Addresses 1 and 3 have no
  // script entry, so they stay silent and count as not connected.
  answer(presence(2), QStringLiteral("02"));
  const auto report = doneValue(ScanDevices(ctx));
  ASSERT_TRUE(report.has_value());
  EXPECT_TRUE(report->startsWith(QStringLiteral("您共选择了3个设备\r\n已连接设备：1个\r\n未连接设备：2个\r\n\r\n"
                                                "已连接设备地址码包括：[2]、\r\n\r\n"
                                                "未连接设备地址码包括：[1]、[3]、\r\n\r\n如果错误请检查：\r\n")))
      << s(*report);
  // The queries go out in row order, and a silent device is not asked a second time.
  EXPECT_EQ(writtenHex(), (QStringList{"5A5B01160102", "5A5B02160102", "5A5B03160102"}));
  EXPECT_TRUE(op.messages.isEmpty());
  EXPECT_FALSE(line.isOpen());
}

TEST_F(Scan, UncheckedRowsAreNotAsked) {
  station.Option2 = AddressMode::Queue;
  checkRows({{1, false}, {9, true}, {4, false}, {200, true}});
  // 200 is C8 in hex, both as the address byte of the query and as the reply. Row 9 is checked but
  // silent, so it must show up in the second list, while rows 1 and 4 appear in neither.
  answer(presence(200), QStringLiteral("C8"));
  const auto report = doneValue(ScanDevices(ctx));
  ASSERT_TRUE(report.has_value());
  EXPECT_EQ(writtenHex(), (QStringList{"5A5B09160102", "5A5BC8160102"}));
  EXPECT_TRUE(report->contains(QStringLiteral("已连接设备地址码包括：[200]、\r\n\r\n未连接设备地址码包括：[9]、\r\n")));
}

TEST_F(Scan, AnswerWithAnotherAddressIsNotConnected) {
  station.Option2 = AddressMode::Queue;
  checkRows({{5, true}});
  // Device 5 is asked and 07 comes back. A reply alone does not make a device connected; the byte
  // has to equal the address asked.
  answer(presence(5), QStringLiteral("07"));
  const auto report = doneValue(ScanDevices(ctx));
  ASSERT_TRUE(report.has_value());
  EXPECT_TRUE(report->contains(QStringLiteral("已连接设备：0个\r\n未连接设备：1个\r\n")));
  EXPECT_TRUE(report->contains(QStringLiteral("未连接设备地址码包括：[5]、\r\n")));
}

TEST_F(Scan, AllConnectedStillListsTheChecklist) {
  station.Option2 = AddressMode::Queue;
  checkRows({{1, true}, {2, true}});
  answer(presence(1), QStringLiteral("01"));
  answer(presence(2), QStringLiteral("02"));
  const auto report = doneValue(ScanDevices(ctx));
  ASSERT_TRUE(report.has_value());
  // With nobody missing, the second list keeps its heading with no entries after it, and the
  // checklist still follows.
  EXPECT_TRUE(report->contains(QStringLiteral("未连接设备：0个\r\n\r\n已连接设备地址码包括：[1]、[2]、\r\n\r\n"
                                              "未连接设备地址码包括：\r\n\r\n如果错误请检查：\r\n① ")));
  EXPECT_TRUE(report->endsWith(QStringLiteral("⑦ 或者重新扫描试试\r\n⑧ 其它没料到的问题 …，自己无法解决可联系供应商\r\n")));
}

// 301 ms of silence per device and 51 ms after each, the last one included.
TEST_F(Scan, Timing) {
  station.Option2 = AddressMode::Queue;
  checkRows({{1, true}, {2, true}, {3, true}});
  answer(presence(2), QStringLiteral("02"), 3);
  ASSERT_TRUE(doneValue(ScanDevices(ctx)).has_value());
  const QList<qint64> t = writeTimes();
  ASSERT_EQ(t.size(), 3);
  // The virtual clock starts at 0, so the first write time is an absolute value; the later checks
  // compare differences.
  EXPECT_EQ(t[0], 7);  // 5 ms after opening, 2 ms before the write
  // Silent device: 2 ms after its write, more than 301 ms of silence, 51 ms, 2 ms before the next.
  EXPECT_GE(t[1] - t[0], 2 + 302 + 51 + 2);
  EXPECT_LE(t[1] - t[0], 2 + 302 + 51 + 2 + 2);
  // Answering device: its byte after 3 ms, 51 ms, 2 ms.
  EXPECT_EQ(t[2] - t[1], 3 + 51 + 2);
  // The last device: silence, 51 ms, then the 100 ms before closing.
  ASSERT_EQ(closeTimes().size(), 1);
  EXPECT_GE(closeTimes()[0] - t[2], 2 + 302 + 51 + 100);
  EXPECT_LE(closeTimes()[0] - t[2], 2 + 302 + 51 + 100 + 2);
}

TEST_F(Scan, FormerOptionIsRestored) {
  checkRows({{1, true}});
  for (AddressMode former : {AddressMode::Broadcast, AddressMode::Specified, AddressMode::Queue}) {
    // The list grows with every write, so it is emptied to leave just this round's single query
    // for the comparison below.
    modesAtWrites.clear();
    chooseAddressMode(ctx, static_cast<int>(former));
    ASSERT_TRUE(doneValue(ScanDevices(ctx)).has_value());
    // One checked row gives one write, and it must happen in Queue mode whatever mode was chosen
    // before.
    EXPECT_EQ(modesAtWrites, QList<AddressMode>{AddressMode::Queue}) << static_cast<int>(former);
    EXPECT_EQ(station.Option2, former);
    // The file keeps the mode as its number. It is compared after the scan, so the temporary
    // switch to Queue must not be what remains stored.
    EXPECT_EQ(files.readText(QStringLiteral("Gb_Dl_Dz.TXT")), QString::number(static_cast<int>(former)));
    // Check1 is hidden for Broadcast and visible for the other two modes, so the visible state has
    // to follow the restored mode as well.
    EXPECT_EQ(station.Check1Visible, former != AddressMode::Broadcast);
  }
}

TEST_F(Scan, NoCheckedRowSendsNothingAndRestoresTheOption) {
  chooseAddressMode(ctx, 0);
  checkRows({{1, false}, {2, false}});
  EXPECT_FALSE(doneValue(ScanDevices(ctx)).has_value());
  ASSERT_EQ(op.messages.size(), 1);
  EXPECT_EQ(op.messages[0].message.icon, Icon::Error);
  // The text speaks of queue mode although Broadcast was chosen, because the scan itself works on
  // the checked rows in queue mode.
  EXPECT_EQ(s(op.messages[0].message.text), "你选择了“按地址队列”发送方式，但尚未编辑设备地址，或没有选择对象地址！");
  // No event at all means that the rows are checked before the port is opened.
  EXPECT_TRUE(line.events().isEmpty());
  EXPECT_EQ(station.Option2, AddressMode::Broadcast);
}

TEST_F(Scan, PortThatDoesNotOpen) {
  chooseAddressMode(ctx, 1);
  checkRows({{1, true}});
  line.openError = 8005;
  EXPECT_FALSE(doneValue(ScanDevices(ctx)).has_value());
  ASSERT_EQ(op.messages.size(), 1);
  EXPECT_EQ(op.messages[0].message.title, QStringLiteral("警告！"));
  EXPECT_TRUE(line.writes().isEmpty());
  // Restoring the mode is needed on the error path too: index 1 was chosen above and must still be
  // in force as Specified.
  EXPECT_EQ(station.Option2, AddressMode::Specified);
}

// A port that breaks is reported as such, not as devices that stayed silent.
TEST_F(Scan, PortThatBreaksIsNotAReport) {
  station.Option2 = AddressMode::Queue;
  checkRows({{1, true}, {2, true}, {3, true}});
  // One query is 6 bytes, so the first passes whole and the line breaks on the next one.
  line.cutAfterBytes = 6;  // the second query fails
  // No value comes back, rather than a report that lists devices 1 to 3 as missing. The scan stops
  // there, so device 3 is not asked either.
  EXPECT_FALSE(doneValue(ScanDevices(ctx)).has_value());
  EXPECT_EQ(writtenHex(), QStringList{"5A5B01160102"});
  ASSERT_EQ(op.messages.size(), 1);
  EXPECT_EQ(op.messages[0].message.title, QStringLiteral("警告！"));
  EXPECT_FALSE(line.isOpen());
}

TEST_F(Scan, DeviceThatAnswersForever) {
  station.Option2 = AddressMode::Queue;
  checkRows({{5, true}, {6, true}});
  // The chatter lasts 60 s of virtual time. A scan that waited for the line to fall silent before
  // going on would break the 1000 ms bound at the end.
  answerForever(presence(5), '\x05');
  const auto report = doneValue(ScanDevices(ctx));
  ASSERT_TRUE(report.has_value());
  // Device 6 hears only the chatter of device 5: another address, not connected.
  EXPECT_TRUE(report->contains(QStringLiteral("已连接设备地址码包括：[5]、\r\n\r\n未连接设备地址码包括：[6]、\r\n")));
  EXPECT_LT(clock.nowMs(), 1000);
}

TEST_F(Scan, AnnounceReportBeepsThrice50MsApart) {
  const qint64 start = clock.nowMs();
  AnnounceReport(SendContext{link, op, QString()});
  EXPECT_EQ(op.beeps, 3);
  // Three beeps have two gaps between them, 2 * 50 = 100 ms, so there is no pause after the last
  // beep.
  EXPECT_EQ(clock.nowMs(), start + 100);
}

// ---- channel identity ----

namespace {

// The channel is appended as one decimal digit after a fixed 0, which forms a valid hex byte for 0
// to 9. Channel 2 gives 5A5BFF120200; the tests use 0 to 3.
QString addressQuery(int channel) { return QStringLiteral("5A5BFF120") + QString::number(channel) + QStringLiteral("00"); }
QString versionQuery(int channel) { return QStringLiteral("5A5BFF100") + QString::number(channel) + QStringLiteral("02"); }

struct Identity : Readback {
  // A nonzero Combo1 stands for a chosen port; with 0 both reads refuse to start.
  Identity() { station.Combo1 = 1; }
  // An empty optional means that no rate was saved, which the failure tests must tell apart from a
  // saved index.
  std::optional<QString> savedBaud() const { return files.readText(QStringLiteral("BTL.TXT")); }
};

const char* kQuestion =
    "这个操作将读出设备的波特率、地址码，不能有多台设备连接\r\n\r\n"
    "                         确认只有单台设备连接吗？";
const char* kFailure = "通信错误，请检查通信端口及连接线等是否正确，或设备有故障";

}  // namespace

TEST_F(Identity, DeviceAt9600) {
  deviceRate = 9600;
  for (int c = 0; c < 4; ++c) {
    // The replies are 3C to 3F in hex and appear in the text in decimal, 60 to 63. A different
    // address per channel shows that no result is carried over from the channel before.
    answer(addressQuery(c), QStringLiteral("%1").arg(60 + c, 2, 16).toUpper());
    answer(versionQuery(c), QStringLiteral("36"));  // version 54
  }
  op.answers = {Answer::Yes};
  const auto text = doneValue(ReadAllChannels(ctx));
  ASSERT_TRUE(text.has_value());
  // Channels are counted from 0 in the queries and from 1 in the text.
  const char* expected =
      "第1路：成功读出! 版本号V054、波特率9600BPS、地址码60 (十进制)\r\n"
      "第2路：成功读出! 版本号V054、波特率9600BPS、地址码61 (十进制)\r\n"
      "第3路：成功读出! 版本号V054、波特率9600BPS、地址码62 (十进制)\r\n"
      "第4路：成功读出! 版本号V054、波特率9600BPS、地址码63 (十进制)\r\n";
  EXPECT_EQ(s(*text), expected);

  ASSERT_EQ(op.messages.size(), 2);
  EXPECT_EQ(op.messages[0].message, (Message{Icon::None, QString(), QString::fromUtf8(kQuestion), Buttons::YesNo, Answer::Yes}));
  // The returned text is also shown to the operator, after the question and in one message for all
  // four channels.
  EXPECT_EQ(op.messages[1].message, (Message{Icon::None, QString(), QString::fromUtf8(expected), Buttons::Ok, Answer::Ok}));
  EXPECT_EQ(op.noticeTexts(), QStringList{"正在读出…"});
  EXPECT_FALSE(op.noticeVisible);

  // Per channel: the address query at 115200, 57600, 38400 and 19200 unanswered, then both at 9600.
  const QList<qint32> perChannel{115200, 57600, 38400, 19200, 9600, 9600};
  QList<qint32> rates;
  QStringList hex;
  for (int c = 0; c < 4; ++c) {
    rates += perChannel;
    for (int i = 0; i < 5; ++i) hex.append(addressQuery(c));
    hex.append(versionQuery(c));
  }
  EXPECT_EQ(writeRates(), rates);
  EXPECT_EQ(writtenHex(), hex);
  EXPECT_EQ(writeTimes()[5] - writeTimes()[4], 3 + 10 + 2);  // reply, 10 ms pause, 2 ms before the write

  // The saved value is the index of the rate in the selector, not the rate: 3 for 9600 here, 7 for
  // 115200 in the next test.
  EXPECT_EQ(savedBaud(), QStringLiteral("3"));
  EXPECT_EQ(line.baudRate(), 9600);
  EXPECT_EQ(station.Combo2, 3);
  EXPECT_EQ(s(station.Label25), "  串 口：COM1\r\n\r\n  波特率：9600BPS");
  // Each channel that is read overwrites Text1, so the address of the last one remains.
  EXPECT_EQ(station.Text1, QStringLiteral("63"));
  EXPECT_FALSE(line.isOpen());
}

TEST_F(Identity, AddressAndVersionTexts) {
  // The version byte is shown in decimal behind a 0 when it is below 100, without padding to three
  // digits: 36 is 54 and gives V054, 05 gives V05, 78 is 120 and gives V120.
  const std::pair<const char*, const char*> versions[] = {{"36", "V054"}, {"05", "V05"}, {"78", "V120"}};
  for (auto [reply, shown] : versions) {
    script.clear();
    line.clearRecord();
    answer(addressQuery(2), QStringLiteral("3F"));
    answer(versionQuery(2), QString::fromLatin1(reply));
    const QString text = doneValue(ReadChannelIdentity(ctx, 2));
    EXPECT_EQ(s(text), std::string("成功读出! 版本号") + shown + "、波特率115200BPS、地址码63 (十进制)");
    EXPECT_EQ(station.Text1, QStringLiteral("63"));
    EXPECT_EQ(writtenHex(), (QStringList{"5A5BFF120200", "5A5BFF100202"}));
    EXPECT_EQ(savedBaud(), QStringLiteral("7"));
  }
}

TEST_F(Identity, FullFailureRestoresTheFormerRate) {
  // 19200 is neither the first nor the last rate tried, so finding it again at the end proves a
  // real restore.
  line.setBaudRate(19200);
  station.Combo2 = 4;
  station.Label25 = QStringLiteral("before");
  EXPECT_EQ(s(doneValue(ReadChannelIdentity(ctx, 0))), kFailure);
  EXPECT_EQ(writeRates(), (QList<qint32>{115200, 57600, 38400, 19200, 9600, 4800, 2400, 1200}));
  // Without an address the version is not asked, which leaves one query for each of the 8 rates.
  EXPECT_EQ(writtenHex(), QStringList(8, QStringLiteral("5A5BFF120000")));
  EXPECT_EQ(line.baudRate(), 19200);
  EXPECT_EQ(station.Combo2, 4);
  EXPECT_EQ(station.Label25, QStringLiteral("before"));
  EXPECT_FALSE(savedBaud().has_value());
  EXPECT_FALSE(line.isOpen());
  // For a single channel the failure is reported through the returned text, not by a message.
  EXPECT_TRUE(op.messages.isEmpty());
}

TEST_F(Identity, AddressWithoutVersionKeepsTheAddress) {
  line.setBaudRate(4800);
  answer(addressQuery(1), QStringLiteral("2A"));
  EXPECT_EQ(s(doneValue(ReadChannelIdentity(ctx, 1))), kFailure);
  // 2A is 42. The address is put into Text1 as soon as it arrives, although the read as a whole
  // fails for want of a version.
  EXPECT_EQ(station.Text1, QStringLiteral("42"));
  EXPECT_EQ(line.writes().size(), 16);  // both queries at every rate
  EXPECT_EQ(line.baudRate(), 4800);
}

TEST_F(Identity, NoPortChosen) {
  station.Combo1 = 0;
  // The two entry points report the refusal differently: an empty text for one channel, no value
  // for all channels. Both show the same error, hence two messages.
  EXPECT_TRUE(doneValue(ReadChannelIdentity(ctx, 0)).isEmpty());
  EXPECT_FALSE(doneValue(ReadAllChannels(ctx)).has_value());
  ASSERT_EQ(op.messages.size(), 2);
  for (const auto& shown : op.messages) {
    EXPECT_EQ(shown.message.icon, Icon::Error);
    EXPECT_EQ(shown.message.title, QString());
    EXPECT_EQ(s(shown.message.text), "还没选择串口！");
  }
  EXPECT_TRUE(line.events().isEmpty());
}

TEST_F(Identity, AnswerNoReadsNothing) {
  op.answers = {Answer::No};
  EXPECT_FALSE(doneValue(ReadAllChannels(ctx)).has_value());
  // The one message is the question itself; the port stays closed and no notice appears without a
  // Yes.
  EXPECT_EQ(op.messages.size(), 1);
  EXPECT_TRUE(line.events().isEmpty());
  EXPECT_TRUE(op.notices.isEmpty());
}

TEST_F(Identity, PortThatDoesNotOpenStopsAfterOneError) {
  line.setBaudRate(2400);
  line.openError = 8005;
  op.answers = {Answer::Yes};
  EXPECT_FALSE(doneValue(ReadAllChannels(ctx)).has_value());
  ASSERT_EQ(op.messages.size(), 2);  // the question and one port error
  EXPECT_EQ(op.messages[1].message.title, QStringLiteral("警告！"));
  EXPECT_EQ(line.baudRate(), 2400);
  EXPECT_FALSE(op.noticeVisible);
  EXPECT_TRUE(line.writes().isEmpty());
}

// On a line whose rate cannot change (a raw network line) only the line's own rate is asked:
// the text says the rate was not detected, and neither the selector nor BTL.TXT move.
TEST_F(Identity, OnALineOfFixedRateOnlyItsRateIsAskedAndTheRateIsNotDetected) {
  line.fixedRate = true;
  line.setBaudRate(9600);
  // 7 is the selector index of 115200, deliberately not the line's 9600, so that any update of the
  // selector would show.
  station.Combo2 = 7;
  deviceRate = 9600;
  answer(addressQuery(2), QStringLiteral("3F"));
  answer(versionQuery(2), QStringLiteral("36"));
  EXPECT_EQ(s(doneValue(ReadChannelIdentity(ctx, 2))),
            "成功读出! 版本号V054、波特率未检测(线路不能改变波特率，按串口服务器的设置通信)、地址码63 (十进制)");
  // Address and version are both asked at the line's own rate.
  EXPECT_EQ(writeRates(), (QList<qint32>{9600, 9600}));
  EXPECT_EQ(station.Text1, QStringLiteral("63"));
  EXPECT_EQ(station.Combo2, 7);
  EXPECT_FALSE(savedBaud().has_value());
  EXPECT_FALSE(line.isOpen());

  line.clearRecord();
  script.clear();
  EXPECT_EQ(s(doneValue(ReadChannelIdentity(ctx, 0))), kFailure);  // silence: one query, not eight
  EXPECT_EQ(writtenHex(), QStringList{addressQuery(0)});
  EXPECT_EQ(line.baudRate(), 9600);
}
