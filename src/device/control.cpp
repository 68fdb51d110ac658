/*
 * Turns each device-control request into frames on the link and supplies the menu tables that lead
 * to those requests. Every command takes the same path: a range check where the request carries a
 * code or entry, `openFor` to resolve the target and open the link, the command frame, then
 * `written` to close the link and build the result. Commands that write the address queue
 * separately do so through `sendQueue`, after their frame. The menu functions touch no link; their
 * tables are tied together only by position, so an entry moved in one has to move in its partner.
 */
#include "device/control.h"

#include <algorithm>
#include <array>
#include <optional>

#include "protocol/frames.h"
#include "send/send_steps.h"

namespace caption {

namespace {

// The target of `choice` resolved and the link opened; the result to return when either
// failed (its message was shown), std::nullopt when the frames may go out.
std::optional<Result> openFor(const SendContext& ctx, const TargetChoice& choice,
                              std::optional<AddressTarget>& target) {
  // Resolved before the link is opened, so a refused target never touches the port. When nullopt
  // is returned, `target` holds a value, which is why the callers dereference it unchecked.
  target = resolveFor(ctx, choice);
  if (!target) return targetRefused(choice);
  if (!ctx.link.OpenLink()) {
    Result failed = linkFailure(ctx);
    // The resolved target travels with the failure, so a caller can still tell whom the command
    // was for.
    failed.target = target;
    return failed;
  }
  return std::nullopt;
}

// The queue of a queue target as its own write, waited for.
void sendQueue(const SendContext& ctx, const AddressTarget& target) {
  // A target without a queue gets no second write and no wait here.
  if (target.QueueCount() == 0) return;
  ctx.link.SendBytes(QueueBlock(target));
  ctx.link.WaitSent();
}

// The end of a command whose frames went out: the link closed (a port that broke meanwhile
// is reported) and the result, a link failure when the port broke.
Result written(const SendContext& ctx, const AddressTarget& target) {
  // Read before the link closes, so the result reflects the state the writes left behind.
  const int fault = ctx.link.fault();
  closeAfterWrites(ctx);
  Result result = fault != 0 ? linkFailure(ctx) : Result();
  result.target = target;
  // Set even after a fault: a result can be a link failure and still count as written.
  result.written = true;
  return result;
}

}  // namespace

Result SendDisplayFunction(const SendContext& ctx, const DisplayFunctionRequest& request) {
  // Checked before the target is resolved, so a bad code shows no message and opens nothing.
  if (request.code < 8 || request.code > 17) return Result(Outcome::Stopped);
  std::optional<AddressTarget> target;
  if (auto stopped = openFor(ctx, request.target, target)) return *stopped;
  ctx.link.SendBytes(DisplayFunctionFrame(*target, static_cast<quint8>(request.code)));
  return written(ctx, *target);
}

Result SwitchCaptions(const SendContext& ctx, const CaptionSwitchRequest& request) {
  std::optional<AddressTarget> target;
  if (auto stopped = openFor(ctx, request.target, target)) {
    stopped->target.reset();  // the window keeps its former target when nothing went out
    return *stopped;
  }
  // No wait separates this frame from the queue, unlike in `RestartDevices` and
  // `SendDisplayItems`.
  ctx.link.SendBytes(SubtitleSwitchFrame(*target, request.on ? 1 : 0));
  sendQueue(ctx, *target);
  return written(ctx, *target);
}

Result RestartDevices(const SendContext& ctx, const RestartRequest& request) {
  std::optional<AddressTarget> target;
  if (auto stopped = openFor(ctx, request.target, target)) return *stopped;
  ctx.link.SendBytes(RestartFrame(*target));
  ctx.link.WaitSent();
  sendQueue(ctx, *target);
  return written(ctx, *target);
}

Result SendDisplayItems(const SendContext& ctx, const DisplayItemsRequest& request) {
  const int index = request.entry;
  // 8 and 17 are the cancel rows of `displayItemEntries`; 17 falls under the upper bound.
  if (index < 0 || index == 8 || index > 16) return Result(Outcome::Stopped);
  std::optional<AddressTarget> target;
  if (auto stopped = openFor(ctx, request.target, target)) return *stopped;
  const bool save = index <= 7;
  // Both halves of the list give the same masks 0..7: entry 5 is saved with mask 5, entry 14 is
  // not saved and also gives 14 - 9 = 5.
  const auto mask = static_cast<quint8>(save ? index : index - 9);
  ctx.link.SendBytes(DisplayItemsFrame(*target, save, mask));
  ctx.link.WaitSent();
  sendQueue(ctx, *target);
  // Shown while the link is still open; `written` reads the fault again afterwards.
  if (ctx.link.fault() == 0) ShowNotice(ctx, QStringLiteral("操作完成"), 1000);
  return written(ctx, *target);
}

QStringList displayItemEntries() {
  const QString cancel = QString(21, QLatin1Char(' ')) + QStringLiteral("取消退出");
  // The row number is the `entry` of `SendDisplayItems`, so the order fixes the mask: 1 is
  // scrolling, 2 static content, 4 the logo. Row 5, static off and the rest on, is 1 + 4.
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
  // Ordered by panel index, not by the number in the caption: index 0 carries ⒒ and index 10
  // carries ⒈.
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
  // The numeral is a single UTF-16 unit, so `mid(1)` removes it whole and keeps the space after
  // it. An index outside the table leaves just the prefix.
  return QStringLiteral(" 最后一次操作 → ") + otherFunctionCaption(index).mid(1);
}

ItemDispatch otherFunctionItem(int index) {
  // Parallel to `kCaptions`: index 4 is the restart in both. Entries without a code keep the
  // default 0, and indices 1 and 18 share code 10.
  static const std::array<ItemDispatch, 21> kItems{{
      {ItemAction::DisplayFunction, 8},  {ItemAction::DisplayFunction, 10}, {ItemAction::SubtitleOff},
      {ItemAction::SubtitleOn},          {ItemAction::Restart},             {ItemAction::ChangeBaud},
      {ItemAction::StoredSubtitle},      {ItemAction::ChannelIdentity},     {ItemAction::DeviceStatus},
      {ItemAction::FactoryReset},        {ItemAction::WriteAddress},        {ItemAction::DisplayItems},
      {ItemAction::DisplayFunction, 12}, {ItemAction::DisplayFunction, 13}, {ItemAction::DisplayFunction, 16},
      {ItemAction::DisplayFunction, 14}, {ItemAction::DisplayFunction, 15}, {ItemAction::DisplayFunction, 9},
      {ItemAction::DisplayFunction, 10}, {ItemAction::DisplayFunction, 17}, {ItemAction::Help},
  }};
  // Out-of-range indices are clamped rather than rejected: -1 gives the first item and 25 gives
  // Help, whereas `otherFunctionCaption` returns an empty text for both.
  return kItems.at(static_cast<size_t>(std::clamp(index, 0, 20)));
}

}  // namespace caption
