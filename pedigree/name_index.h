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

// Records are kept in the order of their folded names; each subtree knows its newest record,
// so a lookup costs one descent of the tree. The index owns its nodes; the records stay the
// database's.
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

  NameIndexNode* root_ = nullptr;
  std::vector<std::unique_ptr<unsigned char[]>> blocks_;
  size_t usedInBlock_ = 0;
};

#endif  // LYNXVALE_PEDIGREE_NAME_INDEX_H_
