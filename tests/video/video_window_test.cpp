#include "video/video_window.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "support/widget_events.h"

namespace ornix {
namespace {

using testing::PaintCounter;
using testing::ProcessEventsFor;

QImage Filled(int width, int height, QColor colour) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(colour);
  return image;
}

// A colour of the picture as painted: the scaling's filter weights leave it up to two levels darker.
::testing::AssertionResult Near(QColor actual, QColor expected) {
  for (const auto& [got, want] : {std::pair{actual.red(), expected.red()},
                                  {actual.green(), expected.green()},
                                  {actual.blue(), expected.blue()}})
    if (std::abs(got - want) > 2)
      return ::testing::AssertionFailure()
             << "got " << actual.name().toStdString() << ", expected " << expected.name().toStdString();
  return ::testing::AssertionSuccess();
}

QImage Shot(QWidget& widget) {
  QImage shot(widget.size(), QImage::Format_RGB32);
  shot.fill(Qt::magenta);
  widget.render(&shot);
  return shot;
}

TEST(VideoWindow, PictureKeepsItsAspectOnBlackBars) {
  struct Case {
    QSize widget;
    QRect picture;  // where a 16:9 picture must land
  };
  const Case cases[] = {
      {{400, 300}, {0, 37, 400, 225}},   // bars above and below
      {{800, 300}, {133, 0, 533, 300}},  // bars left and right
      {{320, 180}, {0, 0, 320, 180}},    // exact fit
  };
  for (const Case& c : cases) {
    TVideoWindow window;
    window.resize(c.widget);
    window.show();
    window.Mailbox()->Post({Filled(160, 90, Qt::red), 0});
    QCoreApplication::processEvents();
    ASSERT_EQ(window.PaintedCount(), 1u);
    EXPECT_EQ(PictureRect(c.widget, {160, 90}), c.picture);

    const QImage shot = Shot(window);
    const QRect& p = c.picture;
    EXPECT_TRUE(Near(shot.pixelColor(p.center()), QColor(Qt::red)));
    EXPECT_TRUE(Near(shot.pixelColor(p.topLeft()), QColor(Qt::red)));
    EXPECT_TRUE(Near(shot.pixelColor(p.bottomRight()), QColor(Qt::red)));
    if (p.top() > 0) {
      EXPECT_EQ(shot.pixelColor(p.center().x(), p.top() - 1), QColor(Qt::black));
      EXPECT_EQ(shot.pixelColor(p.center().x(), p.bottom() + 1), QColor(Qt::black));
    }
    if (p.left() > 0) {
      EXPECT_EQ(shot.pixelColor(p.left() - 1, p.center().y()), QColor(Qt::black));
      EXPECT_EQ(shot.pixelColor(p.right() + 1, p.center().y()), QColor(Qt::black));
    }
  }
}

// The picture is scaled straight into the pixels painted on when they are an image (the window's
// backing store, a render or grab) and by the painter otherwise: it lands in the same place either
// way, inside a window at an offset, and leaves alone what another widget over it shows.
TEST(VideoWindow, PictureLandsInPlaceWhateverItIsPaintedOn) {
  QWidget top;
  top.resize(300, 200);
  auto* window = new TVideoWindow(&top);
  window->setGeometry(20, 10, 200, 150);  // a 16:9 picture at (0, 19) 200 x 112 in it
  auto* above = new QWidget(&top);
  above->setGeometry(150, 100, 100, 80);
  above->setAutoFillBackground(true);
  above->setPalette(QPalette(Qt::green));
  above->raise();
  top.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&top));
  QImage picture = Filled(160, 90, Qt::red);
  for (int y = 0; y < 90; ++y)
    for (int x = 80; x < 160; ++x) picture.setPixel(x, y, qRgb(0, 0, 255));  // right half blue
  window->Mailbox()->Post({picture, 0});
  ASSERT_TRUE(QTest::qWaitFor([&] { return window->PaintedCount() == 1; }));

  QImage rendered(top.size(), QImage::Format_RGB32);
  top.render(&rendered);
  QImage sharp(top.size() * 2, QImage::Format_RGB32);  // a screen of twice the pixels
  sharp.setDevicePixelRatio(2);
  top.render(&sharp);
  // A painter's own clip is its to honour: the picture goes through it.
  QImage clipped(top.size(), QImage::Format_RGB32);
  {
    QPainter painter(&clipped);
    painter.setClipRect(clipped.rect());
    top.render(&painter);
  }
  const struct {
    const char* name;
    QImage shot;
    int scale;  // device pixels per pixel of the window
  } shots[] = {
      {"on screen", QGuiApplication::primaryScreen()->grabWindow(top.winId()).toImage(), 1},
      {"rendered into an image", rendered, 1},
      {"rendered at twice the pixels", sharp, 2},
      {"grabbed into a pixmap", top.grab().toImage(), 1},
      {"painted through a clipping painter", clipped, 1},
  };
  for (const auto& s : shots) {
    SCOPED_TRACE(s.name);
    ASSERT_EQ(s.shot.size(), top.size() * s.scale);
    const auto at = [&](QPoint point) { return s.shot.pixelColor(point * s.scale); };
    const QPoint origin(20, 10 + 19);  // the picture's top left in the top window
    EXPECT_TRUE(Near(at(origin), QColor(Qt::red)));
    EXPECT_TRUE(Near(at(origin + QPoint(40, 56)), QColor(Qt::red)));
    EXPECT_TRUE(Near(at(origin + QPoint(140, 56)), QColor(Qt::blue)));
    EXPECT_TRUE(Near(at(origin + QPoint(199, 0)), QColor(Qt::blue)));
    EXPECT_TRUE(Near(at(origin + QPoint(0, 111)), QColor(Qt::red)));
    EXPECT_EQ(at(origin + QPoint(50, -1)), QColor(Qt::black));
    EXPECT_EQ(at(origin + QPoint(50, 112)), QColor(Qt::black));
    EXPECT_EQ(at(origin + QPoint(-1, 50)), top.palette().color(QPalette::Window));
    EXPECT_EQ(at({160, 110}), QColor(Qt::green)) << "the widget over the picture";
    EXPECT_EQ(at({200, 130}), QColor(Qt::green)) << "the widget over the picture";
  }
}

// A picture in the last one's place repaints only itself; one of another shape repaints the bars
// too. What the screen shows is checked, where a bar left unpainted would keep the old picture.
TEST(VideoWindow, BarsStayBlackOnScreenAsPicturesFollowAndChangeShape) {
  class PaintRegions : public QObject {
   public:
    std::vector<QRegion> regions;
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::Paint) regions.push_back(static_cast<QPaintEvent*>(event)->region());
      return false;
    }
  } paints;
  TVideoWindow window;
  window.resize(400, 300);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  window.installEventFilter(&paints);
  const auto show = [&](QImage picture) {
    const uint64_t before = window.PaintedCount();
    paints.regions.clear();
    window.Mailbox()->Post({std::move(picture), 0});
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.PaintedCount() == before + 1; }));
    return QGuiApplication::primaryScreen()->grabWindow(window.winId()).toImage();
  };
  const QRect wide(0, 37, 400, 225), square(50, 0, 300, 300);

  show(Filled(160, 90, Qt::red));
  QImage screen = show(Filled(160, 90, Qt::green));
  ASSERT_EQ(paints.regions.size(), 1u);
  EXPECT_EQ(paints.regions[0], QRegion(wide));
  EXPECT_TRUE(Near(screen.pixelColor(200, 150), QColor(Qt::green)));
  EXPECT_EQ(screen.pixelColor(200, 36), QColor(Qt::black));
  EXPECT_EQ(screen.pixelColor(200, 262), QColor(Qt::black));

  screen = show(Filled(90, 90, Qt::blue));
  ASSERT_EQ(paints.regions.size(), 1u);
  EXPECT_EQ(paints.regions[0], QRegion(window.rect()));
  EXPECT_TRUE(Near(screen.pixelColor(200, 20), QColor(Qt::blue)));
  EXPECT_TRUE(Near(screen.pixelColor(square.left(), 150), QColor(Qt::blue)));
  EXPECT_EQ(screen.pixelColor(square.left() - 1, 150), QColor(Qt::black)) << "where the wide picture was";
  EXPECT_EQ(screen.pixelColor(square.right() + 1, 150), QColor(Qt::black)) << "where the wide picture was";

  screen = show(Filled(160, 90, Qt::red));
  EXPECT_EQ(screen.pixelColor(200, 20), QColor(Qt::black)) << "where the square picture was";
  EXPECT_TRUE(Near(screen.pixelColor(20, 150), QColor(Qt::red)));
}

// The decoding side posts a picture as it starts writing its pixels (into a spare that still
// holds an old picture): the window paints it only once they are written, and shows a picture
// that could not be written as none rather than what the spare held.
TEST(VideoWindow, PaintsAPictureOnlyOnceItsPixelsAreWritten) {
  TVideoWindow window;
  window.resize(160, 90);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  for (const bool written : {true, false}) {
    SCOPED_TRACE(written ? "written" : "could not be written");
    QImage spare = Filled(16, 9, Qt::red);
    auto* const pixels = reinterpret_cast<QRgb*>(spare.bits());
    const QImage writing = spare;
    const auto ready = std::make_shared<PixelsReady>();
    const uint64_t before = window.PaintedCount();
    window.Mailbox()->Post({std::move(spare), 1, ready});
    std::thread writer([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the window is awake by now
      if (written) std::fill_n(pixels, 16 * 9, qRgb(0, 255, 0));
      ready->Done(written);
    });
    ProcessEventsFor(200);
    writer.join();
    const QImage screen = QGuiApplication::primaryScreen()->grabWindow(window.winId()).toImage();
    if (written) {
      EXPECT_EQ(window.PaintedCount(), before + 1);
      EXPECT_TRUE(Near(screen.pixelColor(80, 45), QColor(Qt::green)));
    } else {
      EXPECT_EQ(screen.pixelColor(80, 45), QColor(Qt::black));
    }
  }
}

TEST(VideoWindow, BlackWithoutPicture) {
  TVideoWindow window;
  window.resize(200, 100);
  const QImage shot = Shot(window);
  EXPECT_EQ(shot.pixelColor(0, 0), QColor(Qt::black));
  EXPECT_EQ(shot.pixelColor(199, 99), QColor(Qt::black));
  EXPECT_FALSE(window.HasPicture());
}

TEST(VideoWindow, ShowsOnlyTheNewestOfPicturesPostedBeforeItRuns) {
  TVideoWindow window;
  window.resize(160, 90);
  window.show();
  std::vector<int64_t> painted;
  window.SetPaintObserver(
      [&](const VideoPicture& picture, int64_t) { painted.push_back(picture.arrivalNs); });
  window.Mailbox()->Post({Filled(16, 9, Qt::red), 1});
  window.Mailbox()->Post({Filled(16, 9, Qt::green), 2});
  window.Mailbox()->Post({Filled(16, 9, Qt::blue), 3});
  QCoreApplication::processEvents();
  EXPECT_EQ(painted, std::vector<int64_t>{3});
  EXPECT_TRUE(Near(Shot(window).pixelColor(80, 45), QColor(Qt::blue)));

  window.Mailbox()->Post({Filled(16, 9, Qt::green), 4});
  QCoreApplication::processEvents();
  EXPECT_EQ(painted, (std::vector<int64_t>{3, 4}));
  EXPECT_EQ(window.PaintedCount(), 2u);
}

TEST(VideoWindow, PicturesDoneWithComeBackAsSparesOfTheirSize) {
  TVideoWindow window;
  window.resize(160, 90);
  window.show();
  const std::shared_ptr<PictureMailbox> mailbox = window.Mailbox();
  std::optional<QImage> first = Filled(16, 9, Qt::red);
  const uchar* firstMemory = first->constBits();
  mailbox->Post({*first, 1});
  QCoreApplication::processEvents();
  mailbox->Post({Filled(16, 9, Qt::green), 2});
  QCoreApplication::processEvents();  // the first is no longer shown
  EXPECT_TRUE(mailbox->Spare({16, 9}).isNull()) << "handed out while something else refers to it";
  first.reset();
  EXPECT_EQ(mailbox->Spare({16, 9}).constBits(), firstMemory);

  const uchar* overtakenMemory = nullptr;
  {
    QImage overtaken = Filled(16, 9, Qt::blue);
    overtakenMemory = overtaken.constBits();
    mailbox->Post({std::move(overtaken), 3});
  }
  mailbox->Post({Filled(16, 9, Qt::white), 4});  // before the window ran: the blue one is overtaken
  const QImage spare = mailbox->Spare({16, 9});
  EXPECT_EQ(spare.constBits(), overtakenMemory);
  EXPECT_TRUE(mailbox->Spare({32, 18}).isNull()) << "only spares of the asked size";
  QCoreApplication::processEvents();
  EXPECT_TRUE(Near(Shot(window).pixelColor(80, 45), QColor(Qt::white)));
}

TEST(VideoWindow, PostingAfterTheWindowIsGoneIsHarmless) {
  std::shared_ptr<PictureMailbox> mailbox;
  {
    TVideoWindow window;
    mailbox = window.Mailbox();
    mailbox->Post({Filled(16, 9, Qt::red), 1});  // a wake-up is queued for a window about to go
  }
  mailbox->Post({Filled(16, 9, Qt::red), 2});
  QCoreApplication::processEvents();
  EXPECT_FALSE(mailbox->Take());
}

TEST(VideoWindow, PanelIsPlacedAndScaledWithThePictureAndCutAtItsEdge) {
  TVideoWindow window;
  window.resize(400, 300);  // the 16:9 picture lands at (0, 37) 400 x 225
  window.Mailbox()->Post({Filled(160, 90, Qt::red), 0});
  QCoreApplication::processEvents();
  const QImage white = Filled(10, 10, Qt::white);

  window.SetOverlay(white, {0.5f, 0.5f, 0.75f, 0.75f}, 1.0f);
  QImage shot = Shot(window);
  EXPECT_EQ(shot.pixelColor(200 + 2, 37 + 113 + 2), QColor(Qt::white));
  EXPECT_EQ(shot.pixelColor(300 - 2, 37 + 169 - 2), QColor(Qt::white));
  EXPECT_TRUE(Near(shot.pixelColor(300 + 2, 37 + 169 + 2), QColor(Qt::red)));
  EXPECT_TRUE(Near(shot.pixelColor(198, 148), QColor(Qt::red)));

  // Half transparent: red and white mixed.
  window.SetOverlay(white, {0.5f, 0.5f, 0.75f, 0.75f}, 0.5f);
  const QColor mixed = Shot(window).pixelColor(250, 190);
  EXPECT_NEAR(mixed.red(), 255, 2);
  EXPECT_NEAR(mixed.green(), 128, 2);

  // Past the picture's bottom edge the panel is cut off: the bar stays black.
  window.SetOverlay(white, {0.9f, 0.9f, 1.15f, 1.15f}, 1.0f);
  shot = Shot(window);
  EXPECT_EQ(shot.pixelColor(390, 37 + 220), QColor(Qt::white));
  EXPECT_EQ(shot.pixelColor(390, 37 + 230), QColor(Qt::black));

  // A hidden panel: empty rectangle, no alpha.
  window.SetOverlay(white, OsdRect{}, 0);
  EXPECT_TRUE(Near(Shot(window).pixelColor(250, 190), QColor(Qt::red)));
}

TEST(VideoWindow, PanelChangesRideOnTheNextPictureAndAreRepaintedAloneWithoutOne) {
  TVideoWindow window;
  window.resize(320, 180);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  window.Mailbox()->Post({Filled(160, 90, Qt::red), 0});
  ASSERT_TRUE(QTest::qWaitFor([&] { return window.PaintedCount() == 1; }));
  PaintCounter paints(window);
  const QImage white = Filled(10, 10, Qt::white);

  // Pictures coming: the panel is painted with the next one, not on its own as well.
  window.SetOverlayRepaintDelay(60'000);
  window.SetOverlay(white, {0.1f, 0.1f, 0.5f, 0.3f}, 1.0f);
  ProcessEventsFor(20);
  EXPECT_EQ(paints.count, 0);
  window.Mailbox()->Post({Filled(160, 90, Qt::blue), 0});
  ASSERT_TRUE(QTest::qWaitFor([&] { return window.PaintedCount() == 2; }));
  ProcessEventsFor(20);
  EXPECT_EQ(paints.count, 1);

  // No picture: the panel is repainted on its own, once, however often it changes meanwhile.
  window.SetOverlayRepaintDelay(30);
  paints.count = 0;
  for (int i = 0; i < 3; ++i) window.SetOverlay(white, {0.1f, 0.1f, 0.5f, 0.3f}, 0.5f);
  ASSERT_TRUE(QTest::qWaitFor([&] { return paints.count > 0; }));
  ProcessEventsFor(100);  // room for a second repaint, had one been queued
  EXPECT_EQ(paints.count, 1);
}

}  // namespace
}  // namespace ornix
