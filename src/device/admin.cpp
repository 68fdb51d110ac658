#include "device/admin.h"

#include "protocol/frames.h"
#include "station/numbers.h"
#include "station/port_selection.h"
#include "station/validation.h"

namespace caption {

namespace {

constexpr int kBaudCount = 8;

bool validBaudIndex(int index) { return index >= 0 && index < kBaudCount; }

Answer askWarning(Context& ctx, const QString& text) {
  return ctx.op.ask(Message{Icon::Question, QString(), text, Buttons::YesNo, Answer::No});
}

// Sets the hidden selector and the link-status label to `index` (0..7).
void showBaud(Station& st, int index) {
  st.Combo2 = index;
  refreshLinkStatus(st);
}

// Ends the factory options: the notice hidden, the link closed, the dialog closed.
FactoryResult endFactory(Context& ctx, FactoryResult result) {
  ctx.op.hideNotice();
  ctx.link.CloseLink();
  ctx.station.Form2Visible = false;
  return result;
}

// Marks a port that could not be opened; its error was shown by the link.
constexpr int kNotOpened = -1;

// The eight baud-change writes, each at its own rate from 1200 up, then the link, `Combo2`,
// `Label25` and BTL.TXT at the chosen rate. Returns 0 when done; otherwise the link goes back
// to its former rate and the result is kNotOpened or the error that broke the port (not shown).
int changeBaudAtEveryRate(Context& ctx, int chosen) {
  DeviceLink& link = ctx.link;
  const qint32 before = link.port().baudRate();
  for (int i = 0; i < kBaudCount; ++i) {
    link.CloseLink();
    link.port().setBaudRate(baudRateOf(i));
    if (!link.OpenLink()) {
      link.port().setBaudRate(before);
      return kNotOpened;
    }
    link.SendBytes(BaudChangeFrame(static_cast<quint8>(chosen)));
    if (const int fault = link.fault(); fault != 0) {
      link.port().setBaudRate(before);
      return fault;
    }
    ctx.clock().sleepMs(100);
  }
  ctx.clock().sleepMs(2000);
  showBaud(ctx.station, chosen);
  ctx.files.writeText(QStringLiteral("BTL.TXT"), QString::number(chosen));
  link.CloseLink();
  link.port().setBaudRate(baudRateOf(chosen));
  return 0;
}

// Ends the factory options after a port failure; a broken port's error is shown last.
FactoryResult factoryLinkFailed(Context& ctx, int error) {
  endFactory(ctx, FactoryResult::LinkFailed);
  if (error > 0) ctx.link.ReportLinkError(error);
  return FactoryResult::LinkFailed;
}

QString factoryWarning() {
  return QStringLiteral(
      "警告：在这里修改波特率是针对字幕机的，如果通信使用无线数传模块或者  \r\n\r\n"
      "以太网串口服务器，就不能在这里选择修改字幕机波特率。否则可能导致通  \r\n\r\n"
      "信失效，并无法再使用这个功能修复。如果不慎出错，只能对字幕机\r\n\r\n"
      "逐一修改了！\r\n\r\n"
      "           确定吗？");
}

}  // namespace

bool ConfirmBaudChange(Context& ctx) {
  const QString first = QStringLiteral(
      "警告：修改波特率操作只能在有线通信的情况下进行，使用无线数传模块时，修改波特率会导致通信暂时失效。\r\n"
      "因为这个操作只修改字幕机的通信波特率，而无线数传模块的波特率并没改变，这样字幕机的通信波特率与\r\n"
      "无线数传模块的波特率不一致，将导致通信失效，除非之后重新逐一设置修改无线数传模块的波特率\r\n\r\n"
      "您确定要修改吗？");
  if (askWarning(ctx, first) != Answer::Yes) return false;
  return askWarning(ctx, QStringLiteral("最后一次确定，真的要修改吗？")) == Answer::Yes;
}

bool ChangeDeviceBaud(Context& ctx, int index) {
  if (!validBaudIndex(index)) return false;
  Station& st = ctx.station;
  const int formerIndex = st.Combo2;
  const QString formerLabel = st.Label25;
  showBaud(st, index);
  if (st.Form2Visible) return false;  // start-up selecting the saved rate

  // Nothing reached the devices: the selector and the label go back to the rate in use, so
  // that they agree with the link and BTL.TXT.
  const auto unchanged = [&] {
    st.Combo2 = formerIndex;
    st.Label25 = formerLabel;
    return false;
  };
  ctx.files.ensureSavefiles();
  if (ctx.link.TryOpenLink() != 0) return unchanged();
  ctx.link.SendBytes(BaudChangeFrame(static_cast<quint8>(index)));
  if (const int fault = ctx.link.fault(); fault != 0) {
    ctx.link.CloseLink();
    ctx.link.ReportLinkError(fault);
    return unchanged();
  }
  ShowNotice(ctx, QStringLiteral("操作完成"), 1000);
  ctx.files.writeText(QStringLiteral("BTL.TXT"), QString::number(index));
  ctx.link.CloseLink();
  ctx.link.port().setBaudRate(baudRateOf(index));
  return true;
}

QString addressDialogNote() {
  return QStringLiteral("注意: 这个操作将自动分配4路地址码，分别为：\r\n\r\n   （输入框的数值 X 4）+ 通道号（0~3）");
}

bool WriteDeviceAddress(Context& ctx, const QString& entry) {
  QString checked = entry;
  if (!validateBox(ctx.op, Box::Form2Text1, checked)) return false;  // the dialog stays open
  const auto value = wholeValue(entry);
  if (!value || *value < 0 || *value > 62) return false;  // the check above refuses these

  const Answer answer = ctx.op.ask(Message{
      Icon::None, QStringLiteral("向设备写入地址码"),
      QStringLiteral("向设备写入地址码时不能有多台设备连接\r\n\r\n确认只有单台设备连接吗？"), Buttons::YesNo,
      Answer::Yes});
  bool written = false;
  if (answer == Answer::Yes && ctx.link.OpenLink()) {
    ctx.link.SendBytes(AddressWriteFrame(static_cast<quint8>(*value)));
    ctx.link.WaitSent();
    const int fault = ctx.link.fault();
    ctx.link.CloseLink();
    if (fault != 0) {
      ctx.link.ReportLinkError(fault);
    } else {
      ctx.station.Text1 = entry;
      written = true;
    }
  }
  ctx.station.Form2Visible = false;
  return written;
}

QString factoryBaudLabel(int index) {
  return QStringLiteral(" ") + QString::number(baudRateOf(index)) + QStringLiteral("BPS");
}

FactoryResult ApplyFactoryOptions(Context& ctx, const FactoryOptions& options) {
  if (!options.clearPowerOn && !options.changeBaud) {
    showError(ctx, QString(), QStringLiteral("还没有选择项，至少得选择一项！"));
    return FactoryResult::NothingChosen;
  }
  if (options.changeBaud && !validBaudIndex(options.baudIndex)) return FactoryResult::Declined;
  if (askWarning(ctx, factoryWarning()) != Answer::Yes) return FactoryResult::Declined;

  ShowBusyNotice(ctx, QStringLiteral("正在修改…"));
  if (options.changeBaud) {
    if (const int error = changeBaudAtEveryRate(ctx, options.baudIndex); error != 0)
      return factoryLinkFailed(ctx, error);
  }
  ShowBusyNotice(ctx, QStringLiteral("正在删除…"));
  ctx.clock().sleepMs(1000);
  if (options.clearPowerOn) {
    if (!ctx.link.OpenLink()) return factoryLinkFailed(ctx, kNotOpened);
    ctx.link.SendBytes(FactoryClearFrame());
    ctx.clock().sleepMs(50);
    if (const int fault = ctx.link.fault(); fault != 0) return factoryLinkFailed(ctx, fault);
  }
  return endFactory(ctx, FactoryResult::Applied);
}

}  // namespace caption
