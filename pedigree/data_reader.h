// The reader of pedigree data files: statements of the keyword language that declare cats and
// fill in their fields and links.
#ifndef LYNXVALE_PEDIGREE_DATA_READER_H_
#define LYNXVALE_PEDIGREE_DATA_READER_H_

// Reads the whole data file into the database. A file that cannot be opened is warned about
// and adds nothing; the reader never ends the run. `quiet` leaves out the warnings about a
// second declaration and an unrecognised parent.
void readPedigreeFile(const char* path, bool quiet);

// True when every character of `written` up to its first blank or end equals the character of
// `word` at the same place, both folded with `foldNameChar`.
bool matchesAbbreviation(const char* written, const char* word);

// The position of the first word of `table` (ending with an empty entry) that `written`
// abbreviates, or -1.
int lookupWord(const char* written, const char* const* table);

// As `lookupWord` over the keyword table, in the table's order.
int lookupKeyword(const char* written);

// The position in `statement` where the value after the keyword word at `keywordStart` begins,
// or -1 when the statement has no value.
int findValue(const char* statement, int keywordStart);

#endif  // LYNXVALE_PEDIGREE_DATA_READER_H_
