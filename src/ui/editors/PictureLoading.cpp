/*
 * Loads and shapes pictures for the editors. A stored name is looked up as a resource first, then
 * as a file in the theme's writable folder; a picked file is read with its EXIF orientation
 * applied; squareThumbnail fills a square and crops the overflow evenly.
 */
#include "ui/editors/PictureLoading.h"

#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <cmath>

#include "scene/Files.h"
#include "scene/Resources.h"
#include "themes/framework/ThemeSettings.h"

namespace editors {

QImage squareThumbnail(const QImage &image, int size, int border) {
  QImage thumb(size, size, QImage::Format_ARGB32_Premultiplied);
  thumb.fill(Qt::transparent);
  if (image.isNull()) return thumb;
  const int inner = std::max(size - 2 * border, 1);
  // The larger ratio makes the shorter side fill the square. Example: 200×100, size 60, border 2:
  // inner 56, s = max(0.28, 0.56) = 0.56, scaled 112×56, cut from x 28.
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
  QString path = scene::resourcePath(name);
  if (path.isEmpty()) path = fileInFolder(currentThemeSettings().writableFolder, name);
  // No path, or a path that is not a regular file, gives a null image.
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

}  // namespace editors
