// PNG, JPEG, GIF, WebP and TIFF through Qt's image plugins: each opens as a bitmap, damaged
// and oversized files give a message, and a bitmap saved under a ".png" name is a PNG that
// opens again pixel for pixel.
#include <QBuffer>
#include <QImageWriter>
#include <QTemporaryDir>

#include "documents/bmp_codec.h"
#include "documents/image_files.h"
#include "documents/picture_io.h"
#include "test_util.h"

namespace rv::test {
namespace {

// 7 x 5, every pixel a different colour.
std::unique_ptr<TBitmap> Pattern() {
  // Each channel stays within a byte (red up to 6*36=216, green up to 4*60=240, blue up to
  // 24*9=216), so no term carries into the next; e.g. (2,3) gives 0xFF48B436. Red depends on x
  // alone and green on y alone, which is what makes every pixel distinct.
  auto bmp = std::make_unique<TBitmap>(7, 5);
  for (int y = 0; y < 5; ++y) {
    for (int x = 0; x < 7; ++x) bmp->ScanLine(y)[x] = 0xFF000000u | (x * 36u << 16) | (y * 60u << 8) | (x * y * 9u);
  }
  return bmp;
}

// A quality of -1 leaves the writer at its own default; the tests pass 100 where the lossless
// modes are wanted.
QByteArray Encode(const QImage& image, const char* format, int quality = -1) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, format);
  writer.setQuality(quality);
  // Only EXPECT here, because the helper must still return; a failed write gives a short or empty
  // buffer, and the checks that follow then fail on it.
  EXPECT_TRUE(writer.write(image)) << format << ": " << writer.errorString().toStdString();
  return bytes;
}

// Compares only the low 24 bits, so a difference in the alpha byte alone never counts as a
// mismatch.
bool SamePixels(const TBitmap& a, const TBitmap& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  for (int y = 0; y < a.Height(); ++y) {
    for (int x = 0; x < a.Width(); ++x) {
      if ((a.ScanLine(y)[x] & 0xFFFFFF) != (b.ScanLine(y)[x] & 0xFFFFFF)) return false;
    }
  }
  return true;
}

TEST(ImageFiles, EachKindOpensAsABitmapInAnyCase) {
  QTemporaryDir dir;
  const auto src = Pattern();
  const QImage image = ToImage(*src);
  const struct {
    const char* name;
    const char* format;
    bool lossless;
  } cases[] = {{"a.png", "png", true},   {"b.PNG", "png", true},  {"c.jpg", "jpeg", false},
               {"d.JPEG", "jpeg", false}, {"e.webp", "webp", true}, {"f.tif", "tiff", true},
               {"g.TIFF", "tiff", true}};
  // The names mix upper and lower case, so each extension must be recognised whatever its case.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // WebP at quality 100 is its lossless mode.
    ASSERT_TRUE(WriteAll(dir.filePath(c.name), Encode(image, c.format, 100)));
    Picture p;
    LoadPictureFile(p, dir.filePath(c.name));
    ASSERT_EQ(p.Kind(), GraphicKind::Bitmap);
    // PNG, WebP at quality 100 and TIFF must give back the source exactly; JPEG goes to the other
    // branch.
    if (c.lossless) {
      EXPECT_TRUE(SamePixels(*p.Bitmap(), *src));
    } else {
      // A JPEG gives what its decoder gives, no more and no less.
      const QImage ref = QImage(dir.filePath(c.name)).convertToFormat(QImage::Format_RGB32);
      // The reference is built from Qt's own decoding of the same file, so the loader must match
      // that decoder pixel for pixel rather than the source pattern.
      TBitmap want(ref.width(), ref.height());
      for (int y = 0; y < ref.height(); ++y) {
        // Format_RGB32 holds one 32-bit word per pixel, so each row is copied straight into the
        // bitmap's scan line.
        const auto* row = reinterpret_cast<const std::uint32_t*>(ref.constScanLine(y));
        std::copy_n(row, ref.width(), want.ScanLine(y));
      }
      EXPECT_TRUE(SamePixels(*p.Bitmap(), want));
    }
  }
}

TEST(ImageFiles, GifOpensAtItsFirstFrame) {
  Picture p;
  LoadPictureFile(p, DataFile("two_frames.gif"));
  ASSERT_EQ(p.Kind(), GraphicKind::Bitmap);
  ASSERT_EQ(p.Width(), 6);
  ASSERT_EQ(p.Height(), 4);
  // The expected first frame repeats these four colours along diagonals, e.g. (1,2) has index 3,
  // which is white.
  const std::uint32_t colours[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 6; ++x) EXPECT_EQ(Rgb(*p.Bitmap(), x, y), colours[(x + y) % 4]) << x << "," << y;
  }
}

TEST(ImageFiles, TransparencyBecomesTheWhiteOfANewDrawing) {
  QTemporaryDir dir;
  QImage image(3, 1, QImage::Format_ARGB32);
  image.setPixel(0, 0, qRgba(0, 0, 255, 0));      // clear
  image.setPixel(1, 0, qRgba(0, 0, 0, 128));      // half black
  image.setPixel(2, 0, qRgba(255, 0, 0, 255));    // opaque red
  ASSERT_TRUE(WriteAll(dir.filePath("t.png"), Encode(image, "png")));
  Picture p;
  LoadPictureFile(p, dir.filePath("t.png"));
  EXPECT_EQ(Rgb(*p.Bitmap(), 0, 0), 0xFFFFFFu);
  const std::uint32_t grey = Rgb(*p.Bitmap(), 1, 0);
  // Black at alpha 128 over white leaves 255*(1-128/255) = 127 in each channel; the tolerance of 2
  // allows for rounding in the blend.
  EXPECT_NEAR(static_cast<int>(grey & 0xFF), 127, 2);
  EXPECT_EQ(Rgb(*p.Bitmap(), 2, 0), 0xFF0000u);
  // Rgb masks off alpha, so the top byte is read directly from the scan line.
  EXPECT_EQ(p.Bitmap()->ScanLine(0)[0] >> 24, 0xFFu);  // stored opaque, as every bitmap pixel
}

TEST(ImageFiles, APhotoTurnedByItsCameraOpensUpright) {
  QTemporaryDir dir;
  QImage image(4, 2, QImage::Format_RGB32);
  image.fill(Qt::white);
  // The 4 x 2 white image is wider than tall, so the swapped size checked below can only come from
  // the orientation tag.
  QByteArray jpeg = Encode(image, "jpeg", 100);
  // An Exif block right after the start marker: orientation 6, turn a quarter clockwise.
  const QByteArray exif = QByteArray::fromHex(
      "ffe10022" "457869660000" "4d4d002a00000008" "0001" "011200030000000100060000" "00000000");
  // Offset 2 is just past the two-byte start marker, so the Exif segment is the first one the
  // decoder meets.
  jpeg.insert(2, exif);
  ASSERT_TRUE(WriteAll(dir.filePath("phone.jpg"), jpeg));
  Picture p;
  LoadPictureFile(p, dir.filePath("phone.jpg"));
  // A quarter turn swaps the sides: 4 x 2 becomes 2 x 4.
  EXPECT_EQ(p.Width(), 2);
  EXPECT_EQ(p.Height(), 4);
}

TEST(ImageFiles, ADrawingSavedAsBmpUnderAPhotosNameOpensAgain) {
  QTemporaryDir dir;
  const auto src = Pattern();
  // BMP bytes under a ".jpg" name: the loader must go by the file's content, not its extension.
  ASSERT_TRUE(WriteAll(dir.filePath("photo.jpg"), EncodeBmp(*src)));
  Picture p;
  LoadPictureFile(p, dir.filePath("photo.jpg"));
  EXPECT_TRUE(SamePixels(*p.Bitmap(), *src));
}

TEST(ImageFiles, DamagedFilesOfEachKindGiveAMessage) {
  QTemporaryDir dir;
  const QImage image = ToImage(*Pattern());
  const struct {
    const char* ext;
    const char* format;
    const char* label;
  } kinds[] = {{"png", "png", "PNG"},   {"jpg", "jpeg", "JPEG"}, {"gif", nullptr, "GIF"},
               {"webp", "webp", "WebP"}, {"tif", "tiff", "TIFF"}};
  for (const auto& k : kinds) {
    // GIF has a null format here, so its good bytes come from the data file instead of being
    // encoded.
    const QByteArray good = k.format ? Encode(image, k.format) : ReadAll(DataFile("two_frames.gif"));
    // At least 40 bytes, so that cutting to 20 really truncates the header and the garbling has
    // content to hit.
    ASSERT_GT(good.size(), 40);
    QByteArray garbled = good;
    // Bytes 0..7 are left intact, so the leading signature still names the kind; every third byte
    // from 8 on (8, 11, 14, ...) is flipped by XOR with 0x5A.
    for (int i = 8; i < garbled.size(); i += 3) garbled[i] = static_cast<char>(garbled[i] ^ 0x5A);
    const std::pair<const char*, QByteArray> damages[] = {
        {"empty", QByteArray()},
        {"text", QByteArray("This is not a picture at all, only a few words.")},
        {"cut in the header", good.left(20)},
        {"garbled", garbled},
        {"an icon", ReadAll(DataFile("bmp_entry.ico"))},
    };
    for (const auto& [what, bytes] : damages) {
      // Spaces in the damage label become underscores, e.g. "bad_cut_in_the_header.png".
      const QString name = QString("bad_%1.%2").arg(what).arg(k.ext).replace(' ', '_');
      SCOPED_TRACE(name.toStdString());
      ASSERT_TRUE(WriteAll(dir.filePath(name), bytes));
      Picture kept;
      // A 2 x 2 bitmap in the picture beforehand shows that a failed load leaves the old contents
      // in place.
      kept.SetBitmap(std::make_unique<TBitmap>(2, 2));
      EXPECT_EQ(Message([&] { LoadPictureFile(kept, dir.filePath(name)); }),
                "ﾌｧｲﾙ \"" + name.toStdString() + "\" を " + k.label +
                    " 画像として読めません (壊れているか、途中で切れています)");
      EXPECT_EQ(kept.Width(), 2);  // the picture is left as it was
    }
  }
  // Missing, or a folder with a picture's name: refused at once.
  Picture p;
  // A file that does not exist throws EngineError; its message is not compared.
  EXPECT_THROW(LoadPictureFile(p, dir.filePath("missing.webp")), EngineError);
  // A directory named like a picture must be refused with its own message, not the decode message.
  ASSERT_TRUE(QDir(dir.path()).mkdir("folder.png"));
  EXPECT_EQ(Message([&] { LoadPictureFile(p, dir.filePath("folder.png")); }),
            "\"folder.png\" は画像ﾌｧｲﾙではありません");
  EXPECT_TRUE(p.Empty());
}

TEST(ImageFiles, AHugePictureIsRefusedBeforeItIsDecoded) {
  QTemporaryDir dir;
  // A PNG that claims 30000 x 30000 pixels in a few bytes.
  const QByteArray small = Encode(QImage(1, 1, QImage::Format_RGB32), "png");
  QByteArray huge = small;
  const QByteArray side = QByteArray::fromHex("00007530");
  // After the 8-byte signature, the first chunk's 4-byte length and 4-byte type, the width sits at
  // offset 16 and the height at 20; 0x7530 is 30000.
  huge.replace(16, 4, side);
  huge.replace(20, 4, side);
  // The header's checksum must match, or the decoder stops at the header.
  const quint32 crc = [&] {
    quint32 c = 0xFFFFFFFFu;
    // The checksum covers the chunk type and its 13 data bytes, offsets 12 through 28.
    for (char ch : huge.mid(12, 17)) {
      c ^= static_cast<quint8>(ch);
      // 0u - (c & 1u) is all ones when the low bit is set and zero otherwise, so the reflected
      // polynomial is XORed in only on a set bit, without a branch.
      for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return ~c;
  }();
  // The checksum is stored big-endian at offsets 29..32, right after the header data.
  for (int i = 0; i < 4; ++i) huge[29 + i] = static_cast<char>(crc >> (24 - 8 * i));
  ASSERT_TRUE(WriteAll(dir.filePath("huge.png"), huge));
  Picture p;
  EXPECT_EQ(Message([&] { LoadPictureFile(p, dir.filePath("huge.png")); }),
            "ﾋﾞｯﾄﾏｯﾌﾟの大きさが大きすぎます (30000 × 30000)");
  // The refusal must come before anything is stored in the picture.
  EXPECT_TRUE(p.Empty());
}

TEST(PngSave, APngNameGetsAPngThatOpensPixelForPixel) {
  QTemporaryDir dir;
  Picture pic;
  pic.SetBitmap(Pattern());
  const struct {
    const char* name;
    bool png;
  } cases[] = {{"a.png", true}, {"b.PNG", true}, {"c.pNg", true}, {"d.BMP", false},
               {"e.png.bmp", false}, {"f.jpg", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(SavePictureFile(pic, dir.filePath(c.name)));
    const QByteArray bytes = ReadAll(dir.filePath(c.name));
    // The eight-byte PNG signature; a BMP starts with "BM" instead, so exactly one of the two
    // checks holds.
    EXPECT_EQ(bytes.startsWith("\x89PNG\r\n\x1a\n"), c.png);
    EXPECT_EQ(bytes.startsWith("BM"), !c.png);
    Picture back;
    // Loading each saved file back must give the same pixels, whichever format was chosen.
    LoadPictureFile(back, dir.filePath(c.name));
    EXPECT_TRUE(SamePixels(*back.Bitmap(), *pic.Bitmap()));
  }
  // Replaced atomically, as a BMP is: a target that cannot be replaced keeps what it was.
  ASSERT_TRUE(QDir(dir.path()).mkdir("taken.png"));
  EXPECT_THROW(SavePictureFile(pic, dir.filePath("taken.png")), EngineError);
  EXPECT_TRUE(QFileInfo(dir.filePath("taken.png")).isDir());
}

}  // namespace
}  // namespace rv::test
