// The index of cat names: a treap ordered by folded name and age, each node carrying the
// newest record of its subtree, threaded in order and hashed by exact name.
#include "pedigree/name_index.h"

#include <cstring>
#include <new>

#include "myio/chars.h"
#include "pedigree/database.h"

struct NameIndexNode {
  NameIndexNode* left;
  NameIndexNode* right;
  NameIndexNode* newest;    // the node of the newest record in this subtree
  NameIndexNode* previous;  // neighbours in the order of the tree
  NameIndexNode* following;
  CatRecord* cat;
  uint32_t age;
  uint32_t priority;
  uint32_t hash;
  // The folded name follows the node in the same allocation, so a descent touches one place.
  const unsigned char* key() const { return reinterpret_cast<const unsigned char*>(this + 1); }
};

namespace {

constexpr size_t kBlockSize = 1 << 20;
constexpr size_t kLongestName = 512;
constexpr size_t kLineSize = 64;

struct FoldTable {
  unsigned char folded[256];
  FoldTable() {
    for (int c = 0; c < 256; ++c) folded[c] = static_cast<unsigned char>(foldNameChar(c));
  }
};
const FoldTable kFold;

unsigned char fold(char c) { return kFold.folded[static_cast<unsigned char>(c)]; }

// A well-mixed priority from the age keeps the tree balanced whatever order names come in.
uint32_t priorityOf(uint32_t age) {
  uint32_t x = age * 0x9E3779B9u + 0x7F4A7C15u;
  x ^= x >> 16;
  x *= 0x85EBCA6Bu;
  x ^= x >> 13;
  x *= 0xC2B2AE35u;
  x ^= x >> 16;
  return x;
}

uint32_t hashOf(const unsigned char* key) {
  uint32_t hash = 2166136261u;
  for (; *key != 0; ++key) hash = (hash ^ *key) * 16777619u;
  return hash;
}

bool sameKey(const NameIndexNode* node, const unsigned char* key, uint32_t hash) {
  return node->hash == hash && std::strcmp(reinterpret_cast<const char*>(node->key()),
                                           reinterpret_cast<const char*>(key)) == 0;
}

// Order of the tree: folded names byte by byte (a name that ends first is smaller), then age.
bool precedes(const NameIndexNode* a, const NameIndexNode* b) {
  int order =
      std::strcmp(reinterpret_cast<const char*>(a->key()), reinterpret_cast<const char*>(b->key()));
  if (order != 0) return order < 0;
  return a->age < b->age;
}

// Where a name stands against the names that begin with `text`: below them (-1), among them
// (0) or above them (1). Those names are one contiguous run of the tree's order.
int compareWithPrefix(const NameIndexNode* node, const char* text) {
  const unsigned char* key = node->key();
  for (size_t at = 0;; ++at) {
    unsigned char wanted = fold(text[at]);
    if (wanted == 0) return 0;
    if (key[at] != wanted) return key[at] < wanted ? -1 : 1;
  }
}

bool beginsWith(const NameIndexNode* node, const char* text) {
  return compareWithPrefix(node, text) == 0;
}

// The first node of `tree` that does not precede `node`.
NameIndexNode* firstNotBefore(NameIndexNode* tree, const NameIndexNode* node) {
  NameIndexNode* found = nullptr;
  while (tree != nullptr) {
    if (precedes(tree, node)) {
      tree = tree->right;
    } else {
      found = tree;
      tree = tree->left;
    }
  }
  return found;
}

// The first node of `tree` whose name is not below the names that begin with `text`.
NameIndexNode* firstNotBelow(NameIndexNode* tree, const char* text) {
  NameIndexNode* found = nullptr;
  while (tree != nullptr) {
    if (compareWithPrefix(tree, text) < 0) {
      tree = tree->right;
    } else {
      found = tree;
      tree = tree->left;
    }
  }
  return found;
}

NameIndexNode* newer(NameIndexNode* a, NameIndexNode* b) {
  if (a == nullptr) return b;
  if (b == nullptr) return a;
  return a->age > b->age ? a : b;
}

NameIndexNode* newestOf(NameIndexNode* node) { return node == nullptr ? nullptr : node->newest; }

void refresh(NameIndexNode* node) {
  node->newest = newer(node, newer(newestOf(node->left), newestOf(node->right)));
}

// Splits `tree` into the nodes that precede `pivot` and the others.
void split(NameIndexNode* tree, const NameIndexNode* pivot, NameIndexNode** below,
           NameIndexNode** above) {
  if (tree == nullptr) {
    *below = *above = nullptr;
  } else if (precedes(tree, pivot)) {
    split(tree->right, pivot, &tree->right, above);
    refresh(tree);
    *below = tree;
  } else {
    split(tree->left, pivot, below, &tree->left);
    refresh(tree);
    *above = tree;
  }
}

NameIndexNode* merge(NameIndexNode* below, NameIndexNode* above) {
  if (below == nullptr) return above;
  if (above == nullptr) return below;
  if (below->priority > above->priority) {
    below->right = merge(below->right, above);
    refresh(below);
    return below;
  }
  above->left = merge(below, above->left);
  refresh(above);
  return above;
}

NameIndexNode* insertNode(NameIndexNode* tree, NameIndexNode* node) {
  if (tree == nullptr) return node;
  if (node->priority > tree->priority) {
    split(tree, node, &node->left, &node->right);
    refresh(node);
    return node;
  }
  if (precedes(node, tree)) {
    tree->left = insertNode(tree->left, node);
  } else {
    tree->right = insertNode(tree->right, node);
  }
  // Adding a node changes a subtree's newest only to that node; no other child need be read.
  tree->newest = newer(tree->newest, node);
  return tree;
}

NameIndexNode* eraseNode(NameIndexNode* tree, const NameIndexNode* node) {
  if (tree == nullptr) return nullptr;
  if (tree == node) return merge(tree->left, tree->right);
  if (precedes(node, tree)) {
    tree->left = eraseNode(tree->left, node);
  } else {
    tree->right = eraseNode(tree->right, node);
  }
  refresh(tree);
  return tree;
}

// The newest node among those of `tree` that begin with `text`, knowing that every node of
// `tree` lies at or below the end of that run.
NameIndexNode* newestFromStart(NameIndexNode* tree, const char* text) {
  NameIndexNode* best = nullptr;
  while (tree != nullptr) {
    if (compareWithPrefix(tree, text) < 0) {
      tree = tree->right;
    } else {
      best = newer(best, newer(tree, newestOf(tree->right)));
      tree = tree->left;
    }
  }
  return best;
}

// The same, knowing that every node of `tree` lies at or above the start of the run.
NameIndexNode* newestToEnd(NameIndexNode* tree, const char* text) {
  NameIndexNode* best = nullptr;
  while (tree != nullptr) {
    if (compareWithPrefix(tree, text) > 0) {
      tree = tree->left;
    } else {
      best = newer(best, newer(tree, newestOf(tree->left)));
      tree = tree->right;
    }
  }
  return best;
}

}  // namespace

void NameIndex::clear() {
  root_ = nullptr;
  last_ = nullptr;
  table_.clear();
  tableCount_ = 0;
  blocks_.clear();
  usedInBlock_ = 0;
}

void* NameIndex::allocate(size_t bytes) {
  // Whole cache lines, so a node and the start of its name come in one fetch.
  bytes = (bytes + kLineSize - 1) & ~(kLineSize - 1);
  if (blocks_.empty() || usedInBlock_ + bytes > kBlockSize + kLineSize) {
    blocks_.emplace_back(new unsigned char[kBlockSize + kLineSize]);
    auto start = reinterpret_cast<uintptr_t>(blocks_.back().get());
    usedInBlock_ = (kLineSize - start % kLineSize) % kLineSize;
  }
  void* place = blocks_.back().get() + usedInBlock_;
  usedInBlock_ += bytes;
  return place;
}

NameIndexNode* NameIndex::insert(CatRecord* cat, uint32_t age) {
  size_t length = std::strlen(cat->name);
  auto* node = new (allocate(sizeof(NameIndexNode) + length + 1)) NameIndexNode{};
  auto* key = reinterpret_cast<unsigned char*>(node + 1);
  for (size_t at = 0; at < length; ++at) key[at] = fold(cat->name[at]);
  key[length] = 0;
  node->newest = node;
  node->cat = cat;
  node->age = age;
  node->priority = priorityOf(age);
  node->hash = hashOf(key);

  NameIndexNode* following = firstNotBefore(root_, node);
  NameIndexNode* previous = following != nullptr ? following->previous : last_;
  node->following = following;
  node->previous = previous;
  (following != nullptr ? following->previous : last_) = node;
  if (previous != nullptr) previous->following = node;
  root_ = insertNode(root_, node);

  if ((tableCount_ + 1) * 2 > table_.size()) growTable();
  size_t slot = slotOf(key, node->hash);
  if (table_[slot].node == nullptr) {
    table_[slot] = Slot{node, node->hash};
    ++tableCount_;
  } else if (table_[slot].node->age < age) {
    table_[slot].node = node;
  }
  return node;
}

// The node's memory stays in its block until `clear`: names change rarely.
void NameIndex::erase(NameIndexNode* node) {
  size_t slot = slotOf(node->key(), node->hash);
  if (table_[slot].node == node) {
    // Nodes of one name are ordered by age, so the next newest of the name comes just before.
    NameIndexNode* previous = node->previous;
    if (previous != nullptr && sameKey(previous, node->key(), node->hash)) {
      table_[slot].node = previous;
    } else {
      removeSlot(slot);
    }
  }
  if (node->previous != nullptr) node->previous->following = node->following;
  (node->following != nullptr ? node->following->previous : last_) = node->previous;
  root_ = eraseNode(root_, node);
}

size_t NameIndex::slotOf(const unsigned char* key, uint32_t hash) const {
  size_t mask = table_.size() - 1;
  size_t slot = hash & mask;
  while (table_[slot].node != nullptr &&
         (table_[slot].hash != hash || !sameKey(table_[slot].node, key, hash))) {
    slot = (slot + 1) & mask;
  }
  return slot;
}

void NameIndex::growTable() {
  std::vector<Slot> old(table_.empty() ? 64 : table_.size() * 2, Slot{nullptr, 0});
  old.swap(table_);
  size_t mask = table_.size() - 1;
  for (const Slot& entry : old) {
    if (entry.node == nullptr) continue;
    size_t slot = entry.hash & mask;
    while (table_[slot].node != nullptr) slot = (slot + 1) & mask;
    table_[slot] = entry;
  }
}

// Empties `slot` and moves later entries of its probe run back, so no lookup stops short.
void NameIndex::removeSlot(size_t slot) {
  size_t mask = table_.size() - 1;
  for (size_t next = (slot + 1) & mask; table_[next].node != nullptr; next = (next + 1) & mask) {
    size_t home = table_[next].hash & mask;
    bool stays = slot < next ? (home > slot && home <= next) : (home > slot || home <= next);
    if (!stays) {
      table_[slot] = table_[next];
      slot = next;
    }
  }
  table_[slot] = Slot{nullptr, 0};
  --tableCount_;
}

CatRecord* NameIndex::findNewest(const char* text) const {
  if (root_ == nullptr) return nullptr;
  unsigned char key[kLongestName];
  size_t length = 0;
  while (text[length] != '\0' && length + 1 < kLongestName) {
    key[length] = fold(text[length]);
    ++length;
  }
  if (text[length] == '\0' && length > 0) {
    key[length] = 0;
    NameIndexNode* exact = table_[slotOf(key, hashOf(key))].node;
    if (exact != nullptr) {
      // The newest of a name is the last of its run; longer names that begin with it follow.
      if (exact->following == nullptr || !beginsWith(exact->following, text)) return exact->cat;
    } else {
      NameIndexNode* first = firstNotBelow(root_, text);
      if (first == nullptr || !beginsWith(first, text)) return nullptr;
    }
  }
  NameIndexNode* tree = root_;
  while (tree != nullptr) {
    int place = compareWithPrefix(tree, text);
    if (place < 0) {
      tree = tree->right;
    } else if (place > 0) {
      tree = tree->left;
    } else {
      NameIndexNode* best =
          newer(tree, newer(newestFromStart(tree->left, text), newestToEnd(tree->right, text)));
      return best->cat;
    }
  }
  return nullptr;
}
