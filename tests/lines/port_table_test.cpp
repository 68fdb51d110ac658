// The port table: which port a name opens, for the window and captionctl alike.
#include <gtest/gtest.h>

#include "lines/named_port.h"
#include "lines/port_table.h"
#include "lines/simulated_line.h"
#include "link/link_errors.h"
#include "link/network_module.h"
#include "link/qt_serial_port.h"

using namespace caption;

namespace {

// One case of the name table. `name` becomes the last part of the test's name, so it must be
// unique and hold only letters, digits and underscores, as GoogleTest requires.
struct NameRow {
  const char* name;
  QString portName;
  QString resolved;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// NameRow. Without it a failing row would be printed as raw bytes.
void PrintTo(const NameRow& row, std::ostream* os) { *os << row.name; }

class PortTableNames : public ::testing::TestWithParam<NameRow> {};

// The entry number is the index itself, with no shift: 3 fills the slot that "COM3" is resolved
// from. The other slots stay as PortMap makes them.
PortMap mapWith(int entry, const QString& device) {
  PortMap map;
  map.overrides[static_cast<size_t>(entry)] = device;
  return map;
}

}  // namespace

// Every row meets the same map, with entries 3, 6 and 7 filled. A COM name is replaced by what its
// entry holds; other names come back as typed, less the blanks around them.
TEST_P(PortTableNames, ResolvesThroughTheMapOnlyForComEntries) {
  const NameRow& row = GetParam();
  PortMap map = mapWith(3, QStringLiteral("/dev/serial/by-id/usb-adapter-port0"));
  // An entry may lead to a simulated or a network line as well as to a device path, and its text
  // comes back whole, query part included.
  map.overrides[6] = QStringLiteral("sim:1,2,3,4");
  map.overrides[7] = QStringLiteral("rfc2217://[::1]:2217?connect-timeout=500");
  EXPECT_EQ(resolvePortName(row.portName, map), row.resolved);
}

// The last two rows mark the edge of what counts as an entry: "COM13" is past the last one and
// "COM03" has a leading zero, so both are left as plain port names.
INSTANTIATE_TEST_SUITE_P(
    Names, PortTableNames,
    ::testing::Values(
        NameRow{"mapped_entry", QStringLiteral("COM3"), QStringLiteral("/dev/serial/by-id/usb-adapter-port0")},
        NameRow{"any_letter_case", QStringLiteral("com3"), QStringLiteral("/dev/serial/by-id/usb-adapter-port0")},
        NameRow{"mapped_to_the_simulated_line", QStringLiteral("COM6"), QStringLiteral("sim:1,2,3,4")},
        NameRow{"mapped_to_a_network_line", QStringLiteral("COM7"),
                QStringLiteral("rfc2217://[::1]:2217?connect-timeout=500")},
        NameRow{"network_line_as_it_is", QStringLiteral(" tcp://10.0.0.5:4001 "), QStringLiteral("tcp://10.0.0.5:4001")},
        NameRow{"device_path_as_it_is", QStringLiteral("/dev/pts/7"), QStringLiteral("/dev/pts/7")},
        NameRow{"simulated_line_as_it_is", QStringLiteral("sim:5,9"), QStringLiteral("sim:5,9")},
        NameRow{"blanks_trimmed", QStringLiteral("  /dev/ttyS1 "), QStringLiteral("/dev/ttyS1")},
        NameRow{"com13_is_no_entry", QStringLiteral("COM13"), QStringLiteral("COM13")},
        NameRow{"com03_is_no_entry", QStringLiteral("COM03"), QStringLiteral("COM03")}),
    [](const ::testing::TestParamInfo<NameRow>& row) { return std::string(row.param.name); });

// 0 means "not an entry", which is why "COM0" cannot be one. Letter case and outer blanks are
// ignored (" Com7 " gives 7), but a blank inside, a sign, a leading zero or anything before or
// after the name gives 0.
TEST(PortTable, ComEntryNumbers) {
  const QList<QPair<QString, int>> rows{{"COM1", 1},  {"com12", 12}, {"COM0", 0}, {"COM13", 0},
                                        {"COM01", 0}, {"LPT1", 0},   {"COM", 0},  {"/dev/ttyS0", 0},
                                        {" Com7 ", 7}, {"COM1x", 0}, {"COM-1", 0}, {"COM100", 0},
                                        {"xCOM1", 0}, {"COM 1", 0}};
  for (const auto& [name, number] : rows) EXPECT_EQ(comEntryNumber(name), number) << name.toStdString();
}

TEST(PortTable, SimulatedAddressesKeepTheNumbersOfADeviceRange) {
  EXPECT_EQ(simulatedAddresses(QStringLiteral("sim:1,2,3")), (QList<int>{1, 2, 3}));
  // Of the five items only 4 and 254 stay: "x" is no number, and 255 and -1 fall outside the
  // device range. A bad item is dropped without spoiling the rest of the list.
  EXPECT_EQ(simulatedAddresses(QStringLiteral("SIM: 4 , x,255,-1,254")), (QList<int>{4, 254}));
  // An empty list and no value are different answers: "sim:" is a simulated line without devices,
  // while a name that does not begin with the prefix is no simulated line at all.
  EXPECT_EQ(simulatedAddresses(QStringLiteral("sim:")), QList<int>());
  EXPECT_FALSE(simulatedAddresses(QStringLiteral("/dev/sim:1")).has_value());
}

// The name alone picks the backend, and making a port does not open it, so none of the devices or
// hosts named here has to exist.
TEST(PortTable, MakesTheBackendTheNameAsksFor) {
  VirtualClock clock;
  const auto sim = makePort(QStringLiteral("sim:1,2"), clock);
  // The cast gives null for any other backend, so the assertion has to come before `line` is used.
  const auto* line = dynamic_cast<const SimulatedLine*>(sim.get());
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->line().addresses(), (QList<int>{1, 2}));
  EXPECT_EQ(sim->portName(), QStringLiteral("sim:1,2"));
  EXPECT_FALSE(sim->isOpen());

  // The network backend comes from the module in the build folder's lib/caption-station; its
  // type stays in the module, so it is told by what it does: a raw line does not change the
  // server's rate, an rfc2217 one does, and a malformed name fails to open without a word.
  const struct {
    const char* name;
    bool changesRate;
  } networkRows[] = {{"tcp://10.0.0.5:4001", false}, {"RFC2217://host:2217", true}, {"tcp://malformed", false}};
  for (const auto& row : networkRows) {
    const auto network = makePort(QString::fromLatin1(row.name), clock);
    EXPECT_EQ(network->portName(), QString::fromLatin1(row.name));
    EXPECT_FALSE(network->isOpen()) << row.name;
    EXPECT_EQ(network->changesRate(), row.changesRate) << row.name;
  }
  // The port that stands in for a missing module also fails to open with kNoSuchPort, so the
  // checks below tell something about the malformed name only once the module is known to be
  // loaded.
  ASSERT_NE(network_module::module().api, nullptr) << network_module::module().failure.toStdString();
  const auto malformed = makePort(QStringLiteral("tcp://malformed"), clock);
  EXPECT_EQ(malformed->open(), kNoSuchPort);
  // The empty detail tells this failure from that of a missing module, whose port gives the
  // loader's reason here.
  EXPECT_EQ(malformed->faultDetail(), QString());
  EXPECT_EQ(portKind(QStringLiteral("tcp://x:1")), PortKind::Network);
  EXPECT_EQ(portKind(QStringLiteral("sim:1")), PortKind::Simulated);
  EXPECT_EQ(portKind(QStringLiteral("/dev/serial/by-id/usb-x")), PortKind::Serial);

  const auto real = makePort(QStringLiteral("/dev/ttyUSB0"), clock);
  EXPECT_NE(dynamic_cast<const QtSerialPort*>(real.get()), nullptr);
  EXPECT_EQ(real->portName(), QStringLiteral("/dev/ttyUSB0"));
}

// One NamedPort goes through a row of names; simulated() gives null whenever the present backend
// is not a simulated line, as before the first name is set.
TEST(NamedPort, FollowsItsNameAndKeepsTheSameSimulatedLine) {
  VirtualClock clock;
  NamedPort port(clock);
  EXPECT_EQ(port.simulated(), nullptr);
  port.setBaudRate(9600);
  port.setPortName(QStringLiteral("sim:1,2"));
  // Kept only to compare identity: setting an equal name must leave this very object in place,
  // since a new one would start with fresh devices.
  const SimulatedLine* first = port.simulated();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(port.baudRate(), 9600);  // the rate carries over to the new backend
  port.setPortName(QStringLiteral("sim:1,2"));
  EXPECT_EQ(port.simulated(), first);  // the same devices, with their state
  port.setPortName(QStringLiteral("sim:3"));
  ASSERT_NE(port.simulated(), nullptr);
  EXPECT_EQ(port.simulated()->line().addresses(), QList<int>{3});
  // Leaving the simulated line for a serial one must drop the old backend but still hand on the
  // 9600 set before any name was given.
  port.setPortName(QStringLiteral("/dev/ttyS0"));
  EXPECT_EQ(port.simulated(), nullptr);
  EXPECT_EQ(port.portName(), QStringLiteral("/dev/ttyS0"));
  EXPECT_EQ(port.baudRate(), 9600);
}
