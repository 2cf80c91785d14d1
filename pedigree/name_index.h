// The index of cat names: finds the record of a name, or the newest whose name begins with a
// text, compared after `foldNameChar`, without walking the database list.
#ifndef LYNXVALE_PEDIGREE_NAME_INDEX_H_
#define LYNXVALE_PEDIGREE_NAME_INDEX_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "pedigree/arena.h"
#include "pedigree/cat_record.h"

struct NameIndexNode;

// What the index keeps of one record. The caller owns it, keeps it while the record is in the
// index, and sets `cat` and `age` before `insert`; the index uses the rest.
struct NameIndexEntry {
  CatRecord* cat = nullptr;
  NameIndexEntry* older = nullptr;  // the next older record of the same folded name
  uint32_t age = 0;                 // a higher age is newer
};

// Folded names are kept in a radix tree: each node stands for the names that begin with the
// bytes on its path and knows the newest record among them, so a lookup reads only as many
// nodes as the text has branching points. The index owns its nodes and entries; the records
// stay the database's.
class NameIndex {
 public:
  // Forgets every record and releases every node.
  void clear();

  // Adds the entry's record under its name as it stands now. Until `erase` the name may change
  // only to one that folds the same: the entry is found again by its folded name.
  void insert(NameIndexEntry* entry);

  // REQUIRES: `entry` came from `insert` and was not erased; the record's name has not changed
  // since.
  void erase(NameIndexEntry* entry);

  struct Found {
    CatRecord* cat = nullptr;
    bool exact = false;  // the folded name of `cat` is the folded text, not longer
  };

  // The newest record whose folded name is the folded `text`; when there is none, the newest
  // whose folded name begins with it; none when no name does. `skip` is never taken: the
  // newest other record is. Reads no record, but for an exact name older than a longer one
  // and for a `skip` with the text's name.
  Found find(const char* text, const CatRecord* skip = nullptr) const;

  // The newest record whose folded name is the folded `text`, or none.
  CatRecord* findExact(const char* text) const;

  // Up to `most` records whose folded name begins with the folded `text`, newest first, never
  // `skip`, appended to `found`; true when there were more.
  bool collect(const char* text, const CatRecord* skip, size_t most,
               std::vector<CatRecord*>* found) const;

  // Asks for the memory that lookups of the `count` texts will read, and the first fields of
  // the records they will find, for all of them at once, so that their waits overlap; changes
  // nothing.
  void prefetch(const char* const* texts, size_t count) const;

 private:
  // Nodes with room for children and leaves come from apart, so the nodes a lookup walks
  // through lie close together; the memory of a node that was copied is used again.
  struct NodeMemory {
    Arena arena;
    std::vector<void*> released;  // by size in words, each a list through its first word
  };

  // A node with `label` and room for `capacity` children; with `from`, also its records and
  // children. A leaf goes into a free leaf room of `host` when it fits there.
  NameIndexNode* makeNode(const unsigned char* label, size_t length, size_t capacity,
                          const NameIndexNode* from, const NameIndexNode* host);
  void releaseNode(NameIndexNode* node);
  // Makes room for one more child of the node at `*slot`, which moves when it has none left.
  void makeRoom(NameIndexNode** slot);
  // The node at which a lookup of `text` ends, or none when no name begins with it;
  // `*exact` tells whether the text ends at the node's end rather than inside its label.
  const NameIndexNode* nodeOf(const char* text, bool* exact) const;
  // Fills `path` with the nodes from the root to the entry's node; gives their number.
  size_t pathTo(const NameIndexEntry* entry, NameIndexNode** path) const;

  NameIndexNode* root_ = nullptr;
  NodeMemory innerNodes_;
  NodeMemory leaves_;
};

#endif  // LYNXVALE_PEDIGREE_NAME_INDEX_H_
