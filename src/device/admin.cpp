#include "device/admin.h"

#include "protocol/frames.h"

namespace caption {

namespace {

constexpr int kBaudCount = 8;

bool validBaudIndex(int index) { return index >= 0 && index < kBaudCount; }

Answer askWarning(Operator& op, const QString& text) {
  return op.ask(Message{Icon::Question, QString(), text, Buttons::YesNo, Answer::No});
}

// Ends the factory options: the notice hidden, the link closed, the dialog closed.
FactoryResult endFactory(const SendContext& ctx, FactoryResult result) {
  ctx.op.hideNotice();
  ctx.link.CloseLink();
  return result;
}

// Marks a port that could not be opened; its error was shown by the link.
constexpr int kNotOpened = -1;
// Marks a line whose rate cannot be changed; the refusal was shown.
constexpr int kRateFixed = -2;

// Why the rate of the devices is not changed on a line that cannot follow them.
QString rateChangeRefusal(DeviceLink& link) {
  const QString port = link.entryName().isEmpty() ? link.port().portName() : link.entryName();
  return QStringLiteral("线路") + port +
         QStringLiteral("不能改变波特率（原始TCP方式的网络串口，或服务器不接受 RFC 2217 的波特率设置）。"
                        "字幕机会改到新的波特率，而串口服务器仍用原来的，之后将无法通信，所以没有发送修改命令。\r\n"
                        "如果串口服务器支持 RFC 2217，请把串口改为 rfc2217://主机:端口 再修改；"
                        "否则请先在串口服务器上改好波特率。");
}

// The eight baud-change writes, each at its own rate from 1200 up, then the caller told and the
// link at the chosen rate. Returns 0 when done; otherwise the link goes back
// to its former rate and the result is kNotOpened or the error that broke the port (not shown).
int changeBaudAtEveryRate(const SendContext& ctx, int chosen, const std::function<void(int)>& baudChanged) {
  DeviceLink& link = ctx.link;
  const qint32 before = link.port().baudRate();
  for (int i = 0; i < kBaudCount; ++i) {
    if (link.port().isOpen() && link.port().changesRateWhileOpen()) {
      // One connection for the whole sweep: the server is moved to each rate as it stands.
      link.WaitSent();
      ctx.clock().sleepMs(DeviceLink::kBeforeCloseMs);
      link.port().setBaudRate(baudRateOf(i));
    } else {
      link.CloseLink();
      link.port().setBaudRate(baudRateOf(i));
    }
    if (!link.OpenLink()) {
      link.port().setBaudRate(before);
      return kNotOpened;
    }
    if (!link.port().changesRate()) {  // found out on opening: nothing of the sweep went out
      link.showRemark();
      link.port().setBaudRate(before);
      showError(ctx, QString(), rateChangeRefusal(link));
      return kRateFixed;
    }
    link.SendBytes(BaudChangeFrame(static_cast<quint8>(chosen)));
    if (const int fault = link.fault(); fault != 0) {
      link.port().setBaudRate(before);
      return fault;
    }
    ctx.clock().sleepMs(100);
  }
  ctx.clock().sleepMs(2000);
  if (baudChanged) baudChanged(chosen);
  if (link.port().isOpen() && link.port().changesRateWhileOpen()) {
    link.port().setBaudRate(baudRateOf(chosen));  // the clear that follows takes the same connection
    link.showRemark();
  } else {
    link.CloseLink();
    link.port().setBaudRate(baudRateOf(chosen));
  }
  return 0;
}

// Ends the factory options after a port failure; a broken port's error is shown last.
FactoryResult factoryLinkFailed(const SendContext& ctx, int error) {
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

bool ConfirmBaudChange(Operator& op) {
  const QString first = QStringLiteral(
      "警告：修改波特率操作只能在有线通信的情况下进行，使用无线数传模块时，修改波特率会导致通信暂时失效。\r\n"
      "因为这个操作只修改字幕机的通信波特率，而无线数传模块的波特率并没改变，这样字幕机的通信波特率与\r\n"
      "无线数传模块的波特率不一致，将导致通信失效，除非之后重新逐一设置修改无线数传模块的波特率\r\n\r\n"
      "您确定要修改吗？");
  if (askWarning(op, first) != Answer::Yes) return false;
  return askWarning(op, QStringLiteral("最后一次确定，真的要修改吗？")) == Answer::Yes;
}

Result ChangeBaud(const SendContext& ctx, const BaudChangeRequest& request) {
  const int index = request.rateIndex;
  if (!validBaudIndex(index)) return Result(Outcome::Stopped);
  if (ctx.link.TryOpenLink() != 0) return linkFailure(ctx);
  if (!ctx.link.port().changesRate()) {
    // The devices would move and the line would not: refused before anything is sent.
    ctx.link.CloseLink();
    return refuse(ctx, Icon::Error, QString(), rateChangeRefusal(ctx.link));
  }
  ctx.link.SendBytes(BaudChangeFrame(static_cast<quint8>(index)));
  Result result;
  result.written = true;
  if (const int fault = ctx.link.fault(); fault != 0) {
    ctx.link.CloseLink();
    ctx.link.ReportLinkError(fault);
    result = linkFailure(ctx);
    result.written = true;
    return result;
  }
  ShowNotice(ctx, QStringLiteral("操作完成"), 1000);
  ctx.link.CloseLink();
  ctx.link.port().setBaudRate(baudRateOf(index));
  return result;
}

QString addressDialogNote() {
  return QStringLiteral("注意: 这个操作将自动分配4路地址码，分别为：\r\n\r\n   （输入框的数值 X 4）+ 通道号（0~3）");
}

Result WriteAddress(const SendContext& ctx, const AddressWriteRequest& request) {
  if (request.value < 0 || request.value > 62) return Result(Outcome::Stopped);
  const Answer answer = ctx.op.ask(Message{
      Icon::None, QStringLiteral("向设备写入地址码"),
      QStringLiteral("向设备写入地址码时不能有多台设备连接\r\n\r\n确认只有单台设备连接吗？"), Buttons::YesNo,
      Answer::Yes});
  if (answer != Answer::Yes) return Result(Outcome::Stopped);
  if (!ctx.link.OpenLink()) return linkFailure(ctx);
  ctx.link.SendBytes(AddressWriteFrame(static_cast<quint8>(request.value)));
  ctx.link.WaitSent();
  Result result = closeWrites(ctx);
  result.written = true;
  return result;
}

QString factoryBaudLabel(int index) {
  return QStringLiteral(" ") + QString::number(baudRateOf(index)) + QStringLiteral("BPS");
}

FactoryResult ApplyFactory(const SendContext& ctx, const FactoryOptions& options,
                           const std::function<void(int rateIndex)>& baudChanged) {
  if (!options.clearPowerOn && !options.changeBaud) {
    showError(ctx, QString(), QStringLiteral("还没有选择项，至少得选择一项！"));
    return FactoryResult::NothingChosen;
  }
  if (options.changeBaud && !validBaudIndex(options.baudIndex)) return FactoryResult::Declined;
  if (options.changeBaud && !ctx.link.port().changesRate()) {
    showError(ctx, QString(), rateChangeRefusal(ctx.link));
    return FactoryResult::Declined;
  }
  if (askWarning(ctx.op, factoryWarning()) != Answer::Yes) return FactoryResult::Declined;

  ShowBusyNotice(ctx, QStringLiteral("正在修改…"));
  if (options.changeBaud) {
    if (const int error = changeBaudAtEveryRate(ctx, options.baudIndex, baudChanged); error == kRateFixed)
      return endFactory(ctx, FactoryResult::Declined);
    else if (error != 0)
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
