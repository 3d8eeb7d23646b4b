/*
 * Stores pictures chosen for image parameters as PNG files in the writable folder and reads them
 * back. planImageSave works out from a picture's size how to fit it within 1920 x 1080 and crop
 * its centre to the wanted height-to-width ratio. saveImageWithAR applies that plan and writes the
 * file under a name built from the parameter index and slot. After a list entry is removed,
 * renumberStoredImages renames the later files so that names keep matching slots.
 */
#include "ui/editors/ImageSaving.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <cmath>

#include "persistence/WritableFolder.h"
#include "scene/ImageUtils.h"
#include "scene/Resources.h"

namespace editors {

ImageSavePlan planImageSave(int width, int height, float aspect) {
  ImageSavePlan plan;
  float w = static_cast<float>(width), h = static_cast<float>(height);
  // d and aspect are both height over width.
  const float d = h / w;
  bool scale = false;
  // A negative aspect keeps the picture's own ratio and scales it to 1080 high: 800 x 600 becomes
  // 1440 x 1080.
  if (aspect < 0) {
    aspect = d;
    if (h != 1080.0f) {
      w = w * 1080.0f / h;
      h = 1080.0f;
      scale = true;
    }
  }
  // Width is bounded first, then height. For 4000 x 1000 with aspect 1, this gives 1920 x 480; d =
  // 0.25 is below 1, so the crop is 480 x 480 at x 720, y 0.
  if (w > 1920.0f) {
    h = h * (1920.0f / w);
    w = 1920.0f;
    scale = true;
  }
  if (h > 1080.0f) {
    w = w * (1080.0f / h);
    h = 1080.0f;
    scale = true;
  }
  plan.scaled = scale;
  plan.scaledSize = scale ? QSize(static_cast<int>(std::lround(w)), static_cast<int>(std::lround(h)))
                          : QSize(width, height);
  const double W = plan.scaledSize.width(), H = plan.scaledSize.height();
  double cw = W, ch = H;
  // A picture taller than wanted loses height, and a wider one loses width; the crop is centred
  // either way.
  if (d > aspect) {
    ch = aspect * W;
  } else if (d < aspect) {
    cw = H / aspect;
  }
  plan.cropped = d != aspect;
  // The minimum keeps rounding from making the crop larger than the scaled picture.
  const int iw = std::min(static_cast<int>(std::lround(cw)), plan.scaledSize.width());
  const int ih = std::min(static_cast<int>(std::lround(ch)), plan.scaledSize.height());
  plan.crop =
      QRect(static_cast<int>(std::lround((W - iw) / 2)), static_cast<int>(std::lround((H - ih) / 2)), iw, ih);
  plan.aspect = aspect;
  // Only an aspect of exactly 1 counts as square, which adds ".quad" to the stored name.
  plan.square = aspect == 1.0f;
  return plan;
}

QString storedImageName(int parameterIndex, int slot, bool square) {
  // A single value (slot < 0) of parameter 3 is "image3.png"; slot 2 is "image3_2.png".
  QString name = slot < 0 ? QStringLiteral("image%1.png").arg(parameterIndex)
                          : QStringLiteral("image%1_%2.png").arg(parameterIndex).arg(slot);
  if (square) name += QStringLiteral(".quad");
  return name;
}

QString saveImageWithAR(const QImage &image, float aspect, int parameterIndex, int slot, QString *error) {
  if (image.isNull() || image.width() <= 0 || image.height() <= 0) {
    if (error) *error = QStringLiteral("The picture is empty");
    return {};
  }
  const ImageSavePlan plan = planImageSave(image.width(), image.height(), aspect);
  QImage out = image;
  // The crop rectangle is in scaled coordinates, so scaling must come before cropping.
  if (plan.scaled)
    out = scene::scaledHighQuality(out,
                                   Size{double(plan.scaledSize.width()), double(plan.scaledSize.height())});
  if (plan.cropped) {
    out = out.copy(plan.crop);
  }
  const QString name = storedImageName(parameterIndex, slot, plan.square);
  const QString path = WritableFolder::getWritablePath() + name;
  // When writing fails, no name is returned and error says which path failed.
  if (!scene::writePngAtomically(out, path)) {
    if (error) *error = QStringLiteral("Could not write %1").arg(path);
    return {};
  }
  return name;
}

QImage squareThumbnail(const QImage &image, int size, int border) {
  QImage thumb(size, size, QImage::Format_ARGB32_Premultiplied);
  thumb.fill(Qt::transparent);
  if (image.isNull()) return thumb;
  // The inner square is at least 1, even when the borders are as wide as the thumbnail.
  const int inner = std::max(size - 2 * border, 1);
  // The larger factor makes the picture cover the inner square, and the overflow is cut from its
  // centre. Traced: 200 x 100 into 60 gives s 0.6, 120 x 60, and the source column starts at x 30.
  const double s = std::max(double(inner) / image.width(), double(inner) / image.height());
  const QSize scaledSize(std::max(1, int(std::ceil(image.width() * s))),
                         std::max(1, int(std::ceil(image.height() * s))));
  const QImage scaled = image.scaled(scaledSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  const QRect centre((scaled.width() - inner) / 2, (scaled.height() - inner) / 2, inner, inner);
  QPainter p(&thumb);
  p.drawImage(QRect(border, border, inner, inner), scaled, centre);
  return thumb;
}

QImage loadValueImage(const QString &name) {
  if (name.isEmpty()) return {};
  // The resources are searched first, then the writable folder.
  QString path = scene::resourcePath(name);
  if (path.isEmpty()) path = WritableFolder::getPathToFileInWritablePath(name);
  if (path.isEmpty() || !QFileInfo(path).isFile()) return {};
  QImageReader reader(path);
  reader.setAutoTransform(true);
  return reader.read();
}

QImage readPickedPicture(const QString &path, QString *error) {
  QImageReader reader(path);
  reader.setAutoTransform(true);  // EXIF orientation
  QImage image = reader.read();
  if (image.isNull() || image.width() <= 0 || image.height() <= 0) {
    if (error) *error = reader.errorString();
    return {};
  }
  return image;
}

void renumberStoredImages(std::vector<Value> &valueList, int removed, int parameterIndex, bool square) {
  // Entries before the removed one keep their slots. Removing slot 1 of parameter 5 moves the
  // entry named "image5_2.png" to index 1, and it is renamed "image5_1.png".
  for (int i = std::max(removed, 0); i < static_cast<int>(valueList.size()); ++i) {
    const QString current = valueList[i].toString();
    const QString wanted = storedImageName(parameterIndex, i, square);
    if (current == wanted) continue;
    const QString from = WritableFolder::getPathToFileInWritablePath(current);
    // Entries with no name or no file behind them are left as they are.
    if (current.isEmpty() || from.isEmpty() || !QFileInfo(from).isFile()) continue;
    const QString to = WritableFolder::getWritablePath() + wanted;
    // QFile::rename does not replace an existing file, so the target is removed first.
    QFile::remove(to);
    QFile::rename(from, to);
    valueList[i] = Value::fromString(wanted);
  }
}

}  // namespace editors
