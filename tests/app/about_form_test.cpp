#include "app/about_form.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <QUrl>

namespace ornix {
namespace {

TEST(AboutForm, ShowsTitleVersionAndALinkToTheShippedUserGuide) {
  const QString url = UserGuideUrl(QDir::currentPath());
  TAboutForm form(url, nullptr);
  EXPECT_EQ(form.windowTitle(), "About");
  EXPECT_EQ(form.findChild<QLabel*>("Label1")->text(), "Ornix 2 PC Flight");
  EXPECT_EQ(form.findChild<QLabel*>("LVersion")->text(), "3.1");
  EXPECT_EQ(form.findChild<QLabel*>("SCLabel1")->text(), url);
  EXPECT_TRUE(QFile::exists(QUrl(url).toLocalFile())) << url.toStdString();
}

}  // namespace
}  // namespace ornix
