/*
 * Tests for turning I420 pictures into 32-bit RGB and for scaling RGB pictures onto a rectangle of
 * a canvas. Planes builds an I420 picture in vectors, optionally with padded rows, and hands out a
 * YuvPicture that points into those vectors, so a Planes must outlive every YuvPicture taken from
 * it. Near compares red, green and blue within a tolerance and ignores alpha. Several tests do the
 * same work once on the calling thread and once with a ParallelBands helper, and require the two
 * images to be identical. Others check that refused input leaves the target untouched.
 */
#include "video/picture_convert.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <vector>

#include "video/parallel_bands.h"

namespace ornix {
namespace {

// An I420 picture held in memory, each plane `padding` bytes wider than its content; the padding
// holds `paddingValue` so that a reader ignoring the strides shows.
struct Planes {
  // The chroma sides round up, so an odd side keeps its last column or row: width 63 gives 32
  // chroma columns, and height 35 gives 18 chroma rows.
  Planes(int width, int height, int padding = 0, uint8_t paddingValue = 0)
      : width(width), height(height), chromaWidth((width + 1) / 2), chromaHeight((height + 1) / 2) {
    // Padding widens each plane's stride, not its content: with width 63 and padding 9 the luma
    // stride is 72, and columns 63 to 71 of every row hold paddingValue.
    strides[0] = width + padding;
    strides[1] = strides[2] = chromaWidth + padding;
    // Every byte starts as paddingValue, padding included; Fill overwrites only content columns,
    // so the padding keeps that value.
    data[0].assign(static_cast<size_t>(strides[0] * height), paddingValue);
    data[1].assign(static_cast<size_t>(strides[1] * chromaHeight), paddingValue);
    data[2].assign(static_cast<size_t>(strides[2] * chromaHeight), paddingValue);
  }
  // Y, U, V of the luma columns [left, right).
  void Fill(int left, int right, uint8_t y, uint8_t u, uint8_t v) {
    for (int row = 0; row < height; ++row)
      for (int x = left; x < right; ++x) data[0][static_cast<size_t>(row * strides[0] + x)] = y;
    // Chroma columns cover the luma range by halving, with left rounded down and right rounded up:
    // Fill(0, 32) writes chroma columns 0 to 15 and Fill(32, 63) writes 16 to 31, so the two meet
    // without overlap.
    for (int row = 0; row < chromaHeight; ++row)
      for (int x = left / 2; x < (right + 1) / 2; ++x) {
        data[1][static_cast<size_t>(row * strides[1] + x)] = u;
        data[2][static_cast<size_t>(row * strides[2] + x)] = v;
      }
  }
  // The picture holds raw pointers into this object's vectors, so it is only usable while the
  // Planes lives and its vectors are not resized.
  YuvPicture Picture(YuvMatrix matrix = YuvMatrix::Bt601, bool fullRange = false) const {
    YuvPicture picture;
    for (int plane = 0; plane < 3; ++plane) {
      picture.planes[plane] = data[plane].data();
      picture.strides[plane] = strides[plane];
    }
    picture.size = QSize(width, height);
    picture.matrix = matrix;
    picture.fullRange = fullRange;
    return picture;
  }

  int width, height, chromaWidth, chromaHeight;
  int strides[3] = {};
  std::vector<uint8_t> data[3];
};

::testing::AssertionResult Near(QRgb actual, QRgb expected, int tolerance) {
  // Only the three colour channels are compared, so a pixel passes whatever its alpha is; on
  // failure, both colours are printed as decimal triples.
  const int diffs[] = {qRed(actual) - qRed(expected), qGreen(actual) - qGreen(expected),
                       qBlue(actual) - qBlue(expected)};
  for (int diff : diffs)
    if (std::abs(diff) > tolerance)
      return ::testing::AssertionFailure()
             << "got (" << qRed(actual) << "," << qGreen(actual) << "," << qBlue(actual) << "), expected ("
             << qRed(expected) << "," << qGreen(expected) << "," << qBlue(expected) << ")";
  return ::testing::AssertionSuccess();
}

TEST(ConvertPicture, EachColourMatrixAndRangeGivesItsOwnRgb) {
  struct Case {
    YuvMatrix matrix;
    bool fullRange;
    uint8_t y, u, v;
    QRgb expected;
  } const cases[] = {
      // Primaries as each standard encodes them (the reds read with another matrix are off by 20
      // or more).
      {YuvMatrix::Bt601, false, 81, 90, 240, qRgb(255, 0, 0)},
      {YuvMatrix::Bt601, false, 145, 54, 34, qRgb(0, 255, 0)},
      {YuvMatrix::Bt601, true, 76, 85, 255, qRgb(255, 0, 0)},
      {YuvMatrix::Bt709, false, 63, 102, 240, qRgb(255, 0, 0)},
      {YuvMatrix::Bt2020, false, 74, 97, 240, qRgb(255, 0, 0)},
      // Studio black and white, and the full range's ends.
      {YuvMatrix::Bt601, false, 16, 128, 128, qRgb(0, 0, 0)},
      {YuvMatrix::Bt709, false, 235, 128, 128, qRgb(255, 255, 255)},
      {YuvMatrix::Bt601, true, 255, 128, 128, qRgb(255, 255, 255)},
      // Greys that only the full range leaves where they are.
      {YuvMatrix::Bt601, true, 16, 128, 128, qRgb(16, 16, 16)},
      {YuvMatrix::Bt709, true, 235, 128, 128, qRgb(235, 235, 235)},
  };
  // Each case fills a whole 8x4 picture with one colour and reads pixel (3, 2), inside the
  // picture, so subsampled chroma cannot blend in a different neighbour.
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "matrix " << static_cast<int>(c.matrix) << " full " << c.fullRange
                                      << " yuv " << int(c.y) << "," << int(c.u) << "," << int(c.v));
    Planes planes(8, 4);
    planes.Fill(0, 8, c.y, c.u, c.v);
    const QImage image = ConvertPicture(planes.Picture(c.matrix, c.fullRange));
    ASSERT_EQ(image.size(), QSize(8, 4));
    EXPECT_EQ(image.format(), QImage::Format_RGB32);
    EXPECT_TRUE(Near(image.pixel(3, 2), c.expected, 6));
  }
}

TEST(ConvertPicture, ReadsEachRowByItsStride) {
  // Left half black, right half white, in a picture with odd chroma and padded rows whose
  // padding is white.
  Planes planes(63, 35, 9, 255);
  // The split at column 32 is even, so no chroma sample is shared between black and white, and
  // columns 31 and 32 must each come out pure.
  planes.Fill(0, 32, 16, 128, 128);
  planes.Fill(32, 63, 235, 128, 128);
  const QImage image = ConvertPicture(planes.Picture());
  ASSERT_EQ(image.size(), QSize(63, 35));
  // A reader that stepped rows by the width instead of the stride would drift 9 bytes further on
  // each row, bringing in the white padding, or white from the right half, where black is
  // expected. The last row, 34, reads chroma row 17 alone.
  for (int y = 0; y < 35; ++y) {
    EXPECT_TRUE(Near(image.pixel(0, y), qRgb(0, 0, 0), 2));
    EXPECT_TRUE(Near(image.pixel(31, y), qRgb(0, 0, 0), 2));
    EXPECT_TRUE(Near(image.pixel(32, y), qRgb(255, 255, 255), 2));
    EXPECT_TRUE(Near(image.pixel(62, y), qRgb(255, 255, 255), 2));
  }
}

// Left half black, right half white.
QImage Halves(int width, int height) {
  QImage picture(width, height, QImage::Format_RGB32);
  picture.fill(Qt::white);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width / 2; ++x) picture.setPixel(x, y, qRgb(0, 0, 0));
  return picture;
}

TEST(ScalePicture, FillsTheRectangleKeepingThePictureInPlaceAndNothingAround) {
  const QImage picture = Halves(64, 36);
  // The sizes are the same size, two odd enlargements, a shrink, and 200x40, whose proportions
  // differ from 64x36; in each case the picture must reach every edge of the rectangle.
  for (const QSize size : {QSize(64, 36), QSize(127, 71), QSize(31, 17), QSize(200, 40)}) {
    SCOPED_TRACE(::testing::Message() << size.width() << "x" << size.height());
    // The canvas is 10 columns wider and 6 rows taller than the rectangle placed at (4, 3), which
    // leaves a magenta margin on all four sides that must stay magenta.
    QImage canvas(size.width() + 10, size.height() + 6, QImage::Format_RGB32);
    canvas.fill(Qt::magenta);
    const QRect to(QPoint(4, 3), size);
    ASSERT_TRUE(ScalePicture(picture, canvas, to, canvas.rect()));
    for (int y = to.top(); y <= to.bottom(); ++y) {
      // Away from the middle the halves keep their colour.
      EXPECT_TRUE(Near(canvas.pixel(to.left(), y), qRgb(0, 0, 0), 2));
      // At 4/10 and 6/10 of the width, the sample lies clear of the blend around the middle, so it
      // must be plain black or plain white.
      EXPECT_TRUE(Near(canvas.pixel(to.left() + size.width() * 4 / 10, y), qRgb(0, 0, 0), 2));
      EXPECT_TRUE(Near(canvas.pixel(to.left() + size.width() * 6 / 10, y), qRgb(255, 255, 255), 2));
      EXPECT_TRUE(Near(canvas.pixel(to.right(), y), qRgb(255, 255, 255), 2));
      EXPECT_EQ(canvas.pixelColor(to.left() - 1, y), QColor(Qt::magenta));
      EXPECT_EQ(canvas.pixelColor(to.right() + 1, y), QColor(Qt::magenta));
    }
    EXPECT_EQ(canvas.pixelColor(to.center().x(), to.top() - 1), QColor(Qt::magenta));
    EXPECT_EQ(canvas.pixelColor(to.center().x(), to.bottom() + 1), QColor(Qt::magenta));
  }
}

TEST(ScalePicture, WritesOnlyInsideTheClipWhatTheWholeScalingWould) {
  // A picture with detail everywhere, so that any shift of the clipped part shows.
  QImage picture(64, 36, QImage::Format_RGB32);
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) picture.setPixel(x, y, qRgb(x * 4, y * 7, (x * y) % 256));
  for (const QSize size : {QSize(150, 90), QSize(40, 22)}) {
    SCOPED_TRACE(::testing::Message() << size.width() << "x" << size.height());
    const QRect to(QPoint(0, 0), size);
    QImage whole(size, QImage::Format_RGB32);
    // `whole` is the reference: the same scaling, with the clip equal to the rectangle.
    ASSERT_TRUE(ScalePicture(picture, whole, to, to));

    // A canvas whose alpha counts gets opaque pixels.
    for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied}) {
      SCOPED_TRACE(::testing::Message() << "canvas format " << format);
      const QColor background =
          format == QImage::Format_RGB32 ? QColor(Qt::magenta) : QColor(Qt::transparent);
      QImage parts(size, format);
      parts.fill(background);
      // For 150x90 the clip is (30, 30, 75, 30). Because it does not start at the rectangle's
      // origin, a writer that restarted its source position at the clip's corner would show a
      // shift.
      const QRect clip(size.width() / 5, size.height() / 3, size.width() / 2, size.height() / 3);
      ASSERT_TRUE(ScalePicture(picture, parts, to, clip));
      // Every pixel is compared exactly: inside the clip with the unclipped result, outside it
      // with the untouched fill. For the premultiplied canvas, `whole` is RGB32, whose pixel()
      // reports alpha 255, so the clipped pixels must also be opaque.
      for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
          ASSERT_EQ(parts.pixel(x, y), clip.contains(x, y) ? whole.pixel(x, y) : background.rgba())
              << "at " << x << "," << y;
    }
  }
}

TEST(ScalePicture, AHelperThreadWritesWhatOneThreadWould) {
  QImage picture(640, 360, QImage::Format_RGB32);
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) picture.setPixel(x, y, qRgb(x % 256, y % 256, (x * y) % 256));
  ParallelBands helper("test-scaling");
  for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied}) {
    SCOPED_TRACE(::testing::Message() << "canvas format " << format);
    // The rectangle runs from column 8 to 771 on a canvas 780 wide, so bands must honour the left
    // offset. It enlarges 640x360 by a different factor across than down.
    const QRect to(8, 0, 764, 430);
    QImage alone(780, 430, format), shared(780, 430, format);
    alone.fill(Qt::transparent);
    shared.fill(Qt::transparent);
    ASSERT_TRUE(ScalePicture(picture, alone, to, to));
    ASSERT_TRUE(ScalePicture(picture, shared, to, to, &helper));
    // QImage equality compares every pixel, so the rows written by the helper must match those of
    // one thread exactly, seams included.
    EXPECT_EQ(shared, alone);
  }
}

// A surface that ignores alpha gets the same colours, without the pass that makes them opaque.
TEST(ScalePicture, WithAlphaIgnoredWritesTheSameColours) {
  const QImage picture = Halves(64, 36);
  const QRect to(0, 0, 150, 90);
  // `ignored` starts as a shallow copy of `opaque`; its fill detaches it, so each canvas is
  // written separately.
  QImage opaque(to.size(), QImage::Format_ARGB32_Premultiplied), ignored(opaque);
  opaque.fill(Qt::transparent);
  ignored.fill(Qt::transparent);
  ASSERT_TRUE(ScalePicture(picture, opaque, to, to));
  ASSERT_TRUE(ScalePicture(picture, ignored, to, to, nullptr, CanvasAlpha::Ignored));
  for (int y = 0; y < to.height(); ++y)
    for (int x = 0; x < to.width(); ++x) {
      ASSERT_EQ(qAlpha(opaque.pixel(x, y)), 255);
      // Masking off the top byte compares red, green and blue exactly and leaves the ignored
      // canvas's alpha unchecked.
      ASSERT_EQ(ignored.pixel(x, y) & 0xffffffu, opaque.pixel(x, y) & 0xffffffu) << "at " << x << "," << y;
    }
}

TEST(ScalePicture, RefusesWhatItCannotWriteSafely) {
  const QImage picture = Halves(64, 36);
  QImage canvas(100, 60, QImage::Format_RGB32);
  canvas.fill(Qt::magenta);
  // This deep copy is the state every refused call below must leave unchanged.
  const QImage untouched = canvas.copy();
  QImage narrow(100, 60, QImage::Format_RGB16);
  // The rectangle starts at column -1, one column left of the canvas.
  EXPECT_FALSE(ScalePicture(picture, canvas, QRect(-1, 0, 100, 60), canvas.rect())) << "beyond the canvas";
  // Starting at (50, 30) with a width of 51, the rectangle ends at column 100, one past the
  // canvas's last column, 99.
  EXPECT_FALSE(ScalePicture(picture, canvas, QRect(50, 30, 51, 30), canvas.rect())) << "beyond the canvas";
  EXPECT_FALSE(ScalePicture(picture, narrow, narrow.rect(), narrow.rect())) << "16-bit canvas";
  EXPECT_FALSE(
      ScalePicture(picture.convertToFormat(QImage::Format_RGB888), canvas, canvas.rect(), canvas.rect()))
      << "24-bit picture";
  // A null picture is refused as well; the check after it shows that none of the refused calls
  // wrote a pixel.
  EXPECT_FALSE(ScalePicture(QImage(), canvas, canvas.rect(), canvas.rect()));
  EXPECT_EQ(canvas, untouched);
}

// Bands start on even rows so that each takes whole chroma rows; an odd height leaves the last
// chroma row to the last band alone.
TEST(ConvertPicture, AHelperThreadWritesWhatOneThreadWould) {
  ParallelBands helper("test-convert");
  // 642x483 has an odd height, so its last chroma row, 241, serves only luma row 482.
  for (const QSize size : {QSize(1280, 720), QSize(642, 483), QSize(640, 360)}) {
    SCOPED_TRACE(::testing::Message() << size.width() << "x" << size.height());
    // The padding holds 7, and the pattern below overwrites every byte, padding included, with
    // values that change along each row. A band reading the wrong row or offset therefore gives
    // different pixels.
    Planes planes(size.width(), size.height(), 16, 7);
    for (int plane = 0; plane < 3; ++plane)
      for (size_t i = 0; i < planes.data[plane].size(); ++i)
        planes.data[plane][i] = static_cast<uint8_t>(i * (plane + 3) % 251);
    const QImage alone = ConvertPicture(planes.Picture());
    QImage shared(size, QImage::Format_RGB32);
    // The target is a QImage of the same size, so its own bytes per line is passed as the stride.
    ASSERT_TRUE(ConvertPictureInto(planes.Picture(), shared.bits(), static_cast<int>(shared.bytesPerLine()),
                                   &helper));
    ASSERT_FALSE(alone.isNull());
    EXPECT_EQ(shared, alone);
  }
}

TEST(ConvertPicture, PictureWithoutPlanesOrSizeGivesNoImageAndWritesNothing) {
  Planes planes(16, 8);
  YuvPicture missingPlane = planes.Picture();
  // One picture lacks its V plane and the other has zero width; a complete picture from the same
  // planes converts, so only the missing part makes the difference.
  missingPlane.planes[2] = nullptr;
  YuvPicture noSize = planes.Picture();
  noSize.size = QSize(0, 8);
  EXPECT_TRUE(ConvertPicture(missingPlane).isNull());
  EXPECT_TRUE(ConvertPicture(noSize).isNull());
  EXPECT_FALSE(ConvertPicture(planes.Picture()).isNull());
  // 16 by 8 pixels of 4 bytes each, so the stride is 16 * 4 bytes; the buffer starts zeroed, so
  // any write would show.
  uint32_t untouched[16 * 8] = {};
  EXPECT_FALSE(ConvertPictureInto(missingPlane, reinterpret_cast<uchar*>(untouched), 16 * 4));
  EXPECT_TRUE(
      std::all_of(std::begin(untouched), std::end(untouched), [](uint32_t pixel) { return pixel == 0; }));
}

}  // namespace
}  // namespace ornix
