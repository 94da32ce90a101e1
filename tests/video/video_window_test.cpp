#include "video/video_window.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>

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
    EXPECT_EQ(shot.pixelColor(p.center()), QColor(Qt::red));
    EXPECT_EQ(shot.pixelColor(p.topLeft()), QColor(Qt::red));
    EXPECT_EQ(shot.pixelColor(p.bottomRight()), QColor(Qt::red));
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
      [&](const VideoPicture& picture, int64_t) { painted.push_back(picture.ArrivalNs); });
  window.Mailbox()->Post({Filled(16, 9, Qt::red), 1});
  window.Mailbox()->Post({Filled(16, 9, Qt::green), 2});
  window.Mailbox()->Post({Filled(16, 9, Qt::blue), 3});
  QCoreApplication::processEvents();
  EXPECT_EQ(painted, std::vector<int64_t>{3});
  EXPECT_EQ(Shot(window).pixelColor(80, 45), QColor(Qt::blue));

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
  EXPECT_EQ(Shot(window).pixelColor(80, 45), QColor(Qt::white));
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
  EXPECT_EQ(shot.pixelColor(300 + 2, 37 + 169 + 2), QColor(Qt::red));
  EXPECT_EQ(shot.pixelColor(198, 148), QColor(Qt::red));

  // Half transparent: red and white mixed.
  window.SetOverlay(white, {0.5f, 0.5f, 0.75f, 0.75f}, 0.5f);
  const QColor mixed = Shot(window).pixelColor(250, 190);
  EXPECT_EQ(mixed.red(), 255);
  EXPECT_NEAR(mixed.green(), 128, 2);

  // Past the picture's bottom edge the panel is cut off: the bar stays black.
  window.SetOverlay(white, {0.9f, 0.9f, 1.15f, 1.15f}, 1.0f);
  shot = Shot(window);
  EXPECT_EQ(shot.pixelColor(390, 37 + 220), QColor(Qt::white));
  EXPECT_EQ(shot.pixelColor(390, 37 + 230), QColor(Qt::black));

  // A hidden panel: empty rectangle, no alpha.
  window.SetOverlay(white, OsdRect{}, 0);
  EXPECT_EQ(Shot(window).pixelColor(250, 190), QColor(Qt::red));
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
  EXPECT_EQ(paints.Count, 0);
  window.Mailbox()->Post({Filled(160, 90, Qt::blue), 0});
  ASSERT_TRUE(QTest::qWaitFor([&] { return window.PaintedCount() == 2; }));
  ProcessEventsFor(20);
  EXPECT_EQ(paints.Count, 1);

  // No picture: the panel is repainted on its own, once, however often it changes meanwhile.
  window.SetOverlayRepaintDelay(30);
  paints.Count = 0;
  for (int i = 0; i < 3; ++i) window.SetOverlay(white, {0.1f, 0.1f, 0.5f, 0.3f}, 0.5f);
  ASSERT_TRUE(QTest::qWaitFor([&] { return paints.Count > 0; }));
  ProcessEventsFor(100);  // room for a second repaint, had one been queued
  EXPECT_EQ(paints.Count, 1);
}

}  // namespace
}  // namespace ornix
