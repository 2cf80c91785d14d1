// Template expansion: the template is recognised, expanded by its text or as raw bytes, and
// saved. Raw bytes are read in blocks and written into a working file beside the document as
// they are expanded; a format read by its text, or a document saved in place, takes the
// template whole.
#include "document/expand.h"

#include <string>
#include <string_view>

#include "document/core/placeholder_scan.h"
#include "document/doc/word_expansion.h"
#include "document/html/html_document.h"
#include "document/html/html_expansion.h"
#include "document/odf/odf_part.h"
#include "document/output_name.h"
#include "document/raw/raw_expansion.h"
#include "document/rtf/rtf_document.h"
#include "document/rtf/rtf_expansion.h"
#include "document/zip/office_zip.h"
#include "fileio/working_copy.h"
#include "myio/fatal_exit.h"
#include "myio/output.h"

namespace {

// The template being expanded, held here so that a fatal end leaves it reachable.
WorkingCopy currentTemplate;

// Raw bytes are read in blocks of this size: large enough that reading and writing cost little
// per byte, small enough that a block stays in the processor's cache. The area begins at a
// page, so that the blocks, after the expansion's lead, are read to whole pages.
constexpr uint32_t kBlockSize = 256 << 10;
constexpr uint32_t kPage = 4096;
alignas(kPage) unsigned char area[kStreamLead + kBlockSize];

class WorkingCopyStream : public RawStream {
 public:
  explicit WorkingCopyStream(WorkingCopy& copy) : copy_(copy) {}
  uint32_t read(unsigned char* bytes, uint32_t size) override {
    return readTemplate(copy_, bytes, size);
  }
  void write(const unsigned char* bytes, uint32_t count) override {
    writeDocument(copy_, bytes, count);
  }

 private:
  WorkingCopy& copy_;
};

[[noreturn]] void refuseTemplate(const char* path, const std::string& why) {
  pf("\n");
  pf("Template %s %s", path, why.c_str());
  pf("\n");
  errorExit(kExitFatal);
}

[[noreturn]] void endForMissingCat(const char* path) {
  pf("\n");
  pf("Template %s needs a cat: select one with c before i", path);
  pf("\n");
  errorExit(kExitFatal);
}

// Expands a template that is a word-processor document by its text and saves it, setting
// `saved` to whether the document was written. Returns false, having done nothing, when the
// template is none of the formats read by their text.
bool expandDocument(const char* path, CatRecord* cat, const ExpansionSettings& settings,
                    bool* saved) {
  std::string_view bytes(reinterpret_cast<const char*>(currentTemplate.bytes.buffer),
                         currentTemplate.bytes.size);
  ViewSettings view{cat, settings.compress, settings.restriction};
  DocumentReport report;
  std::string document;
  std::string error;
  OfficeZip zip;
  if (looksLikeZip(bytes)) {
    // Raw expansion would only damage an archive further.
    if (!zip.open(bytes, &error)) {
      refuseTemplate(path, "begins like a zip archive but cannot be read as one (" + error +
                               "); to expand it as raw bytes, put b before i");
    }
    if (zip.kind() == OfficeZipKind::kOther) return false;
    if (!settings.quiet) {
      pf(zip.kind() == OfficeZipKind::kDocx ? "\nReading it by its text as a Word document"
                                            : "\nReading it by its text as an OpenDocument text");
    }
    if (!zip.expand(view, &document, &report, &error)) refuseTemplate(path, error);
  } else if (isFlatOdf(bytes)) {
    if (!settings.quiet) pf("\nReading it by its text as a flat OpenDocument text");
    PartExpansion expansion;
    if (!expandOdfPart(bytes, view, &expansion, &error)) refuseTemplate(path, error);
    report.warnings = std::move(expansion.warnings);
    report.missingCat = expansion.missingCat;
    report.changed = expansion.changed;
    document = std::move(expansion.bytes);
  } else if (looksLikeCompoundFile(currentTemplate.bytes.buffer, currentTemplate.bytes.size)) {
    bool word97 = false;
    if (!isWord97Document(currentTemplate.bytes.buffer, currentTemplate.bytes.size, &word97,
                          &error)) {
      refuseTemplate(path, "begins like a compound file but cannot be read as one (" + error +
                               "); to expand it as raw bytes, put b before i");
    }
    // Another program's compound file, or an older Word's, whose text is 8-bit: raw bytes.
    if (!word97) return false;
    if (!settings.quiet) pf("\nReading it by its text as a Word 97-2003 document");
    if (settings.compress) {
      report.warnings.push_back("p is ignored for a Word 97-2003 document, which keeps its length");
    }
    if (!expandWordDocument(currentTemplate.bytes.buffer, currentTemplate.bytes.size, view, &report,
                            &error)) {
      refuseTemplate(path, "cannot be read as a Word 97-2003 document: " + error);
    }
    // The changes stand in the working copy itself, which is saved as it is.
    report.changed = false;
  } else if (isRtf(currentTemplate.bytes.buffer, currentTemplate.bytes.size)) {
    if (!settings.quiet) pf("\nReading it by its text as an RTF document");
    expandRtfDocument(bytes, view, &document, &report);
  } else if (isHtml(currentTemplate.bytes.buffer, currentTemplate.bytes.size)) {
    if (!settings.quiet) pf("\nReading it by its text as an HTML page");
    expandHtmlDocument(bytes, view, &document, &report);
  } else {
    return false;
  }
  if (report.missingCat) endForMissingCat(path);
  for (const std::string& warning : report.warnings) {
    pf("\n");
    pf("Template %s: %s", path, warning.c_str());
    pf("\n");
  }
  if (report.signatureBroken) {
    pf("\n");
    pf("Template %s is signed: its signature does not match the expanded document", path);
    pf("\n");
  }
  if (!report.changed) {
    *saved = savePedigree(currentTemplate, currentTemplate.bytes.size, settings);
  } else if (document.size() >= (uint64_t{1} << 32)) {
    refuseTemplate(path, "would grow to 4 GiB or more when expanded");
  } else {
    *saved = savePedigreeBytes(currentTemplate, document.data(),
                               static_cast<uint32_t>(document.size()), settings);
  }
  return true;
}

// Whether a template that begins with `beginning` may be one of the formats read by their text:
// a zip archive, a compound file, RTF, or HTML or XML (a flat OpenDocument text), which after a
// byte order mark and blanks begin with '<', in UTF-16 with a zero byte beside it. Only the
// others are surely raw.
bool mayBeReadByItsText(std::string_view beginning) {
  auto* bytes = reinterpret_cast<const unsigned char*>(beginning.data());
  if (looksLikeZip(beginning) || looksLikeCompoundFile(bytes, beginning.size()) ||
      isRtf(bytes, beginning.size())) {
    return true;
  }
  if (beginning.size() >= 2 &&
      (beginning[0] == '\0' || beginning[1] == '\0' || beginning.substr(0, 2) == "\xFE\xFF" ||
       beginning.substr(0, 2) == "\xFF\xFE")) {
    return true;
  }
  if (beginning.substr(0, 3) == "\xEF\xBB\xBF") beginning.remove_prefix(3);
  size_t at = beginning.find_first_not_of(" \t\r\n\f\v");
  return at == std::string_view::npos || beginning[at] == '<';
}

// Expands a template of raw bytes a block at a time into its working file, and saves it.
bool expandStreamedRaw(const char* path, CatRecord* cat, const ExpansionSettings& settings) {
  WorkingCopyStream stream(currentTemplate);
  Expansion expansion =
      expandStreamed(stream, area, sizeof area, cat, settings.compress, settings.restriction);
  if (expansion.missingCat) endForMissingCat(path);
  return savePedigree(currentTemplate, expansion.length, settings);
}

}  // namespace

bool expandTemplate(const char* path, CatRecord* cat, const ExpansionSettings& settings) {
  // The copy is made beside the document, so its name must be complete before the expansion.
  completeOutputName(settings.outputName, path);
  currentTemplate = openWorkingCopy(path, settings.outputName);
  if (!settings.quiet) pf("\nUsing file %s as template", path);
  if (isStreamed(currentTemplate)) {
    unsigned char beginning[kPage];
    uint32_t size = peekTemplate(currentTemplate, beginning, kPage);
    if (settings.rawBytes ||
        !mayBeReadByItsText(std::string_view(reinterpret_cast<char*>(beginning), size))) {
      return expandStreamedRaw(path, cat, settings);
    }
    // The formats read by their text take the template whole.
    currentTemplate.bytes = loadWholeFile(path);
  }
  bool saved = false;
  if (!settings.rawBytes && expandDocument(path, cat, settings, &saved)) return saved;
  Expansion expansion = expandInPlace(currentTemplate.bytes.buffer, currentTemplate.bytes.size, cat,
                                      settings.compress, settings.restriction);
  if (expansion.missingCat) endForMissingCat(path);
  // Several templates in one run would otherwise each keep a whole document in memory.
  return savePedigree(currentTemplate, expansion.length, settings);
}
