// Reading paragraphs from expat's events, scanning them as they come, and splicing their
// replacements back.
#include "document/xml/text_part.h"

#include <cstring>

#include "document/text/unicode.h"

namespace {

bool isXmlSpace(char32_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

}  // namespace

std::string qualifiedName(const XmlName& name) {
  std::string qualified(name.prefix);
  if (!qualified.empty()) qualified.push_back(':');
  qualified.append(name.local);
  return qualified;
}

bool TextPart::expand(std::string_view part, const ViewSettings& settings, PartExpansion* result,
                      std::string* error) {
  part_ = part;
  settings_ = settings;
  result_ = result;
  frames_.clear();
  open_ = 0;
  splices_.clear();
  if (!readXml(part, *this, error)) return false;
  if (!splices_.empty() && !result->missingCat) {
    result->changed = true;
    result->bytes = applySplices(part, splices_);
  }
  splices_.clear();
  return true;
}

void TextPart::startElement(const XmlName& name, const char** attributes, ByteRange tag) {
  bool preserve = !frames_.empty() && frames_.back().preserve;
  for (const char** attribute = attributes; *attribute != nullptr; attribute += 2) {
    // The prefix xml is bound for good.
    if (std::strcmp(attribute[0], "xml:space") == 0) {
      preserve = std::strcmp(attribute[1], "preserve") == 0;
    }
  }
  // Outside paragraphs, and inside properties, deleted text or an object, only a paragraph
  // (a nested one) matters.
  if (open_ == 0 || paragraphs_[open_ - 1].opaque > 0) {
    if (isParagraph(name)) {
      frames_.push_back({Role::kParagraph, false, preserve});
      openParagraph(name.prefix);
      if (holdsOwnText(name)) startOwnText(tag, preserve);
    } else if (open_ == 0) {
      frames_.push_back({Role::kNoText, false, preserve});
    } else {
      ++paragraphs_[open_ - 1].opaque;
      frames_.push_back({Role::kNoText, true, preserve});
    }
    return;
  }
  Role role = roleOf(name, frames_.back().role);
  if (role == Role::kParagraph) {
    frames_.push_back({role, false, preserve});
    openParagraph(name.prefix);
    if (holdsOwnText(name)) startOwnText(tag, preserve);
    return;
  }
  OpenParagraph& paragraph = paragraphs_[open_ - 1];
  bool opaque = true;
  switch (role) {
    case Role::kParagraph:
    case Role::kTransparent:
      opaque = false;
      break;
    case Role::kText:
      opaque = false;
      paragraph.inText = true;
      paragraph.texts.push_back({tag, preserve, false, false, false, {}});
      break;
    case Role::kSpaces: {
      // Its content is opaque: its spaces are all it shows, and it ends before anything else of
      // the paragraph comes.
      uint32_t count = spaceCount(attributes);
      paragraph.openSpaces = paragraph.spaces.size();
      paragraph.spaces.push_back({tag, count});
      for (uint32_t each = 0; each < count; ++each) {
        // A scan takes at most so many; no placeholder opens in spaces.
        if (paragraph.after == AfterEdit::kNothing && !paragraph.search.open() &&
            !paragraph.whole) {
          break;
        }
        add(paragraph, {' ', Look::kShown, Source::kSpaces, false, paragraph.openSpaces, tag});
      }
      if (!paragraph.search.open()) paragraph.spaces.forgetBefore(paragraph.spaces.size());
      paragraph.afterSpace = false;
      break;
    }
    case Role::kZeroWidth:
    case Role::kNoText:
      break;
    case Role::kDeletion:
      // Only one that lies after a placeholder's '#' may go with it.
      if (paragraph.search.open()) paragraph.deletions.push_back({tag.begin, tag.begin});
      break;
    case Role::kObject:
      // Its name is needed only where it is kept.
      addObject(paragraph.search.open() || paragraph.whole ? qualifiedName(name) : std::string(),
                tag);
      break;
  }
  if (opaque) ++paragraph.opaque;
  frames_.push_back({role, opaque, preserve});
}

void TextPart::endElement(ByteRange tag) {
  Frame frame = frames_.back();
  frames_.pop_back();
  if (open_ == 0) return;
  if (frame.role == Role::kParagraph && !frame.countedOpaque) {
    OpenParagraph& paragraph = paragraphs_[open_ - 1];
    // Its own text, if it holds one, ends with it.
    if (paragraph.inText && paragraph.opaque == 0) endText(paragraph);
    finishParagraph();
    return;
  }
  OpenParagraph& paragraph = paragraphs_[open_ - 1];
  if (frame.countedOpaque && paragraph.opaque > 1) {
    --paragraph.opaque;
    return;
  }
  if (frame.countedOpaque) --paragraph.opaque;
  switch (frame.role) {
    case Role::kText:
      endText(paragraph);
      if (!paragraph.search.open()) finishTexts(paragraph, false);
      break;
    case Role::kSpaces:
      if (paragraph.openSpaces >= paragraph.spaces.first() &&
          paragraph.openSpaces < paragraph.spaces.size()) {
        paragraph.spaces[paragraph.openSpaces].raw.end = tag.end;
      }
      break;
    case Role::kDeletion:
      // Nothing of the paragraph came inside it, so the scan is where it was at its start.
      if (paragraph.search.open()) paragraph.deletions.back().end = tag.end;
      break;
    default:
      break;
  }
}

void TextPart::characters(std::string_view text, ByteRange raw) {
  if (open_ == 0 || result_->missingCat) return;
  OpenParagraph& paragraph = paragraphs_[open_ - 1];
  if (paragraph.opaque > 0) return;
  bool anywhere = textAnywhere();
  if (!paragraph.inText && !anywhere) return;
  bool collapse = anywhere && collapsesWhiteSpace();
  bool verbatim = raw.end - raw.begin == text.size();
  uint32_t owner = paragraph.inText ? paragraph.texts.size() - 1 : kNoOwner;
  Source source = !verbatim ? Source::kReference : inCdata() ? Source::kCdata : Source::kVerbatim;
  // The element is named by its index: what the scan lets go moves the elements in memory.
  bool trims = paragraph.inText && hidesOuterSpace(paragraph.texts.back());
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  size_t offset = raw.begin;
  for (size_t at = 0; at < text.size();) {
    char32_t character = bytes[at];
    size_t taken = 1;
    if (character >= 0x80) {
      taken = decodeUtf8(bytes + at, text.size() - at, &character);
      // expat hands over well-formed UTF-8 only; a byte it let through is kept as it is.
      if (taken == 0) {
        character = bytes[at];
        taken = 1;
      }
    }
    at += taken;
    Item item{character, Look::kShown, source,
              false,     owner,        verbatim ? ByteRange{offset, offset + taken} : raw};
    if (verbatim) offset += taken;
    if (collapse && isXmlSpace(character)) {
      // Literal white space shows as one space, and not at all after another or at the start.
      item.character = ' ';
      if (paragraph.afterSpace) item.look = Look::kHidden;
      paragraph.afterSpace = true;
    } else {
      paragraph.afterSpace = false;
    }
    if (trims && isXmlSpace(character)) {
      // Outer white space until something shows, and perhaps again at the end.
      if (!paragraph.texts[owner].shows) {
        addOuterSpace(paragraph, owner, item.raw);
      } else {
        PendingSpace& pending = paragraph.pending;
        if ((paragraph.search.open() && pending.items.size() <= kMaxPlaceholderDistance) ||
            paragraph.whole) {
          pending.items.push_back(item);
        }
        if (!pending.raw.empty() && pending.raw.back().end == item.raw.begin) {
          pending.raw.back().end = item.raw.end;
        } else {
          pending.raw.push_back(item.raw);
        }
      }
      continue;
    }
    if (owner != kNoOwner) {
      showPending(paragraph);
      paragraph.texts[owner].shows = true;
    }
    add(paragraph, item);
  }
}

void TextPart::preserveSpace(const TextElement& text) {
  std::string_view tag = part_.substr(text.startTag.begin, text.startTag.end - text.startTag.begin);
  ByteRange value;
  if (!findAttribute(tag, "xml:space", &value)) {
    size_t close = text.startTag.end - 1;  // the '>'
    splice({close, close}, " xml:space=\"preserve\"");
  } else if (tag.substr(value.begin, value.end - value.begin) != "preserve") {
    splice({text.startTag.begin + value.begin, text.startTag.begin + value.end}, "preserve");
  }
}

void TextPart::addObject(std::string name, ByteRange raw) {
  OpenParagraph& paragraph = paragraphs_[open_ - 1];
  if (paragraph.inText) {
    showPending(paragraph);
    paragraph.texts.back().shows = true;
  }
  // An object opens no placeholder: it is kept only where the view keeps what comes.
  uint32_t owner = kNoOwner;
  if (paragraph.search.open() || paragraph.whole) {
    owner = static_cast<uint32_t>(paragraph.objectNames.size());
    paragraph.objectNames.push_back(std::move(name));
  }
  add(paragraph, {kObjectCharacter, Look::kObject, Source::kObject, false, owner, raw});
  paragraph.afterSpace = false;
}

void TextPart::startOwnText(ByteRange tag, bool preserve) {
  OpenParagraph& paragraph = paragraphs_[open_ - 1];
  paragraph.inText = true;
  paragraph.texts.push_back({tag, preserve, false, false, false, {}});
}

void TextPart::endText(OpenParagraph& paragraph) {
  paragraph.inText = false;
  uint32_t owner = paragraph.texts.size() - 1;
  hidePending(paragraph, owner);
  paragraph.texts[owner].ended = true;
}

void TextPart::addOuterSpace(OpenParagraph& paragraph, uint32_t owner, ByteRange raw) {
  std::vector<ByteRange>& hidden = paragraph.texts[owner].hidden;
  if (!hidden.empty() && hidden.back().end == raw.begin) {
    hidden.back().end = raw.end;
  } else {
    hidden.push_back(raw);
  }
  // Inside a placeholder it marks its element as changed: one item stands for all of it.
  if (!paragraph.search.open() && !paragraph.whole) return;
  if (paragraph.view.size() > paragraph.view.first()) {
    const Item& last = paragraph.view.back();
    if (last.look == Look::kHidden && last.outer && last.owner == owner) return;
  }
  paragraph.view.push_back({' ', Look::kHidden, Source::kVerbatim, true, owner, raw});
}

void TextPart::showPending(OpenParagraph& paragraph) {
  PendingSpace& pending = paragraph.pending;
  if (pending.raw.empty()) return;
  // Only a placeholder open before it could take any of it; the rest is white space, which
  // opens none.
  for (const Item& item : pending.items) add(paragraph, item);
  pending.items.clear();
  pending.raw.clear();
}

void TextPart::hidePending(OpenParagraph& paragraph, uint32_t owner) {
  PendingSpace& pending = paragraph.pending;
  for (const ByteRange& raw : pending.raw) addOuterSpace(paragraph, owner, raw);
  pending.items.clear();
  pending.raw.clear();
}

void TextPart::addToScan(OpenParagraph& paragraph, const Item& item) {
  switch (paragraph.after) {
    case AfterEdit::kNothing:
      break;
    case AfterEdit::kWatching:
      // A literal space that comes first after a replaced placeholder showed only because the
      // '#' stood before it; after the value, or where nothing is left, it could collapse.
      if (item.look == Look::kHidden) break;
      paragraph.after = AfterEdit::kNothing;
      if (item.look == Look::kShown && item.character == ' ' && item.source != Source::kSpaces) {
        splice(item.raw, spacesElement(paragraph, 1));
        // The white space it hid would show after the new element.
        paragraph.after = AfterEdit::kRemovingHidden;
      }
      break;
    case AfterEdit::kRemovingHidden:
      if (item.look == Look::kHidden) {
        splice(item.raw, {});
      } else {
        paragraph.after = AfterEdit::kNothing;
      }
      break;
  }
  if (item.look == Look::kHidden) {
    if (!paragraph.search.open() && !paragraph.whole) return;
    // Hidden characters side by side are one item: they go together.
    if (paragraph.view.size() > paragraph.view.first()) {
      Item& last = paragraph.view.back();
      if (last.look == Look::kHidden && !last.outer && last.owner == item.owner &&
          last.raw.end == item.raw.begin) {
        last.raw.end = item.raw.end;
        return;
      }
    }
    paragraph.view.push_back(item);
    return;
  }
  if (!paragraph.search.open() && !paragraph.whole &&
      (item.character != '#' || item.look != Look::kShown)) {
    return;
  }
  uint32_t index = paragraph.view.size();
  paragraph.view.push_back(item);
  if (paragraph.search.take(item.character, item.look == Look::kObject, index)) {
    settle(paragraph, index);
  }
  // A placeholder closed or stopped, or the '#' that closed one naming no value opens the next.
  if (!paragraph.search.open() || paragraph.search.opening() == index) letGo(paragraph);
}

void TextPart::settle(OpenParagraph& paragraph, uint32_t last) {
  // After a placeholder needed a cat, nothing more of the part is written or reported.
  if (result_->missingCat) return;
  const uint32_t first = paragraph.search.opening();
  char32_t shown[kMaxPlaceholderDistance + 1];
  uint32_t count = 0;
  for (uint32_t index = first; index <= last; ++index) {
    const Item& item = paragraph.view[index];
    if (item.look != Look::kHidden) shown[count++] = item.character;
  }
  const uint32_t object = paragraph.search.object();
  std::u32string text;
  switch (settlePlaceholder(shown, count - 1, object != PlaceholderSearch::kNoObject, settings_,
                            values_, &text)) {
    case Settled::kKept:
      break;
    case Settled::kReplaced:
      writeEdit(paragraph, first, last, text);
      break;
    case Settled::kHeld: {
      std::string warning;
      for (uint32_t index = first; index <= last; ++index) {
        const Item& item = paragraph.view[index];
        if (item.look == Look::kShown) appendUtf8(item.character, &warning);
        if (item.look == Look::kObject) warning.push_back(' ');
      }
      result_->warnings.push_back(heldPlaceholderWarning(warning, objectName(paragraph, object)));
      break;
    }
    case Settled::kNeedsCat:
      result_->missingCat = true;
      break;
  }
}

void TextPart::writeEdit(OpenParagraph& paragraph, uint32_t first, uint32_t last,
                         std::u32string_view text) {
  auto markChanged = [&](const Item& item) {
    if (item.source != Source::kSpaces && item.source != Source::kObject &&
        item.owner != kNoOwner) {
      paragraph.texts[item.owner].changed = true;
    }
  };
  const Item& hash = paragraph.view[first];
  std::string replacement = encodeReplacement(paragraph, text);
  // Markup and references mean nothing inside a CDATA section: it is closed around them.
  if (hash.source == Source::kCdata) replacement = "]]>" + replacement + "<![CDATA[";
  splice(hash.raw, std::move(replacement));
  markChanged(hash);
  // A spaces element loses the spaces the placeholder took; it ended before the placeholder
  // closed, and no other placeholder takes any of it.
  uint32_t spacesOwner = kNoOwner;
  uint32_t spacesTaken = 0;
  auto finishSpaces = [&] {
    if (spacesTaken == 0) return;
    const SpacesElement& spaces = paragraph.spaces[spacesOwner];
    uint32_t left = spaces.count - spacesTaken;
    splice(spaces.raw, left == 0 ? std::string() : spacesElement(paragraph, left));
  };
  for (uint32_t index = first + 1; index <= last; ++index) {
    const Item& item = paragraph.view[index];
    markChanged(item);
    if (item.source == Source::kSpaces) {
      if (item.owner != spacesOwner) {
        finishSpaces();
        spacesOwner = item.owner;
        spacesTaken = 0;
      }
      ++spacesTaken;
    } else if (!item.outer) {
      splice(item.raw, {});
    }
  }
  finishSpaces();
  // Deleted text inside the placeholder would still print, struck through, after the value.
  size_t closing = paragraph.view[last].raw.begin;
  for (const ByteRange& deletion : paragraph.deletions) {
    if (deletion.begin > hash.raw.begin && deletion.end <= closing) splice(deletion, {});
  }
  ++result_->placeholders;
  if (paragraph.whole) paragraph.edits.push_back({first, last, std::u32string(text)});
  // A format whose white space collapses (and its sheets, whose cells keep theirs) writes a
  // literal space after a placeholder otherwise.
  if (textAnywhere()) paragraph.after = AfterEdit::kWatching;
}

void TextPart::letGo(OpenParagraph& paragraph) {
  if (!paragraph.whole) {
    paragraph.view.forgetBefore(paragraph.search.open() ? paragraph.search.opening()
                                                        : paragraph.view.size());
    // What is kept is at most the '#'.
    paragraph.objectNames.clear();
  }
  paragraph.spaces.forgetBefore(paragraph.spaces.size());
  paragraph.deletions.clear();
  finishTexts(paragraph, false);
}

void TextPart::finishTexts(OpenParagraph& paragraph, bool all) {
  CharacterWindow<TextElement>& texts = paragraph.texts;
  uint32_t done = texts.first();
  for (; done < texts.size() && (all || texts[done].ended); ++done) {
    if (texts[done].changed) finishText(texts[done]);
  }
  texts.forgetBefore(done);
}

void TextPart::openParagraph(std::string_view prefix) {
  // A paragraph's room is kept for the next one at the same depth.
  if (open_ == paragraphs_.size()) paragraphs_.emplace_back();
  OpenParagraph& paragraph = paragraphs_[open_++];
  paragraph.prefix = prefix;
  paragraph.opaque = 0;
  paragraph.inText = false;
  paragraph.afterSpace = true;
  paragraph.search.end();
  paragraph.view.clear();
  paragraph.texts.clear();
  paragraph.spaces.clear();
  paragraph.openSpaces = 0;
  paragraph.deletions.clear();
  paragraph.pending.items.clear();
  paragraph.pending.raw.clear();
  paragraph.after = AfterEdit::kNothing;
  paragraph.objectNames.clear();
  paragraph.edits.clear();
  paragraph.whole = keepsWhole(paragraph);
}

void TextPart::finishParagraph() {
  OpenParagraph& paragraph = paragraphs_[open_ - 1];
  paragraph.search.end();
  if (paragraph.inText) hidePending(paragraph, paragraph.texts.size() - 1);
  if (!result_->missingCat) finishTexts(paragraph, true);
  if (paragraph.whole) endParagraph(paragraph, paragraph.edits);
  paragraph.view.clear();
  paragraph.objectNames.clear();
  paragraph.spaces.clear();
  paragraph.deletions.clear();
  paragraph.texts.clear();
  --open_;
}
