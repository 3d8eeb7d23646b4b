#include "parameters/PlistDepth.h"

#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace plistdepth {

namespace {

uint64_t readBigEndian(const unsigned char *p, size_t bytes) {
  uint64_t v = 0;
  for (size_t i = 0; i < bytes; ++i) v = (v << 8) | p[i];
  return v;
}

// The binary form: an 8-byte header, objects, an offset table and a 32-byte
// trailer that gives the table's place and the sizes of offsets and
// references.
class BinaryWalk {
 public:
  BinaryWalk(const unsigned char *data, size_t size) : data_(data), size_(size) {}

  bool within(int maxDepth) {
    if (size_ < 8 + 32) return false;
    const unsigned char *trailer = data_ + size_ - 32;
    offsetSize_ = trailer[6];
    refSize_ = trailer[7];
    count_ = readBigEndian(trailer + 8, 8);
    const uint64_t top = readBigEndian(trailer + 16, 8);
    tableAt_ = readBigEndian(trailer + 24, 8);
    if (offsetSize_ < 1 || offsetSize_ > 8 || refSize_ < 1 || refSize_ > 8 || top >= count_) return false;
    if (tableAt_ > size_ - 32 || count_ > (size_ - 32 - tableAt_) / offsetSize_) return false;

    // Heights of finished objects (0: not yet known).
    std::vector<int> height(count_, 0);
    struct Frame {
      uint64_t object;
      uint64_t refsAt;
      uint64_t children;
      uint64_t next;
      int tallest;
    };
    std::vector<Frame> path;
    auto enter = [&](uint64_t object) -> bool {
      if (int(path.size()) >= maxDepth) return false;
      Frame f{object, 0, 0, 0, 0};
      if (!children(object, &f.refsAt, &f.children)) return false;
      path.push_back(f);
      return true;
    };
    if (!enter(top)) return false;
    while (!path.empty()) {
      Frame &f = path.back();
      if (f.next == f.children) {
        const int h = f.tallest + 1;
        height[f.object] = h;
        path.pop_back();
        if (!path.empty() && h > path.back().tallest) path.back().tallest = h;
        continue;
      }
      const uint64_t child = readBigEndian(data_ + f.refsAt + f.next * refSize_, refSize_);
      ++f.next;
      if (child >= count_) return false;
      if (height[child] > 0) {
        if (int(path.size()) + height[child] > maxDepth) return false;
        if (height[child] > f.tallest) f.tallest = height[child];
        continue;
      }
      // Not yet walked (or on the path itself, a loop, which then grows the
      // path past the limit).
      if (!enter(child)) return false;
    }
    return true;
  }

 private:
  // Where the references of a container start and how many there are; a
  // value that holds none has no children.
  bool children(uint64_t object, uint64_t *refsAt, uint64_t *count) {
    const uint64_t at = readBigEndian(data_ + tableAt_ + object * offsetSize_, offsetSize_);
    if (at < 8 || at >= tableAt_) return false;
    const unsigned char marker = data_[at];
    const unsigned kind = marker >> 4;
    if (kind != 0xA && kind != 0xC && kind != 0xD) {
      *count = 0;
      *refsAt = at;
      return true;
    }
    uint64_t n = marker & 0x0F;
    uint64_t start = at + 1;
    if (n == 0x0F) {
      // The count follows as an integer object.
      if (start >= tableAt_ || (data_[start] >> 4) != 0x1) return false;
      const size_t bytes = size_t(1) << (data_[start] & 0x0F);
      if (bytes > 8 || start + 1 + bytes > tableAt_) return false;
      n = readBigEndian(data_ + start + 1, bytes);
      start += 1 + bytes;
    }
    // A dictionary lists its keys, then its values.
    const uint64_t refs = kind == 0xD ? n * 2 : n;
    if (n > tableAt_ || refs > (tableAt_ - start) / refSize_) return false;
    *refsAt = start;
    *count = refs;
    return true;
  }

  const unsigned char *data_;
  size_t size_;
  size_t offsetSize_ = 0;
  size_t refSize_ = 0;
  uint64_t count_ = 0;
  uint64_t tableAt_ = 0;
};

// The XML form: every element is a level below the <dict> or <array> it is
// in; "<dict/>" and "<array/>" close at once. Comments and CDATA sections
// are skipped.
bool xmlWithin(std::string_view text, int maxDepth) {
  int depth = 0;
  size_t i = 0;
  auto skipPast = [&](std::string_view end) {
    const size_t at = text.find(end, i);
    i = at == std::string_view::npos ? text.size() : at + end.size();
  };
  while ((i = text.find('<', i)) != std::string_view::npos) {
    const std::string_view rest = text.substr(i);
    if (rest.starts_with("<!--")) {
      skipPast("-->");
      continue;
    }
    if (rest.starts_with("<![CDATA[")) {
      skipPast("]]>");
      continue;
    }
    const bool closing = rest.starts_with("</");
    size_t nameAt = i + (closing ? 2 : 1);
    size_t nameEnd = nameAt;
    while (nameEnd < text.size() && text[nameEnd] != '>' && text[nameEnd] != '/' && text[nameEnd] != ' ' &&
           text[nameEnd] != '\t' && text[nameEnd] != '\n' && text[nameEnd] != '\r')
      ++nameEnd;
    const std::string_view name = text.substr(nameAt, nameEnd - nameAt);
    const size_t close = text.find('>', nameEnd);
    if (close == std::string_view::npos) break;
    const bool nests = name == "dict" || name == "array";
    // Every value (and key) element is one level below its container, as
    // objects are in the binary form; the <plist> wrapper and declarations
    // are no level.
    const bool value = !name.empty() && name != "plist" && name[0] != '?' && name[0] != '!';
    if (closing) {
      if (nests) --depth;
    } else if (value) {
      if (depth + 1 > maxDepth) return false;
      if (nests && text[close - 1] != '/') ++depth;
    }
    i = close + 1;
  }
  return true;
}

}  // namespace

bool nestingWithin(const char *data, size_t size, int maxDepth) {
  if (!data || size == 0) return true;
  if (size >= 8 && std::memcmp(data, "bplist00", 8) == 0)
    return BinaryWalk(reinterpret_cast<const unsigned char *>(data), size).within(maxDepth);
  return xmlWithin(std::string_view(data, size), maxDepth);
}

}  // namespace plistdepth
