// The secondary window in its splash and report roles.

#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>

#include "app/main/form2.h"
#include "app/twips.h"

#include <QPushButton>

namespace caption::app {
namespace {

// The form is one window with several roles, and each `show...` call must bring up the parts of
// its own role and hide those of the others. These tests switch it between splash and report in
// both directions and check visibility, texts and sizes. Sizes are given in twips at 15 to the
// pixel, so 5300 x 2000 becomes 353 x 133.
TEST(Form2, SplashShowsOnlyTheWelcome) {
  Form2 form;
  form.showSplash();
  EXPECT_TRUE(form.isVisible());
  EXPECT_FALSE(form.isModal());
  EXPECT_TRUE(form.isWindow());
  EXPECT_EQ(form.splashLabel()->text(), QStringLiteral("欢迎使用多功能字幕机"));
  EXPECT_TRUE(form.splashLabel()->isVisible());
  EXPECT_FALSE(form.richTextBox1()->isVisible());
  EXPECT_FALSE(form.loadingLabel()->isVisible());
  EXPECT_FALSE(form.addressFrame()->isVisible());
  EXPECT_FALSE(form.frame1()->isVisible());
  EXPECT_EQ(form.size(), QSize(353, 133));  // 5300 x 2000 twips
}

TEST(Form2, ReportShowsTitleAndTextReadOnly) {
  Form2 form;
  // Starts from the splash, so that `showReport()` has something to hide.
  form.showSplash();
  const QString text = QStringLiteral("          以下是地址码为 3 的字幕信息\r\n\r\n滚动字体尺寸：大号");
  form.showReport(QStringLiteral("字幕信息"), text);
  EXPECT_EQ(form.windowTitle(), QStringLiteral("字幕信息"));
  EXPECT_TRUE(form.richTextBox1()->isVisible());
  EXPECT_TRUE(form.richTextBox1()->isReadOnly());
  EXPECT_EQ(form.richTextBox1()->toPlainText(),
            QStringLiteral("          以下是地址码为 3 的字幕信息\n\n滚动字体尺寸：大号"));
  EXPECT_FALSE(form.splashLabel()->isVisible());
  // The form's width adds a margin on both sides: 8300 + 2 x 120 = 8540 twips, 569 pixels. Its
  // height sums to 9335 twips, 622 pixels.
  EXPECT_EQ(form.richTextBox1()->size(), QSize(553, 573));  // 8300 x 8600 twips
  // Plus 120 twips around, and the row of "关闭" (375 twips and a margin) below the box.
  EXPECT_EQ(form.size(), QSize(569, px(120 + 8600 + 120 + 375 + 120)));
  EXPECT_TRUE(form.closeButton()->isVisible());
  EXPECT_EQ(form.closeButton()->text(), QStringLiteral("关闭"));
  EXPECT_GT(form.closeButton()->y(), form.richTextBox1()->geometry().bottom());
  EXPECT_LE(form.closeButton()->geometry().bottom(), form.height());

  // Another report, another box size; the splash returns when asked.
  form.showReport(QStringLiteral("获得指定地址的静止字幕信息"), QStringLiteral("中文"),
                  QSize(5600, 3600));
  EXPECT_EQ(form.richTextBox1()->size(), QSize(373, 240));
  EXPECT_EQ(form.richTextBox1()->toPlainText(), QStringLiteral("中文"));
  form.showSplash();
  EXPECT_TRUE(form.splashLabel()->isVisible());
  EXPECT_FALSE(form.richTextBox1()->isVisible());
}

TEST(Form2, DialogFramesExistHidden) {
  Form2 form;
  EXPECT_EQ(form.frame1()->title(), QStringLiteral("请选择恢复出厂选项"));
  // The form has not been shown, so `isVisible()` would be false for each child. `isVisibleTo()`
  // tells whether the frame would appear once the form is shown.
  EXPECT_FALSE(form.frame1()->isVisibleTo(&form));
  EXPECT_FALSE(form.addressFrame()->isVisibleTo(&form));
}

}  // namespace
}  // namespace caption::app
