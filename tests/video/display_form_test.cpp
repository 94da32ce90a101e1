/*
 * Tests the display settings form against a fake renderer, a real video window and the on-screen
 * panel drawn into it. Each test builds the form through MakeForm, which hands it the renderer,
 * the panel, the settings path and a callback that collects messages in errors. The form's
 * controls drive the panel and the renderer's picture adjustments. The tests check the panel
 * bitmap, the window's rendered pixels, paint counts, the saved file and the values the renderer
 * received.
 */
#include "video/display_form.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QGroupBox>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "support/fixtures.h"
#include "support/widget_events.h"
#include "video/osd_painter.h"
#include "video/video_window.h"

namespace ornix {
namespace {

// The renderer's picture adjustments as videobalance has them; a test may take one away.
class FakeRenderer final : public PictureAdjuster {
 public:
  // With running false the fake acts as if no renderer exists: it offers no ranges and records no
  // sets.
  bool HasRenderer() override { return running; }
  std::optional<AdjustmentRange> GetRange(PictureAdjustment adjustment) override {
    if (!running) return std::nullopt;
    const auto found = ranges.find(adjustment);
    if (found == ranges.end()) return std::nullopt;
    return found->second;
  }
  void Set(PictureAdjustment adjustment, float value) override {
    if (running) sets.emplace_back(adjustment, value);
  }

  bool running = true;
  // Each entry reads min, max, default in renderer units; after Reset, Contrast {0, 2, 1} becomes
  // a trackbar of 0..200 at 100, so one unit is 100 steps. A test erases an entry to take that
  // adjustment away.
  std::map<PictureAdjustment, AdjustmentRange> ranges = {{PictureAdjustment::Brightness, {-1, 1, 0}},
                                                         {PictureAdjustment::Contrast, {0, 2, 1}},
                                                         {PictureAdjustment::Hue, {-1, 1, 0}},
                                                         {PictureAdjustment::Saturation, {0, 2, 1}}};
  std::vector<std::pair<PictureAdjustment, float>> sets;
};

void WriteFile(const std::string& path, const std::string& text) {
  // Written in binary so the \r\n line ends reach the file unchanged.
  std::ofstream(path, std::ios::binary) << text;
}

class DisplayFormTest : public ::testing::Test {
 protected:
  // Reads path when called, so a test that changes path before calling it makes the form use the
  // new file.
  std::unique_ptr<TDisplayForm> MakeForm() {
    return std::make_unique<TDisplayForm>(
        renderer, panel, path, [this](const QString& message) { errors.push_back(message.toStdString()); });
  }
  // The video window shows a grey 1280 x 720 picture at its own size, so panel pixels map 1:1.
  void ShowPicture() {
    window.resize(1280, 720);
    QImage grey(1280, 720, QImage::Format_RGB32);
    grey.fill(QColor(128, 128, 128));
    // Posting one frame and processing events lets the window take the picture before a test draws
    // or renders.
    window.Mailbox()->Post({grey, 0});
    QCoreApplication::processEvents();
  }
  QImage Shot() {
    QImage shot(window.size(), QImage::Format_RGB32);
    window.render(&shot);
    return shot;
  }

  QTemporaryDir folder;
  // A fresh temporary folder for each test, so no settings file exists until a test writes one.
  std::string path = (folder.path() + "/onscreendisp.ini").toStdString();
  FakeRenderer renderer;
  TVideoWindow window;
  bool controlEnabled = false;
  // The panel asks controlEnabled when it draws, so a test changes the third line's content by
  // setting it.
  OsdPainter panel{window, [this] { return controlEnabled; }};
  std::vector<std::string> errors;
};

TEST_F(DisplayFormTest, StartsWithTheDesignedControlsWhenNoFileExists) {
  auto form = MakeForm();
  EXPECT_EQ(form->windowTitle(), "Display Settings");
  EXPECT_EQ(form->size(), QSize(266, 340));
  for (const char* name : {"Brightness", "Contrast", "Hue", "Saturation"}) {
    auto* trackbar = form->findChild<QSlider*>(name);
    ASSERT_TRUE(trackbar) << name;
    EXPECT_EQ(trackbar->minimum(), 0);
    EXPECT_EQ(trackbar->maximum(), 100);
    EXPECT_EQ(trackbar->value(), 50);
  }
  ASSERT_TRUE(form->findChild<QGroupBox*>("SCGroupBox1"));
  EXPECT_FALSE(form->findChild<QCheckBox*>("ChShowInd")->isChecked());
  EXPECT_EQ(form->findChild<QSpinBox*>("EFontSize")->value(), 30);
  EXPECT_EQ(form->findChild<QSlider*>("OnScrTransparency")->value(), 50);
  // The transparency slider stops at 5, never fully clear.
  EXPECT_EQ(form->findChild<QSlider*>("OnScrTransparency")->minimum(), 5);
  EXPECT_EQ(form->findChild<QSlider*>("OnScrXOffset")->value(), 0);
  EXPECT_EQ(form->findChild<QSlider*>("OnScrYOffset")->value(), 0);
  EXPECT_EQ(form->findChild<QPushButton*>("SCButton1")->text(), "Reset");
  EXPECT_EQ(form->findChild<QPushButton*>("SCButton2")->text(), "OK");
  EXPECT_FALSE(panel.Visible());
  EXPECT_TRUE(errors.empty());
}

TEST_F(DisplayFormTest, ShowingThePanelMeasuresItAndLaysItOverThePicture) {
  ShowPicture();
  auto form = MakeForm();
  // Full opacity first, so the panel's pixels are pure black and white.
  form->OnScrTransparency->setValue(100);
  form->ChShowInd->setChecked(true);
  EXPECT_TRUE(panel.Visible());

  QFont arial("Arial");
  arial.setPixelSize(30);
  const QFontMetrics metrics(arial);
  // The sizes below hold only where Arial resolves to Liberation Sans.
  EXPECT_EQ(QFontInfo(arial).family(), "Liberation Sans");
  // The widest text the panel is measured for, plus 10 pixels; three text lines make its height.
  const int width = metrics.horizontalAdvance("HDG 158 | ALT 195 | Vx -66 | Vy -03   ") + 10;
  EXPECT_EQ(panel.Bitmap().size(), QSize(width, 3 * metrics.height()));

  // Opaque: a black panel with white text where the grey picture was, at the top left.
  QImage shot = Shot();
  EXPECT_EQ(shot.pixelColor(width - 2, 2), QColor(Qt::black));
  EXPECT_EQ(shot.pixelColor(width + 2, 2), QColor(128, 128, 128));
  int whitePixels = 0;
  for (int x = 0; x < width; ++x)
    for (int y = 0; y < metrics.height(); ++y) whitePixels += shot.pixelColor(x, y) == QColor(Qt::white);
  EXPECT_GT(whitePixels, 50);

  // Offsets in percent of the picture; transparency 5 leaves the picture nearly unchanged.
  form->OnScrXOffset->setValue(50);
  form->OnScrYOffset->setValue(50);
  form->OnScrTransparency->setValue(5);
  panel.Draw(1, 2, 3, 4, 5, 6, 0);
  shot = Shot();
  // The old top-left spot shows the grey picture again, so the panel moved.
  EXPECT_EQ(shot.pixelColor(2, 2), QColor(128, 128, 128));
  // The same spot inside the panel as before, shifted by half the picture: 50% of 1280 is 640 and
  // 50% of 720 is 360.
  const QColor faint = shot.pixelColor(640 + width - 2, 362);
  // At transparency 5, black over grey 128 leaves about 128 * 0.95, which is near 122.
  EXPECT_NEAR(faint.red(), 122, 2);

  form->ChShowInd->setChecked(false);
  EXPECT_FALSE(panel.Visible());
  EXPECT_EQ(Shot().pixelColor(640 + width - 2, 362), QColor(128, 128, 128));
}

TEST_F(DisplayFormTest, PanelIsNotClearedBetweenRedraws) {
  auto form = MakeForm();
  controlEnabled = true;
  form->ChShowInd->setChecked(true);
  // With control on, the last argument gives the third line its text.
  panel.Draw(0, 0, 0, 0, 0, 0, 125'000);
  const int line = panel.Layout().lineHeight;
  const auto whiteInThirdLine = [&] {
    int count = 0;
    const QImage& bitmap = panel.Bitmap();
    for (int y = 2 * line; y < 3 * line; ++y)
      for (int x = 0; x < bitmap.width(); ++x) count += bitmap.pixelColor(x, y) == QColor(Qt::white);
    return count;
  };
  EXPECT_GT(whiteInThirdLine(), 20);
  // With control off the third line is empty and draws nothing: the old time stays.
  controlEnabled = false;
  panel.Draw(0, 0, 0, 0, 0, 0, 0);
  // Still lit, because the draw with control off did not clear that band.
  EXPECT_GT(whiteInThirdLine(), 20);
}

TEST_F(DisplayFormTest, TheLowBatteryAlertFollowsTheBatteryAndLeavesNothingBehind) {
  auto form = MakeForm();
  form->ChShowInd->setChecked(true);
  const int line = panel.Layout().lineHeight;
  const auto whiteInSecondLine = [&] {
    int count = 0;
    const QImage& bitmap = panel.Bitmap();
    for (int y = line; y < 2 * line; ++y)
      for (int x = 0; x < bitmap.width(); ++x) count += bitmap.pixelColor(x, y) == QColor(Qt::white);
    return count;
  };
  panel.Draw(0, 1, 0, 0, 15, 80, 0);
  // The second line's white count without an alert is the baseline.
  const int plain = whiteInSecondLine();
  panel.SetAlert(kOsdLowBattery);
  panel.Draw(0, 1, 0, 0, 15, 80, 0);
  // The alert adds more than 50 white pixels to the second line.
  EXPECT_GT(whiteInSecondLine(), plain + 50);
  panel.SetAlert({});
  panel.Draw(0, 1, 0, 0, 15, 80, 0);
  EXPECT_EQ(whiteInSecondLine(), plain) << "the alert's letters are gone";
}

TEST_F(DisplayFormTest, TheSameFiguresAreNotHandedToTheWindowAgain) {
  ShowPicture();
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  window.SetOverlayRepaintDelay(0);
  auto form = MakeForm();
  testing::PaintCounter paints(window);
  form->ChShowInd->setChecked(true);
  // Waits out the paint from showing the panel, so it is not counted in the first step.
  ASSERT_TRUE(QTest::qWaitFor([&] { return paints.count > 0; }));
  // Each step: what changes, and whether the window repaints the panel for it.
  const std::pair<std::function<void()>, int> steps[] = {
      {[&] { panel.Draw(10, 2, 3, 4, 80, 70, 0); }, 1},
      {[&] { panel.Draw(10, 2, 3, 4, 80, 70, 0); }, 0},
      {[&] { panel.Draw(11, 2, 3, 4, 80, 70, 0); }, 1},
      {[&] {
         form->OnScrXOffset->setValue(20);
         panel.Draw(11, 2, 3, 4, 80, 70, 0);
       },
       1},
      {[&] {
         form->OnScrTransparency->setValue(80);
         panel.Draw(11, 2, 3, 4, 80, 70, 0);
       },
       1},
      {[&] {
         form->EFontSize->setValue(20);
         panel.Draw(11, 2, 3, 4, 80, 70, 0);
       },
       1},
  };
  for (size_t i = 0; i < std::size(steps); ++i) {
    // Lets any paint left over from the previous step arrive before counting starts.
    testing::ProcessEventsFor(10);
    paints.count = 0;
    steps[i].first();
    // A repaint that is due is waited for; then there is room for a second one, had one been queued.
    if (steps[i].second > 0) {
      EXPECT_TRUE(QTest::qWaitFor([&] { return paints.count > 0; })) << "step " << i;
    }
    testing::ProcessEventsFor(30);
    EXPECT_EQ(paints.count, steps[i].second) << "step " << i;
  }
}

TEST_F(DisplayFormTest, FontSizeReMeasuresThePanel) {
  auto form = MakeForm();
  form->ChShowInd->setChecked(true);
  const QSize small = panel.Bitmap().size();
  form->EFontSize->setValue(60);
  const QSize large = panel.Bitmap().size();
  // Doubling the font from 30 to 60 must grow both sides by more than half.
  EXPECT_GT(large.width(), small.width() * 3 / 2);
  EXPECT_GT(large.height(), small.height() * 3 / 2);
  // The height stays three line heights at any font size.
  EXPECT_EQ(large.height(), 3 * panel.Layout().lineHeight);
}

TEST_F(DisplayFormTest, OkSavesTheFiveSettingsAndClosesAndTheyLoadBack) {
  {
    auto form = MakeForm();
    form->show();
    form->ChShowInd->setChecked(true);
    form->EFontSize->setValue(24);
    form->OnScrTransparency->setValue(80);
    form->OnScrXOffset->setValue(3);
    form->OnScrYOffset->setValue(97);
    form->SCButton2->click();
    EXPECT_FALSE(form->isVisible());
  }
  // Five keys in a fixed order, each line ending in \r\n.
  EXPECT_EQ(testing::ReadFile(path),
            "Show=1\r\nFontSize=24\r\nTransparency=80\r\nXOffset=3\r\nYOffset=97\r\n");
  // A new form on the same path loads what the first one saved.
  auto reloaded = MakeForm();
  EXPECT_TRUE(reloaded->ChShowInd->isChecked());
  EXPECT_TRUE(panel.Visible());
  EXPECT_EQ(reloaded->EFontSize->value(), 24);
  EXPECT_EQ(reloaded->OnScrTransparency->value(), 80);
  EXPECT_EQ(reloaded->OnScrXOffset->value(), 3);
  EXPECT_EQ(reloaded->OnScrYOffset->value(), 97);
  EXPECT_TRUE(errors.empty());
}

TEST_F(DisplayFormTest, OkIntoAnUnwritableFolderReportsAndStaysOpen) {
  // A folder that does not exist, so the save fails.
  path = folder.path().toStdString() + "/missing/onscreendisp.ini";
  auto form = MakeForm();
  form->show();
  form->SCButton2->click();
  // A failed save keeps the form open and reports one error that names the file.
  EXPECT_TRUE(form->isVisible());
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("onscreendisp.ini"), std::string::npos);
}

TEST_F(DisplayFormTest, FileLoadedAtStart) {
  struct Case {
    const char* text;
    bool show;
    int fontSize, transparency, xOffset;
    size_t errors;
  };
  // Keys absent from a file keep the defaults of 30, 50 and 0, and Show is on only for 1, not for
  // yes. Out-of-range values are clamped: FontSize 100000 to 200, Transparency 0 to 5 and XOffset
  // 250 to 100.
  const Case cases[] = {
      {"Show=1\r\n", true, 30, 50, 0, 0},
      {"Show=yes\r\n", false, 30, 50, 0, 0},
      // Each control keeps to its range.
      {"FontSize=100000\r\nTransparency=0\r\nXOffset=250\r\n", false, 200, 5, 100, 0},
      // A malformed number: reported, the lines before it applied, the panel not switched.
      {"FontSize=40\r\nShow=1\r\nTransparency=half\r\nXOffset=7\r\n", false, 40, 50, 0, 1},
  };
  for (const Case& c : cases) {
    // Each case overwrites the same file and builds a new form, which loads it when constructed.
    WriteFile(path, c.text);
    errors.clear();
    auto form = MakeForm();
    EXPECT_EQ(form->ChShowInd->isChecked(), c.show) << c.text;
    EXPECT_EQ(panel.Visible(), c.show) << c.text;
    EXPECT_EQ(form->EFontSize->value(), c.fontSize) << c.text;
    EXPECT_EQ(form->OnScrTransparency->value(), c.transparency) << c.text;
    EXPECT_EQ(form->OnScrXOffset->value(), c.xOffset) << c.text;
    ASSERT_EQ(errors.size(), c.errors) << c.text;
    if (c.errors) {
      EXPECT_EQ(errors[0], "'half' is not a valid integer value");
    }
  }
}

TEST_F(DisplayFormTest, PictureControlsTakeTheRendererRangesAndDefaults) {
  // Without Hue in the ranges, the Hue trackbar is disabled after Reset.
  renderer.ranges.erase(PictureAdjustment::Hue);
  auto form = MakeForm();
  form->Contrast->setValue(30);  // the pilot's change goes to the renderer at once
  ASSERT_EQ(renderer.sets.size(), 1u);
  // Contrast 30 on the designed 0..100 trackbar reaches the renderer as 0.3.
  EXPECT_EQ(renderer.sets[0], std::make_pair(PictureAdjustment::Contrast, 0.3f));
  form->Brightness->setValue(80);

  renderer.sets.clear();
  form->SCButton1->click();  // Reset
  // Reset rescales each trackbar to 100 steps per renderer unit, so Brightness -1..1 becomes
  // -100..100 at 0.
  EXPECT_EQ(form->Brightness->minimum(), -100);
  EXPECT_EQ(form->Brightness->maximum(), 100);
  EXPECT_EQ(form->Brightness->value(), 0);
  EXPECT_EQ(form->Contrast->maximum(), 200);
  EXPECT_EQ(form->Contrast->value(), 100);
  EXPECT_EQ(form->Contrast->tickInterval(), 10);
  EXPECT_TRUE(form->Contrast->isEnabled());
  EXPECT_EQ(form->Hue->maximum(), 0);
  EXPECT_FALSE(form->Hue->isEnabled()) << "an adjustment the renderer lacks";
  // The renderer receives its own defaults back, through the trackbars' change handlers.
  const std::vector<std::pair<PictureAdjustment, float>> defaults = {{PictureAdjustment::Contrast, 1.0f},
                                                                     {PictureAdjustment::Brightness, 0.0f},
                                                                     {PictureAdjustment::Saturation, 1.0f}};
  // Each default must appear somewhere among the sends; only Saturation's place, last, is checked.
  for (const auto& expected : defaults)
    EXPECT_NE(std::find(renderer.sets.begin(), renderer.sets.end(), expected), renderer.sets.end())
        << static_cast<int>(expected.first);
  EXPECT_EQ(renderer.sets.back(), std::make_pair(PictureAdjustment::Saturation, 1.0f));

  // Without a renderer Reset leaves every trackbar alone.
  renderer.running = false;
  // With the renderer stopped, Reset finds no ranges and changes neither values nor ranges.
  form->Brightness->setValue(40);
  form->SCButton1->click();
  EXPECT_EQ(form->Brightness->value(), 40);
  EXPECT_EQ(form->Contrast->maximum(), 200);
}

}  // namespace
}  // namespace ornix
