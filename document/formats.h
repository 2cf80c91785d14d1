// The formats a template may have, as one table: how each is told by its bytes, how it is
// expanded, and what the progress line calls it. Adding a format is one entry; nothing else
// branches on the format.
#ifndef LYNXVALE_DOCUMENT_FORMATS_H_
#define LYNXVALE_DOCUMENT_FORMATS_H_

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "document/text/text_view.h"
#include "document/zip/office_zip.h"

// A template loaded whole, as the formats see it while they are asked whether it is theirs.
// What one format works out about the bytes (the zip archive read) is kept for the next.
class TemplateProbe {
 public:
  // `bytes` is the template, which stays valid and in place while the probe lives; a format
  // that changes a document in place writes into it.
  TemplateProbe(unsigned char* bytes, uint32_t size) : bytes_(bytes), size_(size) {}

  std::string_view text() const {
    return std::string_view(reinterpret_cast<const char*>(bytes_), size_);
  }
  unsigned char* bytes() const { return bytes_; }
  uint32_t size() const { return size_; }

  // The template read as a zip archive, opened at the first call: null when it does not begin
  // like one, or, with `error`, when it does but cannot be read as one.
  OfficeZip* zip(std::string* error);

 private:
  unsigned char* bytes_;
  uint32_t size_;
  bool zipTried_ = false;
  std::string zipError_;
  std::unique_ptr<OfficeZip> zip_;
};

// What a format says of a template.
enum class Recognition : uint8_t {
  kNotMine,  // another format's, or raw bytes
  kMine,     // this format expands it
  kRefused,  // this format's or like it, but it cannot be expanded: the reason says why
};

// What a format's expansion gives back: what every document reports, and the new document.
struct FormatExpansion : DocumentReport {
  // The new document when `changed`. A format that changes the template in place leaves
  // `changed` false, and the template's bytes are saved as they are.
  std::string document;
};

struct TemplateFormat {
  // What the progress line says the template is read as ("a Word document"); null for a format
  // that is not read by its text and has no such line.
  const char* readAs;
  // Whether `beginning`, the first page of a template, may begin this format: a template that
  // no format may be is expanded as raw bytes a block at a time, without loading it whole.
  bool (*mayBe)(std::string_view beginning);
  // Whether the whole template is this format's. On kRefused, `reason` is a sentence about the
  // template without its name ("begins like a zip archive but ...").
  Recognition (*recognise)(TemplateProbe& probe, std::string* reason);
  // Expands the template. Returns false with `error`, a sentence about the template without
  // its name, when it cannot be read. Null for an entry that only refuses.
  bool (*expand)(TemplateProbe& probe, const ViewSettings& settings, FormatExpansion* result,
                 std::string* error);
};

// Whether a template whose first page is `beginning` may be a format of the table.
bool mayBeAFormat(std::string_view beginning);

// The first format of the table that claims the template, or null for raw bytes. On a refusal
// it returns null and sets `reason`.
const TemplateFormat* findFormat(TemplateProbe& probe, std::string* reason);

#endif  // LYNXVALE_DOCUMENT_FORMATS_H_
