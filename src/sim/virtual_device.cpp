#include "sim/virtual_device.h"

#include <QStringList>

#include "protocol/bytes.h"
#include "protocol/gbk.h"
#include "sim/admin_frames.h"
#include "sim/text_content.h"

namespace caption::sim {

namespace {

// A display function turns one kind of item off or on; the others keep their state.
void switchDisplay(DeviceState& state, int code) {
  switch (code) {
    case 9: state.scrollShown = false; break;
    case 10: case 16: case 17: state.scrollShown = true; break;
    case 12: state.staticShown = false; break;
    case 13: state.staticShown = true; break;
    case 14: state.logoShown = false; break;
    case 15: state.logoShown = true; break;
    default: break;
  }
}

quint8 at(const QByteArray& b, qsizetype i) { return static_cast<quint8>(b[i]); }

// The queued addresses of a message: inside the frame for 0x20, 0x22, 0x23 and 0x24, a block for 0x80.
QByteArray queueOf(const Message& m) {
  switch (m.command) {
    case 0x22:
      return m.frame.mid(7);
    case 0x24:
      return m.frame.mid(8);
    case 0x23:
      return m.frame.mid(18);
    case 0x20:
      return m.frame.mid(5);
    case 0x80:
      return at(m.frame, 8) > 0 ? m.blocks.value(0) : QByteArray();
    case 0x88:
      return m.frame.mid(18);
    case 0x89:
      return m.frame.mid(22);
    case 0x8B:
      return m.frame.mid(12);
    case 0x13:
      return m.frame.mid(7);
    case 0x15:
    case 0x19:
      return m.frame.mid(6);
    default:
      return {};
  }
}

// " temporary 112x96 at 1,470 style 0x26 for 0 s" for a 0x88 header.
QString pictureDetails(const Message& m) {
  const quint8 store = at(m.frame, 12);
  const QString kind = store == 2   ? QStringLiteral(" power-on")
                       : store == 1 ? QStringLiteral(" temporary")
                                    : QStringLiteral(" store %1").arg(store);
  return kind + QStringLiteral(" %1x%2 at %3,%4 style 0x%5 for %6 s")
                    .arg(at(m.frame, 4) * 8)
                    .arg(wordAt(m.frame, 5))
                    .arg(wordAt(m.frame, 7))
                    .arg(wordAt(m.frame, 9))
                    .arg(at(m.frame, 11), 2, 16, QLatin1Char('0'))
                    .arg(wordAt(m.frame, 15));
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
    case 0x23:
      takeStaticText(state_, m);
      noteStoredStatic(m);
      return {};
    case 0x20:
      takeScrollParams(state_, m);
      return {};
    case 0x88:
      takePicture(m);
      noteStoredStatic(m);
      return {};
    case 0x89:
      if (isServiceRead(m)) return serviceRead(m);
      takeLogo(m);
      return {};
    case 0x8B: {
      const PictureParamChange& c = state_.pictureParams = {wordAt(m.frame, 4), wordAt(m.frame, 6), at(m.frame, 8),
                                                            at(m.frame, 9), state_.pictureParams.count + 1};
      // The stored picture of that kind moves and takes the new style.
      const auto restyle = [&c](StoredPicture& p) {
        p.x = c.x;
        p.y = c.y;
        p.style = c.style;
      };
      if (c.store == 0) restyle(state_.logo.picture);
      if (c.store != 0 && state_.picture.store == c.store) restyle(state_.picture);
      if (c.store == 2) restyle(state_.powerOnPicture);
      return {};
    }
    case 0x13:  // byte 5: a function code 8..17, or a display item mask 0..7
      if (at(m.frame, 5) >= 8) {
        state_.displayFunction = at(m.frame, 5);
        switchDisplay(state_, state_.displayFunction);
      } else {
        state_.displayItemsMask = at(m.frame, 5) & 7;
        state_.displayItemsSaved = at(m.frame, 4) == 1;
      }
      return {};
    case 0x19:
      state_.captionsOn = at(m.frame, 4) != 0;
      return {};
    case 0x15:
      if (at(m.frame, 4) == 0x05) ++state_.restarts;
      if (at(m.frame, 4) == 0x06) clearPowerOn();
      return {};
    case 0xD2:
      return QByteArray(1, state_.lastContentOk ? '\x00' : '\x01');
    default:
      return answerAdmin(m);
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

void VirtualDevice::takePicture(const Message& m) {
  ++state_.contentCount;
  const QByteArray& block = m.blocks.value(0);
  const bool frameOk = at(m.frame, 17) == XorCheck(m.frame, 4, 17);
  const bool blockOk = !block.isEmpty() && at(block, block.size() - 1) == XorCheck(block, 0, block.size() - 1);
  state_.lastContentOk = frameOk && blockOk;
  if (!state_.lastContentOk) return;
  StoredPicture& p = state_.picture;
  p.width = at(m.frame, 4) * 8;
  p.height = wordAt(m.frame, 5);
  p.x = wordAt(m.frame, 7);
  p.y = wordAt(m.frame, 9);
  p.style = at(m.frame, 11);
  p.store = at(m.frame, 12);
  p.powerOn = at(m.frame, 14) == 1;
  p.seconds = wordAt(m.frame, 15);
  p.rows = block.left(block.size() - 1);
}

void VirtualDevice::takeLogo(const Message& m) {
  ++state_.contentCount;
  const QByteArray& block = m.blocks.value(0);
  const bool frameOk = at(m.frame, 21) == XorCheck(m.frame, 4, 21);
  const bool blockOk = !block.isEmpty() && at(block, block.size() - 1) == XorCheck(block, 0, block.size() - 1);
  state_.lastContentOk = frameOk && blockOk;
  if (!state_.lastContentOk) return;
  StoredPicture& p = state_.logo.picture;
  p.width = at(m.frame, 4) * 8;
  p.height = wordAt(m.frame, 5);
  p.x = wordAt(m.frame, 7);
  p.y = wordAt(m.frame, 9);
  p.style = at(m.frame, 11);
  p.store = at(m.frame, 12);
  p.seconds = wordAt(m.frame, 15);
  p.rows = block.left(block.size() - 1);
  state_.logo.pauseSeconds = wordAt(m.frame, 17);
  state_.logo.showSeconds = wordAt(m.frame, 19);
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
  if (const QString admin = describeAdmin(m); !admin.isEmpty()) return admin;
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
    case 0x23:
      return head + QStringLiteral(" static") + to + staticTextDetails(m);
    case 0x20:
      return head + QStringLiteral(" scroll params") + to + scrollParamsDetails(m);
    case 0x88:
      return head + QStringLiteral(" picture") + to + pictureDetails(m);
    case 0x89:
      return head + (at(m.frame, 11) == 0x87 ? QStringLiteral(" qr code") : QStringLiteral(" logo")) + to +
             QStringLiteral(" %1x%2 at %3,%4 style 0x%5 every %6 s for %7 s")
                 .arg(at(m.frame, 4) * 8)
                 .arg(wordAt(m.frame, 5))
                 .arg(wordAt(m.frame, 7))
                 .arg(wordAt(m.frame, 9))
                 .arg(at(m.frame, 11), 2, 16, QLatin1Char('0'))
                 .arg(wordAt(m.frame, 17))
                 .arg(wordAt(m.frame, 19));
    case 0x8B:
      return head + QStringLiteral(" picture params") + to +
             QStringLiteral(" store %1 at %2,%3 style 0x%4")
                 .arg(at(m.frame, 9))
                 .arg(wordAt(m.frame, 4))
                 .arg(wordAt(m.frame, 6))
                 .arg(at(m.frame, 8), 2, 16, QLatin1Char('0'));
    case 0x13:
      return head + (at(m.frame, 5) >= 8 ? QStringLiteral(" display function %1").arg(at(m.frame, 5))
                                         : QStringLiteral(" display items mask %1%2")
                                               .arg(at(m.frame, 5))
                                               .arg(at(m.frame, 4) == 1 ? QStringLiteral(" saved") : QString())) +
             to;
    case 0x19:
      return head + (at(m.frame, 4) == 0 ? QStringLiteral(" captions off") : QStringLiteral(" captions on")) + to;
    case 0x15:
      return head + (at(m.frame, 4) == 0x05 ? QStringLiteral(" restart") : QStringLiteral(" clear power-on content")) + to;
    case 0xD2:
      return head + QStringLiteral(" delivery query") + to;
    default:
      return head + to + QStringLiteral(" ") + HexReply(m.frame);
  }
}

}  // namespace caption::sim
