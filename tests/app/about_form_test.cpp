/*
 * Checks the fixed texts of the About window and the user guide link it is handed. Also checks
 * that UserGuideUrl, given an installed program's bin directory, finds the guide under the same
 * prefix.
 */
#include "app/about_form.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTemporaryDir>
#include <QUrl>

namespace ornix {
namespace {

TEST(AboutForm, ShowsTitleVersionAndALinkToTheShippedUserGuide) {
  const QString url = UserGuideUrl(QDir::currentPath());
  TAboutForm form(url, nullptr);
  EXPECT_EQ(form.windowTitle(), "About");
  EXPECT_EQ(form.findChild<QLabel*>("Label1")->text(), "Ornix 2 PC Flight");
  EXPECT_EQ(form.findChild<QLabel*>("LVersion")->text(), ORNIX_VERSION_MAJOR_MINOR)
      << "the project's version";
  EXPECT_EQ(form.findChild<QLabel*>("SCLabel1")->text(), url);
  // The link must resolve to a file on disk, so this test depends on the directory it is run from.
  EXPECT_TRUE(QFile::exists(QUrl(url).toLocalFile())) << url.toStdString();
}

TEST(AboutForm, AnInstalledProgramFindsTheGuideInItsPrefix) {
  QTemporaryDir prefix;
  ASSERT_TRUE(QDir(prefix.path()).mkpath("bin"));
  ASSERT_TRUE(QDir(prefix.path()).mkpath("share/doc/ornix-flight"));
  QFile guide(prefix.path() + "/share/doc/ornix-flight/user-guide.html");
  ASSERT_TRUE(guide.open(QIODevice::WriteOnly));
  guide.close();
  // The prefix is built by hand as bin plus share/doc with an empty guide file. The URL derived
  // from the bin directory must name that file's absolute path.
  EXPECT_EQ(QUrl(UserGuideUrl(prefix.path() + "/bin")).toLocalFile(), QFileInfo(guide).absoluteFilePath());
}

}  // namespace
}  // namespace ornix
