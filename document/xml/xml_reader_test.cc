// Tests of the XML reader: a part parsed ahead in a thread of its own gives the handler the
// same events, in the same order and at the same bytes, as a small part read at once.
#include "document/xml/xml_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Every event as a line: what it was, what it said, and where it stood.
class Recorder : public XmlHandler {
 public:
  std::vector<std::string> lines;

 private:
  void startElement(const XmlName& name, const char** attributes, ByteRange tag) override {
    // Built by appending: g++ 12 warns wrongly of overlapping copies in `"a" + std::string`.
    std::string line = "start {";
    line.append(name.uri).append("}").append(name.local);
    for (const char** attribute = attributes; *attribute != nullptr; attribute += 2) {
      line.append(" ").append(attribute[0]).append("=[").append(attribute[1]).append("]");
      // A prefixed attribute resolves where its element stands.
      std::string_view prefix;
      std::string_view local;
      splitQualifiedName(attribute[0], &prefix, &local);
      if (!prefix.empty() && prefix != "xmlns") line.append("{").append(uriOf(prefix)).append("}");
    }
    add(line, tag);
  }
  void endElement(ByteRange tag) override { add("end", tag); }
  void characters(std::string_view text, ByteRange raw) override {
    std::string line = inCdata() ? "cdata [" : "text [";
    add(line.append(text).append("]"), raw);
  }
  void add(const std::string& what, ByteRange range) {
    lines.push_back(what + " @" + std::to_string(range.begin) + "-" + std::to_string(range.end));
  }
};

// Where an event's line says it began.
size_t beginOf(const std::string& line) { return std::stoul(line.substr(line.rfind(" @") + 2)); }

// The lines with every offset moved by `by` bytes.
std::vector<std::string> shifted(const std::vector<std::string>& lines, size_t by) {
  std::vector<std::string> moved;
  for (const std::string& line : lines) {
    size_t at = line.rfind(" @");
    size_t end = std::stoul(line.substr(line.find('-', at) + 1));
    moved.push_back(line.substr(0, at) + " @" + std::to_string(beginOf(line) + by) + "-" +
                    std::to_string(end + by));
  }
  return moved;
}

const std::string kHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<d xmlns=\"urn:d\" xmlns:w=\"urn:w\">";
// Of an odd length, so that the reader's pieces end at every kind of place in it.
const std::string kChunk =
    "<w:p w:a=\"&lt;&#10;x\"><w:t>K\xC3\xA4tzchen &amp; &#x23;N#\r\n</w:t>"
    "<w:e xmlns:w=\"urn:other\" w:b=\"1\"><w:f/>in </w:e><![CDATA[<#N#>]]></w:p>\n";
const std::string kTail = "</d>";

}  // namespace

TEST(XmlReader, APartReadAheadGivesTheSameEventsAsOneReadAtOnce) {
  ASSERT_EQ(1u, kChunk.size() % 2);
  Recorder once;
  std::string error;
  ASSERT_TRUE(readXml(kHead + kChunk + kTail, once, &error)) << error;

  std::string part = kHead;
  size_t copies = 4 * kXmlPiece / kChunk.size() + 1;
  for (size_t copy = 0; copy < copies; ++copy) part += kChunk;
  part += kTail;
  Recorder ahead;
  ASSERT_TRUE(readXml(part, ahead, &error)) << error;

  // The small part's events, taken apart into those of the head, the chunk and the tail.
  std::vector<std::string> expected;
  std::vector<std::string> chunk;
  std::vector<std::string> tail;
  for (const std::string& line : once.lines) {
    size_t begin = beginOf(line);
    (begin < kHead.size()                   ? expected
     : begin < kHead.size() + kChunk.size() ? chunk
                                            : tail)
        .push_back(line);
  }
  for (size_t copy = 0; copy < copies; ++copy) {
    for (const std::string& line : shifted(chunk, copy * kChunk.size())) expected.push_back(line);
  }
  for (const std::string& line : shifted(tail, (copies - 1) * kChunk.size())) {
    expected.push_back(line);
  }
  ASSERT_EQ(expected.size(), ahead.lines.size());
  for (size_t index = 0; index < expected.size(); ++index) {
    ASSERT_EQ(expected[index], ahead.lines[index]) << "event " << index;
  }
}

TEST(XmlReader, AFaultLateInALargePartIsReportedAfterTheEventsBeforeIt) {
  std::string part = kHead;
  size_t copies = 3 * kXmlPiece / kChunk.size();
  for (size_t copy = 0; copy < copies; ++copy) part += kChunk;
  part += "<w:p></w:t>" + kTail;
  Recorder events;
  std::string error;
  EXPECT_FALSE(readXml(part, events, &error));
  EXPECT_EQ("is not well-formed XML (line " + std::to_string(2 * copies + 2) + ": mismatched tag)",
            error);
  ASSERT_FALSE(events.lines.empty());
  EXPECT_EQ(0u, events.lines.back().find("start {urn:w}p @" +
                                         std::to_string(kHead.size() + copies * kChunk.size())))
      << events.lines.back();
}
