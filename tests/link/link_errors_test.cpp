#include <gtest/gtest.h>

#include "link/link_errors.h"

using namespace caption;

struct ErrorRow {
  int number;
  const char* text;
};

TEST(LinkErrorText, TableAndFallback) {
  const ErrorRow rows[] = {
      {0, ""},
      {1, "发送字符"},
      {7, "EOF"},
      {1006, "端口溢出"},
      {1008, "接收缓冲区溢出"},
      {8000, "Operation not valid while the port is opened"},
      {8002, "该串口不存在！"},
      {8005, "串口COM3已被其它程序占用"},
      {8007, "The Device 's baud rate is unsupported"},
      {8012, "串口还没打开，先选好波特率！"},
      {8017, "8017"},
      {8018, "串口尚未打开!"},
      {8019, "Device busy"},
      {8020, "Error reading comm device"},
      {42, "42"},
  };
  for (const ErrorRow& row : rows)
    EXPECT_EQ(linkErrorText(row.number, QStringLiteral("COM3")), QString::fromUtf8(row.text)) << row.number;
}

TEST(LinkErrorText, StationOwnNumbersTellWhatToDo) {
  EXPECT_TRUE(linkErrorText(8100, QStringLiteral("COM1")).contains(QStringLiteral("dialout")));
  EXPECT_TRUE(linkErrorText(8101, QStringLiteral("COM1")).contains(QStringLiteral("连接已中断")));
}
