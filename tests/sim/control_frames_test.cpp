// Virtual caption machines and the control frames: display functions and items, captions,
// restart; a queue that comes as a second write is read with its frame.
#include <gtest/gtest.h>

#include "protocol/frames.h"
#include "sim/sim_line.h"

using namespace caption;
using namespace caption::sim;

namespace {
// Sends four control frames to machines 3 and 12 through one SimLine, then checks their state,
// that of machine 5 and the log. queueOf leaves TargetAddress at its default, logged as 255, so
// the queue alone picks the receivers. The order of the writes matters, as a queue sent on its own
// belongs to the frame before it.
AddressTarget queueOf(std::initializer_list<int> addresses) {
  AddressTarget t;
  for (int a : addresses) t.AddressQueue.append(static_cast<char>(a));
  return t;
}
}  // namespace

TEST(SimControl, FramesChangeTheAddressedDevicesOnly) {
  SimLine line({3, 5, 12});
  const AddressTarget q = queueOf({3, 12});
  // No QueueBlock follows, yet the log expects queue [3,12], so this frame brings its queue along.
  line.receive(DisplayFunctionFrame(q, 14));
  line.receive(DisplayItemsFrame(q, false, 4));
  line.receive(QueueBlock(q));
  line.receive(SubtitleSwitchFrame(q, 0) + QueueBlock(q));
  line.receive(RestartFrame(q) + QueueBlock(q));
  for (int a : {3, 12}) {
    const DeviceState& s = line.device(static_cast<quint8>(a))->state();
    EXPECT_EQ(s.displayFunction, 14);
    EXPECT_EQ(s.displayItemsMask, 4);
    EXPECT_FALSE(s.displayItemsSaved);
    EXPECT_FALSE(s.captionsOn);
    EXPECT_EQ(s.restarts, 1);
  }
  const DeviceState& other = line.device(5)->state();
  EXPECT_EQ(other.displayFunction, 0);
  EXPECT_TRUE(other.captionsOn);
  EXPECT_EQ(other.restarts, 0);
  // Five writes give four lines: the queue sent alone is logged with its frame.
  EXPECT_EQ(line.log(), (QStringList{"0x13 display function 14 to 255 queue [3,12]",
                                     "0x13 display items mask 4 to 255 queue [3,12]",
                                     "0x19 captions off to 255 queue [3,12]", "0x15 restart to 255 queue [3,12]"}));
}
