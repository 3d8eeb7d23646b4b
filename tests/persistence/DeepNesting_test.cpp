// Stored data nested far deeper than Quorrel writes is refused by every
// reader before it is parsed, instead of exhausting the stack.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <functional>

#include "parameters/ParameterCodec.h"
#include "parameters/PlistDepth.h"
#include "parameters/ThemeParameter.h"
#include "persistence/ProjectStore.h"
#include "persistence/PropertyListFile.h"
#include "persistence/StateFile.h"
#include "support/DeepPlist.h"
#include "support/TempDir.h"

namespace {

// True only when the file opened and every byte was written; WriteOnly truncates an existing file.
bool writeFile(const QString &path, const QByteArray &bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

TEST(PlistDepth, CountsLevelsOfBothFormsWithoutRecursing) {
  using plistdepth::kMaxPlistDepth;
  struct Case {
    const char *what;
    QByteArray data;
    bool within;
  };
  // The deepest accepted XML helper depth is kMaxPlistDepth − 1, while for binary it is
  // kMaxPlistDepth; one level more is refused. A binary list that refers to itself and a binary
  // list cut to 20 bytes are refused, and nesting inside an XML comment is not counted.
  const Case cases[] = {
      {"XML at the limit", qtest::deepXmlPlist(kMaxPlistDepth - 1), true},
      {"XML one past", qtest::deepXmlPlist(kMaxPlistDepth), false},
      {"XML 50 000 deep", qtest::deepXmlPlist(50000), false},
      {"binary at the limit", qtest::deepBinaryPlist(kMaxPlistDepth), true},
      {"binary one past", qtest::deepBinaryPlist(kMaxPlistDepth + 1), false},
      {"binary 200 000 deep", qtest::deepBinaryPlist(200000), false},
      {"binary that contains itself", qtest::deepBinaryPlist(3, true), false},
      {"binary cut short", qtest::deepBinaryPlist(4).left(20), false},
      {"XML with a deep comment", "<plist><!--" + qtest::deepXmlPlist(100) + "--><dict/></plist>", true},
  };
  for (const Case &c : cases)
    EXPECT_EQ(plistdepth::nestingWithin(c.data.constData(), size_t(c.data.size())), c.within) << c.what;
}

TEST(PlistDepth, SharedObjectsAreWalkedOnce) {
  // 60 levels where each level's array holds the next level twice: two to
  // the 60th paths, but 60 objects.
  constexpr uint32_t kLevels = 60;
  // Builds a binary property list by hand: the header, one object per level, an offset table and
  // the trailer.
  QByteArray out = "bplist00";
  std::vector<uint32_t> offsets;
  for (uint32_t i = 0; i < kLevels; ++i) {
    offsets.push_back(uint32_t(out.size()));
    if (i + 1 == kLevels) {
      // The deepest level is an empty array (0xA0).
      out += char(0xA0);
      continue;
    }
    // 0xA2 is an array of two; each of the two one-byte references names object i + 1.
    out += char(0xA2);
    for (int k = 0; k < 2; ++k)
      out += QByteArray::fromHex(QByteArray::number(i + 1, 16).rightJustified(2, '0'));
  }
  const uint32_t table = uint32_t(out.size());
  for (const uint32_t o : offsets) {
    // Two-byte big-endian offsets, matching the offset size the trailer declares.
    out += char(o >> 8);
    out += char(o & 0xFF);
  }
  // Trailer: six zero bytes, offset size 2, reference size 1, then the object count, top object 0
  // and the offset table's start, each as eight big-endian bytes.
  out += QByteArray(6, '\0');
  out += char(2);
  out += char(1);
  for (uint64_t v : {uint64_t(kLevels), uint64_t(0), uint64_t(table)})
    for (int i = 7; i >= 0; --i) out += char((v >> (8 * i)) & 0xFF);
  // The default limit refuses 60 levels while a limit of 60 accepts them, so depth is counted per
  // object rather than per path.
  EXPECT_FALSE(plistdepth::nestingWithin(out.constData(), size_t(out.size())));
  EXPECT_TRUE(plistdepth::nestingWithin(out.constData(), size_t(out.size()), int(kLevels)));
}

TEST(DeepNesting, EveryReaderOfStoredDataRefusesIt) {
  qtest::TempHome home;
  const QByteArray deepXml = qtest::deepXmlPlist(50000);
  const QByteArray deepBinary = qtest::deepBinaryPlist(200000);
  struct Case {
    const char *reader;
    QByteArray data;
    // Each reader gets both the file's path and its bytes; the parameter decoders use the bytes,
    // the others the path.
    std::function<bool(const QString &path, const QByteArray &data)> reads;
  };
  const Case cases[] = {
      {"a project's state.dict (XML)", deepXml,
       [&](const QString &path, const QByteArray &) { return plistfile::read(path).has_value(); }},
      {"a project's state.dict (binary)", deepBinary,
       [&](const QString &path, const QByteArray &) { return plistfile::read(path).has_value(); }},
      {"a state file (XML)", deepXml,
       [&](const QString &path, const QByteArray &) {
         StateFile state;
         QString error;
         return readStateFile(path, &state, &error);
       }},
      {"a state file (binary)", deepBinary,
       [&](const QString &path, const QByteArray &) {
         StateFile state;
         QString error;
         return readStateFile(path, &state, &error);
       }},
      {"a parameter's data", deepBinary,
       [&](const QString &, const QByteArray &data) {
         return deserializeParameter(*makeNumberParameter("n", 0, 0.5f, 0, 1), data);
       }},
      {"parameter array data", deepBinary,
       [&](const QString &, const QByteArray &data) {
         return deserializeParameterList({makeNumberParameter("n", 0, 0.5f, 0, 1)}, data);
       }},
  };
  for (const Case &c : cases) {
    // Every case overwrites the same state.dict before its read.
    const QString path = home.file("state.dict");
    ASSERT_TRUE(writeFile(path, c.data));
    EXPECT_FALSE(c.reads(path, c.data)) << c.reader;
  }

  // A project whose state is nested so deeply cannot be read, and says so.
  ASSERT_TRUE(QDir().mkpath(ProjectStore::getProjectPath("Deep")));
  // getProjectPath ends with a separator, so the file name is appended directly.
  ASSERT_TRUE(writeFile(ProjectStore::getProjectPath("Deep") + "state.dict", deepXml));
  QString error;
  EXPECT_FALSE(ProjectStore::readProject("Deep", &error));
  EXPECT_TRUE(error.contains("nested too deeply")) << error.toStdString();
}

}  // namespace
