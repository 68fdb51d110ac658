#pragma once
// The live preview of the built-in line of virtual caption machines: one picture per device,
// the 720 x 576 video frame with what the device overlays, redrawn a few times a second so
// that scrolling text moves and every frame the station sends shows at once.

#include <QElapsedTimer>
#include <QList>
#include <QTimer>
#include <QWidget>

class QGridLayout;
class QLabel;
class QScrollArea;

namespace caption {
class NamedPort;
}

namespace caption::app {

class PreviewWindow : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kRefreshMs = 200;

  // `port` must outlive the window. A top-level window even with a parent.
  explicit PreviewWindow(const NamedPort& port, QWidget* parent = nullptr);

  // Redraws every device's screen now (the timer calls it while the window is shown).
  void refresh();
  // The devices shown (their addresses), in line order; empty when the port is not simulated.
  QList<int> shownAddresses() const { return addresses_; }
  // The picture shown for the device at `address` (null when not shown).
  QImage screenOf(int address) const;
  // The size that shows every screen without scrolling, and the least that shows one.
  QSize wantedSize() const;
  QSize leastSize() const;

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void rebuild(const QList<int>& addresses);
  // Grows or shrinks the window to its screens (after the devices changed), within the free
  // area of the screen right and below of where it is.
  void fitToScreen();
  // Puts the screens in as many columns as the window's width takes (two at most).
  void lay();
  int columnsThatFit() const;

  const NamedPort& port_;
  QTimer timer_;
  QElapsedTimer since_;
  QScrollArea* scroll_ = nullptr;
  QGridLayout* grid_ = nullptr;
  QLabel* note_ = nullptr;
  QList<int> addresses_;
  QList<QLabel*> screens_;
  QList<QImage> images_;
  int columns_ = 0;  // the screens' columns as laid out
};

}  // namespace caption::app
