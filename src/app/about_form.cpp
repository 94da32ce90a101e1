/*
 * Builds a dialog with a bold, enlarged title, the version and the user guide's address as a
 * clickable label. The label is a plain QLabel, so the dialog watches its events through an event
 * filter and opens the address when the mouse is released over it. UserGuideUrl picks the first
 * guide file that exists among three places and turns its path into a file URL. If none exists, it
 * returns the source-tree address anyway, so the dialog always has a link to show.
 */
#include "app/about_form.h"

#include <QDesktopServices>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QLabel>
#include <QUrl>
#include <QVBoxLayout>

namespace ornix {

TAboutForm::TAboutForm(const QString& guideUrl, QWidget* parent) : QDialog(parent, Qt::Tool) {
  setObjectName("AboutForm");
  setWindowTitle("About");
  setWindowFlag(Qt::WindowStaysOnTopHint);

  auto* Label1 = new QLabel("Ornix 2 PC Flight", this);
  Label1->setObjectName("Label1");
  QFont title = Label1->font();
  title.setBold(true);
  title.setPointSize(title.pointSize() + 4);
  Label1->setFont(title);
  auto* Label3 = new QLabel("v.", this);
  Label3->setObjectName("Label3");
  LVersion = new QLabel(this);
  LVersion->setObjectName("LVersion");
  LVersion->setText(ORNIX_VERSION_MAJOR_MINOR);
  SCLabel1 = new QLabel(guideUrl, this);
  SCLabel1->setObjectName("SCLabel1");
  SCLabel1->setCursor(Qt::PointingHandCursor);
  SCLabel1->setStyleSheet("color: blue; text-decoration: underline;");
  SCLabel1->setWordWrap(true);
  // The dialog filters the label's events; without this, releasing the mouse over the label would
  // do nothing.
  SCLabel1->installEventFilter(this);

  auto* version = new QHBoxLayout;
  version->addWidget(Label3);
  version->addWidget(LVersion);
  version->addStretch();
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Label1);
  layout->addLayout(version);
  layout->addWidget(SCLabel1);
}

bool TAboutForm::eventFilter(QObject* watched, QEvent* event) {
  // Any mouse button counts, and the event is still passed on below, so the label handles it as
  // usual.
  if (watched == SCLabel1 && event->type() == QEvent::MouseButtonRelease) GuideLinkClick();
  return QDialog::eventFilter(watched, event);
}

void TAboutForm::GuideLinkClick() {
  // The desktop opens the link with the user's browser; a failure is not reported.
  QDesktopServices::openUrl(QUrl(SCLabel1->text()));
}

QString UserGuideUrl(const QString& programFolder) {
  const QStringList candidates = {programFolder + "/../share/doc/ornix-flight/user-guide.html",
                                  programFolder + "/user-guide.html",
                                  QStringLiteral(ORNIX_SOURCE_DIR) + "/docs/user-guide.html"};
  // Installed documentation comes first, then a file beside the program, then the source tree;
  // cleanPath folds "/usr/bin/../share/doc/…" into "/usr/share/doc/…".
  for (const QString& path : candidates)
    if (QFileInfo::exists(path)) return QUrl::fromLocalFile(QDir::cleanPath(path)).toString();
  // Returned whether or not the file exists.
  return QUrl::fromLocalFile(QStringLiteral(ORNIX_SOURCE_DIR) + "/docs/user-guide.html").toString();
}

}  // namespace ornix
