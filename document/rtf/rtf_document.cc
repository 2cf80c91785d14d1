// The RTF tokenizer and the text view it builds: one pass over the bytes with a stack of group
// states (what a group's text is to the page, its \uc) and a stack of open stories.
#include "document/rtf/rtf_document.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>

#include "document/core/code_page.h"

namespace {

constexpr uint32_t kNowhere = UINT32_MAX;
constexpr char32_t kObjectCode = 0xFFFC;

// What a control word does to the text.
enum class Action : uint8_t {
  kNone,           // formatting and everything unknown: zero width
  kParagraph,      // ends a paragraph
  kObject,         // one object character
  kCharacter,      // one character, `value`
  kUnicode,        // \uN
  kFallbackCount,  // \ucN
  kBinary,         // \binN: N bytes of data follow
  kCodePage,       // \ansicpgN
  kSkip,           // the group shows nothing
  kSkipObject,     // the group shows nothing and is one object (a picture)
  kNoText,         // the group's own text shows nowhere, its stories do (a shape)
  kNoTextObject,   // the same, and the group is one object where it stands
  kStory,          // the group is a story with paragraphs of its own (a header)
  kStoryObject,    // the same, and one object where it stands (a footnote)
};

struct Keyword {
  std::string_view name;
  Action action;
  char32_t value;
};

constexpr Keyword kKeywords[] = {
    {"aftncn", Action::kSkip, 0},
    {"aftnsep", Action::kSkip, 0},
    {"aftnsepc", Action::kSkip, 0},
    // A comment's mark and text are zero width where they stand, as a comment's anchor is in
    // DOCX and ODT: a placeholder around them is filled in, and they stay inside it.
    {"annotation", Action::kStory, 0},
    {"ansicpg", Action::kCodePage, 0},
    {"atnauthor", Action::kSkip, 0},
    {"atndate", Action::kSkip, 0},
    {"atnicn", Action::kSkip, 0},
    {"atnid", Action::kSkip, 0},
    {"atnparent", Action::kSkip, 0},
    {"atnref", Action::kSkip, 0},
    {"atntime", Action::kSkip, 0},
    {"background", Action::kSkip, 0},
    {"bin", Action::kBinary, 0},
    {"bkmkend", Action::kSkip, 0},
    {"bkmkstart", Action::kSkip, 0},
    {"bullet", Action::kCharacter, 0x2022},
    {"cell", Action::kParagraph, 0},
    {"chatn", Action::kNone, 0},  // zero width, as "annotation" above
    {"chdate", Action::kObject, kObjectCode},
    {"chdpa", Action::kObject, kObjectCode},
    {"chdpl", Action::kObject, kObjectCode},
    {"chftn", Action::kObject, kObjectCode},
    {"chftnsep", Action::kObject, kObjectCode},
    {"chftnsepc", Action::kObject, kObjectCode},
    {"chpgn", Action::kObject, kObjectCode},
    {"chtime", Action::kObject, kObjectCode},
    {"colortbl", Action::kSkip, 0},
    {"column", Action::kObject, 0x0E},
    {"datafield", Action::kSkip, 0},
    {"datastore", Action::kSkip, 0},
    {"do", Action::kNoTextObject, 0},
    {"docvar", Action::kSkip, 0},
    {"dptxbx", Action::kStory, 0},
    {"emdash", Action::kCharacter, 0x2014},
    {"emspace", Action::kCharacter, 0x2003},
    {"endash", Action::kCharacter, 0x2013},
    {"enspace", Action::kCharacter, 0x2002},
    {"falt", Action::kSkip, 0},
    {"fldinst", Action::kSkip, 0},
    {"filetbl", Action::kSkip, 0},
    {"fonttbl", Action::kSkip, 0},
    {"footer", Action::kStory, 0},
    {"footerf", Action::kStory, 0},
    {"footerl", Action::kStory, 0},
    {"footerr", Action::kStory, 0},
    {"footnote", Action::kStoryObject, 0},
    {"ftncn", Action::kSkip, 0},
    {"ftnsep", Action::kSkip, 0},
    {"ftnsepc", Action::kSkip, 0},
    {"generator", Action::kSkip, 0},
    {"header", Action::kStory, 0},
    {"headerf", Action::kStory, 0},
    {"headerl", Action::kStory, 0},
    {"headerr", Action::kStory, 0},
    {"info", Action::kSkip, 0},
    {"latentstyles", Action::kSkip, 0},
    {"lbr", Action::kNone, 0},
    {"ldblquote", Action::kCharacter, 0x201C},
    {"line", Action::kObject, 0x0B},
    {"listoverridetable", Action::kSkip, 0},
    {"listtable", Action::kSkip, 0},
    {"listtext", Action::kSkip, 0},
    {"lquote", Action::kCharacter, 0x2018},
    {"ltrmark", Action::kCharacter, 0x200E},
    {"nestcell", Action::kParagraph, 0},
    {"nestrow", Action::kParagraph, 0},
    {"nonshppict", Action::kSkip, 0},
    {"object", Action::kSkipObject, 0},
    {"page", Action::kParagraph, 0},
    {"par", Action::kParagraph, 0},
    {"pgdsc", Action::kNoText, 0},
    {"pgdsctbl", Action::kNoText, 0},
    {"pict", Action::kSkipObject, 0},
    {"pntext", Action::kSkip, 0},
    {"pntxta", Action::kSkip, 0},
    {"pntxtb", Action::kSkip, 0},
    {"private", Action::kSkip, 0},
    {"qmspace", Action::kCharacter, 0x2005},
    {"rdblquote", Action::kCharacter, 0x201D},
    {"revtbl", Action::kSkip, 0},
    {"row", Action::kParagraph, 0},
    {"rquote", Action::kCharacter, 0x2019},
    {"rsidtbl", Action::kSkip, 0},
    {"rtlmark", Action::kCharacter, 0x200F},
    {"rxe", Action::kSkip, 0},
    {"sect", Action::kParagraph, 0},
    {"sectnum", Action::kObject, kObjectCode},
    {"shp", Action::kNoTextObject, 0},
    {"shpgrp", Action::kNoTextObject, 0},
    {"shpinst", Action::kNoText, 0},
    {"shppict", Action::kSkipObject, 0},
    {"shprslt", Action::kNoText, 0},
    {"shptxt", Action::kStory, 0},
    {"sn", Action::kSkip, 0},
    {"sp", Action::kSkip, 0},
    {"stylesheet", Action::kSkip, 0},
    {"sv", Action::kSkip, 0},
    {"tab", Action::kObject, '\t'},
    {"tc", Action::kSkip, 0},
    {"tcn", Action::kSkip, 0},
    {"template", Action::kSkip, 0},
    {"themedata", Action::kSkip, 0},
    {"txe", Action::kSkip, 0},
    {"u", Action::kUnicode, 0},
    {"uc", Action::kFallbackCount, 0},
    {"xe", Action::kSkip, 0},
    {"xmlnstbl", Action::kSkip, 0},
    {"zwbo", Action::kCharacter, 0x200B},
    {"zwj", Action::kCharacter, 0x200D},
    {"zwnbo", Action::kCharacter, 0xFEFF},
    {"zwnj", Action::kCharacter, 0x200C},
};

// An open-addressing table of the keywords by a hash of their names: most control words of a
// document are formatting that is not listed, and a miss must cost little.
class KeywordTable {
 public:
  KeywordTable() {
    slots_.fill(-1);
    for (size_t index = 0; index < std::size(kKeywords); ++index) {
      size_t slot = hash(kKeywords[index].name) & kMask;
      while (slots_[slot] >= 0) slot = (slot + 1) & kMask;
      slots_[slot] = static_cast<int16_t>(index);
    }
  }

  const Keyword* find(std::string_view name) const {
    for (size_t slot = hash(name) & kMask; slots_[slot] >= 0; slot = (slot + 1) & kMask) {
      const Keyword& keyword = kKeywords[slots_[slot]];
      if (keyword.name == name) return &keyword;
    }
    return nullptr;
  }

 private:
  static constexpr size_t kMask = 511;
  static uint32_t hash(std::string_view name) {
    uint32_t value = 2166136261u;
    for (char c : name) value = (value ^ static_cast<unsigned char>(c)) * 16777619u;
    return value ^ (value >> 15);
  }
  std::array<int16_t, kMask + 1> slots_;
};

const Keyword* findKeyword(std::string_view name) {
  static const KeywordTable table;
  return table.find(name);
}

bool isLetter(unsigned char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; }
bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }

int hexValue(unsigned char c) {
  if (isDigit(c)) return c - '0';
  if ((c | 0x20) >= 'a' && (c | 0x20) <= 'f') return (c | 0x20) - 'a' + 10;
  return -1;
}

// What a group's own text is to the page.
enum class Kind : uint8_t { kText, kNoText, kSkip };

struct Group {
  Kind kind = Kind::kText;
  uint8_t fallback = 1;
  bool story = false;    // the group opened a story: its end closes it
  bool starred = false;  // a \* was read: the next control word names an ignorable destination
};

// A paragraph is handed over in pieces of at most this many characters.
constexpr size_t kPiece = 1024;

class Reader {
 public:
  using Piece = std::function<void(const std::vector<RtfCharacter>&, size_t, bool)>;

  Reader(std::string_view rtf, const Piece& piece)
      : text_(reinterpret_cast<const unsigned char*>(rtf.data())),
        size_(static_cast<uint32_t>(rtf.size())),
        emit_(piece) {}

  void read();

 private:
  // The paragraph now read in a story: the characters not yet handed over. The last of them
  // may still change (a \uN's fallback, a surrogate's low half), so they are handed over when
  // the next one comes, when a story opens inside the paragraph, or at its end.
  struct Story {
    std::vector<RtfCharacter> characters;
    bool begun = false;  // some were handed over
  };

  Group& top() { return groups_.back(); }
  bool shown() const { return groups_.back().kind == Kind::kText; }
  std::vector<RtfCharacter>& paragraph() { return stories_.back().characters; }
  // Hands over the characters of the paragraph now read, which goes on.
  void handOver();

  void openGroup();
  // Returns false at the end of the document's outermost group.
  bool closeGroup();
  void endParagraph();
  void addCharacter(char32_t character, uint32_t begin, uint32_t end, bool object);
  // A high surrogate whose low half did not follow reads as the replacement character.
  void dropHighSurrogate();
  // Counts a token against the fallback of the last \uN; returns true when it was one.
  bool takenAsFallback(uint32_t end);
  void controlWord(uint32_t begin);
  void controlSymbol(uint32_t begin);
  void doAction(const Keyword* keyword, bool hasParameter, int32_t parameter, uint32_t begin,
                uint32_t end);
  void unicode(int32_t parameter, uint32_t begin, uint32_t end);
  void startDestination(Action action, uint32_t begin, uint32_t end);

  const unsigned char* text_;
  uint32_t size_;
  uint32_t at_ = 0;
  const Piece& emit_;
  const CodePage* codePage_ = &windows1252();
  std::vector<Group> groups_{Group{}};
  std::vector<Story> stories_{Story{}};
  uint32_t wordEnd_ = kNowhere;      // where a control word ended without a space
  uint32_t fallbackLeft_ = 0;        // fallback tokens of the last \uN still to pass over
  size_t fallbackOwner_ = SIZE_MAX;  // its character in the current paragraph, if shown
  size_t highSurrogate_ = SIZE_MAX;  // a high surrogate waiting for its low half
};

void Reader::read() {
  while (at_ < size_) {
    unsigned char c = text_[at_];
    switch (c) {
      case '{':
        openGroup();
        ++at_;
        break;
      case '}':
        ++at_;
        if (!closeGroup()) at_ = size_;
        break;
      case '\\':
        if (at_ + 1 < size_ && isLetter(text_[at_ + 1])) {
          controlWord(at_);
        } else {
          controlSymbol(at_);
        }
        break;
      case '\r':
      case '\n':
        ++at_;
        break;
      default: {
        uint32_t begin = at_++;
        if (takenAsFallback(at_)) break;
        if (c == '\t') {
          addCharacter('\t', begin, at_, true);
        } else if (c >= 0x20) {
          addCharacter(codePage_->characters[c], begin, at_, false);
        }
        break;
      }
    }
  }
  while (stories_.size() > 1) {
    endParagraph();
    stories_.pop_back();
  }
  endParagraph();
}

void Reader::dropHighSurrogate() {
  if (highSurrogate_ != SIZE_MAX) paragraph()[highSurrogate_].character = 0xFFFD;
  highSurrogate_ = SIZE_MAX;
}

void Reader::openGroup() {
  fallbackLeft_ = 0;
  dropHighSurrogate();
  Group inner = top();
  inner.story = false;
  inner.starred = false;
  groups_.push_back(inner);
}

bool Reader::closeGroup() {
  fallbackLeft_ = 0;
  dropHighSurrogate();
  if (groups_.size() <= 1) return true;
  Group closed = top();
  groups_.pop_back();
  if (closed.story) {
    endParagraph();
    stories_.pop_back();
  }
  // Readers stop at the end of the group that holds the document.
  return groups_.size() > 1;
}

void Reader::endParagraph() {
  dropHighSurrogate();
  Story& story = stories_.back();
  if (!story.characters.empty() || story.begun) emit_(story.characters, stories_.size() - 1, true);
  story.characters.clear();
  story.begun = false;
  fallbackOwner_ = SIZE_MAX;
}

void Reader::handOver() {
  Story& story = stories_.back();
  emit_(story.characters, stories_.size() - 1, false);
  story.characters.clear();
  story.begun = true;
  fallbackOwner_ = SIZE_MAX;
}

void Reader::addCharacter(char32_t character, uint32_t begin, uint32_t end, bool object) {
  dropHighSurrogate();
  if (!shown()) return;
  // The characters before this one are final.
  if (paragraph().size() == kPiece) handOver();
  paragraph().push_back({character, begin, end, top().fallback, object, begin == wordEnd_});
}

bool Reader::takenAsFallback(uint32_t end) {
  if (fallbackLeft_ == 0) return false;
  --fallbackLeft_;
  if (fallbackOwner_ != SIZE_MAX) paragraph()[fallbackOwner_].end = end;
  return true;
}

void Reader::controlWord(uint32_t begin) {
  uint32_t at = begin + 1;
  while (at < size_ && isLetter(text_[at])) ++at;
  std::string_view name(reinterpret_cast<const char*>(text_ + begin + 1), at - begin - 1);
  bool hasParameter = false;
  bool negative = false;
  int64_t parameter = 0;
  if (at < size_ && text_[at] == '-' && at + 1 < size_ && isDigit(text_[at + 1])) {
    negative = true;
    ++at;
  }
  while (at < size_ && isDigit(text_[at])) {
    hasParameter = true;
    // Longer numbers than RTF allows are read to their end and kept within bounds.
    if (parameter < 0x7FFFFFFF) parameter = parameter * 10 + (text_[at] - '0');
    ++at;
  }
  if (parameter > 0x7FFFFFFF) parameter = 0x7FFFFFFF;
  if (negative) parameter = -parameter;
  bool delimited = at < size_ && text_[at] == ' ';
  if (delimited) ++at;
  at_ = at;
  wordEnd_ = delimited ? kNowhere : at;

  const Keyword* keyword = findKeyword(name);
  if (keyword != nullptr && keyword->action == Action::kBinary) {
    // The data is passed over whatever it holds; it counts as one fallback character.
    uint32_t length = hasParameter && parameter > 0 ? static_cast<uint32_t>(parameter) : 0;
    at_ = length < size_ - at_ ? at_ + length : size_;
    takenAsFallback(at_);
    return;
  }
  if (takenAsFallback(at_)) return;
  doAction(keyword, hasParameter, static_cast<int32_t>(parameter), begin, at_);
}

void Reader::doAction(const Keyword* keyword, bool hasParameter, int32_t parameter, uint32_t begin,
                      uint32_t end) {
  Action action = keyword != nullptr ? keyword->action : Action::kNone;
  if (top().starred) {
    top().starred = false;
    // An ignorable destination is skipped unless it is one of those that hold stories.
    if (action != Action::kNoText && action != Action::kNoTextObject && action != Action::kStory &&
        action != Action::kStoryObject) {
      action = action == Action::kSkipObject ? Action::kSkipObject : Action::kSkip;
    }
  }
  switch (action) {
    case Action::kNone:
      break;
    case Action::kParagraph:
      if (shown()) endParagraph();
      break;
    case Action::kObject:
      addCharacter(keyword->value, begin, end, true);
      break;
    case Action::kCharacter:
      addCharacter(keyword->value, begin, end, false);
      break;
    case Action::kUnicode:
      if (hasParameter) unicode(parameter, begin, end);
      break;
    case Action::kFallbackCount:
      top().fallback = static_cast<uint8_t>(parameter < 0 ? 0 : parameter > 255 ? 255 : parameter);
      break;
    case Action::kCodePage:
      if (const CodePage* page = windowsCodePage(parameter)) codePage_ = page;
      break;
    case Action::kBinary:
      break;
    default:
      startDestination(action, begin, end);
      break;
  }
}

void Reader::startDestination(Action action, uint32_t begin, uint32_t end) {
  Kind before = top().kind;
  if (before == Kind::kSkip) return;
  bool object = action == Action::kSkipObject || action == Action::kNoTextObject ||
                action == Action::kStoryObject;
  if (object && before == Kind::kText) addCharacter(kObjectCode, begin, end, true);
  switch (action) {
    case Action::kSkip:
    case Action::kSkipObject:
      top().kind = Kind::kSkip;
      break;
    case Action::kNoText:
    case Action::kNoTextObject:
      top().kind = Kind::kNoText;
      break;
    default:
      // A second story word in the same group (\*\footnote\ftnalt) opens no second story.
      if (!top().story) {
        top().story = true;
        // The paragraph around the story waits for its end: what it has so far is final. A
        // high surrogate without its low half reads as the replacement character here too.
        dropHighSurrogate();
        handOver();
        stories_.emplace_back();
      }
      top().kind = Kind::kText;
      break;
  }
}

void Reader::unicode(int32_t parameter, uint32_t begin, uint32_t end) {
  char32_t unit = static_cast<uint16_t>(parameter);
  bool low = unit >= 0xDC00 && unit <= 0xDFFF;
  size_t high = highSurrogate_;
  if (low && high != SIZE_MAX && shown()) {
    RtfCharacter& pair = paragraph()[high];
    pair.character = 0x10000 + ((pair.character - 0xD800) << 10) + (unit - 0xDC00);
    pair.end = end;
    highSurrogate_ = SIZE_MAX;
    fallbackOwner_ = high;
  } else {
    bool isHigh = unit >= 0xD800 && unit <= 0xDBFF;
    // A lone half reads as the replacement character; a high half keeps its number until its
    // low half comes.
    addCharacter(isHigh || !low ? unit : 0xFFFD, begin, end, false);
    fallbackOwner_ = shown() ? paragraph().size() - 1 : SIZE_MAX;
    if (isHigh && shown()) highSurrogate_ = paragraph().size() - 1;
  }
  fallbackLeft_ = top().fallback;
}

void Reader::controlSymbol(uint32_t begin) {
  if (begin + 1 >= size_) {
    at_ = size_;
    return;
  }
  unsigned char symbol = text_[begin + 1];
  at_ = begin + 2;
  if (symbol == '\'') {
    int high = at_ < size_ ? hexValue(text_[at_]) : -1;
    int low = at_ + 1 < size_ ? hexValue(text_[at_ + 1]) : -1;
    if (high < 0 || low < 0) return;
    at_ += 2;
    if (takenAsFallback(at_)) return;
    addCharacter(codePage_->characters[high * 16 + low], begin, at_, false);
    return;
  }
  if (symbol == '\r' || symbol == '\n') {
    if (!takenAsFallback(at_) && shown()) endParagraph();
    return;
  }
  if (takenAsFallback(at_)) return;
  switch (symbol) {
    case '\\':
    case '{':
    case '}':
      addCharacter(symbol, begin, at_, false);
      break;
    case '~':
      addCharacter(0xA0, begin, at_, false);
      break;
    case '-':
      addCharacter(0xAD, begin, at_, true);
      break;
    case '_':
      addCharacter(0x2011, begin, at_, true);
      break;
    case '*':
      top().starred = true;
      break;
    default:
      break;
  }
}

}  // namespace

bool isRtf(const unsigned char* bytes, size_t size) {
  return size >= 5 && std::memcmp(bytes, "{\\rtf", 5) == 0;
}

void readRtfText(std::string_view rtf,
                 const std::function<void(const std::vector<RtfCharacter>& characters, size_t story,
                                          bool ends)>& piece) {
  Reader(rtf, piece).read();
}

void readRtfParagraphs(std::string_view rtf,
                       const std::function<void(const RtfParagraph&)>& paragraph) {
  std::vector<RtfParagraph> stories;
  readRtfText(rtf, [&](const std::vector<RtfCharacter>& characters, size_t story, bool ends) {
    if (stories.size() <= story) stories.resize(story + 1);
    RtfParagraph& whole = stories[story];
    for (const RtfCharacter& c : characters) whole.push_back(c);
    if (!ends) return;
    if (!whole.empty()) paragraph(whole);
    whole.clear();
  });
}

void appendRtfText(std::u32string_view text, unsigned fallback, std::string* out) {
  auto unit = [&](int32_t value) {
    *out += "\\u";
    *out += std::to_string(value > 0x7FFF ? value - 0x10000 : value);
    // Without fallback characters a space ends the word, so a digit after it stays a digit.
    if (fallback == 0) {
      out->push_back(' ');
    } else {
      out->append(fallback, '?');
    }
  };
  for (char32_t c : text) {
    if (c == '\\' || c == '{' || c == '}') {
      out->push_back('\\');
      out->push_back(static_cast<char>(c));
    } else if (c < 0x20) {
      out->push_back(' ');
    } else if (c < 0x80) {
      out->push_back(static_cast<char>(c));
    } else if (c > 0xFFFF) {
      unit(0xD800 + ((c - 0x10000) >> 10));
      unit(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      unit(static_cast<int32_t>(c));
    }
  }
}

void replaceInRtf(const RtfParagraph& paragraph, uint32_t first, uint32_t last,
                  std::u32string_view text, std::vector<Splice>* splices) {
  for (uint32_t index = first; index <= last; ++index) {
    const RtfCharacter& character = paragraph[index];
    // Characters that stand side by side go in one splice.
    if (index > first && character.begin == splices->back().end) {
      splices->back().end = character.end;
      continue;
    }
    Splice splice{character.begin, character.end, {}};
    // A control word that this character ended keeps an end: a space, which RTF drops.
    if (character.afterWord) splice.bytes.push_back(' ');
    if (index == first) appendRtfText(text, character.fallback, &splice.bytes);
    splices->push_back(std::move(splice));
  }
}
