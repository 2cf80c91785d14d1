// The list of every cat: the family tree as it stands, one row a cat with its parents, its F,
// the generations its pedigree is complete to and its kittens, as CSV (RFC 4180) in UTF-8 for a
// spreadsheet, written as documents are.
#ifndef LYNXVALE_DOCUMENT_CAT_LIST_H_
#define LYNXVALE_DOCUMENT_CAT_LIST_H_

#include <functional>
#include <string_view>

#include "pedigree/cat_figures.h"

// The header row, without its line end.
extern const char kCatListHeader[];

// Hands the list of the cats of `figures`, header first, to `put` in pieces of some hundred
// kilobytes. A row a cat, in the order the cats were declared, Unknown Sire and Unknown Dam
// left out; every row ends with CR LF. A field that holds a comma, a quote or a line end is
// quoted, its quotes doubled. The records' texts are read as documents read them (UTF-8 where a
// text is well-formed UTF-8, else Windows-1252), without their control characters but tab and
// line ends, and written in UTF-8. A cat whose pedigree has a loop has its F and generations
// empty.
void writeCatList(const CatFigures& figures, const std::function<void(std::string_view)>& put);

// Shows "Saving the list as NAME" unless quiet, works out the figures of every cat (reporting
// each loop once in a run) and writes the list as the file `name`, as every output is written
// (see `openOutputFile`): in a working file that takes its place when complete, else in place
// once its room is reserved. A file that cannot be written is warned about ("Can't Open NAME")
// and gives false, as does a list that memory cannot hold; the run goes on. Data that cannot be
// stored ends the run.
bool saveCatList(const char* name, bool quiet);

#endif  // LYNXVALE_DOCUMENT_CAT_LIST_H_
