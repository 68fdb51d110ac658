#include "sim/virtual_device.h"

#include <QStringList>

#include "protocol/bytes.h"
#include "protocol/gbk.h"

namespace caption::sim {

namespace {

quint8 at(const QByteArray& b, qsizetype i) { return static_cast<quint8>(b[i]); }

// The queued addresses of a message: inside the frame for 0x22 and 0x24, a block for 0x80.
QByteArray queueOf(const Message& m) {
  switch (m.command) {
    case 0x22:
      return m.frame.mid(7);
    case 0x24:
      return m.frame.mid(8);
    case 0x80:
      return at(m.frame, 8) > 0 ? m.blocks.value(0) : QByteArray();
    default:
      return {};
  }
}

}  // namespace

bool VirtualDevice::addressedBy(const Message& m) const {
  if (m.address == address_) return true;
  if (m.address != 255 || m.command == 0xD2) return false;
  const QByteArray queue = queueOf(m);
  return queue.isEmpty() || queue.contains(static_cast<char>(address_));
}

QByteArray VirtualDevice::handle(const Message& m) {
  switch (m.command) {
    case 0x22:
      takeScroll(m);
      return {};
    case 0x80:
      takePowerOn(m);
      return {};
    case 0x24:
      takeAutoClose(m);
      return {};
    case 0xD2:
      return QByteArray(1, state_.lastContentOk ? '\x00' : '\x01');
    default:
      return {};
  }
}

void VirtualDevice::takeScroll(const Message& m) {
  ++state_.contentCount;
  const QByteArray& size = m.blocks[0];
  const QByteArray& text = m.blocks[1];
  const QByteArray codes = text.left(text.size() - 1);
  const bool frameOk = at(m.frame, 6) == (at(m.frame, 4) ^ at(m.frame, 5));
  const bool textOk = static_cast<quint8>(text.back()) == (XorCheck(size) ^ XorCheck(codes));
  state_.lastContentOk = frameOk && textOk;
  if (!state_.lastContentOk) return;
  state_.scrollFont = at(size, 0);
  if (at(m.frame, 5) == 1) state_.scrollCodes += codes;
  else state_.scrollCodes = codes;
}

void VirtualDevice::takePowerOn(const Message& m) {
  ++state_.contentCount;
  const QByteArray& block = m.blocks.back();
  const bool frameOk = at(m.frame, 10) == XorCheck(m.frame, 4, 10);
  const bool blockOk = block.size() >= 5 && at(block, block.size() - 1) == XorCheck(block, 0, block.size() - 1);
  state_.lastContentOk = frameOk && blockOk;
  if (!state_.lastContentOk) return;
  state_.powerOnFont = at(m.frame, 5);
  state_.powerOnCodes = block.mid(4, block.size() - 5);
}

void VirtualDevice::takeAutoClose(const Message& m) {
  state_.autoCloseSeconds = wordAt(m.frame, 5);
  state_.autoCloseScrolling = at(m.frame, 7) == 1;
}

QString decodeDeviceText(const QByteArray& codes) {
  // Two-byte codes, except a lone A1 (how the station sends a CR or an LF).
  QByteArray plain;
  for (qsizetype i = 0; i < codes.size(); ++i) {
    const quint8 c = at(codes, i);
    const bool pair = i + 1 < codes.size() && at(codes, i + 1) >= 0xA1;
    if (c == 0xA1 && pair && at(codes, i + 1) == 0xA1) {
      plain += ' ';
      ++i;
    } else if (c == 0xA3 && pair) {
      plain += static_cast<char>(at(codes, i + 1) - 0x80);
      ++i;
    } else if (c >= 0x81 && pair) {
      plain += codes.mid(i, 2);
      ++i;
    } else if (c == 0xA1) {
      plain += ' ';
    } else {
      plain += static_cast<char>(c);
    }
  }
  return fromGbk(plain);
}

QString describe(const Message& m) {
  const QString head = QStringLiteral("0x%1").arg(m.command, 2, 16, QLatin1Char('0')).toUpper().replace(
      QStringLiteral("0X"), QStringLiteral("0x"));
  QStringList queue;
  for (char a : queueOf(m)) queue.append(QString::number(static_cast<quint8>(a)));
  const QString to = QStringLiteral(" to %1").arg(m.address) +
                     (queue.isEmpty() ? QString() : QStringLiteral(" queue [%1]").arg(queue.join(QLatin1Char(','))));
  switch (m.command) {
    case 0x22: {
      const QByteArray& text = m.blocks[1];
      return head + QStringLiteral(" scroll") + to + (at(m.frame, 5) == 1 ? QStringLiteral(" append") : QStringLiteral(" replace")) +
             (at(m.blocks[0], 0) == 1 ? QStringLiteral(" small") : QStringLiteral(" big")) + QStringLiteral(": ") +
             decodeDeviceText(text.left(text.size() - 1));
    }
    case 0x80: {
      const QByteArray& block = m.blocks.back();
      return head + QStringLiteral(" power-on scroll") + to + QStringLiteral(": ") +
             decodeDeviceText(block.mid(4, block.size() - 5));
    }
    case 0x24:
      return head + QStringLiteral(" auto-close") + to + QStringLiteral(" after %1 s").arg(wordAt(m.frame, 5));
    case 0xD2:
      return head + QStringLiteral(" delivery query") + to;
    default:
      return head + to + QStringLiteral(" ") + HexReply(m.frame);
  }
}

}  // namespace caption::sim
