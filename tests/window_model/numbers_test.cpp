/*
 * Checks how typed text becomes a number, in three layers: whether it parses at all, which whole
 * number it rounds to, and which value a bounded box takes from it. Text that does not parse gives
 * an empty optional in the first two and the fallback in the third.
 */
#include <gtest/gtest.h>

#include "window_model/numbers.h"

using namespace caption;

TEST(Numbers, WhatCountsAsANumber) {
  struct Row {
    const char* text;
    bool number;
  };
  const Row rows[] = {{"0", true},     {" 12 ", true},  {"+3", true},   {"-1", true},   {"2.5", true},
                      {".5", true},    {"5.", true},    {"1E3", true},  {"1e-2", true}, {"", false},
                      {"-", false},    {"+", false},    {".", false},   {"1.2.3", false}, {"12a", false},
                      {"E3", false},   {"1E", false},   {"0x10", false}, {"1 2", false}};
  for (const Row& row : rows)
    EXPECT_EQ(parseNumber(QString::fromUtf8(row.text)).has_value(), row.number) << row.text;
}

TEST(Numbers, WholeValueRoundsHalfToEven) {
  struct Row {
    const char* text;
    qint64 whole;
  };
  // Ties go to the even neighbour: 254.5 gives 254 but 255.5 gives 256. Huge values stop one step
  // outside the 32-bit range, hence the qint64.
  const Row rows[] = {{"255", 255},  {"255.5", 256},      {"254.5", 254}, {"0.5", 0},
                      {"1.5", 2},    {"-0.5", 0},         {"2.4999", 2},  {"1E3", 1000},
                      {"-1", -1},    {"99999999999", 2147483648LL}, {"-99999999999", -2147483649LL}};
  for (const Row& row : rows) {
    const auto v = wholeValue(QString::fromUtf8(row.text));
    ASSERT_TRUE(v.has_value()) << row.text;
    EXPECT_EQ(*v, row.whole) << row.text;
  }
  EXPECT_FALSE(wholeValue(QStringLiteral("abc")).has_value());
}

TEST(Numbers, BoxValueFallsBackAndClamps) {
  EXPECT_EQ(boxValue(QString(), 60000), 0);
  // The fallback is 0 unless given.
  EXPECT_EQ(boxValue(QStringLiteral("x"), 60000, 7), 7);
  EXPECT_EQ(boxValue(QStringLiteral("30"), 60000), 30);
  EXPECT_EQ(boxValue(QStringLiteral("70000"), 60000), 60000);
  EXPECT_EQ(boxValue(QStringLiteral("-5"), 60000), 0);
}
