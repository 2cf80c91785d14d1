// A thin reader of XML parts over expat: every event comes with the byte range of the markup
// or text it was read from, so that a part can be changed by splicing its own bytes.
#ifndef LYNXVALE_DOCUMENT_XML_XML_READER_H_
#define LYNXVALE_DOCUMENT_XML_XML_READER_H_

#include <cstddef>
#include <string>
#include <string_view>

// A byte range [begin, end) of the part.
struct ByteRange {
  size_t begin;
  size_t end;
};

// An element's name with its namespace resolved; `uri` is empty outside any namespace.
struct XmlName {
  std::string_view uri;
  std::string_view local;
  std::string_view prefix;  // as written, empty for the default namespace
};

// The namespace of xml:space and xml:lang.
inline constexpr std::string_view kXmlNamespace = "http://www.w3.org/XML/1998/namespace";

class XmlScope;

class XmlHandler {
 public:
  virtual ~XmlHandler() = default;
  // `attributes` alternate qualified names as written and values, ending with null; `uriOf`
  // resolves their prefixes. `tag` is the whole start tag, `<a/>` included.
  virtual void startElement(const XmlName& name, const char** attributes, ByteRange tag) = 0;
  // The end of the element whose start came last of those not yet ended. `tag` is the end tag;
  // empty (begin == end) for an element written as `<a/>`. The name is not resolved again: a
  // handler that needs it kept it from the start.
  virtual void endElement(ByteRange tag) = 0;
  // Character data, decoded, in pieces: `raw` is where the piece stands in the part. When
  // `raw` is as long as `text` the piece is written verbatim (UTF-8); otherwise it is one
  // character written as a reference (`&amp;`, `&#35;`) or a line end `\r\n`.
  virtual void characters(std::string_view text, ByteRange raw) = 0;

 protected:
  // Whether the character data now handed over stands in a CDATA section.
  bool inCdata() const;

  // The namespace the prefix stands for where the current element is ("xml" included), or
  // empty. Valid only while an event is handled.
  std::string_view uriOf(std::string_view prefix) const;

 private:
  friend bool readXml(std::string_view, XmlHandler&, std::string*);
  const XmlScope* scope_ = nullptr;
};

// The prefix and local part of a qualified name.
void splitQualifiedName(std::string_view qualified, std::string_view* prefix,
                        std::string_view* local);

// expat is given a part in pieces of this size; a larger part is parsed in a thread of its own,
// a few pieces ahead of the handler, whose events all come in the calling thread, in order.
inline constexpr size_t kXmlPiece = size_t{1} << 18;

// Reads the whole part, calling `handler` for each event in order. Returns false with `error`
// set (a sentence without the part's name) when the part is not well-formed XML, is not
// UTF-8, or declares entities of its own. Memory that runs out, in expat or in the handler,
// throws std::bad_alloc in the calling thread.
bool readXml(std::string_view part, XmlHandler& handler, std::string* error);

// Whether the bytes are XML whose root element is `local` in the namespace `uri`. Reads no
// further than the root's start tag.
bool hasRootElement(std::string_view bytes, std::string_view uri, std::string_view local);

// Where the value of the attribute `name` (its qualified name as written) stands in `tag`, a
// start tag as the reader gives it, between the quotes; false when the tag has no such attribute.
// REQUIRES: a well-formed start tag.
bool findAttribute(std::string_view tag, std::string_view name, ByteRange* value);

// Appends `text` to `out` with '&', '<' and '>' written as references.
void appendEscaped(std::u32string_view text, std::string* out);

// Appends `text` to `out` as the value of an attribute in either quotes: quotes too, and tabs and
// line ends, which a reader would take for spaces, are written as references.
void appendEscapedAttribute(std::u32string_view text, std::string* out);

#endif  // LYNXVALE_DOCUMENT_XML_XML_READER_H_
