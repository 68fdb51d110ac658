// The window's side of the device commands that change what the devices do: control, the
// font library and service read-back, and the settings stored in the devices.
#include "window_sends/device_sends.h"

#include "window_model/numbers.h"
#include "window_model/port_selection.h"
#include "window_model/validation.h"

namespace caption {

namespace {

// The resolved target of a command becomes the window's shared target.
bool keepTarget(Context& ctx, const Result& result) {
  if (result.target) ctx.station.target = *result.target;
  return result.written;
}

// The rate selector and the link-status label at rate `index` (0..7).
void showBaud(Station& st, int index) {
  st.Combo2 = index;
  refreshLinkStatus(st);
}

// One device command for the window's target on the line, "操作完成" for 1000 ms after it when
// `notice` and a frame was written without the port breaking; its target kept.
Task<bool> sendCommand(Context& ctx, std::function<Result(const SendContext&)> command, bool notice) {
  Task<Result> sent = onLine(ctx, [command, notice](const SendContext& line) {
    Result result = command(line);
    if (notice && result.written && line.link.fault() == 0) ShowNotice(line, QStringLiteral("操作完成"), 1000);
    return result;
  });
  const Result result = co_await sent;
  co_return keepTarget(ctx, result);
}

std::function<Result(const SendContext&)> displayFunctionOf(const TargetChoice& target, int code) {
  return [target, code](const SendContext& line) { return SendDisplayFunction(line, DisplayFunctionRequest{target, code}); };
}

std::function<Result(const SendContext&)> captionSwitchOf(const TargetChoice& target, int state) {
  return [target, state](const SendContext& line) { return SwitchCaptions(line, CaptionSwitchRequest{target, state == 1}); };
}

std::function<Result(const SendContext&)> restartOf(const TargetChoice& target) {
  return [target](const SendContext& line) { return RestartDevices(line, RestartRequest{target}); };
}

}  // namespace

Task<bool> SendDisplayFunction(Context& ctx, int code) {
  return sendCommand(ctx, displayFunctionOf(targetChoiceOf(ctx.station), code), false);
}

Task<bool> SendSubtitleSwitch(Context& ctx, int state) {
  return sendCommand(ctx, captionSwitchOf(targetChoiceOf(ctx.station), state), false);
}

Task<bool> restartDevices(Context& ctx) { return sendCommand(ctx, restartOf(targetChoiceOf(ctx.station)), false); }

Task<void> SendDisplayItems(Context& ctx, int index) {
  const Station& st = ctx.station;
  if (st.Form2Visible || st.Combo1 == 0) co_return;
  const TargetChoice target = targetChoiceOf(st);
  Task<bool> sent = sendCommand(
      ctx, [target, index](const SendContext& line) { return SendDisplayItems(line, DisplayItemsRequest{target, index}); },
      false);
  co_await sent;
}

Task<bool> runSendingItem(Context& ctx, int index) {
  if (index != 20) ctx.station.Label19 = lastOperationLine(index);
  const ItemDispatch item = otherFunctionItem(index);
  const TargetChoice target = targetChoiceOf(ctx.station);
  std::function<Result(const SendContext&)> command;
  switch (item.action) {
    case ItemAction::DisplayFunction:
      command = displayFunctionOf(target, item.code);
      break;
    case ItemAction::SubtitleOff:
      command = captionSwitchOf(target, 0);
      break;
    case ItemAction::SubtitleOn:
      command = captionSwitchOf(target, 1);
      break;
    case ItemAction::Restart:
      command = restartOf(target);
      break;
    default:
      co_return false;  // items that open a list, a dialog or a read-back
  }
  Task<bool> sent = sendCommand(ctx, command, true);
  co_return co_await sent;
}

Task<Result> DownloadFontLibrary(Context& ctx, QString path, std::function<void(const FontProgress&)> progress) {
  if (path.isEmpty()) co_return Result(Outcome::Stopped);
  ctx.station.RichTextBox1 = path;  // the editor shows the file while it goes out
  const auto shown = progress ? ctx.line.delivered(progress) : std::function<void(const FontProgress&)>();
  Task<Result> sent =
      onLine(ctx, [path, shown](const SendContext& line) { return DownloadFont(line, FontDownloadRequest{path}, shown); });
  co_return co_await sent;
}

Task<QString> ServiceReadBack(Context& ctx, int kind) {
  Task<ServiceReadReport> read = onLine(ctx, [kind](const SendContext& line) { return ServiceRead(line, ServiceReadRequest{kind}); });
  const ServiceReadReport report = co_await read;
  if (report.result.written) ctx.station.RichTextBox1 = report.reply;
  co_return report.reply;
}

Task<bool> ChangeDeviceBaud(Context& ctx, int index) {
  if (index < 0 || index >= baudEntries().size()) co_return false;
  Station& st = ctx.station;
  const int formerIndex = st.Combo2;
  const QString formerLabel = st.Label25;
  showBaud(st, index);
  if (st.Form2Visible) co_return false;  // start-up selecting the saved rate

  ctx.files.ensureSavefiles();
  Task<Result> changed = onLine(ctx, [index](const SendContext& line) { return ChangeBaud(line, BaudChangeRequest{index}); });
  const Result result = co_await changed;
  if (!result.written || !result.sent()) {
    // Nothing reached the devices: the selector and the label go back to the rate in use, so
    // that they agree with the link and BTL.TXT.
    st.Combo2 = formerIndex;
    st.Label25 = formerLabel;
    co_return false;
  }
  ctx.files.writeText(QStringLiteral("BTL.TXT"), QString::number(index));
  co_return true;
}

Task<bool> WriteDeviceAddress(Context& ctx, QString entry) {
  QString checked = entry;
  if (!validateBox(ctx.op, Box::Form2Text1, checked)) co_return false;  // the dialog stays open
  const auto value = wholeValue(entry);
  if (!value || *value < 0 || *value > 62) co_return false;  // the check above refuses these
  const int address = static_cast<int>(*value);
  Task<Result> wrote = onLine(ctx, [address](const SendContext& line) { return WriteAddress(line, AddressWriteRequest{address}); });
  const Result result = co_await wrote;
  const bool written = result.written && result.sent();
  if (written) ctx.station.Text1 = entry;
  ctx.station.Form2Visible = false;
  co_return written;
}

Task<FactoryResult> ApplyFactoryOptions(Context& ctx, FactoryOptions options) {
  Context* window = &ctx;
  const std::function<void(const int&)> rateChanged = ctx.line.delivered(std::function<void(const int&)>([window](const int& rateIndex) {
    showBaud(window->station, rateIndex);
    window->files.writeText(QStringLiteral("BTL.TXT"), QString::number(rateIndex));
  }));
  Task<FactoryResult> applied = onLine(ctx, [options, rateChanged](const SendContext& line) {
    return ApplyFactory(line, options, [rateChanged](int rateIndex) { rateChanged(rateIndex); });
  });
  const FactoryResult result = co_await applied;
  if (result == FactoryResult::Applied || result == FactoryResult::LinkFailed) ctx.station.Form2Visible = false;
  co_return result;
}

}  // namespace caption
