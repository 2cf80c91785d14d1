// The index of cat names: a radix tree of folded names whose nodes carry the newest record
// below them.
#include "pedigree/name_index.h"

#include <cstring>
#include <new>

#include "myio/chars.h"
#include "pedigree/database.h"

struct NameIndexEntry {
  CatRecord* cat;
  NameIndexEntry* older;  // the next older record of the same folded name
  uint32_t age;
};

// A node's label is the run of bytes between its parent and it; the first byte tells the
// children of one parent apart. The label follows the node in the same allocation.
struct NameIndexNode {
  CatRecord* newest;  // the newest record of this subtree, none when the subtree holds none
  NameIndexNode** children;
  unsigned char* childKeys;  // the first byte of each child's label
  NameIndexEntry* entries;   // the records whose folded name ends here, newest first
  uint32_t newestAge;
  uint16_t childCount;
  uint16_t childCapacity;
  uint8_t labelLength;
  unsigned char* label() { return reinterpret_cast<unsigned char*>(this + 1); }
  const unsigned char* label() const { return reinterpret_cast<const unsigned char*>(this + 1); }
};

namespace {

constexpr size_t kBlockSize = 1 << 20;
constexpr size_t kNameSize = sizeof CatRecord::name;

struct FoldTable {
  unsigned char folded[256];
  FoldTable() {
    for (int c = 0; c < 256; ++c) folded[c] = static_cast<unsigned char>(foldNameChar(c));
  }
};
const FoldTable kFold;

unsigned char fold(char c) { return kFold.folded[static_cast<unsigned char>(c)]; }

// Folding never gives 0 for another byte, so the folded name ends where the name does.
size_t foldName(const CatRecord* cat, unsigned char* key) {
  size_t length = 0;
  for (; cat->name[length] != '\0'; ++length) key[length] = fold(cat->name[length]);
  return length;
}

NameIndexNode** childSlot(const NameIndexNode* node, unsigned char key) {
  const void* found = std::memchr(node->childKeys, key, node->childCount);
  if (found == nullptr) return nullptr;
  return node->children + (static_cast<const unsigned char*>(found) - node->childKeys);
}

void takeIfNewer(NameIndexNode* node, CatRecord* cat, uint32_t age) {
  if (cat != nullptr && (node->newest == nullptr || age > node->newestAge)) {
    node->newest = cat;
    node->newestAge = age;
  }
}

void recomputeNewest(NameIndexNode* node) {
  node->newest = nullptr;
  if (node->entries != nullptr) takeIfNewer(node, node->entries->cat, node->entries->age);
  for (size_t at = 0; at < node->childCount; ++at) {
    takeIfNewer(node, node->children[at]->newest, node->children[at]->newestAge);
  }
}

}  // namespace

void NameIndex::clear() {
  root_ = nullptr;
  blocks_.clear();
  usedInBlock_ = 0;
}

// Memory stays in its block until `clear`: names change rarely and nodes grow a few times.
void* NameIndex::allocate(size_t bytes) {
  bytes = (bytes + alignof(void*) - 1) & ~(alignof(void*) - 1);
  if (blocks_.empty() || usedInBlock_ + bytes > kBlockSize) {
    blocks_.emplace_back(new unsigned char[kBlockSize]);
    usedInBlock_ = 0;
  }
  void* place = blocks_.back().get() + usedInBlock_;
  usedInBlock_ += bytes;
  return place;
}

NameIndexNode* NameIndex::newNode(const unsigned char* label, size_t length) {
  auto* node = new (allocate(sizeof(NameIndexNode) + length)) NameIndexNode{};
  std::memcpy(node->label(), label, length);
  node->labelLength = static_cast<uint8_t>(length);
  return node;
}

void NameIndex::addChild(NameIndexNode* parent, NameIndexNode* child) {
  if (parent->childCount == parent->childCapacity) {
    size_t capacity = parent->childCapacity == 0 ? 2 : parent->childCapacity * 2;
    auto** children =
        static_cast<NameIndexNode**>(allocate(capacity * (sizeof(NameIndexNode*) + 1)));
    auto* keys = reinterpret_cast<unsigned char*>(children + capacity);
    if (parent->childCount != 0) {
      std::memcpy(children, parent->children, parent->childCount * sizeof(NameIndexNode*));
      std::memcpy(keys, parent->childKeys, parent->childCount);
    }
    parent->children = children;
    parent->childKeys = keys;
    parent->childCapacity = static_cast<uint16_t>(capacity);
  }
  parent->children[parent->childCount] = child;
  parent->childKeys[parent->childCount] = child->label()[0];
  ++parent->childCount;
}

NameIndexEntry* NameIndex::insert(CatRecord* cat, uint32_t age) {
  unsigned char key[kNameSize];
  size_t length = foldName(cat, key);
  auto* entry = new (allocate(sizeof(NameIndexEntry))) NameIndexEntry{cat, nullptr, age};
  if (root_ == nullptr) root_ = newNode(key, 0);

  NameIndexNode* node = root_;
  for (size_t at = 0;;) {
    takeIfNewer(node, cat, age);
    if (at == length) break;
    NameIndexNode** slot = childSlot(node, key[at]);
    if (slot == nullptr) {
      NameIndexNode* leaf = newNode(key + at, length - at);
      addChild(node, leaf);
      takeIfNewer(leaf, cat, age);
      node = leaf;
      break;
    }
    NameIndexNode* child = *slot;
    size_t common = 1;
    while (common < child->labelLength && at + common < length &&
           child->label()[common] == key[at + common]) {
      ++common;
    }
    if (common < child->labelLength) {
      // The name leaves the label part way: the part they share becomes a node of its own.
      NameIndexNode* middle = newNode(key + at, common);
      takeIfNewer(middle, child->newest, child->newestAge);
      child->labelLength = static_cast<uint8_t>(child->labelLength - common);
      std::memmove(child->label(), child->label() + common, child->labelLength);
      addChild(middle, child);
      *slot = middle;
      child = middle;
    }
    node = child;
    at += common;
  }

  NameIndexEntry** link = &node->entries;
  while (*link != nullptr && (*link)->age > age) link = &(*link)->older;
  entry->older = *link;
  *link = entry;
  return entry;
}

void NameIndex::erase(NameIndexEntry* entry) {
  unsigned char key[kNameSize];
  size_t length = foldName(entry->cat, key);
  NameIndexNode* path[kNameSize + 1];
  size_t depth = 0;
  path[depth++] = root_;
  for (size_t at = 0; at < length;) {
    NameIndexNode* child = *childSlot(path[depth - 1], key[at]);
    at += child->labelLength;
    path[depth++] = child;
  }

  NameIndexEntry** link = &path[depth - 1]->entries;
  while (*link != entry) link = &(*link)->older;
  *link = entry->older;
  // Only the nodes whose newest was this record change, and those are a run from the end.
  while (depth > 0 && path[depth - 1]->newest == entry->cat) recomputeNewest(path[--depth]);
}

CatRecord* NameIndex::findNewest(const char* text) const {
  const NameIndexNode* node = root_;
  if (node == nullptr) return nullptr;
  for (;;) {
    unsigned char wanted = fold(*text);
    if (wanted == 0) return node->newest;
    NameIndexNode** slot = childSlot(node, wanted);
    if (slot == nullptr) return nullptr;
    node = *slot;
    const unsigned char* label = node->label();
    ++text;
    for (size_t at = 1; at < node->labelLength; ++at, ++text) {
      wanted = fold(*text);
      if (wanted == 0) return node->newest;
      if (wanted != label[at]) return nullptr;
    }
  }
}
