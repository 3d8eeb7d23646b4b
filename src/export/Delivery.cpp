/*
 * Builds the Instagram hand-over link for a finished movie, asks xdg-mime whether a URL scheme has
 * a handler, and names, places and writes copies of the movie file. encodeToPercentEscapeString
 * feeds instagramHandOverUrl. copyFileName gives a name that uniquePathInFolder turns into a free
 * path, and copyMovie writes there through a QSaveFile. The functions share no state.
 */
#include "export/Delivery.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>

namespace delivery {

namespace {
// Tested on byte values against ASCII ranges, so every UTF-8 byte of 0x80 or above is escaped.
bool isUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}
}  // namespace

QString encodeToPercentEscapeString(const QString &text) {
  static const char hex[] = "0123456789ABCDEF";
  const QByteArray bytes = text.toUtf8();
  QByteArray out;
  // At worst every byte becomes three characters, so one reservation covers the whole loop.
  out.reserve(bytes.size() * 3);
  for (const char ch : bytes) {
    const auto c = static_cast<unsigned char>(ch);
    if (isUnreserved(c)) {
      out.append(ch);
    } else {
      out.append('%');
      // High nibble first, then low: a space (0x20) becomes "%20".
      out.append(hex[c >> 4]);
      out.append(hex[c & 15]);
    }
  }
  // The output is pure ASCII, so Latin-1 decoding keeps it exact.
  return QString::fromLatin1(out);
}

QString instagramHandOverUrl(const QString &assetUrl, const QString &caption) {
  return QStringLiteral("instagram://library?AssetPath=%1&InstagramCaption=%2")
      .arg(encodeToPercentEscapeString(assetUrl), encodeToPercentEscapeString(caption));
}

bool hasUrlSchemeHandler(const QString &scheme) {
  QProcess process;
  process.start(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"),
                                             QStringLiteral("x-scheme-handler/") + scheme});
  // A missing xdg-mime fails to start, which counts as no handler.
  if (!process.waitForStarted(2000)) return false;
  if (!process.waitForFinished(2000)) {
    // The process is killed and briefly waited for before QProcess is destroyed.
    process.kill();
    process.waitForFinished(500);
    return false;
  }
  if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) return false;
  // xdg-mime prints the handler's desktop file name, so blank output means none is registered.
  return !process.readAllStandardOutput().trimmed().isEmpty();
}

QString copyFileName(const QDateTime &when) {
  // The time is separated by dots rather than colons.
  return QStringLiteral("Quorrel %1.mp4").arg(when.toString(QStringLiteral("yyyy-MM-dd hh.mm.ss")));
}

QString uniquePathInFolder(const QString &folder, const QString &name) {
  QString base = folder;
  if (!base.endsWith('/')) base += '/';
  const QFileInfo info(name);
  // completeBaseName drops only the last suffix: "a.b.mp4" gives stem "a.b" and suffix ".mp4", and
  // a name without an extension gets no dot.
  const QString stem = info.completeBaseName();
  const QString suffix = info.suffix().isEmpty() ? QString() : "." + info.suffix();
  QString candidate = base + name;
  // Numbering starts at 2, so the candidates run "x.mp4", "x 2.mp4", "x 3.mp4" until one does not
  // exist.
  for (int n = 2; QFileInfo::exists(candidate); ++n)
    candidate = base + stem + QStringLiteral(" %1").arg(n) + suffix;
  return candidate;
}

bool copyMovie(const QString &source, const QString &target, QString *error) {
  // Records the reason only when the caller passed somewhere to put it.
  auto fail = [error](const QString &why) {
    if (error) *error = why;
    return false;
  };
  const QFileInfo from(source), to(target);
  if (!from.isFile()) return fail(QStringLiteral("The movie %1 does not exist.").arg(source));
  // Canonical paths catch a symlink or another spelling of the same file, and they are only
  // meaningful when the target exists.
  if (to.exists() && from.canonicalFilePath() == to.canonicalFilePath())
    return fail(QStringLiteral("The copy would replace the movie itself."));
  QFile in(source);
  if (!in.open(QIODevice::ReadOnly)) return fail(in.errorString());
  QSaveFile out(target);
  if (!out.open(QIODevice::WriteOnly)) return fail(out.errorString());
  // The buffer is 1 MiB and left uninitialized, because each read fills the bytes that are then
  // written.
  QByteArray buffer(1 << 20, Qt::Uninitialized);
  for (;;) {
    const qint64 n = in.read(buffer.data(), buffer.size());
    if (n < 0) {
      // Cancelling discards the temporary file, so the target is never touched.
      out.cancelWriting();
      return fail(in.errorString());
    }
    if (n == 0) break;
    if (out.write(buffer.constData(), n) != n) {
      const QString why = out.errorString();
      out.cancelWriting();
      return fail(why);
    }
  }
  // commit moves the finished temporary file over the target, and only then does the target
  // change.
  if (!out.commit()) return fail(out.errorString());
  return true;
}

}  // namespace delivery
