// The text view and write-back of a generated 64 MiB word/document.xml with a placeholder about
// every kilobyte, in markup as Word writes it (runs split by formatting and typing sessions,
// proofing marks, bookmarks). Goal: at least 100 MB of XML a second.
#include <benchmark/benchmark.h>

#include <string>

#include "document/docx/docx_part.h"
#include "document/family_fixture.h"

namespace {

std::string generatedDocument(size_t size) {
  static const char* const kParagraphs[] = {
      "<w:p w:rsidR=\"00A1B2C3\"><w:pPr><w:pStyle w:val=\"Normal\"/><w:spacing w:after=\"0\"/>"
      "</w:pPr><w:r w:rsidR=\"00A1B2C3\"><w:rPr><w:rFonts w:ascii=\"Georgia\"/><w:b/></w:rPr>"
      "<w:t xml:space=\"preserve\">Sire: </w:t></w:r><w:r><w:rPr><w:b/></w:rPr><w:t>#</w:t></w:r>"
      "<w:proofErr w:type=\"spellStart\"/><w:r w:rsidR=\"00D4E5F6\"><w:t xml:space=\"preserve\">"
      "SN                      #</w:t></w:r><w:proofErr w:type=\"spellEnd\"/></w:p>",
      "<w:p><w:pPr><w:pStyle w:val=\"Normal\"/></w:pPr><w:r><w:t xml:space=\"preserve\">Born "
      "#SA|@@ @@@ @@@@# in the cattery of the breeder, &amp; registered</w:t></w:r>"
      "<w:bookmarkStart w:id=\"1\" w:name=\"b\"/><w:r><w:rPr><w:i/></w:rPr><w:t> with the "
      "club.</w:t></w:r><w:bookmarkEnd w:id=\"1\"/><w:r><w:tab/><w:t>Reg.</w:t></w:r></w:p>",
      "<w:p><w:pPr><w:pStyle w:val=\"Normal\"/><w:jc w:val=\"left\"/></w:pPr><w:r><w:t>Ordinary "
      "words of a pedigree certificate, without any placeholder at all, as a long paragraph "
      "of text that a reader sees and that the scan reads through to its end.</w:t></w:r></w:p>",
  };
  std::string part =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<w:document "
      "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>";
  part.reserve(size + 4096);
  size_t next = 0;
  while (part.size() < size) part += kParagraphs[next++ % 3];
  part += "</w:body></w:document>";
  return part;
}

void BM_DocxPart(benchmark::State& state) {
  std::string part = generatedDocument(size_t{64} << 20);
  Family family;
  for (auto _ : state) {
    PartExpansion result;
    std::string error;
    bool read = expandDocxPart(part, {&family.kit, state.range(0) != 0, 0}, &result, &error);
    benchmark::DoNotOptimize(read);
    benchmark::DoNotOptimize(result.bytes.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(part.size()));
}
BENCHMARK(BM_DocxPart)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

namespace {

class NoEvents : public XmlHandler {
  void startElement(const XmlName&, const char**, ByteRange) override {}
  void endElement(ByteRange) override {}
  void characters(std::string_view, ByteRange) override {}
};

void BM_ExpatAlone(benchmark::State& state) {
  std::string part = generatedDocument(size_t{64} << 20);
  for (auto _ : state) {
    NoEvents events;
    std::string error;
    benchmark::DoNotOptimize(readXml(part, events, &error));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(part.size()));
}
BENCHMARK(BM_ExpatAlone)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
