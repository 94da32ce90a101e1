#include "app/media_keys_form.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>

namespace ornix {

TMediaKeysForm::TMediaKeysForm(std::function<void(const MediaBindings&)> accepted, QWidget* parent)
    : QDialog(parent), accepted_(std::move(accepted)) {
  setObjectName("MediaKeysForm");
  setWindowTitle("Video Keys");
  auto* layout = new QFormLayout(this);
  const std::array<std::pair<const char*, const char*>, kMediaCommands> rows{
      {{"CmbRecord", "Record"}, {"CmbSnapshot", "Snapshot"}, {"CmbFullScreen", "Full Screen"}}};
  for (size_t c = 0; c < rows.size(); ++c) {
    lists_[c] = new QComboBox(this);
    lists_[c]->setObjectName(rows[c].first);
    for (const ListItem& item : MediaBindingItems()) lists_[c]->addItem(QString::fromStdString(item.text));
    layout->addRow(rows[c].second, lists_[c]);
  }
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  layout->addRow(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, [this] {
    MediaBindings chosen;
    for (size_t c = 0; c < lists_.size(); ++c)
      chosen.binding[c] = MediaBindingItems()[static_cast<size_t>(lists_[c]->currentIndex())].value;
    accepted_(chosen);
    accept();
  });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void TMediaKeysForm::Edit(const MediaBindings& current) {
  for (size_t c = 0; c < lists_.size(); ++c)
    lists_[c]->setCurrentIndex(std::max(0, MediaBindingItemFor(current.binding[c])));
  show();
  raise();
}

}  // namespace ornix
