// The text view of one XML part of a word-processor document or a spreadsheet and its
// write-back: paragraphs are read from expat's events and scanned for placeholders as their
// characters come, and every replacement is spliced into the part's own bytes. Only what a
// placeholder may still reach is kept, so a long paragraph takes little memory. A format says,
// through the hooks below, what its elements mean and how its text is written.
#ifndef LYNXVALE_DOCUMENT_XML_TEXT_PART_H_
#define LYNXVALE_DOCUMENT_XML_TEXT_PART_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "document/text/character_window.h"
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
  // Where a character of the view came from.
  enum class Source : uint8_t {
    kVerbatim,   // character data as written
    kCdata,      // character data in a CDATA section
    kReference,  // one character written as a reference (`&amp;`) or a line end `\r\n`
    kSpaces,     // an element that stands for spaces (ODF's text:s)
    kObject,     // an element that is one object
  };

  static constexpr uint32_t kNoOwner = UINT32_MAX;

  // One item of a paragraph's view: a character that shows, an object, or hidden characters,
  // with the bytes of the part it stands for.
  struct Item {
    char32_t character;  // as shown: collapsed white space reads ' ', an object kObjectCharacter
    Look look;
    Source source;
    bool outer;      // hidden as a text element's outer white space: the element takes it away
    uint32_t owner;  // the text element (index in `texts`) it stands in, or kNoOwner; for
                     // kSpaces the element's index in `spaces`; for an object kept in the view
                     // its name's index in `objectNames`
    ByteRange raw;   // for hidden characters, those side by side
  };

  // A text element (kText) of the paragraph.
  struct TextElement {
    ByteRange startTag;
    bool preserve;  // xml:space="preserve" holds for it
    bool ended = false;
    bool changed = false;  // a placeholder took characters of it
    bool shows = false;    // something other than white space came in it
    // Its outer white space, where the format does not show it: those bytes, side by side
    // joined.
    std::vector<ByteRange> hidden;
  };

  // An element that stands for spaces (kSpaces).
  struct SpacesElement {
    ByteRange raw;
    uint32_t count;
  };

  // White space that came in a text element that hides its outer white space, after something
  // it shows: it shows if more of the element's text follows, else it is outer white space.
  struct PendingSpace {
    // While a placeholder is open, its first characters one by one: a placeholder takes fewer
    // than these, so the rest can matter only as hidden characters.
    std::vector<Item> items;
    std::vector<ByteRange> raw;  // all of it, side by side joined
  };

  // What a collapsing format still does after a placeholder was replaced.
  enum class AfterEdit : uint8_t { kNothing, kWatching, kRemovingHidden };

  struct OpenParagraph {
    std::string prefix;      // the paragraph element's namespace prefix
    int opaque = 0;          // depth inside elements that show no text
    bool inText = false;     // inside a kText element
    bool afterSpace = true;  // collapsing white space: the last shown was one
    // The format needs the paragraph whole at its end: the view keeps every item and `edits`
    // every edit written.
    bool whole = false;
    PlaceholderSearch search;
    // The items from the open placeholder's '#' on (all of them when `whole`); indexes count the
    // items given to the scan.
    CharacterWindow<Item> view;
    std::vector<std::string> objectNames;  // of the objects in the view
    std::vector<PlaceholderEdit> edits;    // when `whole`
    // The text elements from the first that a placeholder may still change.
    CharacterWindow<TextElement> texts;
    // The spaces elements the items of `view` stand in.
    CharacterWindow<SpacesElement> spaces;
    uint32_t openSpaces = 0;           // the spaces element now open
    std::vector<ByteRange> deletions;  // tracked deletions after the open placeholder's '#'
    PendingSpace pending;
    AfterEdit after = AfterEdit::kNothing;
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
  // Whether a text element does not show its outer white space (WordprocessingML's w:t without
  // xml:space="preserve").
  virtual bool hidesOuterSpace(const TextElement& /*text*/) const { return false; }
  // The bytes that stand for a replacement where its '#' was.
  virtual std::string encodeReplacement(const OpenParagraph& paragraph,
                                        std::u32string_view text) const = 0;
  // The markup of `count` spaces that do not collapse: what is left of a kSpaces element a
  // placeholder took some of, and, in a collapsing format, a literal space right after a
  // replaced placeholder, which showed only because a '#' stood before it.
  virtual std::string spacesElement(const OpenParagraph& /*paragraph*/, uint32_t count) const {
    return std::string(count, ' ');
  }
  // Called for a text element a placeholder changed, once no placeholder can reach into it any
  // more: the format's own splices (its outer white space, `text.hidden`, is still there).
  virtual void finishText(const TextElement& /*text*/) {}
  // Whether the format needs the paragraph just opened whole at its end (a spreadsheet's cell
  // that repeats its text in an attribute): it is kept whole, short as such paragraphs are.
  virtual bool keepsWhole(const OpenParagraph& /*paragraph*/) const { return false; }
  // At the end of a paragraph kept whole, after its edits were written (`edits` is empty when
  // none was).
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

  // Where the view's item `index` stands in the part, and the name of an object kept in it.
  // REQUIRES: the item is kept.
  ByteRange rawOf(const OpenParagraph& paragraph, uint32_t index) const {
    return paragraph.view[index].raw;
  }
  const std::string& objectName(const OpenParagraph& paragraph, uint32_t index) const {
    return paragraph.objectNames[paragraph.view[index].owner];
  }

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
  // The value of the attribute `qualified` (as written) in the start tag at `tag`, and its range
  // in the part; false where the tag has none.
  bool valueOf(ByteRange tag, std::string_view qualified, std::string_view* value,
               ByteRange* range) const {
    if (qualified.empty() || tag.end == 0) return false;
    std::string_view text = part().substr(tag.begin, tag.end - tag.begin);
    ByteRange inTag;
    if (!findAttribute(text, qualified, &inTag)) return false;
    *value = text.substr(inTag.begin, inTag.end - inTag.begin);
    *range = {tag.begin + inTag.begin, tag.begin + inTag.end};
    return true;
  }
  // Gives a changed text element `xml:space="preserve"`, so that every reader keeps the white
  // space of its new text (a value's padding included).
  void preserveSpace(const TextElement& text);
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
  void endText(OpenParagraph& paragraph);
  void finishParagraph();

  // Gives the paragraph's next item to the scan. Nothing is kept while no placeholder is open.
  void add(OpenParagraph& paragraph, const Item& item) {
    if (paragraph.after == AfterEdit::kNothing && !paragraph.search.open() && !paragraph.whole &&
        (item.character != '#' || item.look != Look::kShown)) {
      return;
    }
    addToScan(paragraph, item);
  }
  void addToScan(OpenParagraph& paragraph, const Item& item);
  // A text element's outer white space, as it turns out to be.
  void addOuterSpace(OpenParagraph& paragraph, uint32_t owner, ByteRange raw);
  void showPending(OpenParagraph& paragraph);
  void hidePending(OpenParagraph& paragraph, uint32_t owner);
  void settle(OpenParagraph& paragraph, uint32_t last);
  void writeEdit(OpenParagraph& paragraph, uint32_t first, uint32_t last, std::u32string_view text);
  // What lies before the open placeholder, or everything when none is open, is let go: no
  // placeholder reaches back to it.
  void letGo(OpenParagraph& paragraph);
  void finishTexts(OpenParagraph& paragraph, bool all);

  std::string_view part_;
  ViewSettings settings_;
  PartExpansion* result_ = nullptr;
  ValueBuffer values_;
  std::vector<Frame> frames_;
  std::vector<OpenParagraph> paragraphs_;  // the open ones are the first `open_`
  size_t open_ = 0;
  std::vector<Splice> splices_;
};

// The qualified name of an element as written ("w:tab").
std::string qualifiedName(const XmlName& name);

#endif  // LYNXVALE_DOCUMENT_XML_TEXT_PART_H_
