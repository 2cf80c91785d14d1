// The index of cat names: a radix tree of folded names whose nodes carry the newest record
// below them.
#include "pedigree/name_index.h"

#include <bit>
#include <cstring>
#include <new>
#include <queue>

#include "myio/chars.h"

// A node's label is the run of bytes between its parent and it; the first byte tells the
// children of one parent apart. Nothing outside the tree points at a node, so a node that
// needs more room is copied whole, and everything a lookup reads sits in one allocation: the
// node, its label, the first byte of each child's label, the children, and for a node of few
// children, rooms where leaves with short labels live. Such a leaf is fetched with its
// parent, which spares a lookup its last wait on memory. A lookup reads nothing else: the
// records are far larger than the tree and rarely in the cache.
struct NameIndexNode {
  CatRecord* newest;        // the newest record of this subtree, none when it holds none
  NameIndexEntry* entries;  // the records whose folded name ends here, newest first
  uint32_t newestAge;
  uint8_t labelLength;
  uint8_t childCount;
  uint8_t childCapacity;
  bool inParent : 1;  // lives in a leaf room of its parent
  // `newest` is the first of `entries`: a lookup of this very name finds it without reading
  // the entries, which live in the records.
  bool newestEndsHere : 1;

  struct Child {
    NameIndexNode* node;
  };

  unsigned char* label() { return reinterpret_cast<unsigned char*>(this + 1); }
  const unsigned char* label() const { return reinterpret_cast<const unsigned char*>(this + 1); }
  const unsigned char* childKeys() const { return label() + labelLength; }
  unsigned char* childKeys() { return label() + labelLength; }
  Child* children() const {
    auto place = reinterpret_cast<uintptr_t>(childKeys() + childCapacity);
    return reinterpret_cast<Child*>((place + alignof(Child) - 1) & ~(alignof(Child) - 1));
  }
  unsigned char* leafRooms() const {
    return reinterpret_cast<unsigned char*>(children() + childCapacity);
  }
};

namespace {

constexpr size_t kLineSize = 64;
constexpr size_t kNameSize = kNameCapacity;
// Children differ in their first byte, which is never 0.
constexpr size_t kMostChildren = 255;
// A node with at most this many children has a room for each, for a leaf whose label is no
// longer than `kLongestLabelInRoom`: small enough that the node and its rooms take a few
// lines, which a lookup fetches at once.
constexpr size_t kMostChildrenWithRooms = 4;
constexpr size_t kLongestLabelInRoom = 8;
constexpr size_t kRoomSize = sizeof(NameIndexNode) + kLongestLabelInRoom;
static_assert(kRoomSize % alignof(NameIndexNode) == 0);

unsigned char fold(char c) { return static_cast<unsigned char>(foldNameChar(c)); }

// Folding never gives 0 for another byte, so the folded name ends where the name does.
size_t foldName(const CatRecord* cat, unsigned char* key) {
  const char* name = cat->name();
  size_t length = 0;
  for (; name[length] != '\0'; ++length) key[length] = fold(name[length]);
  return length;
}

using Child = NameIndexNode::Child;

// A piece never spans more cache lines than its size needs, so it comes in as few fetches.
void* placeOnFewLines(Arena& arena, size_t bytes) {
  bytes = (bytes + alignof(void*) - 1) & ~(alignof(void*) - 1);
  size_t lines = (bytes + kLineSize - 1) / kLineSize;
  bool fits = arena.next() % kLineSize + bytes <= lines * kLineSize;
  return arena.allocate(bytes, fits ? alignof(void*) : kLineSize);
}

size_t roomCount(size_t capacity) { return capacity <= kMostChildrenWithRooms ? capacity : 0; }

size_t nodeSize(size_t labelLength, size_t capacity) {
  size_t head = sizeof(NameIndexNode) + labelLength + capacity;
  return ((head + alignof(Child) - 1) & ~(alignof(Child) - 1)) + capacity * sizeof(Child) +
         roomCount(capacity) * kRoomSize;
}

// The leaf room of `host` that `node` lives in, or -1.
int roomOf(const NameIndexNode* host, const NameIndexNode* node) {
  auto rooms = reinterpret_cast<uintptr_t>(host->leafRooms());
  auto at = reinterpret_cast<uintptr_t>(node);
  if (at < rooms || at >= rooms + roomCount(host->childCapacity) * kRoomSize) return -1;
  return static_cast<int>((at - rooms) / kRoomSize);
}

// A leaf room of `host` that no child lives in, or none.
unsigned char* freeRoom(const NameIndexNode* host) {
  unsigned taken = 0;
  for (size_t at = 0; at < host->childCount; ++at) {
    int room = roomOf(host, host->children()[at].node);
    if (room >= 0) taken |= 1u << room;
  }
  for (size_t room = 0; room < roomCount(host->childCapacity); ++room) {
    if ((taken & (1u << room)) == 0) return host->leafRooms() + room * kRoomSize;
  }
  return nullptr;
}

void linkChild(NameIndexNode* node, NameIndexNode* child) {
  node->childKeys()[node->childCount] = child->label()[0];
  node->children()[node->childCount].node = child;
  ++node->childCount;
}

// The child whose label begins with `key`, or none.
Child* childOf(const NameIndexNode* node, unsigned char key) {
  const unsigned char* keys = node->childKeys();
  size_t count = node->childCount;
  if constexpr (std::endian::native == std::endian::little) {
    // Eight keys at a time: a key equal to `key` becomes a zero byte, and the lowest zero byte
    // of a word is found exactly. A node with children has room for at least eight bytes from
    // any of its keys on (the keys, then the children), and what lies past the last key is
    // never taken.
    constexpr uint64_t kOnes = 0x0101010101010101;
    constexpr uint64_t kHighBits = 0x8080808080808080;
    for (size_t at = 0; at < count; at += 8) {
      uint64_t word;
      std::memcpy(&word, keys + at, sizeof word);
      word ^= kOnes * key;
      uint64_t zeros = (word - kOnes) & ~word & kHighBits;
      if (zeros != 0) {
        size_t found = at + static_cast<size_t>(std::countr_zero(zeros)) / 8;
        return found < count ? node->children() + found : nullptr;
      }
    }
    return nullptr;
  }
  for (size_t at = 0; at < count; ++at) {
    if (keys[at] == key) return node->children() + at;
  }
  return nullptr;
}

// Asks for the line of `node` that holds its head and, when the node begins late in a line,
// the next, where its label and child keys go on.
void fetchHead(const NameIndexNode* node) {
  __builtin_prefetch(node);
  __builtin_prefetch(reinterpret_cast<const char*>(node) + kLineSize - 1);
}

// Where a lookup ended.
enum class End {
  kNoMatch,      // a byte of the text matches nothing
  kInsideLabel,  // the text ends within the node's label: the names below begin with it
  kAtNodeEnd,    // the text ends where the node does: its entries bear that very name
};

// One step of a lookup of `text` that has reached `node` with `text[*at]` the byte after the
// node's first label byte (at the root, the text's first byte). Gives the child to go on with,
// its first label byte passed, or none when the lookup ends at `node`, with `*end` saying how.
inline const NameIndexNode* stepTowards(const NameIndexNode* node, const char* text, size_t* at,
                                        End* end) {
  const unsigned char* label = node->label();
  for (size_t inLabel = 1; inLabel < node->labelLength; ++inLabel, ++*at) {
    unsigned char wanted = fold(text[*at]);
    if (wanted != label[inLabel]) {
      // Labels hold no 0, so the text's end never matches.
      *end = wanted == 0 ? End::kInsideLabel : End::kNoMatch;
      return nullptr;
    }
  }
  unsigned char wanted = fold(text[*at]);
  if (wanted == 0) {
    *end = End::kAtNodeEnd;
    return nullptr;
  }
  *end = End::kNoMatch;
  const Child* child = childOf(node, wanted);
  if (child == nullptr) return nullptr;
  ++*at;
  return child->node;
}

void takeIfNewer(NameIndexNode* node, CatRecord* cat, uint32_t age, bool endsHere) {
  if (cat != nullptr && (node->newest == nullptr || age > node->newestAge)) {
    node->newest = cat;
    node->newestAge = age;
    node->newestEndsHere = endsHere;
  }
}

// `entry` is a record of `node` or of a node below it, as `endsHere` says.
void takeIfNewer(NameIndexNode* node, const NameIndexEntry* entry, bool endsHere) {
  takeIfNewer(node, entry->cat, entry->age, endsHere);
}

// `from` is a node below `node`.
void takeIfNewer(NameIndexNode* node, const NameIndexNode* from) {
  takeIfNewer(node, from->newest, from->newestAge, false);
}

void recomputeNewest(NameIndexNode* node) {
  node->newest = nullptr;
  node->newestEndsHere = false;
  if (node->entries != nullptr) takeIfNewer(node, node->entries, true);
  Child* children = node->children();
  for (size_t at = 0; at < node->childCount; ++at) takeIfNewer(node, children[at].node);
}

}  // namespace

void NameIndex::clear() {
  root_ = nullptr;
  for (NodeMemory* memory : {&innerNodes_, &leaves_}) {
    memory->arena.clear();
    memory->released.clear();
  }
}

NameIndexNode* NameIndex::makeNode(const unsigned char* label, size_t length, size_t capacity,
                                   const NameIndexNode* from, const NameIndexNode* host) {
  size_t words = nodeSize(length, capacity) / sizeof(void*);
  NodeMemory& memory = capacity == 0 ? leaves_ : innerNodes_;
  void* place = nullptr;
  if (host != nullptr && capacity == 0 && length <= kLongestLabelInRoom) place = freeRoom(host);
  bool inParent = place != nullptr;
  if (!inParent && words < memory.released.size() && memory.released[words] != nullptr) {
    place = memory.released[words];
    memory.released[words] = *static_cast<void**>(place);
    // Released nodes lie anywhere; the next one of this size is asked for now, for writing,
    // so that taking it later finds its lines at hand.
    if (memory.released[words] != nullptr) {
      auto* next = static_cast<const char*>(memory.released[words]);
      for (size_t line = 0; line < words * sizeof(void*); line += kLineSize) {
        __builtin_prefetch(next + line, 1);
      }
    }
  } else if (!inParent) {
    place = placeOnFewLines(memory.arena, words * sizeof(void*));
  }
  auto* node = new (place) NameIndexNode{};
  node->labelLength = static_cast<uint8_t>(length);
  node->childCapacity = static_cast<uint8_t>(capacity);
  node->inParent = inParent;
  std::memmove(node->label(), label, length);
  if (from != nullptr) {
    node->newest = from->newest;
    node->newestAge = from->newestAge;
    node->newestEndsHere = from->newestEndsHere;
    node->entries = from->entries;
    node->childCount = from->childCount;
    std::memcpy(node->childKeys(), from->childKeys(), from->childCount);
    std::memcpy(node->children(), from->children(), from->childCount * sizeof(Child));
    // Leaves in the rooms of the old node move with it.
    for (size_t at = 0; at < node->childCount; ++at) {
      NameIndexNode* child = node->children()[at].node;
      if (roomOf(from, child) < 0) continue;
      node->children()[at].node = makeNode(child->label(), child->labelLength, 0, child, node);
    }
  }
  return node;
}

void NameIndex::releaseNode(NameIndexNode* node) {
  // A room is free again once no child of its node lives in it.
  if (node->inParent) return;
  size_t words = nodeSize(node->labelLength, node->childCapacity) / sizeof(void*);
  NodeMemory& memory = node->childCapacity == 0 ? leaves_ : innerNodes_;
  if (words >= memory.released.size()) memory.released.resize(words + 1, nullptr);
  void* place = node;
  *static_cast<void**>(place) = memory.released[words];
  memory.released[words] = place;
}

void NameIndex::makeRoom(NameIndexNode** slot) {
  NameIndexNode* node = *slot;
  if (node->childCount < node->childCapacity) return;
  size_t capacity = node->childCapacity == 0 ? 2 : node->childCapacity * 2;
  if (capacity > kMostChildren) capacity = kMostChildren;
  *slot = makeNode(node->label(), node->labelLength, capacity, node, nullptr);
  releaseNode(node);
}

void NameIndex::insert(NameIndexEntry* entry) {
  unsigned char key[kNameSize];
  size_t length = foldName(entry->cat, key);
  entry->older = nullptr;
  if (root_ == nullptr) root_ = makeNode(key, 0, 0, nullptr, nullptr);

  NameIndexNode** slot = &root_;
  for (size_t at = 0; at < length;) {
    takeIfNewer(*slot, entry, false);
    Child* next = childOf(*slot, key[at]);
    if (next == nullptr) {
      makeRoom(slot);
      NameIndexNode* leaf = makeNode(key + at, length - at, 0, nullptr, *slot);
      takeIfNewer(leaf, entry, true);
      leaf->entries = entry;
      linkChild(*slot, leaf);
      return;
    }
    NameIndexNode* child = next->node;
    size_t common = 1;
    while (common < child->labelLength && at + common < length &&
           child->label()[common] == key[at + common]) {
      ++common;
    }
    if (common < child->labelLength) {
      // The name leaves the label part way: the part they share becomes a node of its own.
      NameIndexNode* middle = makeNode(key + at, common, 2, nullptr, nullptr);
      takeIfNewer(middle, child);
      linkChild(middle, makeNode(child->label() + common, child->labelLength - common,
                                 child->childCapacity, child, middle));
      releaseNode(child);
      next->node = middle;
    }
    slot = &next->node;
    at += common;
  }

  NameIndexNode* node = *slot;
  takeIfNewer(node, entry, true);
  NameIndexEntry** link = &node->entries;
  while (*link != nullptr && (*link)->age > entry->age) link = &(*link)->older;
  entry->older = *link;
  *link = entry;
}

size_t NameIndex::pathTo(const NameIndexEntry* entry, NameIndexNode** path) const {
  unsigned char key[kNameSize];
  size_t length = foldName(entry->cat, key);
  size_t depth = 0;
  path[depth++] = root_;
  for (size_t at = 0; at < length;) {
    NameIndexNode* node = childOf(path[depth - 1], key[at])->node;
    at += node->labelLength;
    path[depth++] = node;
  }
  return depth;
}

void NameIndex::erase(NameIndexEntry* entry) {
  NameIndexNode* path[kNameSize + 1];
  size_t depth = pathTo(entry, path);
  NameIndexEntry** link = &path[depth - 1]->entries;
  while (*link != entry) link = &(*link)->older;
  *link = entry->older;
  // Only the nodes whose newest was this record change, and those are a run from the end.
  while (depth > 0 && path[depth - 1]->newest == entry->cat) recomputeNewest(path[--depth]);
}

const NameIndexNode* NameIndex::nodeOf(const char* text, bool* exact) const {
  const NameIndexNode* node = root_;
  if (node == nullptr) return nullptr;
  size_t at = 0;
  for (;;) {
    End end;
    const NameIndexNode* next = stepTowards(node, text, &at, &end);
    if (next == nullptr) {
      *exact = end == End::kAtNodeEnd;
      return end == End::kNoMatch ? nullptr : node;
    }
    node = next;
  }
}

namespace {

struct Newest {
  CatRecord* cat = nullptr;
  uint32_t age = 0;
};

// The newest record of the subtree of `node` other than `skip`. Only the one child whose
// newest is `skip` is gone into, so this reads a path of nodes, not the subtree.
Newest newestOtherThan(const NameIndexNode* node, const CatRecord* skip) {
  Newest best;
  for (const NameIndexEntry* entry = node->entries; entry != nullptr; entry = entry->older) {
    if (entry->cat != skip) {
      best = {entry->cat, entry->age};
      break;
    }
  }
  const Child* children = node->children();
  for (size_t at = 0; at < node->childCount; ++at) {
    const NameIndexNode* child = children[at].node;
    Newest candidate = child->newest != skip ? Newest{child->newest, child->newestAge}
                                             : newestOtherThan(child, skip);
    if (candidate.cat != nullptr && (best.cat == nullptr || candidate.age > best.age)) {
      best = candidate;
    }
  }
  return best;
}

// The newest record of `node`'s own entries other than `skip`, or none.
CatRecord* newestEntryOtherThan(const NameIndexNode* node, const CatRecord* skip) {
  if (node->newestEndsHere && node->newest != skip) return node->newest;
  for (const NameIndexEntry* entry = node->entries; entry != nullptr; entry = entry->older) {
    if (entry->cat != skip) return entry->cat;
  }
  return nullptr;
}

}  // namespace

NameIndex::Found NameIndex::find(const char* text, const CatRecord* skip) const {
  bool exact = false;
  const NameIndexNode* node = nodeOf(text, &exact);
  if (node == nullptr) return {};
  if (exact) {
    CatRecord* named = newestEntryOtherThan(node, skip);
    if (named != nullptr) return {named, true};
  }
  if (node->newest != skip) return {node->newest, false};
  return {newestOtherThan(node, skip).cat, false};
}

CatRecord* NameIndex::findExact(const char* text) const {
  bool exact = false;
  const NameIndexNode* node = nodeOf(text, &exact);
  return node != nullptr && exact ? newestEntryOtherThan(node, nullptr) : nullptr;
}

bool NameIndex::collect(const char* text, const CatRecord* skip, size_t most,
                        std::vector<CatRecord*>* found) const {
  bool exact = false;
  const NameIndexNode* node = nodeOf(text, &exact);
  if (node == nullptr) return false;
  // Newest first across the subtree: each node and each list of entries comes out at the age
  // of its newest record, and gives way to what it holds.
  struct Source {
    uint32_t age;
    const NameIndexNode* node;    // a subtree not yet opened, or none
    const NameIndexEntry* entry;  // the next record of a node's own list, or none
    bool operator<(const Source& other) const { return age < other.age; }
  };
  std::priority_queue<Source> sources;
  if (node->newest != nullptr) sources.push({node->newestAge, node, nullptr});
  size_t taken = 0;
  while (!sources.empty()) {
    Source source = sources.top();
    sources.pop();
    if (source.entry != nullptr) {
      if (source.entry->cat != skip) {
        if (taken == most) return true;
        found->push_back(source.entry->cat);
        ++taken;
      }
      const NameIndexEntry* older = source.entry->older;
      if (older != nullptr) sources.push({older->age, nullptr, older});
      continue;
    }
    const NameIndexNode* open = source.node;
    if (open->entries != nullptr) sources.push({open->entries->age, nullptr, open->entries});
    const Child* children = open->children();
    for (size_t at = 0; at < open->childCount; ++at) {
      const NameIndexNode* child = children[at].node;
      if (child->newest != nullptr) sources.push({child->newestAge, child, nullptr});
    }
  }
  return false;
}

void NameIndex::prefetch(const char* const* texts, size_t count) const {
  if (root_ == nullptr) return;
  struct Walk {
    const NameIndexNode* node;  // asked for, not yet read, while `child` is none
    const Child* child;         // the child to go on with, asked for, not yet read
    const char* text;
    size_t at;  // as in `stepTowards`
    size_t length;
  };
  constexpr size_t kWalksAtOnce = 32;
  Walk walks[kWalksAtOnce];
  for (size_t first = 0; first < count; first += kWalksAtOnce) {
    size_t active = count - first < kWalksAtOnce ? count - first : kWalksAtOnce;
    for (size_t at = 0; at < active; ++at) {
      const char* text = texts[first + at];
      walks[at] = {root_, nullptr, text, 0, strnlen(text, kNameSize)};
    }
    // Each round takes every walk one read further: what a walk reads now was asked for a round
    // ago, while the other walks went on. Reading a node and reading the child it leads to are
    // two rounds, so only the lines that the lookup will read are asked for. A walk takes the
    // labels on its way as matching without comparing them: where one does not, the lookup
    // ends there, and the walk has only asked for memory that nobody reads.
    while (active > 0) {
      for (size_t at = 0; at < active;) {
        Walk& walk = walks[at];
        if (walk.child != nullptr) {
          walk.node = walk.child->node;
          walk.child = nullptr;
          fetchHead(walk.node);
          ++at;
          continue;
        }
        const NameIndexNode* node = walk.node;
        if (node->labelLength > 1) walk.at += node->labelLength - 1;
        walk.child = walk.at < walk.length ? childOf(node, fold(walk.text[walk.at])) : nullptr;
        if (walk.child == nullptr) {
          // The lookup will read the sex of the record it finds, and the entries of a name
          // older than a longer one.
          if (walk.at >= walk.length && node->newest != nullptr) {
            __builtin_prefetch(&node->newest->sex);
            if (!node->newestEndsHere && node->entries != nullptr) {
              __builtin_prefetch(node->entries);
            }
          }
          walk = walks[--active];
          continue;
        }
        __builtin_prefetch(walk.child);
        ++walk.at;
        ++at;
      }
    }
  }
}
