// The index of cat names: finds the newest record whose name begins with a text, compared
// after `foldNameChar`, without walking the database list.
#ifndef LYNXVALE_PEDIGREE_NAME_INDEX_H_
#define LYNXVALE_PEDIGREE_NAME_INDEX_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

struct CatRecord;
struct NameIndexNode;

// Records are kept in the order of their folded names, in a tree whose subtrees know their
// newest record and in a list through that order. A hash table gives the newest record of each
// exact folded name, so the usual lookup (a whole name) touches a few places: the table, and
// the next name in order, which tells whether a longer name begins with the text. The index
// owns its nodes; the records stay the database's.
class NameIndex {
 public:
  // Forgets every record and releases every node.
  void clear();

  // Adds `cat` under its name as it stands now. `age` orders records: a higher age is newer.
  // Returns the node, which the caller keeps for `erase`.
  NameIndexNode* insert(CatRecord* cat, uint32_t age);

  // REQUIRES: `node` came from `insert` and was not erased; the record's name has not changed
  // since.
  void erase(NameIndexNode* node);

  // The newest record whose folded name begins with the folded `text`, or none.
  CatRecord* findNewest(const char* text) const;

 private:
  void* allocate(size_t bytes);
  // The slot of the table that holds the newest node with exactly the folded `key`, or the
  // empty slot where it would go.
  size_t slotOf(const unsigned char* key, uint32_t hash) const;
  void growTable();
  void removeSlot(size_t slot);

  NameIndexNode* root_ = nullptr;
  NameIndexNode* last_ = nullptr;  // the node of the greatest name
  // Each slot keeps the hash beside the node, so a probe of another name reads no node.
  struct Slot {
    NameIndexNode* node;
    uint32_t hash;
  };
  std::vector<Slot> table_;
  size_t tableCount_ = 0;
  std::vector<std::unique_ptr<unsigned char[]>> blocks_;
  size_t usedInBlock_ = 0;
};

#endif  // LYNXVALE_PEDIGREE_NAME_INDEX_H_
