// The text view of one XML part of a word-processor document or a spreadsheet and its
// write-back: paragraphs
// are gathered from expat's events, scanned for placeholders, and every replacement is spliced
// into the part's own bytes. A format says, through the hooks below, what its elements mean and
// how its text is written.
#ifndef LYNXVALE_DOCUMENT_XML_TEXT_PART_H_
#define LYNXVALE_DOCUMENT_XML_TEXT_PART_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "document/text/splices.h"
#include "document/text/text_view.h"
#include "document/xml/xml_reader.h"

// What came of one part.
struct PartExpansion {
  bool changed = false;
  std::string bytes;                  // the new part, when changed
  std::vector<std::string> warnings;  // one sentence each, without the part's name
  int placeholders = 0;               // replaced or left out
  bool missingCat = false;            // a placeholder needed a cat and none was selected
};

class TextPart : public XmlHandler {
 public:
  // Expands the part. Returns false with `error` (a sentence without the part's name) when it
  // cannot be read; `result` is then incomplete.
  bool expand(std::string_view part, const ViewSettings& settings, PartExpansion* result,
              std::string* error);

 public:
  // What an element is to the paragraph around it.
  enum class Role : uint8_t {
    kParagraph,    // starts a paragraph of its own (nested ones too)
    kTransparent,  // its content belongs to the paragraph (a run, a span, a link)
    kText,         // its character data is text (where only some elements hold text)
    kSpaces,       // stands for spaces (ODF's text:s)
    kZeroWidth,    // takes no room and holds no text (a bookmark, a proofing mark)
    kNoText,       // holds no text of the paragraph (properties, deleted text)
    kDeletion,     // a tracked deletion: no text, and it goes with a placeholder around it
    kObject,       // one character that no placeholder may swallow
  };

 protected:
  // How a piece of the part came into the view.
  struct Piece {
    enum class Kind : uint8_t { kVerbatim, kCdata, kReference, kSpaces, kObject };
    ByteRange raw;
    Kind kind;
    uint32_t element;  // kVerbatim, kCdata, kReference: the text element; kSpaces: the count
  };

  // A text element (kText) of the paragraph.
  struct TextElement {
    ByteRange startTag;
    bool preserve;            // xml:space="preserve" holds for it
    uint32_t firstCharacter;  // its characters in the view, up to the end of the view
    uint32_t endCharacter;    // or, once it has ended, to here
    bool changed = false;
  };

  struct OpenParagraph {
    Paragraph view;
    std::vector<Piece> pieces;
    std::vector<TextElement> texts;
    std::vector<ByteRange> deletions;
    std::vector<std::string> objectNames;  // parallel to the object items, in order
    std::string prefix;                    // the paragraph element's namespace prefix
    int opaque = 0;                        // depth inside elements that show no text
    bool inText = false;                   // inside a kText element
    bool afterSpace = true;                // collapsing white space: the last shown was one
    bool hasHash = false;                  // a '#' is in the view
    uint32_t openSpaces = 0;               // the piece of the kSpaces element now open
  };

  // The role of an element inside a paragraph, given the role of its parent there
  // (kParagraph for the paragraph element itself). Outside paragraphs only kParagraph counts.
  virtual Role roleOf(const XmlName& name, Role parent) const = 0;
  // Whether roleOf would say kParagraph: asked inside content that shows no text.
  virtual bool isParagraph(const XmlName& name) const = 0;
  // How many spaces a kSpaces element stands for.
  virtual uint32_t spaceCount(const char** /*attributes*/) const { return 1; }
  // Whether character data outside kText elements is text too, with its white space collapsed
  // (ODF); otherwise only kText elements hold text, as written (WordprocessingML).
  virtual bool textAnywhere() const = 0;
  // Whether that white space collapses in the innermost open paragraph; where it does not (a
  // spreadsheet's cell), every character shows as written.
  virtual bool collapsesWhiteSpace() const { return true; }
  // Whether a paragraph element's own character data is its text, as written, as if it were
  // one kText element whose start tag is the paragraph's (a spreadsheet's header).
  virtual bool holdsOwnText(const XmlName& /*name*/) const { return false; }
  // Called at the end of a kText element, whose characters end the view.
  virtual void endText(OpenParagraph& /*paragraph*/) {}
  // The bytes that stand for a replacement where its '#' was.
  virtual std::string encodeReplacement(const OpenParagraph& paragraph,
                                        std::u32string_view text) const = 0;
  // After the edits of a paragraph: the format's own splices. `removed` marks the view's
  // characters that the edits took away.
  virtual void finishEdits(OpenParagraph& paragraph, const std::vector<PlaceholderEdit>& edits,
                           std::vector<bool>& removed) = 0;
  // At the end of every paragraph, after its edits were written (`edits` is empty when none
  // was).
  virtual void endParagraph(const OpenParagraph& /*paragraph*/,
                            const std::vector<PlaceholderEdit>& /*edits*/) {}

  // expat's events: a format that must follow the elements around its paragraphs (a
  // spreadsheet's cells) wraps them, passing every event on.
  void startElement(const XmlName& name, const char** attributes, ByteRange tag) override;
  void endElement(ByteRange tag) override;
  void characters(std::string_view text, ByteRange raw) override;

  // Adds an object named `name` (for warnings) to the innermost open paragraph, standing at
  // `raw`: what an element of kObject adds, for a format whose objects are written in text.
  void addObject(std::string name, ByteRange raw);

  const ViewSettings& settings() const { return settings_; }
  PartExpansion* result() const { return result_; }

  // The range of the view's character `index` in the part.
  ByteRange rawOf(const OpenParagraph& paragraph, uint32_t index) const;
  // Replaces the range by `bytes`; a removal right after another is joined to it.
  void splice(ByteRange range, std::string bytes) {
    if (bytes.empty() && !splices_.empty() && splices_.back().bytes.empty() &&
        splices_.back().end == range.begin && splices_.back().begin < range.begin) {
      splices_.back().end = range.end;
      return;
    }
    splices_.push_back({range.begin, range.end, std::move(bytes)});
  }
  // Replaces the range by what `later` writes when the part is put together.
  void spliceLater(ByteRange range, const LaterBytes* later) {
    splices_.push_back({range.begin, range.end, {}, later});
  }
  std::string_view part() const { return part_; }
  // How many paragraphs are open, nested ones included.
  size_t openParagraphs() const { return open_; }

 private:
  struct Frame {
    Role role;
    bool countedOpaque;  // raised the innermost paragraph's opaque depth
    bool preserve;       // xml:space="preserve" holds here
  };

  void openParagraph(std::string_view prefix);
  void startOwnText(ByteRange tag, bool preserve);
  void finishParagraph();
  void writeEdits(OpenParagraph& paragraph, const std::vector<PlaceholderEdit>& edits);

  std::string_view part_;
  ViewSettings settings_;
  PartExpansion* result_ = nullptr;
  std::vector<Frame> frames_;
  std::vector<OpenParagraph> paragraphs_;  // the open ones are the first `open_`
  size_t open_ = 0;
  std::vector<Splice> splices_;
};

// The qualified name of an element as written ("w:tab").
std::string qualifiedName(const XmlName& name);

#endif  // LYNXVALE_DOCUMENT_XML_TEXT_PART_H_
