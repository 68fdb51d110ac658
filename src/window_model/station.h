#pragma once
// `Station`: the settings model. It holds what the main window's controls hold (named after
// those controls) and the few values the window keeps outside them. Operations read and write
// it; the window binds its widgets to it; captionctl fills it from the command line.

#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

#include "link/baud_rates.h"
#include "protocol/address_target.h"
#include "protocol/target_choice.h"
#include "window_model/picture_panel.h"
#include "window_model/qr_panel.h"
#include "text/text_requests.h"

namespace caption {

// The entries of the port selector `Combo1`: "关闭", then "COM1".."COM12" (index = port number).
QStringList portEntries();
// The entries of the baud-rate selector `Combo2` are the rates of link/baud_rates.h, by index.

// The one-second countdown shown in `Text18` (text sends) or `Text15` (picture sends).
struct AutoCloseCountdown {
  qint32 CountdownTotal = 0;
  qint32 CountdownElapsed = 0;
  bool CountdownOnPicture = false;
  bool running = false;  // `Timer4` on
};

// The names of the send modes, `Combo8`'s entries, by `SendMode` 0..6.
QStringList sendModeNames();

// Which panels of the main window show, and their captions; the window lays them out.
struct PanelState {
  bool Frame4 = true;    // the text panel "滚动界面"
  bool Frame7 = false;   // its static-text layout row
  bool Frame12 = false;  // the picture panel
  bool Frame8 = false;   // the QR code and logo panel
  bool Frame15 = false;  // the scroll-parameter panel
  bool Check5 = true;    // "并保存为开机信息" shown
  bool Command25_0 = true;
  bool Command25_1 = true;
  bool staticEditor = false;  // the editor and send button sized for static text
  bool Command5Enabled = true;
  QString Frame4Caption = QStringLiteral("滚动界面");
  QString Frame12Caption = QStringLiteral("编辑静止图文台标");
  QString Frame8Caption = QStringLiteral("二维码/台标");
  QString Command25_0Caption = QStringLiteral("刷新发送");
  QString Command25_1Caption = QStringLiteral("追加发送");
};

struct Station {
  // ---- link ----
  int Combo1 = 0;             // port selector: 0 "关闭", 1..12 "COM1".."COM12"
  bool Combo1Visible = false;  // the pop-up port list is shown
  int Combo2 = 7;             // baud-rate selector index, 0..7
  QString Label25;            // the link status, `LinkStatusText` (and a note, see refreshLinkStatus)
  bool rawNetworkLine = false;  // the chosen port is a raw tcp:// line: rate changes stay here
  int lineState = 0;            // 0, or the link error that last broke or refused the chosen port
  bool Form2Visible = false;  // the secondary window (splash during start-up) is visible

  // ---- targets ----
  AddressMode Option2 = AddressMode::Broadcast;  // "按广播", "按指定地址", "按地址队列"
  QString Text1 = QStringLiteral("0");           // the specified address
  QList<DeviceRow> ListView1;                    // the device list
  int listSelection = -1;                        // selected row of `ListView1`, -1: none
  QString Text8_0 = QStringLiteral("0");         // the list's code box "地址码"
  QString Text8_1 = QStringLiteral("会展中心二楼第一会议室");  // its description box
  QString Frame13Caption;                        // the device-list panel's caption
  bool Check1 = true;                            // "发送后校验是否成功"
  bool Check1Visible = true;                     // hidden while "按广播" is chosen
  AddressTarget target;                          // the shared `AddressTarget`

  // ---- message editor and text sends ----
  int Combo8 = 0;        // `SendMode` 0..6
  QString RichTextBox1;  // the message editor's text
  bool Check5 = false;   // "并保存为开机信息"
  QString Text18 = QStringLiteral("0");  // auto-close seconds, "秒后自动关闭"
  QString Text15 = QStringLiteral("0");  // picture display time, "显示时间"
  std::array<QString, 4> EditorDraft;
  std::array<bool, 4> DraftSent{};
  AutoCloseCountdown countdown;

  // ---- static-text layout row `Frame7`: jz_zkda_cs.txt (mode 2), jz_zkxia_cs.txt (mode 3), and
  //      jz_char_cs.txt at shut-down ----
  // The layout row starts as a static text request does (text_requests.h).
  int Combo5 = StaticTextLayout::kStartSpacing;                  // "行距", line spacing, index 0..16
  QString Text4 = QString::number(StaticTextLayout{}.x);         // "水平偏移", 0..860
  QString Text21 = QString::number(StaticTextLayout{}.y);        // "垂直位置", 0..620
  int Combo26 = StaticTextLayout::kStartBrightness;              // "亮度", brightness index 0..4
  int Combo21 = StaticTextLayout::kStartBackground;              // "背景", background index 0..7

  // ---- scroll-parameter panel `Frame15` ----
  std::array<int, 9> Combo7{24, 2, 3, 25, 12, 11, 1, 0, 7};  // its selectors' indexes
  QString Text16 = QStringLiteral("85");  // scroll vertical position 0..590
  QString Text17 = QStringLiteral("30");  // pause between scroll cycles, seconds 0..60000
  bool Check6 = true;                     // "保存"
  QStringList Label12;                    // the field captions, set when the panel opens

  // ---- window, panels, start-up ----
  QString windowTitle = QStringLiteral("KV702视频字幕机信息发布程序PX-V1.0");
  bool StartupDone = false;
  int HelpTopic = 0;
  PanelState panels;
  QString RichTextBox4 = QStringLiteral("欢迎使用多功能彩色滚动字幕机。");  // the picture-text editor
  QString Text13;        // the hidden rendering text
  PicturePanel Frame12;  // the static picture panel's settings
  QrPanel Frame8;        // the QR code and logo panel's settings

  QString Label19 = QStringLiteral("其它功能");  // the last-operation line of the other functions
  int Combo20 = 7;                              // the power-on display items list

  int SendMode() const { return Combo8; }
  // The entry text of the port selector ("关闭", "COM3").
  QString portEntry() const;
  // The caption of `Command25(0)`: "保存为开机" while `Check5` is ticked, else "刷新发送".
  QString sendButtonCaption() const;
  // Whether `Text18` or `Text15` shows the light red countdown colour.
  bool text18Highlighted() const { return countdown.running && !countdown.CountdownOnPicture; }
  bool text15Highlighted() const { return countdown.running && countdown.CountdownOnPicture; }
};

// Who the address-mode options `Option2` choose: everybody, the address in `Text1` (its
// whole value 0..255), or the checked rows of the device list.
TargetChoice targetChoiceOf(const Station& station);

// The specified address: the whole value of `Text1` (its validation accepts "7.0" or "7E0"
// as 7), when it is 0..255.
std::optional<quint8> specifiedAddress(const Station& station);

// `LinkStatusText`: "  串 口：" + port entry + CR LF + CR LF + "  波特率：" + rate + "BPS".
QString LinkStatusText(const QString& portEntry, const QString& baudEntry);

}  // namespace caption
