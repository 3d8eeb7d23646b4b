/*
 * Builds the export dialog from the list of export targets, with one radio button and one
 * description line per target, a 60 fps switch, and an Export button. The stored ExportChoice
 * seeds the controls. Clicking a target or toggling the switch updates the choice, saves it right
 * away and emits choiceChanged. The rate switch also rewrites every description, because each
 * description depends on the frame rate and the quality setting.
 */
#include "ui/screens/ExportDialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "persistence/SettingsStore.h"

ExportDialog::ExportDialog(QWidget *parent) : QDialog(parent), choice_(ExportChoice::load()) {
  setWindowTitle("Export movie");
  setObjectName("export");

  auto *grid = new QGridLayout;
  grid->setHorizontalSpacing(16);
  targets_ = new QButtonGroup(this);
  targets_->setExclusive(true);
  const std::vector<ExportTarget> &all = exportTargets();
  // The button id is the target's index in exportTargets(), so targetChanged can map an idClicked
  // id straight back to a target.
  for (int i = 0; i < int(all.size()); ++i) {
    auto *button = new QRadioButton(all[size_t(i)].title, this);
    targets_->addButton(button, i);
    auto *description = new QLabel(this);
    description->setForegroundRole(QPalette::PlaceholderText);
    description->setBuddy(button);
    descriptions_ << description;
    grid->addWidget(button, i, 0);
    grid->addWidget(description, i, 1);
  }
  sixty_ = new QCheckBox("60 frames per second (smoother motion, twice the frames to draw)", this);

  auto *buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
  export_ = buttons->addButton("Export", QDialogButtonBox::AcceptRole);
  export_->setDefault(true);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // accept() hides the dialog before exportRequested is sent, so a receiver never sees the dialog
  // still open.
  connect(buttons, &QDialogButtonBox::accepted, this, [this] {
    accept();
    emit exportRequested(choice_);
  });

  auto *layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel("Where is the movie going?", this));
  layout->addLayout(grid);
  layout->addWidget(sixty_);
  layout->addStretch();
  layout->addWidget(buttons);

  // The remembered choice.
  const QString chosen = choice_.exportTarget().name();
  // If no target's name matches the stored one, no button starts checked. In the exclusive group,
  // the last match wins.
  for (int i = 0; i < int(all.size()); ++i)
    if (all[size_t(i)].name() == chosen) targets_->button(i)->setChecked(true);
  sixty_->setChecked(choice_.framesPerSecond == 60);
  refreshDescriptions();

  connect(targets_, &QButtonGroup::idClicked, this, &ExportDialog::targetChanged);
  connect(sixty_, &QCheckBox::toggled, this, &ExportDialog::rateChanged);
}

// The frame rate printed comes from the computed MovieSpec, not from the argument, so the line
// shows whatever movieSpecFor does with the override.
QString ExportDialog::describe(const ExportTarget &target, int framesPerSecond, int32_t quality) {
  TargetOverrides overrides;
  overrides.framesPerSecond = framesPerSecond;
  const MovieSpec spec = movieSpecFor(target, quality, overrides);
  return QString("%1 × %2 · %3 fps · %4")
      .arg(spec.width)
      .arg(spec.height)
      .arg(spec.framesPerSecond)
      .arg(movieFormatTitle(spec.format));
}

void ExportDialog::refreshDescriptions() {
  // Quality is read from the settings on every refresh, so it is never cached here.
  const int32_t quality = SettingsStore::getQualityValue();
  const std::vector<ExportTarget> &all = exportTargets();
  for (int i = 0; i < descriptions_.size() && i < int(all.size()); ++i)
    descriptions_[i]->setText(describe(all[size_t(i)], choice_.framesPerSecond, quality));
}

// The range guard drops ids that have no target, such as -1.
void ExportDialog::targetChanged(int index) {
  const std::vector<ExportTarget> &all = exportTargets();
  if (index < 0 || index >= int(all.size())) return;
  choice_.target = all[size_t(index)].name();
  choice_.save();
  emit choiceChanged(choice_);
}

void ExportDialog::rateChanged(bool sixty) {
  // The switch gives only two rates: checked means 60, unchecked means 30.
  choice_.framesPerSecond = sixty ? 60 : 30;
  choice_.save();
  refreshDescriptions();
  emit choiceChanged(choice_);
}
