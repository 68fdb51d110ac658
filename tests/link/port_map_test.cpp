// The port map: parsing PORTMAP.TXT and resolving the selector's entries to device names.
#include <gtest/gtest.h>

#include <QSet>

#include "link/port_map.h"

using namespace caption;

namespace {

// Existence check for tests: exactly these paths exist.
DeviceExists existing(const QStringList& paths) {
  const QSet<QString> set(paths.begin(), paths.end());
  // Captures the set by value, because the returned check outlives this call and a reference to
  // the local set would dangle.
  return [set](const QString& p) { return set.contains(p); };
}

// One map text with the whole result expected from it. The name also becomes the suffix of the
// generated test, so it has to be unique and made of letters, digits and underscores.
struct ParseRow {
  const char* name;
  QString text;
  QList<QPair<int, QString>> overrides;  // every entry the file sets; the others stay empty
  // Line numbers counted from 1, in file order: nine bad lines followed by a good one give 1 to 9.
  QList<int> malformed;
};

// GoogleTest finds this overload by argument-dependent lookup and shows the row's name in its
// output instead of dumping the struct's bytes.
void PrintTo(const ParseRow& row, std::ostream* os) { *os << row.name; }

class PortMapParse : public ::testing::TestWithParam<ParseRow> {};

}  // namespace

// Compares every slot, not just the named ones, so a line that also wrote to a wrong entry makes
// the test fail.
TEST_P(PortMapParse, SetsExactlyTheNamedEntries) {
  const ParseRow& row = GetParam();
  const PortMap map = parsePortMap(row.text);
  // Indexed by entry number, which leaves slot 0 in the array although COM0 is refused. The
  // default strings are null, and QString compares null equal to empty, so either form passes for
  // an unset entry.
  std::array<QString, 13> expected;
  // The index has to lie within 0 to 12, as operator[] makes no range check. The row
  // crlf_and_no_final_line_end fills slots 1 and 12 and leaves the other eleven empty.
  for (const auto& [index, device] : row.overrides) expected[static_cast<size_t>(index)] = device;
  for (size_t i = 0; i < expected.size(); ++i)
    EXPECT_EQ(map.overrides[i], expected[i]) << "entry " << i;
  EXPECT_EQ(map.malformedLines, row.malformed);
}

// Together the rows fix the grammar. Names match in either letter case and blanks around name and
// device are dropped, but the device keeps its inner spaces and everything after the first equals
// sign, so COM7 gets "/dev/serial/by-path/a=b c". A bad line is recorded and skipped without
// ending the parse: COM11 is still set after nine of them.
INSTANTIATE_TEST_SUITE_P(
    Rows, PortMapParse,
    ::testing::Values(
        ParseRow{"empty", QString(), {}, {}},
        ParseRow{"one_lf", QStringLiteral("COM3=/dev/serial/by-id/usb-x\n"),
                 {{3, QStringLiteral("/dev/serial/by-id/usb-x")}}, {}},
        ParseRow{"crlf_and_no_final_line_end",
                 QStringLiteral("COM1=/dev/ttyACM0\r\nCOM12=/dev/ttyUSB7"),
                 {{1, QStringLiteral("/dev/ttyACM0")}, {12, QStringLiteral("/dev/ttyUSB7")}}, {}},
        ParseRow{"letter_case_and_blanks",
                 QStringLiteral("com4 = /dev/ttyACM1\r\n\tCoM5=\t/dev/ttyS9  \r\n"),
                 {{4, QStringLiteral("/dev/ttyACM1")}, {5, QStringLiteral("/dev/ttyS9")}}, {}},
        ParseRow{"comments_and_blank_lines",
                 QStringLiteral("# my adapters\r\n\r\n   \r\n"
                                "  # COM2=/dev/nothing\r\nCOM2=/dev/a\r\n"),
                 {{2, QStringLiteral("/dev/a")}}, {}},
        ParseRow{"later_line_wins",
                 QStringLiteral("COM6=/dev/first\nCOM6=/dev/second\n"),
                 {{6, QStringLiteral("/dev/second")}}, {}},
        ParseRow{"device_may_hold_equals_and_spaces",
                 QStringLiteral("COM7=/dev/serial/by-path/a=b c\n"),
                 {{7, QStringLiteral("/dev/serial/by-path/a=b c")}}, {}},
        ParseRow{"malformed_lines_ignored",
                 QStringLiteral("COM0=/dev/zero\n"      // 1: no entry 0
                                "COM13=/dev/ttyS12\n"   // 2: past the last entry
                                "COM03=/dev/ttyS2\n"    // 3: leading zero
                                "LPT1=/dev/lp0\n"       // 4: not a COM entry
                                "COM8\n"                // 5: no "="
                                "COM9=\n"               // 6: no device
                                "=/dev/ttyS0\n"         // 7: no name
                                "COM 10=/dev/ttyS9\n"   // 8: blank inside the name
                                "COM-1=/dev/ttyS0\n"    // 9: sign
                                "COM11=/dev/ok\n"),     // 10: fine
                 {{11, QStringLiteral("/dev/ok")}}, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
        ParseRow{"chinese_text_is_just_malformed",
                 QStringLiteral("串口3=/dev/ttyS2\r\nCOM3=/dev/好\r\n"),
                 {{3, QStringLiteral("/dev/好")}}, {1}}),
    [](const auto& p) { return std::string(p.param.name); });

namespace {

// One selector choice with its map text and a pretend file system; the expected device is empty
// when the index selects no port.
struct ResolveRow {
  const char* name;
  int index;
  QString mapText;
  PortPlatform platform;
  QStringList existingPaths;
  QString device;
};

void PrintTo(const ResolveRow& row, std::ostream* os) { *os << row.name; }

class PortMapResolve : public ::testing::TestWithParam<ResolveRow> {};

}  // namespace

// Runs the text through the real parser but replaces the file system with the row's path list, so
// the outcome does not depend on the devices of the machine running it.
TEST_P(PortMapResolve, GivesTheDevice) {
  const ResolveRow& row = GetParam();
  const PortMap map = parsePortMap(row.mapText);
  EXPECT_EQ(portDeviceFor(row.index, map, row.platform, existing(row.existingPaths)), row.device);
}

// On Unix an override comes first, then ttyUSB with the entry number minus one if it exists, then
// ttyS with the same number, present or not. Entry 3 with ttyUSB0 and ttyS2 present looks for
// ttyUSB2, misses it and gives /dev/ttyS2. Windows keeps the number, so entry 7 gives COM7 even
// though /dev/ttyUSB6 is listed. Indexes 0, 13 and -1 give an empty name.
INSTANTIATE_TEST_SUITE_P(
    Rows, PortMapResolve,
    ::testing::Values(
        ResolveRow{"unix_usb_adapter_present", 1, {}, PortPlatform::Unix,
                   {QStringLiteral("/dev/ttyUSB0"), QStringLiteral("/dev/ttyS0")},
                   QStringLiteral("/dev/ttyUSB0")},
        ResolveRow{"unix_falls_back_to_board_port", 3, {}, PortPlatform::Unix,
                   {QStringLiteral("/dev/ttyUSB0"), QStringLiteral("/dev/ttyS2")},
                   QStringLiteral("/dev/ttyS2")},
        ResolveRow{"unix_board_port_even_when_absent", 12, {}, PortPlatform::Unix, {},
                   QStringLiteral("/dev/ttyS11")},
        ResolveRow{"unix_usb_index_is_entry_minus_one", 12, {}, PortPlatform::Unix,
                   {QStringLiteral("/dev/ttyUSB11")}, QStringLiteral("/dev/ttyUSB11")},
        ResolveRow{"unix_override_wins", 3, QStringLiteral("COM3=/dev/serial/by-id/usb-x\r\n"),
                   PortPlatform::Unix, {QStringLiteral("/dev/ttyUSB2")},
                   QStringLiteral("/dev/serial/by-id/usb-x")},
        ResolveRow{"unix_override_of_other_entry_changes_nothing", 2,
                   QStringLiteral("COM3=/dev/x\r\n"), PortPlatform::Unix,
                   {QStringLiteral("/dev/ttyUSB1")}, QStringLiteral("/dev/ttyUSB1")},
        ResolveRow{"windows_default", 7, {}, PortPlatform::Windows,
                   {QStringLiteral("/dev/ttyUSB6")}, QStringLiteral("COM7")},
        ResolveRow{"windows_override", 2, QStringLiteral("com2=COM17\r\n"), PortPlatform::Windows,
                   {}, QStringLiteral("COM17")},
        ResolveRow{"index_zero_is_closed", 0, QStringLiteral("COM1=/dev/x\n"), PortPlatform::Unix,
                   {QStringLiteral("/dev/ttyUSB0")}, QString()},
        ResolveRow{"index_13_out_of_range", 13, {}, PortPlatform::Windows, {}, QString()},
        ResolveRow{"negative_index", -1, {}, PortPlatform::Unix, {}, QString()}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(PortMapResolve, RealExistenceCheckOnThisMachine) {
  // The short form looks at this machine's file system: entry 1 is /dev/ttyUSB0 exactly when
  // that exists.
  const QString device = portDeviceFor(1, PortMap{});
  if (thisPortPlatform() == PortPlatform::Windows) {
    EXPECT_EQ(device, QStringLiteral("COM1"));
  } else {
    // The expectation repeats the lookup instead of naming one device, since an adapter may or may
    // not be plugged in where the test runs.
    EXPECT_EQ(device, deviceExists(QStringLiteral("/dev/ttyUSB0")) ? QStringLiteral("/dev/ttyUSB0")
                                                                   : QStringLiteral("/dev/ttyS0"));
  }
  // A directory passes too: the check asks whether the path exists, not whether it is a device
  // node.
  EXPECT_TRUE(deviceExists(QStringLiteral("/")));
  EXPECT_FALSE(deviceExists(QStringLiteral("/no/such/device/node")));
}

// The map takes a device as plain text and does not parse addresses, so colons, brackets, the
// query and its second equals sign have to come through unchanged.
TEST(PortMapNetwork, EntriesTakeNetworkNamesAndStableDeviceNamesWhole) {
  const PortMap map = parsePortMap(QStringLiteral("COM2 = tcp://[fe80::2]:4001\r\n"
                                                  "com3=rfc2217://serial-server:2217?connect-timeout=5000\r\n"
                                                  "COM4=/dev/serial/by-id/usb-FTDI_FT232R-if00-port0\r\n"));
  EXPECT_TRUE(map.malformedLines.isEmpty());
  EXPECT_EQ(map.overrides[2], QStringLiteral("tcp://[fe80::2]:4001"));
  EXPECT_EQ(map.overrides[3], QStringLiteral("rfc2217://serial-server:2217?connect-timeout=5000"));
  EXPECT_EQ(map.overrides[4], QStringLiteral("/dev/serial/by-id/usb-FTDI_FT232R-if00-port0"));
  // The override outranks the Windows default COM3, and no usable existence check is needed to
  // return it.
  EXPECT_EQ(portDeviceFor(3, map, PortPlatform::Windows, {}), QStringLiteral("rfc2217://serial-server:2217?connect-timeout=5000"));
}
