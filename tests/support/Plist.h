#pragma once
// Binary property lists made in tests (stored values, state files).
#include <plist/plist.h>

#include <QByteArray>

namespace qtest {

// The binary form of `root`, which is freed.
inline QByteArray binaryPlist(plist_t root) {
  char *bytes = nullptr;
  uint32_t length = 0;
  plist_to_bin(root, &bytes, &length);
  QByteArray out(bytes, qsizetype(length));
  plist_to_bin_free(bytes);
  plist_free(root);
  return out;
}

}  // namespace qtest
