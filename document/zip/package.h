// Zip packages by the rules of their packaging, not by what one producer writes: the media type
// an OpenDocument package declares, and the main part of an Open Packaging Conventions package
// (Word, Excel) with the parts its relationships reach. Shared by every format that is a zip
// archive of parts.
#ifndef LYNXVALE_DOCUMENT_ZIP_PACKAGE_H_
#define LYNXVALE_DOCUMENT_ZIP_PACKAGE_H_

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "document/zip/zip_archive.h"

// The media type of an OpenDocument package: the content of its member `mimetype`, wherever it
// stands in the archive and however it is stored, else the media type that
// `META-INF/manifest.xml` gives the package's root (`manifest:full-path="/"`). Empty when the
// archive says neither.
std::string odfMediaType(ZipArchive& archive);

// One part of an OPC package.
struct OpcPart {
  std::string name;  // the part name without its leading '/', as the member is named
  uint64_t member = 0;
  std::string contentType;  // as declared, empty when none is
};

// One relationship of a part, as its `.rels` part writes it.
struct OpcRelationship {
  std::string id;
  std::string type;
  // The part the target names, resolved against the source part and without its leading '/';
  // empty for an external target.
  std::string target;
};

// An OPC package: `[Content_Types].xml`, and `_rels/.rels` naming the main part. Part names are
// matched without regard to case, as the conventions ask; a part name may begin with '/'. The
// archive must outlive the package.
class OpcPackage {
 public:
  // Reads the content types and the package's relationships. Returns false when the archive is
  // no OPC package with a main part: either part missing or not well-formed, no relationship of
  // type officeDocument, or its target no member.
  bool open(ZipArchive& archive);

  // The target of the package's officeDocument relationship.
  const OpcPart& mainPart() const { return main_; }

  // The content type of the part `name` (with or without its leading '/'): its `Override`, else
  // the `Default` for its extension, else empty.
  std::string contentTypeOf(std::string_view name) const;

  // The relationships of the part `source` (empty: the package's own), in their order; none
  // when it has no `.rels` part or that cannot be read.
  std::vector<OpcRelationship> relationshipsOf(std::string_view source) const;

  // The parts that the relationships of `source` name and the archive holds, each once, in the
  // order of the relationships.
  std::vector<OpcPart> relatedParts(std::string_view source) const;

 private:
  // The part `name` as a member of the archive; false when there is none.
  bool findPart(std::string_view name, OpcPart* part) const;

  ZipArchive* archive_ = nullptr;
  std::map<std::string, std::string> overrides_;  // by lowered part name, without the '/'
  std::map<std::string, std::string> defaults_;   // by lowered extension
  OpcPart main_;
};

// The name of the `.rels` part that holds the relationships of `source` ("word/document.xml"
// gives "word/_rels/document.xml.rels", the empty name "_rels/.rels").
std::string relationshipsPartName(std::string_view source);

// The part name that `target`, a relationship's target written in the `.rels` of `source`,
// names: absolute when it begins with '/', else relative to the folder of `source`, with "." and
// ".." segments resolved. Without a leading '/'.
std::string resolveTarget(std::string_view source, std::string_view target);

#endif  // LYNXVALE_DOCUMENT_ZIP_PACKAGE_H_
