// The send-mode switch: panels, captions and the drafts of the text modes.
#include "station_fixture.h"

#include "window_model/send_mode.h"

using namespace caption;
using caption::testing::StationFixture;

namespace {

// Picks each send mode by setting Combo8 and running ApplySendMode, then checks the resulting
// panels, captions, notices and editor text. Edits go through setEditorText, which files the text
// as the draft of the current text mode, and a later pick restores that draft or falls back to a
// saved file or a default text. StartupDone is set before the first pick because the picture modes
// read pic_char.txt only while it is false; one test clears it again to reach that path.
struct SendModeTest : StationFixture {
  SendModeTest() { station.StartupDone = true; }
  void pick(int mode) {
    station.Combo8 = mode;
    ApplySendMode(ctx);
  }
};

}  // namespace

TEST_F(SendModeTest, PanelsAndCaptionsOfEachMode) {
  struct Row {
    int mode;
    bool frame4, frame7, frame12, frame8, check5, button1, staticEditor;
  };
  const Row rows[] = {
      {0, true, false, false, false, true, true, false},  {1, true, false, false, false, true, true, false},
      {2, true, true, false, false, true, false, true},   {3, true, true, false, false, true, false, true},
      {4, false, false, true, false, false, false, false}, {5, false, false, true, false, false, false, false},
      {6, false, false, false, true, false, false, false},
  };
  for (const Row& r : rows) {
    // A nonzero topic beforehand makes the later check for 0 prove that the switch resets it.
    station.HelpTopic = 3;
    pick(r.mode);
    const PanelState& p = station.panels;
    EXPECT_EQ(p.Frame4, r.frame4) << r.mode;
    // Frame7 and staticEditor are compared only while Frame4 is shown, so their values in modes 4
    // to 6 are left open.
    if (r.frame4) {  // inside Frame4
      EXPECT_EQ(p.Frame7, r.frame7) << r.mode;
      EXPECT_EQ(p.staticEditor, r.staticEditor) << r.mode;
    }
    EXPECT_EQ(p.Frame12, r.frame12) << r.mode;
    EXPECT_EQ(p.Frame8, r.frame8) << r.mode;
    EXPECT_EQ(p.Check5, r.check5) << r.mode;
    EXPECT_EQ(p.Command25_1, r.button1) << r.mode;
    EXPECT_EQ(p.Command25_0, r.mode <= 3) << r.mode;
    EXPECT_FALSE(p.Frame15) << r.mode;
    EXPECT_EQ(station.HelpTopic, 0);
    EXPECT_FALSE(station.Check5);
  }
  pick(1);
  EXPECT_EQ(station.panels.Frame4Caption, QStringLiteral("当前发送模式 → 滚动—小号字"));
  // Frame12 is hidden in mode 1, yet its caption must follow the mode as well.
  EXPECT_EQ(station.panels.Frame12Caption, QStringLiteral("当前发送模式 → 滚动—小号字"));
  pick(6);
  EXPECT_EQ(station.panels.Frame8Caption, QStringLiteral("当前发送模式 → 二维码或台标"));
}

TEST_F(SendModeTest, ModeSixShowsItsNoticeEveryTime) {
  pick(6);
  pick(0);
  pick(6);
  ASSERT_EQ(op.messages.size(), 2);
  const Message& m = op.messages[0].message;
  EXPECT_EQ(m.title, QString());
  EXPECT_EQ(m.buttons, Buttons::Ok);
  EXPECT_EQ(m.text, QStringLiteral("您当前选择了静止台标图文模式，一般用于信息不需要经常变更的情况。\r\n\r\n"
                                   "系统提示您：此模式允许最多修改次数为1万次，请合理使用，以免影响设备使用寿命！\r\n\r\n"
                                   "下载完毕后，字幕机将重启，当前的临时信息将丢失！"));
}

TEST_F(SendModeTest, ModeOneWithoutDraftOrFileKeepsTheText) {
  pick(0);
  setEditorText(station, QStringLiteral("mode zero text"));
  pick(1);
  EXPECT_EQ(station.RichTextBox1, QStringLiteral("mode zero text"));
  // Switching modes alone stores no draft; the text carried over from mode 0 becomes a draft of
  // mode 1 only through an edit.
  EXPECT_EQ(station.EditorDraft[1], QString());  // nothing stored until the next change
  setEditorText(station, QStringLiteral("typed in one"));
  EXPECT_EQ(station.EditorDraft[1], QStringLiteral("typed in one"));
}

TEST_F(SendModeTest, TypedTextComesBackAfterAVisitToAnotherMode) {
  pick(0);
  setEditorText(station, QStringLiteral("never sent"));
  pick(2);
  // With neither a draft nor a file, modes 2 and 3 show their own default text, whereas mode 1
  // keeps what the editor held.
  EXPECT_EQ(station.RichTextBox1, QStringLiteral("静止内置大号字库"));
  pick(3);
  EXPECT_EQ(station.RichTextBox1, QStringLiteral("静止内置小号字库"));
  pick(0);
  EXPECT_EQ(station.RichTextBox1, QStringLiteral("never sent"));
}

TEST_F(SendModeTest, AClearedEditorIsRefilledFromTheFile) {
  files.WriteSaveFile(QStringLiteral("Fszk_Gdd"), QStringLiteral("from file"));
  files.WriteSaveFile(QStringLiteral("Fszk_jzd"), QStringLiteral("static file"));
  pick(0);
  // Clearing the editor empties draft 0, and an empty draft counts as none, so the return to mode
  // 0 reads Fszk_Gdd.
  setEditorText(station, QString());
  pick(2);
  EXPECT_EQ(station.RichTextBox1, QStringLiteral("static file"));
  EXPECT_EQ(station.EditorDraft[2], QStringLiteral("static file"));
  pick(0);
  EXPECT_EQ(station.RichTextBox1, QStringLiteral("from file"));
}

TEST_F(SendModeTest, PictureTextLoadsOnlyDuringStartUp) {
  putSaved(QStringLiteral("pic_char.txt"), "\xCD\xBC\xCE\xC4");  // 图文
  station.RichTextBox4 = QStringLiteral("typed");
  pick(4);
  // StartupDone is still true here, so the saved file must not overwrite what the operator typed.
  EXPECT_EQ(station.RichTextBox4, QStringLiteral("typed"));
  station.StartupDone = false;
  pick(5);
  EXPECT_EQ(station.RichTextBox4, QStringLiteral("图文"));
  EXPECT_EQ(station.Text13, QStringLiteral("图文"));  // the editor's change handler fills Text13 too
  // StartupDone stays false from the step above, so the empty file is read and the prompt text
  // takes its place.
  putSaved(QStringLiteral("pic_char.txt"), "");
  pick(4);
  EXPECT_EQ(station.RichTextBox4, QStringLiteral("在这里输入图文字符信息"));
}

TEST_F(SendModeTest, EditorChangesInPictureModesTouchNoDraft) {
  pick(4);
  setEditorText(station, QStringLiteral("x"));
  for (const QString& d : station.EditorDraft) EXPECT_TRUE(d.isEmpty());
}
