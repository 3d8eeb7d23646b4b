/*
 * Builds the crop dialog around a CropView. The picture is first brought to at least 1080 pixels
 * high, and the slider and the view keep each other's zoom in step. OK and Cancel each pass their
 * result through finish, which calls the completion once, before the dialog closes and deletes
 * itself. framedPicture copies the view's crop rectangle out of the working picture, so the part
 * handed back is in the working picture's pixels, not the original's.
 */
#include "ui/editors/CropScreen.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>
#include <cmath>

#include "scene/ImageUtils.h"
#include "ui/widgets/OnScreen.h"

QImage CropScreen::workingPicture(const QImage &image) {
  // Null pictures and pictures already 1080 high or more pass through unchanged.
  if (image.isNull() || image.height() >= 1080) return image;
  // Keeps the aspect: 800 × 600 gets factor 1.8 and becomes 1440 × 1080.
  const double factor = 1080.0 / image.height();
  return scene::scaledHighQuality(image, Size{std::round(image.width() * factor), 1080.0});
}

CropScreen::CropScreen(const QImage &image, float aspectRatio, Completion completion, QWidget *parent)
    : QDialog(parent), completion_(std::move(completion)) {
  setWindowTitle(QStringLiteral("Frame the picture"));
  setWindowModality(Qt::WindowModal);
  setAttribute(Qt::WA_DeleteOnClose);

  auto *hint = new QLabel(
      QStringLiteral("Drag to move the picture in the frame; scroll or use the slider to zoom."), this);
  hint->setWordWrap(true);
  view_ = new CropView(workingPicture(image), aspectRatio, this);

  zoomSlider_ = new QSlider(Qt::Horizontal, this);
  // The slider works in percent, 100 to 2000 for zoom 1 to 20.
  zoomSlider_->setRange(100, int(CropView::kMaxZoom * 100));
  zoomSlider_->setSingleStep(10);
  zoomSlider_->setPageStep(100);
  zoomSlider_->setAccessibleName(QStringLiteral("Zoom"));
  zoomLabel_ = new QLabel(this);
  // Sized for the longest text, so the row does not shift as the zoom changes.
  zoomLabel_->setMinimumWidth(zoomLabel_->fontMetrics().horizontalAdvance(QStringLiteral("2000 %")));
  auto *zoomCaption = new QLabel(QStringLiteral("&Zoom"), this);
  zoomCaption->setBuddy(zoomSlider_);
  connect(zoomSlider_, &QSlider::valueChanged, this, [this](int v) { view_->setZoom(v / 100.0); });
  // Zoom from the wheel or keys comes back through showZoom. The first call fills the label before
  // any change.
  connect(view_, &CropView::zoomChanged, this, &CropScreen::showZoom);
  showZoom(view_->zoom());

  auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Use This Part"));
  connect(buttons, &QDialogButtonBox::accepted, this, &CropScreen::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &CropScreen::reject);

  auto *zoomRow = new QHBoxLayout;
  zoomRow->addWidget(zoomCaption);
  zoomRow->addWidget(zoomSlider_, 1);
  zoomRow->addWidget(zoomLabel_);
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(hint);
  layout->addWidget(view_, 1);
  layout->addLayout(zoomRow);
  layout->addWidget(buttons);

  // Most of the window it belongs to, all of it on the screen.
  const QWidget *owner = parent ? parent->window() : nullptr;
  // Four fifths of the owner window, but at least 640 × 480: a 1000 × 500 window gives 800 × 480.
  resize(owner ? QSize(std::max(640, owner->width() * 4 / 5), std::max(480, owner->height() * 4 / 5))
               : QSize(900, 700));
  widgets::placeOnScreen(this, owner);
  view_->setFocus();
}

void CropScreen::showZoom(double zoom) {
  // Blocked so that setting the slider does not call setZoom back with a value rounded to whole
  // percent, which would overwrite a fractional zoom from the wheel.
  const QSignalBlocker block(zoomSlider_);
  zoomSlider_->setValue(int(std::lround(zoom * 100)));
  zoomLabel_->setText(QStringLiteral("%1 %").arg(std::lround(zoom * 100)));
  zoomSlider_->setAccessibleDescription(zoomLabel_->text());
}

QImage CropScreen::framedPicture() const {
  const QRect part = view_->cropRect();
  // An empty crop gives a null image, the same answer as Cancel.
  return part.isEmpty() ? QImage() : view_->picture().copy(part);
}

void CropScreen::accept() {
  const QImage framed = framedPicture();
  // The picture is taken before QDialog::accept closes the dialog, which with WA_DeleteOnClose
  // leads to its deletion.
  finish(framed);
  QDialog::accept();
}

void CropScreen::reject() {
  finish(QImage());
  QDialog::reject();
}

void CropScreen::finish(const QImage &result) {
  // A second accept or reject calls the completion no more.
  if (finished_) return;
  finished_ = true;
  if (completion_) completion_(result);
}
