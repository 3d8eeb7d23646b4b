#pragma once
// How deep a property list nests, found before any parser reads it.
//
// Parsers of nested data (libplist's and our own readers of its nodes) recurse
// once per level, so a file nested thousands of levels deep would exhaust the
// stack. Quorrel's stored forms nest at most four levels; anything deeper than
// kMaxPlistDepth is refused by every reader before it is parsed.
//
// Both forms libplist reads are walked without recursion: the binary form
// ("bplist00") through its offset table, with the depth of each object
// remembered so shared objects are walked once, and the XML form by counting
// open and closed <dict> and <array> elements.
#include <cstddef>

namespace plistdepth {

constexpr int kMaxPlistDepth = 16;

// Whether the property list in data nests no deeper than maxDepth (a lone
// value is depth 1, a dictionary of values 2). A binary property list whose
// structure cannot be walked (references out of range, a loop) counts as too
// deep; bytes that are neither form are left for the parser to refuse.
bool nestingWithin(const char *data, size_t size, int maxDepth = kMaxPlistDepth);

}  // namespace plistdepth
