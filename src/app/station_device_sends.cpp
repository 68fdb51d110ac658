// The window's side of the device commands that change what the devices do: control, the
// font library and service read-back, and the settings stored in the devices.
#include "app/station_device_sends.h"

#include "station/numbers.h"
#include "station/port_selection.h"
#include "station/validation.h"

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

}  // namespace

bool SendDisplayFunction(Context& ctx, int code) {
  return keepTarget(ctx, SendDisplayFunction(ctx, DisplayFunctionRequest{targetChoiceOf(ctx.station), code}));
}

bool SendSubtitleSwitch(Context& ctx, int state) {
  return keepTarget(ctx, SwitchCaptions(ctx, CaptionSwitchRequest{targetChoiceOf(ctx.station), state == 1}));
}

bool restartDevices(Context& ctx) {
  return keepTarget(ctx, RestartDevices(ctx, RestartRequest{targetChoiceOf(ctx.station)}));
}

void SendDisplayItems(Context& ctx, int index) {
  const Station& st = ctx.station;
  if (st.Form2Visible || st.Combo1 == 0) return;
  keepTarget(ctx, SendDisplayItems(ctx, DisplayItemsRequest{targetChoiceOf(st), index}));
}

bool runSendingItem(Context& ctx, int index) {
  if (index != 20) ctx.station.Label19 = lastOperationLine(index);
  const ItemDispatch item = otherFunctionItem(index);
  bool written = false;
  switch (item.action) {
    case ItemAction::DisplayFunction:
      written = SendDisplayFunction(ctx, item.code);
      break;
    case ItemAction::SubtitleOff:
      written = SendSubtitleSwitch(ctx, 0);
      break;
    case ItemAction::SubtitleOn:
      written = SendSubtitleSwitch(ctx, 1);
      break;
    case ItemAction::Restart:
      written = restartDevices(ctx);
      break;
    default:
      return false;  // items that open a list, a dialog or a read-back
  }
  if (written && ctx.link.fault() == 0) ShowNotice(ctx, QStringLiteral("操作完成"), 1000);
  return written;
}

Result DownloadFontLibrary(Context& ctx, const QString& path, const std::function<void(const FontProgress&)>& progress) {
  if (path.isEmpty()) return Result(Outcome::Stopped);
  ctx.station.RichTextBox1 = path;  // the editor shows the file while it goes out
  return DownloadFont(ctx, FontDownloadRequest{path}, progress);
}

QString ServiceReadBack(Context& ctx, int kind) {
  const ServiceReadReport report = ServiceRead(ctx, ServiceReadRequest{kind});
  if (report.result.written) ctx.station.RichTextBox1 = report.reply;
  return report.reply;
}

bool ChangeDeviceBaud(Context& ctx, int index) {
  if (index < 0 || index >= baudEntries().size()) return false;
  Station& st = ctx.station;
  const int formerIndex = st.Combo2;
  const QString formerLabel = st.Label25;
  showBaud(st, index);
  if (st.Form2Visible) return false;  // start-up selecting the saved rate

  ctx.files.ensureSavefiles();
  const Result result = ChangeBaud(ctx, BaudChangeRequest{index});
  if (!result.written || !result.sent()) {
    // Nothing reached the devices: the selector and the label go back to the rate in use, so
    // that they agree with the link and BTL.TXT.
    st.Combo2 = formerIndex;
    st.Label25 = formerLabel;
    return false;
  }
  ctx.files.writeText(QStringLiteral("BTL.TXT"), QString::number(index));
  return true;
}

bool WriteDeviceAddress(Context& ctx, const QString& entry) {
  QString checked = entry;
  if (!validateBox(ctx.op, Box::Form2Text1, checked)) return false;  // the dialog stays open
  const auto value = wholeValue(entry);
  if (!value || *value < 0 || *value > 62) return false;  // the check above refuses these
  const Result result = WriteAddress(ctx, AddressWriteRequest{static_cast<int>(*value)});
  const bool written = result.written && result.sent();
  if (written) ctx.station.Text1 = entry;
  ctx.station.Form2Visible = false;
  return written;
}

FactoryResult ApplyFactoryOptions(Context& ctx, const FactoryOptions& options) {
  const FactoryResult result = ApplyFactory(ctx, options, [&ctx](int rateIndex) {
    showBaud(ctx.station, rateIndex);
    ctx.files.writeText(QStringLiteral("BTL.TXT"), QString::number(rateIndex));
  });
  if (result == FactoryResult::Applied || result == FactoryResult::LinkFailed) ctx.station.Form2Visible = false;
  return result;
}

}  // namespace caption
