// A save that fails says why in Japanese and leaves the old file as it was. The full disk,
// the read-only file system and the refused folder are made by save_errors.sh, which runs
// these tests again with the places in RANOVEH_FULL_DIR, RANOVEH_READONLY_DIR and
// RANOVEH_DENIED_DIR; without them those cases are skipped.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QTemporaryDir>
#include <cstdlib>

#include "documents/picture_io.h"
#include "tests/files/test_util.h"

namespace rv::test {
namespace {

Picture Filled(int w, int h, TColor c) {
  Picture p;
  p.SetBitmap(std::make_unique<TBitmap>(w, h, c));
  return p;
}

std::string SaveMessage(const QString& path) {
  const Picture pic = Filled(40, 30, 0x0000FF);
  return Message([&] { SavePictureFile(pic, path); });
}

// The old file is byte for byte what it was, and nothing else is left in its folder.
void ExpectUntouched(const QString& path, const QByteArray& old) {
  EXPECT_EQ(ReadAll(path), old);
  EXPECT_EQ(QDir(QFileInfo(path).path()).entryList(QDir::Files | QDir::Hidden).size(), 1)
      << "a temporary file was left behind";
}

TEST(SaveErrors, SayWhyForEachPlaceThatCannotBeWritten) {
  QTemporaryDir dir;
  ASSERT_TRUE(WriteAll(dir.filePath("plan.bmp"), "old"));
  ASSERT_TRUE(QDir(dir.path()).mkdir("taken.bmp"));
  ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath("pipe.bmp")).constData(), 0600), 0);
  const struct {
    QString path;
    const char* message;
  } cases[] = {
      {dir.filePath("no/such/x.bmp"), "ﾌｧｲﾙ \"x.bmp\" に書き込めません (保存先のﾌｫﾙﾀﾞがありません)"},
      {dir.filePath("plan.bmp/x.bmp"),
       "ﾌｧｲﾙ \"x.bmp\" に書き込めません (ﾊﾟｽの途中にﾌｫﾙﾀﾞでないものがあります)"},
      {dir.filePath("taken.bmp"), "ﾌｧｲﾙ \"taken.bmp\" に書き込めません (同じ名前のﾌｫﾙﾀﾞがあります)"},
      // A pipe would block the save until something reads it.
      {dir.filePath("pipe.bmp"), "ﾌｧｲﾙ \"pipe.bmp\" に書き込めません (通常のﾌｧｲﾙではありません)"},
      {dir.filePath(QString(300, 'a') + ".bmp"), nullptr},
  };
  for (const auto& c : cases) {
    const std::string got = SaveMessage(c.path);
    if (c.message) {
      EXPECT_EQ(got, c.message);
    } else {
      EXPECT_NE(got.find("(ﾌｧｲﾙ名が長すぎます)"), std::string::npos) << got;
    }
  }
  EXPECT_EQ(ReadAll(dir.filePath("plan.bmp")), "old");
  EXPECT_TRUE(QFileInfo(dir.filePath("taken.bmp")).isDir());
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST(SaveErrors, ANewFileGetsTheUsualPermissionsAndAReplacedOneKeepsItsOwn) {
  QTemporaryDir dir;
  const QString fresh = dir.filePath("fresh.bmp");
  const mode_t mask = ::umask(022);
  ASSERT_TRUE(SavePictureFile(Filled(2, 2, 0), fresh));
  ::umask(mask);
  const auto mode = [](const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0u;
  };
  EXPECT_EQ(mode(fresh), 0644u);
  const QString kept = dir.filePath("kept.bmp");
  ASSERT_TRUE(WriteAll(kept, "old"));
  ASSERT_EQ(::chmod(QFile::encodeName(kept).constData(), 0640), 0);
  ASSERT_TRUE(SavePictureFile(Filled(2, 2, 0), kept));
  EXPECT_EQ(mode(kept), 0640u);
  // Through a link the file it points at is replaced; the link stays a link.
  const QString link = dir.filePath("link.bmp");
  ASSERT_TRUE(QFile::link(kept, link));
  ASSERT_TRUE(SavePictureFile(Filled(3, 3, 0), link));
  EXPECT_TRUE(QFileInfo(link).isSymLink());
  Picture back;
  LoadPictureFile(back, kept);
  EXPECT_EQ(back.Width(), 3);
}

TEST(SaveErrors, AMissingFileToOpenIsNamedAsSuch) {
  QTemporaryDir dir;
  Picture p;
  EXPECT_EQ(Message([&] { LoadPictureFile(p, dir.filePath("gone.bmp")); }),
            "ﾌｧｲﾙ \"gone.bmp\" を開けません (ﾌｧｲﾙがありません)");
  EXPECT_EQ(Message([&] { LoadPictureFile(p, dir.filePath("gone.ico")); }),
            "ﾌｧｲﾙ \"gone.ico\" を開けません (ﾌｧｲﾙがありません)");
}

// A folder prepared by save_errors.sh holding one file, old.bmp, with the bytes "old".
void SavingIntoPreparedFolderSays(const char* variable, const char* cause) {
  const char* place = std::getenv(variable);
  if (!place) GTEST_SKIP() << variable << " is not set (save_errors.sh sets it)";
  const QString path = QString::fromLocal8Bit(place) + "/old.bmp";
  ASSERT_EQ(ReadAll(path), "old");
  EXPECT_EQ(SaveMessage(path), std::string("ﾌｧｲﾙ \"old.bmp\" に書き込めません (") + cause + ")");
  ExpectUntouched(path, "old");
}

TEST(SaveErrors, FullDisk) {
  SavingIntoPreparedFolderSays("RANOVEH_FULL_DIR", "ﾃﾞｨｽｸの空き領域が足りません");
}
TEST(SaveErrors, ReadOnlyFileSystem) {
  SavingIntoPreparedFolderSays("RANOVEH_READONLY_DIR", "読み取り専用のﾌｧｲﾙｼｽﾃﾑです");
}
TEST(SaveErrors, NoPermission) {
  SavingIntoPreparedFolderSays("RANOVEH_DENIED_DIR", "書き込む権限がありません");
}

}  // namespace
}  // namespace rv::test
