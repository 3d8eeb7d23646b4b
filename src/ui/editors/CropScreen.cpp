#include "ui/editors/CropScreen.h"

#include <QKeyEvent>
#include <QPainter>
#include <QWheelEvent>
#include <cmath>

#include "scene/ImageUtils.h"
#include "ui/editors/EditorStyle.h"

using namespace editors;

CropScreen::CropScreen(const QRect &frame, const QImage &image, float aspectRatio, Completion completion,
                       QWidget *parent)
    : QWidget(parent), completionHandler_(std::move(completion)), initialFrame_(frame) {
  QImage picture = image;
  if (!picture.isNull() && picture.height() < 1080) {
    const float factor = 1080.0f / static_cast<float>(picture.height());
    picture = scene::scaledHighQuality(picture, Size{std::round(picture.width() * factor), 1080.0});
  }
  origImage_ = picture;
  setGeometry(frame);
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::black);
  setPalette(pal);
  setFocusPolicy(Qt::StrongFocus);
  setAccessibleName(QStringLiteral("Crop picture"));
  setCursor(Qt::OpenHandCursor);

  const QSizeF screen(frame.width(), frame.height());
  imageFrame_ = QRectF(QPointF(0, 0), screen);
  coverView_ = new CropVeil(QRect(0, 0, frame.width(), frame.height()), this);
  coverView_->setSize(coverSize(screen, aspectRatio));

  const double d = origImage_.isNull() ? 1.0 : double(origImage_.height()) / origImage_.width();
  minZoom_ = aspectRatio > d ? aspectRatio / d : 1.0;
  zoom_ = minZoom_;

  const int Wv = frame.width(), Hv = frame.height();
  acceptButton_ = makeIconButton(this, QStringLiteral("apply_btn"), QStringLiteral("Use this part"));
  acceptButton_->setIconSize(QSize(100, 100));
  acceptButton_->setGeometry(Wv / 2 - 50, Hv - 136, 100, 100);
  connect(acceptButton_, &QPushButton::clicked, this, [this] { accept(); });
  cancelButton_ = makeIconButton(this, QStringLiteral("close_btn"), QStringLiteral("Cancel"));
  cancelButton_->setIconSize(QSize(30, 30));
  cancelButton_->setGeometry(Wv - 66, 36, 30, 30);
  connect(cancelButton_, &QPushButton::clicked, this, [this] { cancel(); });
  updateOrigImage();
}

QSizeF CropScreen::coverSize(QSizeF screen, float aspectRatio) {
  const double J = screen.width() * aspectRatio;
  const double K = J > screen.height() ? screen.height() / J : 1.0;
  return {screen.width() * K, J * K};
}

QRectF CropScreen::getImageRect(QSizeF bounds, QSizeF image) {
  if (image.width() <= 0 || image.height() <= 0) return {};
  const float s = std::min(float(bounds.width() / image.width()), float(bounds.height() / image.height()));
  const float w = float(image.width()) * s, h = float(image.height()) * s;
  return QRectF(std::round((float(bounds.width()) - w) / 2), std::round((float(bounds.height()) - h) / 2),
                std::round(w), std::round(h));
}

QRect CropScreen::cropRect(const QRectF &view, QSize picture, const QRectF &C) {
  const QRectF R = getImageRect(view.size(), QSizeF(picture));
  if (R.width() <= 0 || R.height() <= 0) return {};
  const float pw = float(picture.width()), ph = float(picture.height());
  const float x = float(C.left() - (R.x() + view.x())) / float(R.width()) * pw;
  const float y = float(C.top() - (R.y() + view.y())) / float(R.height()) * ph;
  const float w = float(C.width()) / float(R.width()) * (pw - 1);
  const float h = float(C.height()) / float(R.height()) * ph;
  return QRect(int(std::lround(x)), int(std::lround(y)), int(std::lround(w)), int(std::lround(h)));
}

void CropScreen::updateOrigImage() {
  const double Wv = initialFrame_.width(), Hv = initialFrame_.height(), z = zoom_;
  imageFrame_ = QRectF(Wv / 2 - Wv * z / 2 + offsx_, Hv / 2 - Hv * z / 2 + offsy_, Wv * z, Hv * z);
  const QRectF C = coverView_->getCoverRect();
  const QRectF inner = getImageRect(imageFrame_.size(), QSizeF(origImage_.size()));
  const QRectF R = inner.translated(imageFrame_.topLeft());
  if (!R.contains(C)) {
    double left = std::min(C.left(), R.left());
    if (left + R.width() < C.right()) left = C.right() - R.width();
    double top = std::min(C.top(), R.top());
    if (top + R.height() < C.bottom()) top = C.bottom() - R.height();
    const QPointF origin(left - inner.x(), top - inner.y());
    offsx_ = origin.x() - (Wv / 2 - Wv * z / 2);
    offsy_ = origin.y() - (Hv / 2 - Hv * z / 2);
    imageFrame_.moveTopLeft(origin);
  }
  update();
}

void CropScreen::zoomBy(double delta) {
  zoom_ = std::clamp(zoom_ + delta, minZoom_, std::max(20.0, minZoom_));
  updateOrigImage();
}

void CropScreen::panBy(double dx, double dy) {
  offsx_ += dx;
  offsy_ += dy;
  updateOrigImage();
}

void CropScreen::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.fillRect(rect(), Qt::black);
  if (origImage_.isNull()) return;
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  const QRectF inner = getImageRect(imageFrame_.size(), QSizeF(origImage_.size()));
  p.drawImage(inner.translated(imageFrame_.topLeft()), origImage_);
}

void CropScreen::wheelEvent(QWheelEvent *event) {
  zoomBy(event->angleDelta().y() / 120.0 * 0.1);
  event->accept();
}

void CropScreen::mousePressEvent(QMouseEvent *event) {
  lastDrag_ = event->position();
  setCursor(Qt::ClosedHandCursor);
}

void CropScreen::mouseMoveEvent(QMouseEvent *event) {
  if (!(event->buttons() & Qt::LeftButton)) return;
  const QPointF d = event->position() - lastDrag_;
  lastDrag_ = event->position();
  panBy(d.x(), d.y());
}

void CropScreen::keyPressEvent(QKeyEvent *event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      accept();
      return;
    case Qt::Key_Escape:
      cancel();
      return;
    case Qt::Key_Plus:
    case Qt::Key_Equal:
      zoomBy(0.1);
      return;
    case Qt::Key_Minus:
      zoomBy(-0.1);
      return;
    default:
      QWidget::keyPressEvent(event);
  }
}

void CropScreen::accept() {
  if (origImage_.isNull()) return cancel();
  const QRect crop = cropRect(imageFrame_, origImage_.size(), coverView_->getCoverRect()) & origImage_.rect();
  finish(crop.isEmpty() ? QImage() : origImage_.copy(crop));
}

void CropScreen::cancel() {
  finish(QImage());
}

void CropScreen::finish(const QImage &result) {
  if (finished_) return;
  finished_ = true;
  hide();
  if (completionHandler_) completionHandler_(result);
  deleteLater();
}
