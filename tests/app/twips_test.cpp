/*
 * Pins the conversion of twips to logical pixels at 15 to one, rounding to the nearest on both
 * sides of zero, for single values and for rectangles.
 */
#include <gtest/gtest.h>

#include "app/twips.h"

namespace caption::app {
namespace {

TEST(Twips, RoundsToTheNearestLogicalPixel) {
  const struct {
    int twips;
    int pixels;
  } rows[] = {{0, 0},    {7, 0},     {8, 1},     {15, 1},    {22, 1},   {23, 2},
              {120, 8},  {785, 52},  {4460, 297}, {7900, 527}, {12000, 800}, {-7, 0},
              {-8, -1},  {-45, -3}};
  for (const auto& row : rows) EXPECT_EQ(px(row.twips), row.pixels) << row.twips;
}

TEST(Twips, RectangleRoundsEachValueOnItsOwn) {
  // The right edge, 8560 twips, would alone round to 571, yet 297 + 273 gives 570.
  EXPECT_EQ(rectTw(4460, 785, 4100, 495), QRect(297, 52, 273, 33));
  EXPECT_EQ(rectTw(-45, 6960, 1695, 375), QRect(-3, 464, 113, 25));
}

}  // namespace
}  // namespace caption::app
