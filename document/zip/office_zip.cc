// Recognition of .docx, .xlsx, .odt and .ods archives and the expansion of their text parts.
#include "document/zip/office_zip.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <set>

#include "document/docx/docx_part.h"
#include "document/odf/odf_part.h"
#include "document/photo/picture.h"
#include "document/xlsx/xlsx_part.h"
#include "document/xml/xml_reader.h"
#include "document/zip/package.h"

namespace {

std::string lowered(std::string_view text) {
  std::string result(text);
  for (char& c : result) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return result;
}

bool endsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

bool isMainDocument(std::string_view type) {
  std::string folded = lowered(type);
  return endsWith(folded, "wordprocessingml.document.main+xml") ||
         endsWith(folded, "wordprocessingml.template.main+xml") ||
         endsWith(folded, "ms-word.document.macroenabled.main+xml") ||
         endsWith(folded, "ms-word.template.macroenabledtemplate.main+xml");
}

// Headers, footers and notes, reached through the main part's relationships.
bool holdsText(std::string_view type) {
  std::string folded = lowered(type);
  return endsWith(folded, "wordprocessingml.header+xml") ||
         endsWith(folded, "wordprocessingml.footer+xml") ||
         endsWith(folded, "wordprocessingml.footnotes+xml") ||
         endsWith(folded, "wordprocessingml.endnotes+xml");
}

bool isMainWorkbook(std::string_view type) {
  std::string folded = lowered(type);
  return endsWith(folded, "spreadsheetml.sheet.main+xml") ||
         endsWith(folded, "spreadsheetml.template.main+xml") ||
         endsWith(folded, "ms-excel.sheet.macroenabled.main+xml") ||
         endsWith(folded, "ms-excel.template.macroenabled.main+xml");
}

// The shared strings, and the sheets with their inline strings, headers and footers.
bool holdsCells(std::string_view type) {
  std::string folded = lowered(type);
  return endsWith(folded, "spreadsheetml.sharedstrings+xml") ||
         endsWith(folded, "spreadsheetml.worksheet+xml") ||
         endsWith(folded, "spreadsheetml.chartsheet+xml") ||
         endsWith(folded, "spreadsheetml.dialogsheet+xml") ||
         endsWith(folded, "ms-excel.macrosheet+xml");
}

// The folder of a member's name, with its '/', or empty.
std::string folderOf(std::string_view name) {
  size_t slash = name.rfind('/');
  return std::string(slash == std::string_view::npos ? std::string_view()
                                                     : name.substr(0, slash + 1));
}

// A photo's bytes for the member that holds it, read when the archive is written.
class PhotoData : public ZipMemberData {
 public:
  PhotoData(PhotoSource& source, const Photo& photo) : source_(source), photo_(photo) {}
  const std::string* bytes(std::string* error) override {
    const std::string* bytes = source_.bytesOf(photo_);
    if (bytes == nullptr) *error = source_.lateFailure();
    return bytes;
  }
  uint64_t size() const override { return photo_.size; }

 private:
  PhotoSource& source_;
  const Photo& photo_;
};

// The photos a document receives: each a member of its own in the folder of the parts that
// show it, under a name that no member has, whatever its case.
class ArchivePhotos {
 public:
  struct Member {
    const Photo* photo;
    std::string folder;
    std::string name;
  };

  ArchivePhotos(const ZipArchive& archive, PhotoSource* source) : source_(source) {
    for (uint64_t index = 0; index < archive.count(); ++index) {
      taken_.insert(lowered(archive.name(index)));
    }
  }

  std::string memberOf(const Photo& photo, const std::string& folder) {
    for (const Member& member : members) {
      if (member.photo == &photo && member.folder == folder) return member.name;
    }
    std::string name;
    for (int number = 1;; ++number) {
      name = folder + "photo" + std::to_string(number) + "." + photo.facts.extension();
      if (taken_.insert(lowered(name)).second) break;
    }
    members.push_back({&photo, folder, name});
    return members.back().name;
  }

  bool addMembers(ZipArchive& archive, std::time_t mtime, std::string* error) {
    for (const Member& member : members) {
      data_.push_back(std::make_unique<PhotoData>(*source_, *member.photo));
      if (!archive.add(member.name, data_.back().get(), mtime, error)) return false;
    }
    return true;
  }

  std::vector<Member> members;

 private:
  PhotoSource* source_;
  std::set<std::string> taken_;
  std::vector<std::unique_ptr<PhotoData>> data_;
};

// An OpenDocument's pictures name their members directly.
class OdtPhotos : public PhotoMembers {
 public:
  explicit OdtPhotos(ArchivePhotos& photos) : photos_(photos) {}
  std::string referenceTo(const Photo& photo) override {
    return photos_.memberOf(photo, "Pictures/");
  }

 private:
  ArchivePhotos& photos_;
};

// A WordprocessingML part's pictures name their members through relationships of the part,
// one for each photo, added to its relationship part (made when it has none). The part's own
// relationships are read only once a photo needs one.
class DocxPhotos : public PhotoMembers {
 public:
  DocxPhotos(ArchivePhotos& photos, const ZipArchive& archive, const OpcPackage* package,
             std::string part)
      : photos_(photos),
        archive_(archive),
        package_(package),
        part_(std::move(part)),
        relationships_(relationshipsPartName(part_)) {}

  const std::string& relationshipsName() const { return relationships_; }
  // REQUIRES: !empty().
  bool exists() const { return exists_; }

  std::string referenceTo(const Photo& photo) override {
    if (!read_) readRelationships();
    std::string member = photos_.memberOf(photo, folderOf(part_) + "media/");
    for (const auto& [id, target] : added_) {
      if (target == member) return id;
    }
    std::string id;
    for (size_t number = ids_.size() + 1;; ++number) {
      id = "rId" + std::to_string(number);
      if (ids_.insert(id).second) break;
    }
    added_.emplace_back(id, member);
    return id;
  }

  // The Relationship elements of the photos, their targets relative to the part's folder.
  std::string elements() const {
    std::string type = strict_ ? "http://purl.oclc.org/ooxml/officeDocument/relationships/image"
                               : "http://schemas.openxmlformats.org/officeDocument/2006/"
                                 "relationships/image";
    std::string text;
    for (const auto& [id, member] : added_) {
      text += "<Relationship Id=\"" + id + "\" Type=\"" + type + "\" Target=\"" +
              member.substr(folderOf(part_).size()) + "\"/>";
    }
    return text;
  }

  bool empty() const { return added_.empty(); }

 private:
  void readRelationships() {
    read_ = true;
    exists_ = archive_.find(relationships_.c_str()) >= 0;
    if (package_ == nullptr) return;
    for (const OpcRelationship& relationship : package_->relationshipsOf(part_)) {
      ids_.insert(relationship.id);
      if (relationship.type.find("purl.oclc.org/ooxml/") != std::string::npos) strict_ = true;
    }
  }

  ArchivePhotos& photos_;
  const ZipArchive& archive_;
  const OpcPackage* package_;
  std::string part_;
  std::string relationships_;
  bool read_ = false;
  bool exists_ = false;
  bool strict_ = false;
  std::set<std::string> ids_;
  std::vector<std::pair<std::string, std::string>> added_;  // id, member
};

constexpr std::string_view kOdtTypes[] = {"application/vnd.oasis.opendocument.text",
                                          "application/vnd.oasis.opendocument.text-template"};
constexpr std::string_view kOdsTypes[] = {
    "application/vnd.oasis.opendocument.spreadsheet",
    "application/vnd.oasis.opendocument.spreadsheet-template"};

bool isOneOf(std::string_view type, const std::string_view (&types)[2]) {
  return std::find(std::begin(types), std::end(types), type) != std::end(types);
}

// A workbook's pictures are in drawing parts, which are not read: they stay as they are.
bool expandWorkbookPart(std::string_view part, const ViewSettings& settings, PartExpansion* result,
                        std::string* error, PhotoMembers*) {
  return expandXlsxPart(part, settings, result, error);
}

}  // namespace

OfficeZip::OfficeZip() = default;
OfficeZip::~OfficeZip() = default;

bool OfficeZip::open(std::string_view bytes, std::string* error) {
  if (!archive_.open(bytes, error)) return false;
  std::string mediaType = odfMediaType(archive_);
  if (isOneOf(mediaType, kOdtTypes) || isOneOf(mediaType, kOdsTypes)) {
    kind_ = isOneOf(mediaType, kOdtTypes) ? OfficeZipKind::kOdt : OfficeZipKind::kOds;
    expandPart_ = expandOdfPart;
    findOdfParts();
    return true;
  }
  auto package = std::make_unique<OpcPackage>();
  if (!package->open(archive_)) return true;
  if (isMainDocument(package->mainPart().contentType)) {
    kind_ = OfficeZipKind::kDocx;
    expandPart_ = expandDocxPart;
    findOpcParts(*package, holdsText, true);
  } else if (isMainWorkbook(package->mainPart().contentType)) {
    kind_ = OfficeZipKind::kXlsx;
    expandPart_ = expandWorkbookPart;
    findOpcParts(*package, holdsCells, false);
  }
  package_ = std::move(package);
  return true;
}

void OfficeZip::findOdfParts() {
  for (const char* name : {"content.xml", "styles.xml"}) {
    int64_t index = archive_.find(name);
    if (index >= 0) textParts_.push_back(static_cast<uint64_t>(index));
  }
  std::sort(textParts_.begin(), textParts_.end());
  std::string manifest;
  std::string ignored;
  int64_t index = archive_.find("META-INF/manifest.xml");
  if (index >= 0 && archive_.read(static_cast<uint64_t>(index), &manifest, &ignored)) {
    encrypted_ = manifest.find("encryption-data") != std::string::npos;
  }
  for (uint64_t member = 0; member < archive_.count(); ++member) {
    std::string_view name = archive_.name(member);
    if (name.substr(0, 9) == "META-INF/" && lowered(name).find("signatures") != std::string::npos) {
      signed_ = true;
    }
  }
}

void OfficeZip::findOpcParts(const OpcPackage& package, bool (*holdsText)(std::string_view),
                             bool mainHoldsText) {
  if (mainHoldsText) textParts_.push_back(package.mainPart().member);
  for (const OpcPart& part : package.relatedParts(package.mainPart().name)) {
    if (holdsText(part.contentType)) textParts_.push_back(part.member);
  }
  // Parts are expanded, and warned about, in the archive's order.
  std::sort(textParts_.begin(), textParts_.end());
  textParts_.erase(std::unique(textParts_.begin(), textParts_.end()), textParts_.end());
  for (uint64_t member = 0; member < archive_.count(); ++member) {
    if (archive_.name(member).substr(0, 15) == "_xmlsignatures/") signed_ = true;
  }
}

bool OfficeZip::expand(const ViewSettings& settings, std::string* document, DocumentReport* report,
                       std::string* error) {
  if (encrypted_) {
    *error = "is encrypted; save it without a password to use it as a template";
    return false;
  }
  ArchivePhotos photos(archive_, settings.photos);
  OdtPhotos odtPhotos(photos);
  std::vector<std::string> newRelationships;
  for (uint64_t index : textParts_) {
    std::string name(archive_.name(index));
    std::string part;
    std::string why;
    if (!archive_.read(index, &part, &why)) {
      *error = "has a part " + name + " that cannot be read: " + why;
      return false;
    }
    PartExpansion expansion;
    DocxPhotos docxPhotos(photos, archive_, package_.get(), name);
    PhotoMembers* members = kind_ == OfficeZipKind::kDocx ? static_cast<PhotoMembers*>(&docxPhotos)
                            : kind_ == OfficeZipKind::kXlsx ? nullptr
                                                            : &odtPhotos;
    if (!expandPart_(part, settings, &expansion, &why, members)) {
      *error = "has a part " + name + " that " + why;
      return false;
    }
    for (const std::string& warning : expansion.warnings) {
      report->warnings.push_back("in " + name + ", " + warning);
    }
    if (expansion.missingCat) {
      report->missingCat = true;
      return true;
    }
    if (!expansion.changed) continue;
    report->changed = true;
    if (!archive_.replace(index, std::move(expansion.bytes), &why)) {
      *error = "could not take the new " + name + ": " + why;
      return false;
    }
    if (docxPhotos.empty()) continue;
    std::string relationships = docxPhotos.elements();
    if (docxPhotos.exists()) {
      if (!appendToRoot(
              docxPhotos.relationshipsName(), [&](std::string_view) { return relationships; },
              error)) {
        return false;
      }
      continue;
    }
    newRelationships.push_back(docxPhotos.relationshipsName());
    if (!archive_.add(docxPhotos.relationshipsName(),
                      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/"
                      "2006/relationships\">" +
                          relationships + "</Relationships>",
                      archive_.mtime(index), &why)) {
      *error = "could not take the new " + docxPhotos.relationshipsName() + ": " + why;
      return false;
    }
  }
  report->signatureBroken = signed_ && report->changed;
  if (!report->changed) return true;
  if (!photos.members.empty()) {
    std::vector<std::pair<std::string, std::string>> declared;
    for (const std::string& name : newRelationships) {
      declared.emplace_back(name, "application/vnd.openxmlformats-package.relationships+xml");
    }
    for (const ArchivePhotos::Member& member : photos.members) {
      declared.emplace_back(member.name, member.photo->facts.mediaType());
    }
    if (!declareMembers(declared, error)) return false;
    if (!photos.addMembers(archive_, archive_.mtime(textParts_.front()), error)) {
      *error = "could not take a photo: " + *error;
      return false;
    }
  }
  // Members are copied as they are stored: a damaged one would make a damaged document.
  for (uint64_t index = 0; index < archive_.count(); ++index) {
    if (std::find(textParts_.begin(), textParts_.end(), index) != textParts_.end()) continue;
    if (std::find(replaced_.begin(), replaced_.end(), index) != replaced_.end()) continue;
    std::string why;
    if (!archive_.check(index, &why)) {
      *error = "has a part " + std::string(archive_.name(index)) + " that cannot be read: " + why;
      return false;
    }
  }
  if (!archive_.write(document, error)) {
    *error = "could not be written as a zip archive: " + *error;
    return false;
  }
  return true;
}

bool OfficeZip::appendToRoot(const std::string& name,
                             const std::function<std::string(std::string_view prefix)>& children,
                             std::string* error) {
  int64_t found = archive_.find(name.c_str());
  std::string bytes;
  std::string why;
  if (found < 0 || !archive_.read(static_cast<uint64_t>(found), &bytes, &why)) {
    *error = "has a part " + name + " that cannot be read" + (why.empty() ? "" : ": " + why);
    return false;
  }
  auto index = static_cast<uint64_t>(found);
  // The root's end tag is the last markup but comments and processing instructions; an empty
  // root written <a/> gets one.
  size_t after = bytes.size();
  for (bool more = true; more;) {
    while (after > 0 && std::string_view(" \t\r\n").find(bytes[after - 1]) != std::string_view::npos) {
      --after;
    }
    std::string_view before(bytes.data(), after);
    size_t start = before.ends_with("-->")  ? before.rfind("<!--")
                   : before.ends_with("?>") ? before.rfind("<?")
                                            : std::string::npos;
    more = start != std::string::npos;
    if (more) after = start;
  }
  size_t close = after == 0 ? std::string::npos : bytes.rfind('<', after - 1);
  size_t end = after == 0 ? std::string::npos : bytes.rfind('>', after - 1);
  if (close == std::string::npos || end == std::string::npos || end < close) {
    *error = "has a part " + name + " that is not well-formed XML";
    return false;
  }
  std::string_view last(bytes.data() + close, end + 1 - close);
  bool selfClosed = last.substr(0, 2) != "</";
  if (selfClosed && !last.ends_with("/>")) {
    *error = "has a part " + name + " that is not well-formed XML";
    return false;
  }
  std::string_view qualified = last.substr(selfClosed ? 1 : 2);
  qualified = qualified.substr(0, qualified.find_first_of(" \t\r\n/>"));
  size_t colon = qualified.find(':');
  std::string_view prefix =
      colon == std::string_view::npos ? std::string_view() : qualified.substr(0, colon);
  std::string changed;
  if (selfClosed) {
    size_t slash = end - 1;
    changed = bytes.substr(0, slash) + ">" + children(prefix) + "</" + std::string(qualified) +
              ">" + bytes.substr(slash + 2);
  } else {
    changed = bytes.substr(0, close) + children(prefix) + bytes.substr(close);
  }
  if (!archive_.replace(index, std::move(changed), &why)) {
    *error = "could not take the new " + name + ": " + why;
    return false;
  }
  replaced_.push_back(index);
  return true;
}

bool OfficeZip::declareMembers(const std::vector<std::pair<std::string, std::string>>& members,
                               std::string* error) {
  if (kind_ == OfficeZipKind::kOdt || kind_ == OfficeZipKind::kOds) {
    // A package without a manifest lists nothing.
    if (archive_.find("META-INF/manifest.xml") < 0) return true;
    return appendToRoot(
        "META-INF/manifest.xml",
        [&](std::string_view prefix) {
          std::string p = prefix.empty() ? std::string() : std::string(prefix) + ":";
          std::string entries;
          for (const auto& [name, type] : members) {
            entries += " <" + p + "file-entry " + p + "full-path=\"" + name + "\" " + p +
                       "media-type=\"" + type + "\"/>\n";
          }
          return entries;
        },
        error);
  }
  std::string defaults;
  std::set<std::string> declared;
  for (const auto& [name, type] : members) {
    if (package_ == nullptr || !package_->contentTypeOf(name).empty()) continue;
    std::string extension = lowered(name.substr(name.rfind('.') + 1));
    if (!declared.insert(extension).second) continue;
    defaults += "<Default Extension=\"" + extension + "\" ContentType=\"" + type + "\"/>";
  }
  if (defaults.empty()) return true;
  return appendToRoot(
      "[Content_Types].xml", [&](std::string_view) { return defaults; }, error);
}
