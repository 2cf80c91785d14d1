// The list of every cat as CSV: the rows are made in a piece of memory that is handed on
// whenever it is large, so the list takes little memory beside the figures of the cats.
#include "document/cat_list.h"

#include <charconv>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>

#include "document/text/unicode.h"
#include "fileio/output_file.h"
#include "myio/output.h"
#include "pedigree/cat_figures.h"
#include "pedigree/database.h"
#include "pedigree/inbreeding.h"

const char kCatListHeader[] =
    "Name,Prefix,Sex,Born,Breed,Colour,Registration,Merits,Website,Image,Sire,Dam,COI %,COI,"
    "Complete generations,Equivalent generations,Kittens";

namespace {

constexpr size_t kPieceSize = 256 << 10;

// Appends a record's text as a field.
void appendText(const char* value, std::string& out) {
  size_t length = std::strlen(value);
  bool plain = true;  // ASCII, nothing to leave out or to quote
  for (size_t at = 0; at < length && plain; ++at) {
    auto byte = static_cast<unsigned char>(value[at]);
    plain = byte >= 0x20 && byte < 0x80 && byte != ',' && byte != '"';
  }
  if (plain) {
    out.append(value, length);
    return;
  }
  std::string text;
  for (char32_t character : decodeValue(value)) {
    bool lineOrTab = character == '\t' || character == '\n' || character == '\r';
    if ((character < 0x20 && !lineOrTab) || character == 0xFFFE || character == 0xFFFF) continue;
    appendUtf8(character, &text);
  }
  if (text.find_first_of(",\"\r\n") == std::string::npos) {
    out += text;
    return;
  }
  out.push_back('"');
  for (char byte : text) {
    if (byte == '"') out.push_back('"');
    out.push_back(byte);
  }
  out.push_back('"');
}

template <typename Number>
void appendNumber(Number number, std::string& out) {
  char digits[24];
  out.append(digits, std::to_chars(digits, digits + sizeof digits, number).ptr);
}

// A number of hundredths with its two decimals: "6.25", "0.00".
void appendHundredths(uint64_t hundredths, std::string& out) {
  appendNumber(hundredths / 100, out);
  out.push_back('.');
  out.push_back(static_cast<char>('0' + hundredths % 100 / 10));
  out.push_back(static_cast<char>('0' + hundredths % 10));
}

void appendRow(const CatFigures& figures, size_t at, std::string& out) {
  const CatRecord* cat = figures.cats[at];
  for (const char* text : {cat->name(), cat->prefix()}) {
    appendText(text, out);
    out.push_back(',');
  }
  if (cat->sex == kCertain) out += "Male";
  if (cat->sex == 0) out += "Female";
  out.push_back(',');
  for (const char* text : {cat->dateOfBirth(), cat->breed(), cat->colour(), cat->registration()}) {
    appendText(text, out);
    out.push_back(',');
  }
  appendNumber(cat->merits, out);
  out.push_back(',');
  for (const char* text : {cat->website(), cat->image()}) {
    appendText(text, out);
    out.push_back(',');
  }
  for (const CatRecord* parent : {cat->sire, cat->dam}) {
    if (!isUnknownCat(parent)) appendText(parent->name(), out);
    out.push_back(',');
  }
  if (figures.looped[at]) {
    out += ",,,,";
  } else {
    // As formatPercent rounds it, without its '%'.
    appendHundredths(roundedTimes(0, figures.coefficient[at], 10000), out);
    out.push_back(',');
    out += decimalText(figures.coefficient[at]);
    out.push_back(',');
    appendNumber(figures.completeGenerations[at], out);
    out.push_back(',');
    appendHundredths(figures.equivalentHundredths[at], out);
    out.push_back(',');
  }
  appendNumber(figures.kittens[at], out);
  out += "\r\n";
}

}  // namespace

void writeCatList(const CatFigures& figures, const std::function<void(std::string_view)>& put) {
  std::string piece;
  piece.reserve(kPieceSize + 4096);
  piece += kCatListHeader;
  piece += "\r\n";
  for (size_t at = 0; at < figures.cats.size(); ++at) {
    appendRow(figures, at, piece);
    if (piece.size() >= kPieceSize) {
      put(piece);
      piece.clear();
    }
  }
  put(piece);
}

bool saveCatList(const char* name, bool quiet) {
  // The name is shown before the work, so it is there also when the file cannot be written.
  if (!quiet) pf("\nSaving the list as %s", name);
  try {
    // Worked out before the file is opened: what can run out of memory comes first.
    CatFigures figures = figuresOfEveryCat();
    OutputFile file = openOutputFile(name);
    if (file.descriptor >= 0) {
      writeCatList(figures, [&](std::string_view piece) {
        writeOutputFile(file, piece.data(), static_cast<uint32_t>(piece.size()));
      });
      return finishOutputFile(file);
    }
    // Written in place, the file is changed only once the whole list is made.
    std::string list;
    writeCatList(figures, [&](std::string_view piece) { list += piece; });
    if (list.size() < (uint64_t{1} << 32)) {
      return saveInPlace(list.data(), static_cast<uint32_t>(list.size()), name);
    }
    pf("\n");
    pf("Can't save the list as %s: 4 GiB or more cannot be written in place", name);
    pf("\n");
  } catch (const std::bad_alloc&) {
    pf("\n");
    pf("Can't save the list as %s: there is not memory enough to work it out", name);
    pf("\n");
  }
  return false;
}
