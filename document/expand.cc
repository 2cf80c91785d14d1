// Template expansion: the template is copied beside its document, recognised, expanded by its
// text or as raw bytes, and saved.
#include "document/expand.h"

#include <string>
#include <string_view>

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

}  // namespace

bool expandTemplate(const char* path, CatRecord* cat, const ExpansionSettings& settings) {
  // The copy is made beside the document, so its name must be complete before the expansion.
  completeOutputName(settings.outputName, path);
  currentTemplate = openWorkingCopy(path, settings.outputName);
  if (!settings.quiet) pf("\nUsing file %s as template", path);
  bool saved = false;
  if (!settings.rawBytes && expandDocument(path, cat, settings, &saved)) return saved;
  Expansion expansion = expandInPlace(currentTemplate.bytes.buffer, currentTemplate.bytes.size, cat,
                                      settings.compress, settings.restriction);
  if (expansion.missingCat) endForMissingCat(path);
  // Several templates in one run would otherwise each keep a whole document in memory.
  return savePedigree(currentTemplate, expansion.length, settings);
}
