/*
 * Turns link error numbers into text for the user. The two-argument function tries the numbers
 * that have their own branches, then searches a fixed table and falls back to the decimal number.
 * The three-argument overload starts from that result and adjusts it for 8002 and 8101 alone,
 * judging the port by the form of its name.
 */
#include "link/link_errors.h"

#include <QFileInfo>
#include <array>
#include <utility>

#include "link/network_address.h"

namespace caption {

QString linkErrorText(int number, const QString& portEntry) {
  struct Entry {
    int number;
    const char* text;  // UTF-8
  };
  // The count must follow the rows: too small does not compile, too large leaves a row with number
  // 0 and a null text, which the search never meets because 0 returns before it.
  static constexpr std::array<Entry, 22> kTexts{{
      {1, "发送字符"},
      {7, "EOF"},
      {1006, "端口溢出"},
      {1008, "接收缓冲区溢出"},
      {8000, "Operation not valid while the port is opened"},
      {8001, "Timeout value must be greater than zero"},
      {8002, "该串口不存在！"},
      {8003, "Property available only at run time"},
      {8004, "Property is read only at runtime"},
      {8006, "The device identifier is invalid or unsupported"},
      {8007, "The Device 's baud rate is unsupported"},
      {8008, "The specified byte size is invalid"},
      {8009, "The default parameters are in error"},
      {8010, "The hardware is not available (locked by another device)"},
      {8011, "The function cannot allocate the queues"},
      {8012, "串口还没打开，先选好波特率！"},
      {8013, "The device is already open"},
      {8014, "Could not enable comm notification"},
      {8015, "Could not set comm state"},
      {8016, "Could not set comm event mask"},
      {8018, "串口尚未打开!"},
      {8019, "Device busy"},
  }};
  if (number == kLinkOk) return {};
  if (number == kPortInUse) return QStringLiteral("串口") + portEntry + QStringLiteral("已被其它程序占用");
  if (number == kReadError) return QStringLiteral("Error reading comm device");
  if (number == kPermissionDenied)
    return QStringLiteral("没有权限打开串口") + portEntry +
           QStringLiteral("。请让管理员把当前用户加入 dialout 组（sudo usermod -aG dialout 用户名），"
                          "重新登录后再试。");
  if (number == kPortLost)
    return QStringLiteral("串口") + portEntry +
           QStringLiteral("连接已中断（设备被拔出或线路断开），请检查连线后重新选择串口。");
  if (number == kConnectionRefused)
    return QStringLiteral("网络串口") + portEntry + QStringLiteral("的服务器拒绝连接，请检查地址和端口号！");
  if (number == kHostNotFound)
    return QStringLiteral("找不到网络串口") + portEntry + QStringLiteral("的服务器主机，请检查主机名！");
  if (number == kConnectTimeout)
    return QStringLiteral("网络串口") + portEntry + QStringLiteral("的服务器在连接超时时间内没有应答，请检查网络！");
  if (number == kConnectionClosed)
    return QStringLiteral("网络串口") + portEntry + QStringLiteral("的连接被服务器关闭，下次操作时将重新连接。");
  if (number == kPortUnplugged)
    return QStringLiteral("串口") + portEntry + QStringLiteral("的设备已被拔出，插回后再操作即可，不必重新选择串口。");
  if (number == kCancelled) return QStringLiteral("操作已取消");
  if (number == kNotRfc2217)
    return QStringLiteral("网络串口") + portEntry +
           QStringLiteral("的服务器没有回应 RFC 2217 (telnet) 协商，它可能是原始TCP方式的串口服务器，请改用 tcp:// 地址。");
  for (const Entry& e : kTexts)
    if (e.number == number) return QString::fromUtf8(e.text);
  // 8017, for example, has neither a branch nor a row and comes out as "8017".
  return QString::number(number);
}

namespace {

bool stablePortName(const QString& name) {
  // These two prefixes are matched exactly, while the network test trims the name and ignores
  // letter case.
  return name.startsWith(QLatin1String("/dev/serial/by-id/")) || name.startsWith(QLatin1String("/dev/serial/by-path/")) ||
         isNetworkPortName(name);
}

}  // namespace

QString linkErrorText(int number, const QString& portEntry, const QString& portName) {
  QString text = linkErrorText(number, portEntry);
  if (number == kNoSuchPort) {
    // Advice is added to the 8002 text, not put in its place. A symbolic link counts as dangling
    // when isSymLink() holds but exists(), which follows the link, does not; a plain missing path
    // gets no addition.
    if (isNetworkPortName(portName) && !parseNetworkAddress(portName))
      text += QStringLiteral("\r\n网络串口地址“") + portName +
              QStringLiteral("”的格式不对，应为 tcp://主机:端口 或 rfc2217://主机:端口，端口为 1～65535。");
    else if (const QFileInfo info(portName); info.isSymLink() && !info.exists())
      text += QStringLiteral("\r\n") + portName + QStringLiteral(" 指向的设备 ") + info.symLinkTarget() +
              QStringLiteral(" 不存在（设备没有插上？）。");
  } else if (number == kPortLost && stablePortName(portName)) {
    // Replaces the text, since the one for other ports ends by telling the user to select the port
    // again, which a stable name makes unnecessary.
    text = QStringLiteral("串口") + portEntry +
           QStringLiteral("连接已中断（设备被拔出或线路断开），请检查连线；恢复后再操作即可，不必重新选择串口。");
  }
  return text;
}

}  // namespace caption
