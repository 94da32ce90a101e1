/*
 * Shows one list per media command, filled from MediaBindingItems, in MediaCommand's order. OK
 * turns each list's index back into a binding value and asks Refusal whether a flight binding uses
 * it. A refusal is shown in LRefused and the dialog stays open; otherwise accepted_ gets the
 * choice and the dialog closes. Edit loads the bindings in effect before showing the window.
 */
#include "app/media_keys_form.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>

namespace ornix {

TMediaKeysForm::TMediaKeysForm(std::function<void(const MediaBindings&)> accepted,
                               std::function<std::string(int32_t)> flightUse, QWidget* parent)
    : QDialog(parent), accepted_(std::move(accepted)), flightUse_(std::move(flightUse)) {
  setObjectName("MediaKeysForm");
  setWindowTitle("Video Keys");
  auto* layout = new QFormLayout(this);
  // In MediaCommand's order, so lists_[c] and binding[c] are the same command.
  const std::array<std::pair<const char*, const char*>, kMediaCommands> rows{
      {{"CmbRecord", "Record"}, {"CmbSnapshot", "Snapshot"}, {"CmbFullScreen", "Full Screen"}}};
  for (size_t c = 0; c < rows.size(); ++c) {
    lists_[c] = new QComboBox(this);
    lists_[c]->setObjectName(rows[c].first);
    for (const ListItem& item : MediaBindingItems()) lists_[c]->addItem(QString::fromStdString(item.text));
    layout->addRow(rows[c].second, lists_[c]);
  }
  LRefused = new QLabel(this);
  LRefused->setObjectName("LRefused");
  LRefused->setWordWrap(true);
  LRefused->hide();
  layout->addRow(LRefused);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  layout->addRow(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, [this] {
    MediaBindings chosen;
    for (size_t c = 0; c < lists_.size(); ++c)
      chosen.binding[c] = MediaBindingItems()[static_cast<size_t>(lists_[c]->currentIndex())].value;
    const QString refusal = Refusal(chosen);
    LRefused->setText(refusal);
    LRefused->setVisible(!refusal.isEmpty());
    if (!refusal.isEmpty()) return;
    accepted_(chosen);
    accept();
  });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// Stops at the first binding that flies something, so the message names only that one.
QString TMediaKeysForm::Refusal(const MediaBindings& chosen) const {
  for (int32_t binding : chosen.binding)
    if (const std::string use = flightUse_(binding); !use.empty())
      return QString::fromStdString(BindingName(binding) + " flies " + use +
                                    ": a flight key always flies, so the video commands take keys "
                                    "the Joystick window leaves free.");
  return {};
}

void TMediaKeysForm::Edit(const MediaBindings& current) {
  for (size_t c = 0; c < lists_.size(); ++c)
    lists_[c]->setCurrentIndex(std::max(0, MediaBindingItemFor(current.binding[c])));
  // Clears a refusal left from the last time the window was open.
  LRefused->hide();
  show();
  raise();
}

}  // namespace ornix
