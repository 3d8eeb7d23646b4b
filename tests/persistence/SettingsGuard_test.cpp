// A settings file with values no reader should parse: they are taken out
// before QSettings sees the file, and everything else in it stays.
#include "persistence/SettingsGuard.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRandomGenerator>
#include <QSettings>

#include <sys/stat.h>

#include "persistence/SettingsStore.h"
#include "persistence/WorkingState.h"
#include "support/TempDir.h"

namespace {

// A variant as QSettings streams it: `depth` lists, each holding the next,
// around one integer.
QByteArray nestedListVariant(int depth) {
  QByteArray out;
  const QByteArray list("\0\0\0\x09\0\0\0\x01", 8);
  out.reserve(depth * 8 + 8);
  for (int i = 0; i < depth; ++i) out += list;
  out += QByteArray("\0\0\0\x02\0\0\0\x07", 8);
  return out;
}

// The INI text of a variant's bytes: every byte as a hex escape.
QByteArray iniVariant(const QByteArray &bytes) {
  QByteArray out = "\"@Variant(";
  out.reserve(bytes.size() * 4 + 16);
  for (const char c : bytes) out += "\\x" + QByteArray::number(uchar(c), 16);
  return out + ")\"";
}

// The same with the control bytes that have a letter escape (\a \b \t \n \v
// \f \r) written that way, as a file edited by hand or by another tool may.
QByteArray iniVariantWithLetters(const QByteArray &bytes) {
  static const char kLetters[] = "abtnvfr";  // bytes 7 to 13
  QByteArray out = "\"@Variant(";
  for (const char c : bytes) {
    if (c >= 7 && c <= 13)
      out += QByteArray("\\") + kLetters[c - 7];
    else
      out += "\\x" + QByteArray::number(uchar(c), 16);
  }
  return out + ")\"";
}

bool writeFile(const QString &path, const QByteArray &bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

TEST(SettingsGuard, DeepOrOversizedValuesAreTakenOutAndTheRestStays) {
  struct Case {
    const char *what;
    QByteArray key;
    QByteArray value;
  };
  const Case cases[] = {
      {"100 000 lists deep in a setting", "fadeTime", iniVariant(nestedListVariant(100000))},
      {"100 000 lists deep in the working state", "state", iniVariant(nestedListVariant(100000))},
      {"100 000 lists deep in a key Quorrel does not use", "somethingElse",
       iniVariant(nestedListVariant(100000))},
      {"a list of deep variants", "projects",
       iniVariant(nestedListVariant(50000)) + ", " + iniVariant(nestedListVariant(50000))},
      {"a variant of an unknown type", "state", iniVariant(QByteArray("\0\0\0\x40\0\0\0\0", 8))},
      {"a setting far larger than its kind", "fadeFlag", QByteArray(64 * 1024, '1')},
  };
  for (const Case &c : cases) {
    qtest::TempHome home;
    ASSERT_TRUE(
        writeFile(SettingsStore::getSettingsFilePath(),
                  "[General]\noutputQuality=2\n" + c.key + "=" + c.value + "\ncurrentProjectTitle=Kept\n"));
    // Every read and write of the settings works (before, the first one
    // crashed).
    EXPECT_EQ(SettingsStore::getQualityValue(), 2) << c.what;
    EXPECT_EQ(SettingsStore::getStoredValue("currentProjectTitle").toString(), "Kept") << c.what;
    EXPECT_FALSE(SettingsStore::getStoredValue(QString::fromLatin1(c.key)).isValid()) << c.what;
    EXPECT_TRUE(SettingsStore::setStoredValue("zoomFlag", false)) << c.what;
    EXPECT_FALSE(SettingsStore::getDefaultZoomFlag()) << c.what;
    EXPECT_EQ(SettingsStore::getQualityValue(), 2) << c.what;
  }
}

// A quoted variant that runs on over the line end: Qt joins the lines and
// reads a picture type whose size field asks for gigabytes (found by the
// settings fuzzer).
TEST(SettingsGuard, AVariantRunningOverTheLineEndIsTakenOut) {
  qtest::TempHome home;
  const QByteArray file = QByteArray::fromBase64(
      "W0dlbmXyLWFsXQpmYWRlRmxhZz10cnVlCmZhZGVDbz1sb3VyPTAuMf///+8uMyAxCm91dHB1dFF1YWxpdHk9Mgpw"
      "EW9qZWN0cz1BLCAiYiwgYyIKY2plY3RUaXRsZT1BCnN0YXRlPSJAVmFyaWFudChcMFwwXDBHZW5lcmFsXQpmYWRl"
      "RmxhZz10cnVlCmZhZGVDf2xvdXLDz9HO38/RKSIK");
  ASSERT_TRUE(writeFile(SettingsStore::getSettingsFilePath(), file));
  QStringList dropped;
  ASSERT_TRUE(settingsguard::makeSafe(SettingsStore::getSettingsFilePath(), &dropped));
  // The file's one section has a mangled name, so the key carries it.
  ASSERT_EQ(dropped.size(), 1);
  EXPECT_TRUE(dropped.front().endsWith("/state")) << dropped.front().toStdString();
  EXPECT_FALSE(SettingsStore::getStoredValue("state").isValid());
  EXPECT_TRUE(SettingsStore::setStoredValue("zoomFlag", false));
  EXPECT_FALSE(SettingsStore::getDefaultZoomFlag());
}

TEST(SettingsGuard, ValuesQuorrelWritesPassUnchanged) {
  qtest::TempHome home;
  // Parameter data holds every byte value; names may hold commas and quotes.
  QByteArray parameters(4096, '\0');
  for (char &c : parameters) c = char(QRandomGenerator::global()->bounded(256));
  parameters += QByteArray("\\\"@Variant(,;=\0\x09", 16);
  ASSERT_TRUE(WorkingState::saveState(7, parameters));
  SettingsStore::setStoredValue("projects", QStringList{"a, \"b\"", "@Variant(x)", "ü;="});
  SettingsStore::setFadeColour(Colour{0.1f, 0.2f, 0.3f, 1});
  QVariantMap nested{{"x", QVariantList{1, 2.5, QVariantMap{{"y", QStringList{"z"}}}}}};
  SettingsStore::setStoredValue("nested", nested);

  QStringList dropped;
  ASSERT_TRUE(settingsguard::makeSafe(SettingsStore::getSettingsFilePath(), &dropped));
  EXPECT_TRUE(dropped.isEmpty()) << dropped.join(",").toStdString();
  QSettings store(SettingsStore::getSettingsFilePath(), QSettings::IniFormat);
  EXPECT_EQ(store.value("state").toMap().value("parameters").toByteArray(), parameters);
  EXPECT_EQ(store.value("projects").toStringList(), (QStringList{"a, \"b\"", "@Variant(x)", "ü;="}));
  EXPECT_EQ(store.value("nested").toMap(), nested);
}

TEST(SettingsGuard, LetterEscapesReadAsQSettingsReadsThem) {
  // A variant just inside the depth limit stays and reads back as a list; one
  // level deeper is taken out. Read with the wrong bytes, either would go.
  for (const int depth : {settingsguard::kMaxVariantDepth - 1, settingsguard::kMaxVariantDepth}) {
    qtest::TempHome home;
    const bool safe = depth < settingsguard::kMaxVariantDepth;
    ASSERT_TRUE(
        writeFile(SettingsStore::getSettingsFilePath(),
                  "[General]\nsomethingElse=" + iniVariantWithLetters(nestedListVariant(depth)) + "\n"));
    QStringList dropped;
    ASSERT_TRUE(settingsguard::makeSafe(SettingsStore::getSettingsFilePath(), &dropped));
    EXPECT_EQ(dropped.isEmpty(), safe) << depth;
    QSettings store(SettingsStore::getSettingsFilePath(), QSettings::IniFormat);
    EXPECT_EQ(store.value("somethingElse").typeId(), safe ? QMetaType::QVariantList : QMetaType::UnknownType)
        << depth;
  }
}

TEST(SettingsGuard, AFileThatIsNotPlainIsNotRead) {
  qtest::TempHome home;
  // A FIFO would block the reader forever.
  ASSERT_EQ(::mkfifo(QFile::encodeName(SettingsStore::getSettingsFilePath()).constData(), 0600), 0);
  EXPECT_EQ(SettingsStore::getQualityValue(), 1);
  EXPECT_FALSE(SettingsStore::setStoredValue("outputQuality", 2));
  EXPECT_FALSE(settingsguard::makeSafe(SettingsStore::getSettingsFilePath()));
}

TEST(SettingsGuard, VariantWalkerLimits) {
  EXPECT_TRUE(settingsguard::variantIsSafe(nestedListVariant(settingsguard::kMaxVariantDepth - 1)));
  EXPECT_FALSE(settingsguard::variantIsSafe(nestedListVariant(settingsguard::kMaxVariantDepth)));
  // A list claiming more items than the bytes hold.
  EXPECT_FALSE(settingsguard::variantIsSafe(QByteArray("\0\0\0\x09\xff\xff\xff\xff", 8)));
  EXPECT_FALSE(settingsguard::variantIsSafe(QByteArray()));
}

}  // namespace
