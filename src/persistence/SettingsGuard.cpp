#include "persistence/SettingsGuard.h"

#include <QFile>
#include <QList>
#include <QSaveFile>
#include <QtDebug>
#include <cctype>
#include <cerrno>
#include <mutex>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace settingsguard {

namespace {

// The variant types a stored value may use, as QSettings writes them (the
// type numbers of its Qt 4 stream form).
enum VariantType : quint32 {
  kInvalid = 0,
  kBool = 1,
  kInt = 2,
  kUInt = 3,
  kLongLong = 4,
  kULongLong = 5,
  kDouble = 6,
  kMap = 8,
  kList = 9,
  kString = 10,
  kStringList = 11,
  kByteArray = 12,
  kHash = 28,
  kFloat = 135,
};

class Reader {
 public:
  explicit Reader(const QByteArray &bytes) : p_(bytes.constData()), size_(bytes.size()) {}

  bool u32(quint32 *v) {
    if (size_ - at_ < 4) return false;
    const auto *b = reinterpret_cast<const unsigned char *>(p_ + at_);
    *v = (quint32(b[0]) << 24) | (quint32(b[1]) << 16) | (quint32(b[2]) << 8) | quint32(b[3]);
    at_ += 4;
    return true;
  }
  bool skip(qint64 n) {
    if (n < 0 || size_ - at_ < n) return false;
    at_ += n;
    return true;
  }
  // A QString or QByteArray: its length (all ones for a null one), then its bytes.
  bool skipBlob() {
    quint32 length = 0;
    if (!u32(&length)) return false;
    return length == 0xFFFFFFFFu || skip(length);
  }

 private:
  const char *p_;
  qint64 size_;
  qint64 at_ = 0;
};

// The keys Quorrel keeps and how large their text may grow.
qint64 knownLimit(const QString &key) {
  if (key == "state") return 64LL << 20;
  if (key == "projects") return 4LL << 20;
  if (key == "currentProjectTitle") return 64LL << 10;
  static const QStringList small = {"fadeFlag", "fadeColour",          "fadeTime",      "transitionFactor",
                                    "zoomFlag", "transitionCurveType", "outputQuality", "maxSongSeconds"};
  if (small.contains(key)) return 4LL << 10;
  return -1;
}

// C's one-letter escapes and the control characters they stand for.
constexpr QLatin1StringView kControlLetters("abfnrtv");
constexpr char16_t kControlCodes[] = {7, 8, 12, 10, 13, 9, 11};

// The strings of one value as QSettings' INI reader sees them: quotes
// removed, escapes resolved, split at commas outside quotes, up to a
// comment.
QStringList unescapedParts(const QByteArray &raw) {
  const QString text = QString::fromUtf8(raw);
  QStringList parts;
  QString current;
  bool quoted = false;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar ch = text[i];
    if (ch == '"') {
      quoted = !quoted;
    } else if (ch == '\\' && i + 1 < text.size()) {
      const QChar e = text[++i];
      if (const qsizetype control = kControlLetters.indexOf(e); control >= 0) {
        current += QChar(kControlCodes[control]);
      } else if (e == 'x') {
        uint v = 0;
        while (i + 1 < text.size() && isxdigit(text[i + 1].unicode()) && text[i + 1].unicode() < 128)
          v = (v << 4 | uint(QString(text[++i]).toUInt(nullptr, 16))) & 0xFFFF;
        current += QChar(char16_t(v));
      } else if (e >= '0' && e <= '7') {
        uint v = uint(e.unicode() - '0');
        while (i + 1 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '7')
          v = (v << 3 | uint(text[++i].unicode() - '0')) & 0xFFFF;
        current += QChar(char16_t(v));
      } else {
        current += e;
      }
    } else if (!quoted && ch == ',') {
      parts << current.trimmed();
      current.clear();
    } else if (!quoted && ch == ';') {
      break;
    } else {
      current += ch;
    }
  }
  parts << current.trimmed();
  return parts;
}

struct Verified {
  QString path;
  dev_t device = 0;
  ino_t inode = 0;
  qint64 size = -1;
  qint64 modifiedNs = -1;
};
std::mutex g_mutex;
Verified g_verified;

}  // namespace

qint64 maxValueBytes(const QString &key) {
  const qint64 known = knownLimit(key);
  return known >= 0 ? known : 1LL << 20;
}

bool variantIsSafe(const QByteArray &bytes, int maxDepth) {
  Reader in(bytes);
  struct Level {
    bool map;
    quint32 remaining;
  };
  std::vector<Level> levels;
  // Reads one variant; a list or dictionary opens a level for its items.
  auto variant = [&]() -> bool {
    // The type, then the value (streams of this age carry no null flag).
    quint32 type = 0;
    if (!in.u32(&type)) return false;
    switch (type) {
      case kInvalid:
        return in.skipBlob();  // followed by an empty string
      case kBool:
        return in.skip(1);
      case kInt:
      case kUInt:
      case kFloat:
        return in.skip(4);
      case kLongLong:
      case kULongLong:
      case kDouble:
        return in.skip(8);
      case kString:
      case kByteArray:
        return in.skipBlob();
      case kStringList: {
        quint32 n = 0;
        if (!in.u32(&n)) return false;
        for (quint32 k = 0; k < n; ++k)
          if (!in.skipBlob()) return false;
        return true;
      }
      case kMap:
      case kHash:
      case kList: {
        quint32 n = 0;
        if (!in.u32(&n) || int(levels.size()) + 1 >= maxDepth) return false;
        levels.push_back({type != kList, n});
        return true;
      }
      default:
        return false;
    }
  };
  if (!variant()) return false;
  while (!levels.empty()) {
    Level &level = levels.back();
    if (level.remaining == 0) {
      levels.pop_back();
      continue;
    }
    --level.remaining;
    if (level.map && !in.skipBlob()) return false;
    if (!variant()) return false;
  }
  return true;
}

bool valueIsSafe(const QString &key, const QByteArray &rawValue) {
  if (rawValue.size() > maxValueBytes(key)) return false;
  if (!rawValue.contains("@Variant(")) return true;
  for (const QString &part : unescapedParts(rawValue)) {
    if (!part.startsWith("@Variant(")) continue;
    // QSettings never writes a variant without its closing bracket on the
    // line; such a part is a quoted value running on over the line end,
    // which Qt reads as a variant this check cannot see whole.
    if (!part.endsWith(')')) return false;
    const QString inner = part.mid(9, part.size() - 10);
    if (!variantIsSafe(inner.toLatin1())) return false;
  }
  return true;
}

bool makeSafe(const QString &path, QStringList *dropped) {
  const QByteArray encoded = QFile::encodeName(path);
  // Never blocks on a FIFO and never follows what is not a plain file.
  const int fd = ::open(encoded.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxFileBytes) {
    ::close(fd);
    qWarning("The settings file %s is not a plain file of a usable size; it is not read",
             encoded.constData());
    return false;
  }
  const qint64 modifiedNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  {
    std::lock_guard lock(g_mutex);
    if (g_verified.path == path && g_verified.device == st.st_dev && g_verified.inode == st.st_ino &&
        g_verified.size == st.st_size && g_verified.modifiedNs == modifiedNs) {
      ::close(fd);
      return true;
    }
  }
  QFile file;
  if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    return false;
  }
  const QByteArray content = file.readAll();
  file.close();

  // Lines, a backslash at the end continuing one onto the next.
  QList<QByteArray> kept;
  QStringList removed;
  QString section = "General";
  qsizetype at = 0;
  while (at < content.size()) {
    qsizetype end = at;
    while (true) {
      end = content.indexOf('\n', end);
      if (end < 0) {
        end = content.size();
        break;
      }
      qsizetype slashes = 0;
      for (qsizetype k = end - 1; k >= at && (content[k] == '\\' || content[k] == '\r'); --k)
        if (content[k] == '\\') ++slashes;
      if (slashes % 2 == 0) break;
      ++end;
    }
    const QByteArray line = content.mid(at, end - at + (end < content.size() ? 1 : 0));
    at = end + 1;
    const QByteArray trimmed = line.trimmed();
    if (trimmed.startsWith('[')) {
      section = QString::fromUtf8(trimmed.mid(1, trimmed.indexOf(']') - 1));
      kept << line;
      continue;
    }
    const qsizetype equals = line.indexOf('=');
    if (equals < 0) {
      kept << line;
      continue;
    }
    QString key = QString::fromUtf8(QByteArray::fromPercentEncoding(line.left(equals).trimmed()));
    if (section.compare("General", Qt::CaseInsensitive) != 0) key = section + "/" + key;
    if (valueIsSafe(key, line.mid(equals + 1).trimmed())) {
      kept << line;
    } else {
      removed << key;
    }
  }

  if (!removed.isEmpty()) {
    qWarning("The settings file %s held unusable values for %s; they were removed", encoded.constData(),
             qPrintable(removed.join(", ")));
    if (dropped) *dropped = removed;
    QSaveFile repaired(path);
    if (!repaired.open(QIODevice::WriteOnly)) return false;
    for (const QByteArray &line : kept) repaired.write(line);
    if (!repaired.commit()) return false;
    if (::stat(encoded.constData(), &st) != 0) return false;
  }
  std::lock_guard lock(g_mutex);
  g_verified = {path, st.st_dev, st.st_ino, qint64(st.st_size),
                qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
  return true;
}

}  // namespace settingsguard
