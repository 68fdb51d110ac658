#include "device/control.h"

#include <array>

#include "protocol/frames.h"

namespace caption {

bool SendDisplayFunction(Context& ctx, int code) {
  if (code < 8 || code > 17) return false;
  if (!openForTarget(ctx)) return false;
  ctx.link.SendBytes(DisplayFunctionFrame(ctx.station.target, static_cast<quint8>(code)));
  closeAfterWrites(ctx);
  return true;
}

Result SwitchCaptions(const SendContext& ctx, const CaptionSwitchRequest& request) {
  const auto target = resolveFor(ctx, request.target);
  if (!target) return targetRefused(request.target);
  if (!ctx.link.OpenLink()) return linkFailure(ctx);
  ctx.link.SendBytes(SubtitleSwitchFrame(*target, request.on ? 1 : 0));
  if (target->QueueCount() > 0) {
    ctx.link.SendBytes(QueueBlock(*target));
    ctx.link.WaitSent();
  }
  const int fault = ctx.link.fault();
  closeAfterWrites(ctx);
  Result result = fault != 0 ? linkFailure(ctx) : Result();
  result.target = target;
  result.written = true;
  return result;
}

bool SendSubtitleSwitch(Context& ctx, int state) {
  const Result result = SwitchCaptions(ctx, CaptionSwitchRequest{targetChoiceOf(ctx.station), state == 1});
  if (result.target) ctx.station.target = *result.target;
  return result.written;
}


bool restartDevices(Context& ctx) {
  if (!openForTarget(ctx)) return false;
  const AddressTarget& t = ctx.station.target;
  ctx.link.SendBytes(RestartFrame(t));
  ctx.link.WaitSent();
  if (t.QueueCount() > 0) {
    ctx.link.SendBytes(QueueBlock(t));
    ctx.link.WaitSent();
  }
  closeAfterWrites(ctx);
  return true;
}

void SendDisplayItems(Context& ctx, int index) {
  Station& st = ctx.station;
  if (st.Form2Visible || st.Combo1 == 0) return;
  if (index < 0 || index == 8 || index > 16) return;
  if (!openForTarget(ctx)) return;
  const bool save = index <= 7;
  const auto mask = static_cast<quint8>(save ? index : index - 9);
  const AddressTarget& t = st.target;
  ctx.link.SendBytes(DisplayItemsFrame(t, save, mask));
  ctx.link.WaitSent();
  if (t.QueueCount() > 0) {
    ctx.link.SendBytes(QueueBlock(t));
    ctx.link.WaitSent();
  }
  if (ctx.link.fault() == 0) ShowNotice(ctx, QStringLiteral("操作完成"), 1000);
  closeAfterWrites(ctx);
}

QStringList displayItemEntries() {
  const QString cancel = QString(21, QLatin1Char(' ')) + QStringLiteral("取消退出");
  return {QStringLiteral("全部关闭（保存）"),       QStringLiteral("仅开滚动显示（保存）"),
          QStringLiteral("仅开静止图文（保存）"),   QStringLiteral("关闭台标其他全开（保存）"),
          QStringLiteral("仅开台标（保存）"),       QStringLiteral("关静止图文其他全开（保存）"),
          QStringLiteral("关滚动其他全开（保存）"), QStringLiteral("全部打开（保存）"),
          cancel,
          QStringLiteral("全部关闭（不保存）"),       QStringLiteral("仅开滚动显示（不保存）"),
          QStringLiteral("仅开静止图文（不保存）"),   QStringLiteral("关闭台标其他全开（不保存）"),
          QStringLiteral("仅开台标（不保存）"),       QStringLiteral("关静止图文其他全开（不保存）"),
          QStringLiteral("关滚动其他全开（不保存）"), QStringLiteral("全部打开（不保存）"),
          cancel};
}

QString otherFunctionCaption(int index) {
  static const std::array<const char*, 21> kCaptions{
      "⒒ 取消间歇滚动",     "⒓ 恢复间歇滚动",     "⒏ 关闭字幕",         "⒐ 恢复字幕",
      "⒑ 设备重启",         "⒉ 修改波特率",       "⒊ 指定地址静止字幕", "⒋ 读出设备4路参数",
      "⒎ 指定地址当前字幕信息", "⒌ 恢复出厂",     "⒈ 修改设备地址",     "⒍ 设置开机字幕显示项目",
      "⒔ 关闭静止字幕",     "⒕ 打开静止字幕",     "⒖ 打开滚动",         "⒗ 关闭台标/角标",
      "⒘ 打开台标/角标",    "⒙ 关滚动及其间歇功能", "⒚ 开滚动及其间歇功能", "⒛ 不停滚动",
      "使用帮助"};
  if (index < 0 || index > 20) return {};
  return QString::fromUtf8(kCaptions[static_cast<size_t>(index)]);
}

QString lastOperationLine(int index) {
  return QStringLiteral(" 最后一次操作 → ") + otherFunctionCaption(index).mid(1);
}

ItemDispatch otherFunctionItem(int index) {
  static const std::array<ItemDispatch, 21> kItems{{
      {ItemAction::DisplayFunction, 8},  {ItemAction::DisplayFunction, 10}, {ItemAction::SubtitleOff},
      {ItemAction::SubtitleOn},          {ItemAction::Restart},             {ItemAction::ChangeBaud},
      {ItemAction::StoredSubtitle},      {ItemAction::ChannelIdentity},     {ItemAction::DeviceStatus},
      {ItemAction::FactoryReset},        {ItemAction::WriteAddress},        {ItemAction::DisplayItems},
      {ItemAction::DisplayFunction, 12}, {ItemAction::DisplayFunction, 13}, {ItemAction::DisplayFunction, 16},
      {ItemAction::DisplayFunction, 14}, {ItemAction::DisplayFunction, 15}, {ItemAction::DisplayFunction, 9},
      {ItemAction::DisplayFunction, 10}, {ItemAction::DisplayFunction, 17}, {ItemAction::Help},
  }};
  return kItems.at(static_cast<size_t>(std::clamp(index, 0, 20)));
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

}  // namespace caption
