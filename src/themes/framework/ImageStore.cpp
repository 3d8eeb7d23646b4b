#include "themes/framework/ImageStore.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <algorithm>
#include <cmath>
#include <deque>
#include <mutex>

#include "scene/Files.h"
#include "scene/ImageUtils.h"
#include "themes/framework/ThemeSettings.h"

namespace {

// A file in the writable folder the themes are given.
QString writableFile(const QString &name) {
  return fileInFolder(currentThemeSettings().writableFolder, name);
}

// Removes whatever is at path (a folder with its contents); errors are ignored.
void removeExisting(const QString &path) {
  const QFileInfo info(path);
  if (info.isDir() && !info.isSymLink())
    QDir(path).removeRecursively();
  else if (info.exists() || info.isSymLink())
    QFile::remove(path);
}

}  // namespace

namespace {
const QString kSquareSuffix = QStringLiteral(".quad");
const QString kBlurredPrefix = QStringLiteral("blr_");
}  // namespace

QString imageFileName(int paramIndex, int slot, bool quad) {
  QString name = slot < 0 ? QString::asprintf("image%i.png", paramIndex)
                          : QString::asprintf("image%i_%i.png", paramIndex, slot);
  return quad ? squareCopyName(name) : name;
}

QString squareCopyName(const QString &name) {
  return name + kSquareSuffix;
}

bool isStoredPictureOf(const QString &name, int paramIndex) {
  QString base = name;
  if (base.startsWith(kBlurredPrefix)) base.remove(0, kBlurredPrefix.size());
  if (base.endsWith(kSquareSuffix)) base.chop(kSquareSuffix.size());
  if (base == imageFileName(paramIndex, -1, false)) return true;
  // "image<P>_<slot>.png"
  const QString listPrefix = imageFileName(paramIndex, 0, false).chopped(QStringLiteral("0.png").size());
  if (!base.startsWith(listPrefix) || !base.endsWith(QStringLiteral(".png"))) return false;
  const QString slot = base.mid(listPrefix.size(), base.size() - listPrefix.size() - 4);
  return !slot.isEmpty() && std::all_of(slot.begin(), slot.end(), [](QChar c) { return c.isDigit(); });
}

ImageSaveGeometry imageSaveGeometry(Size picture, float r) {
  double w = picture.width, h = picture.height;
  ImageSaveGeometry g;
  if (!(w > 0) || !(h > 0)) return g;
  const float d = static_cast<float>(h / w);
  // A ratio of 0 would crop to nothing: it keeps the picture's ratio like a
  // negative one.
  if (!(r > 0)) {
    if (h != 1080) {
      w = std::round(w * 1080.0 / h);
      h = 1080;
    }
    r = d;
  }
  // Fit into 1920 x 1080, the factors narrowed to float.
  if (w > 1920) {
    h = h * static_cast<float>(1920.0 / w);
    w = 1920;
  }
  if (h > 1080) {
    w = w * static_cast<float>(1080.0 / h);
    h = 1080;
  }
  g.scaled = {w, h};
  double cw = w, ch = h;
  if (d > r) {
    ch = static_cast<double>(r) * w;
  } else if (d < r) {
    cw = h / static_cast<double>(r);
  }
  g.crop = Rect(w / 2 - cw / 2, h / 2 - ch / 2, cw, ch);
  g.quad = r == 1.0f;
  return g;
}

QString saveImageWithAR(const QImage &picture, float r, int paramIndex, int slot, QString *error) {
  auto fail = [&](const QString &why) {
    qWarning("Picture for parameter %d not stored: %s", paramIndex, qUtf8Printable(why));
    if (error) *error = why;
    return QString();
  };
  if (picture.isNull() || picture.width() <= 0 || picture.height() <= 0)
    return fail(QStringLiteral("the picture is empty"));
  const ImageSaveGeometry g = imageSaveGeometry(Size{double(picture.width()), double(picture.height())}, r);
  QImage img = picture;
  const int sw = static_cast<int>(std::lround(g.scaled.width));
  const int sh = static_cast<int>(std::lround(g.scaled.height));
  if (sw != img.width() || sh != img.height())
    img = scene::scaledHighQuality(img, Size{double(sw), double(sh)});
  const Rect full(0, 0, sw, sh);
  if (!(g.crop == full)) img = scene::cropped(img, g.crop);
  if (img.isNull()) return fail(QStringLiteral("the picture was cropped to nothing"));
  const QString name = imageFileName(paramIndex, slot, g.quad);
  const QString path = writableFile(name);
  if (path.isEmpty()) return fail(QStringLiteral("there is no folder to store it in"));
  QString why;
  if (!scene::writePngAtomically(img, path, -1, &why)) return fail(why);
  return name;
}

bool removeImageListSlot(ThemeParameter &parameter, int k, const std::function<void()> &afterMove) {
  if (!parameter.valueList || k < 0 || k >= static_cast<int>(parameter.valueList->size())) return false;
  auto &list = *parameter.valueList;
  list.erase(list.begin() + k);
  const bool quad = parameter.aspectRatio == 1.0f;
  const QString folder = currentThemeSettings().writableFolder;
  for (int i = k; i < static_cast<int>(list.size()); ++i) {
    const QString oldName = list[i].toString();
    const QString newName = imageFileName(parameter.index, i, quad);
    const QString oldPath = fileInFolder(folder, oldName);
    // Moving a file onto itself would delete it; a name without a file in the
    // writable folder (a default picture) still names its picture as it is.
    if (oldName != newName && !oldName.isEmpty() && !oldPath.isEmpty() && QFileInfo(oldPath).isFile()) {
      const QString newPath = fileInFolder(folder, newName);
      removeExisting(newPath);
      QFile::rename(oldPath, newPath);  // errors ignored, as with every picture move
      list[i] = Value::fromString(newName);
    }
    if (afterMove) afterMove();
  }
  return true;
}

QString cachedFilename(const QString &name) {
  return kBlurredPrefix + name;
}

QImage blurredImageWithImage(const QImage &picture, double radius) {
  if (picture.isNull() || !(radius > 1)) return picture;
  return scene::gaussianBlur(picture, radius);
}

namespace {
// Derived pictures that could not be written to the writable folder.
std::mutex g_memoryMutex;
QHash<QString, QImage> g_inMemory;

// Blurred copies as their files read back, kept from their writing (the
// newest first) so that a theme need not decode the PNG it has just encoded.
// Each is known by its file's path, size and time: a file replaced since
// (a project's copy put in its place) is read again.
struct WrittenCopy {
  QString path;
  qint64 bytes = 0;
  QDateTime modified;
  QImage picture;
};
std::deque<WrittenCopy> g_written;
// About eight full-HD copies; older ones are read from their files again.
constexpr qsizetype kWrittenCopiesBytes = qsizetype(64) << 20;

// The picture a PNG of `blurred` reads back as (scene::readBoundedPicture),
// when that is known without decoding: a blur is premultiplied ARGB, which
// PNG stores as straight RGBA and gives back as ARGB32 with those values.
// Null for anything else (the picture itself, when it was not blurred).
QImage asReadBack(const QImage &blurred) {
  if (blurred.format() != QImage::Format_ARGB32_Premultiplied) return QImage();
  const int w = blurred.width(), h = blurred.height();
  if (w > scene::kMaxPictureSide || h > scene::kMaxPictureSide || w > h * scene::kMaxPictureProportion ||
      h > w * scene::kMaxPictureProportion)
    return QImage();
  return blurred.convertToFormat(QImage::Format_ARGB32);
}

void keepWritten(const QString &path, const QImage &picture) {
  std::erase_if(g_written, [&](const WrittenCopy &c) { return c.path == path; });
  const QFileInfo info(path);
  if (picture.isNull() || !info.isFile()) return;
  g_written.push_front({path, info.size(), info.lastModified(), picture});
  qsizetype total = 0;
  for (auto it = g_written.begin(); it != g_written.end(); ++it) {
    total += it->picture.sizeInBytes();
    if (total > kWrittenCopiesBytes && it != g_written.begin()) {
      g_written.erase(it, g_written.end());
      break;
    }
  }
}
}  // namespace

QImage derivedPictureInMemory(const QString &name) {
  std::lock_guard lock(g_memoryMutex);
  return g_inMemory.value(name);
}

QImage writtenCopyInMemory(const QString &path) {
  std::lock_guard lock(g_memoryMutex);
  auto it =
      std::find_if(g_written.begin(), g_written.end(), [&](const WrittenCopy &c) { return c.path == path; });
  if (it == g_written.end()) return QImage();
  const QFileInfo info(path);
  if (info.isFile() && info.size() == it->bytes && info.lastModified() == it->modified) return it->picture;
  g_written.erase(it);
  return QImage();
}

bool writeBlurredCopy(const QImage &picture, double radius, const QString &name) {
  if (picture.isNull() || name.isEmpty()) return false;
  const QString cached = cachedFilename(name);
  const QString path = writableFile(cached);
  const QImage blurred = blurredImageWithImage(picture, radius);
  // The picture the file will read back as, when known: also what is
  // encoded, as PNG keeps straight alpha and the encoder would convert the
  // premultiplied blur row by row itself (the same values, the same file).
  const QImage readBack = asReadBack(blurred);
  const QImage &encoded = readBack.isNull() ? blurred : readBack;
  // A copy made again at every start: written with the quick encoder.
  const bool written = !path.isEmpty() && scene::writeQuickPngAtomically(encoded, path);
  // A folder that can't take the copy: it is kept in memory instead, so the
  // frames still show it, as its PNG would read back (the same pixels).
  QImage kept;
  if (!written) {
    kept = readBack;
    QByteArray png;
    QBuffer buffer(&png);
    if (kept.isNull() && buffer.open(QIODevice::WriteOnly) && blurred.save(&buffer, "PNG"))
      kept.loadFromData(png, "PNG");
    if (kept.isNull()) kept = blurred;
  }
  std::lock_guard lock(g_memoryMutex);
  if (written) {
    g_inMemory.remove(cached);
    keepWritten(path, readBack);
  } else {
    g_inMemory.insert(cached, kept);
  }
  return true;
}

int writeBlurredCopies(const ThemeParameter &parameter, double radius,
                       const std::function<QImage(const QString &)> &load) {
  if (!parameter.valueString || !load) return 0;
  QStringList names{*parameter.valueString};
  if (parameter.valueList)
    for (const Value &v : *parameter.valueList) names << v.toString();
  int written = 0;
  for (const QString &name : names) {
    if (name.isEmpty()) continue;
    if (writeBlurredCopy(load(name), radius, name)) ++written;
  }
  return written;
}
