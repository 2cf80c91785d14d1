// Fuzzes the data-line reader against a reference that reads the whole input at once, line by
// line: the same significant lines, pieces of long lines included, and never a word of a
// comment, however long its line.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "fileio/file_record.h"
#include "fuzz/fuzz_support.h"
#include "myio/chars.h"

namespace {

using Lines = std::vector<std::pair<int, std::string>>;

// The lines as the data-file language defines them. A line is read in pieces of at most 511
// characters (its line feed included); each piece is a line of its own, up to the line's first
// comment, after which the rest of the line is skipped.
Lines reference(const std::string& bytes, bool binary) {
  constexpr size_t kPiece = kDataLineSize - 1;
  Lines lines;
  size_t at = 0;
  while (at < bytes.size()) {
    size_t end = bytes.find('\n', at);
    end = end == std::string::npos ? bytes.size() : end + 1;
    if (end - at > kPiece) end = at + kPiece;
    std::string piece = bytes.substr(at, end - at);
    at = end;
    bool cut = piece.size() == kPiece && piece.back() != '\n';
    // Text transfer: a carriage return before the line feed, or at the very end of the data, is
    // line end. Like every test of a line, this one ends at the line's first zero byte.
    std::string text = piece.substr(0, piece.find('\0'));
    bool atTheEnd = at == bytes.size() && piece.back() != '\n' && !cut;
    if (!binary && text.size() >= 2 && text.ends_with("\r\n")) {
      text.resize(text.size() - 2);
    } else if (!binary && !text.empty() && text.back() == '\r' && atTheEnd) {
      text.pop_back();
    }
    size_t start = 0;
    while (start < text.size() && isBlank(text[start])) ++start;
    if (cut && piece.find(';', start) != std::string::npos) {
      size_t lineEnd = bytes.find('\n', at);
      at = lineEnd == std::string::npos ? bytes.size() : lineEnd + 1;
    }
    if (start == text.size() || text[start] == ';') continue;
    size_t stop = start + 1;
    while (stop < text.size() && text[stop] != ';' && !isControl(text[stop])) ++stop;
    while (isBlank(text[stop - 1])) --stop;
    lines.emplace_back(static_cast<int>(start), text.substr(start, stop - start));
  }
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  lynxvale_fuzzing::setUpRun();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  bool binary = (data[0] & 1) != 0;
  std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  FileRecord record;
  record.binary = binary;
  record.mode = kOpenForReading;
  record.stream = fmemopen(bytes.data(), bytes.size(), binary ? "rb" : "r");
  if (bytes.empty() || record.stream == nullptr) return 0;

  Lines lines;
  char buffer[kDataLineSize];
  for (int start; (start = readDataLine(buffer, &record)) >= 0;) {
    if (start >= kDataLineSize - 1) std::abort();
    lines.emplace_back(start, std::string(buffer + start));
  }
  if (readDataLine(buffer, &record) != -1) std::abort();
  closeFile(&record);
  if (lines != reference(bytes, binary)) std::abort();
  return 0;
}
