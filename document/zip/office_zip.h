// Documents that are zip archives: a .docx (WordprocessingML), an .xlsx (SpreadsheetML), an .odt
// or an .ods (OpenDocument text or spreadsheet). Recognised by what their packages declare,
// expanded part by part through the text view, and written as the same archive with only the
// changed parts replaced.
#ifndef LYNXVALE_DOCUMENT_ZIP_OFFICE_ZIP_H_
#define LYNXVALE_DOCUMENT_ZIP_OFFICE_ZIP_H_

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "document/text/paragraph_scan.h"
#include "document/text/text_view.h"
#include "document/zip/zip_archive.h"

class OpcPackage;
class PhotoMembers;
struct PartExpansion;

enum class OfficeZipKind { kOther, kDocx, kOdt, kXlsx, kOds };

// What an expansion of a document found, for the messages of the run: what every document
// reports, and for an archive whether a signature was broken.
struct DocumentReport : TextExpansion {
  bool signatureBroken = false;  // the document is signed and a part changed
};

class OfficeZip {
 public:
  OfficeZip();
  ~OfficeZip();

  // Opens the archive in `bytes` (which must outlive this object) and finds out what it is.
  // Returns false with `error` when the bytes are no readable zip archive.
  bool open(std::string_view bytes, std::string* error);

  OfficeZipKind kind() const { return kind_; }

  // Expands every part that holds text and writes the new archive into `document` when a part
  // changed. Returns false with `error` (a sentence about the template) when a part cannot be
  // read or the document is encrypted.
  bool expand(const ViewSettings& settings, std::string* document, DocumentReport* report,
              std::string* error);

 private:
  void findOdfParts();
  // The parts that the main part's relationships reach and whose content type holds text (the
  // main part too, when `mainHoldsText`), in the archive's order.
  void findOpcParts(const OpcPackage& package, bool (*holdsText)(std::string_view),
                    bool mainHoldsText);
  // Puts children at the end of the root element of the XML member `name`, replacing it:
  // `children` makes them for the root's namespace prefix ("manifest", or empty).
  bool appendToRoot(const std::string& name,
                    const std::function<std::string(std::string_view prefix)>& children,
                    std::string* error);
  // Declares new members, each a name and a media type: in the manifest of an OpenDocument,
  // in the content types of a Word document (by extension, where none is declared yet).
  bool declareMembers(const std::vector<std::pair<std::string, std::string>>& members,
                      std::string* error);

  ZipArchive archive_;
  OfficeZipKind kind_ = OfficeZipKind::kOther;
  // The reader of the kind's XML parts, and where it puts the photos its pictures receive.
  bool (*expandPart_)(std::string_view, const ViewSettings&, PartExpansion*, std::string*,
                      PhotoMembers*) = nullptr;
  std::unique_ptr<OpcPackage> package_;  // a Word document's or a workbook's package
  std::vector<uint64_t> textParts_;      // in the archive's order
  std::vector<uint64_t> replaced_;       // members other than text parts given new bytes
  bool signed_ = false;
  bool encrypted_ = false;
};

#endif  // LYNXVALE_DOCUMENT_ZIP_OFFICE_ZIP_H_
