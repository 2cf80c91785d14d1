// The text view and write-back of generated 64 MiB documents in the older formats, with a
// placeholder about every kilobyte, in markup as LibreOffice and Word write it: an RTF document
// (groups split placeholders, \uN with fallbacks), an HTML page (tags split placeholders,
// wrapped lines, entities) and a Word 97 document (UTF-16 and 8-bit pieces, expanded in place).
// Goal: at least 100 MB of markup a second.
#include <benchmark/benchmark.h>

#include <string>

#include "document/doc/test_support.h"
#include "document/doc/word_expansion.h"
#include "document/family_fixture.h"
#include "document/html/html_expansion.h"
#include "document/rtf/rtf_expansion.h"

namespace {

constexpr size_t kSize = size_t{64} << 20;

// `head`, then `paragraphs` in turn until `size` bytes, then `tail`.
std::string repeated(const std::string& head, const char* const* paragraphs, size_t count,
                     const std::string& tail) {
  std::string document = head;
  document.reserve(kSize + 4096);
  for (size_t next = 0; document.size() < kSize; ++next) document += paragraphs[next % count];
  return document + tail;
}

std::string generatedRtf() {
  static const char* const kParagraphs[] = {
      "\\pard\\plain \\s0\\rtlch\\af5\\afs24\\alang1081 \\ltrch\\lang2057\\langfe2052\\hich\\af3"
      "\\loch\\nowidctlpar\\hyphpar0\\sb0\\sa0\\ltrpar\\cf0\\f3\\fs22\\lang2057\\kerning1\\dbch"
      "\\af5\\langfe2052\\ql\\ltrpar{\\loch\nSire: }{\\loch\\b\\loch\n#}{\\loch\nSN"
      "                      #}\n\\par ",
      "\\pard\\plain \\s0\\rtlch\\af5\\afs24\\alang1081 \\ltrch\\lang2057\\langfe2052\\hich\\af3"
      "\\loch\\nowidctlpar\\hyphpar0\\sb0\\sa0\\ltrpar\\cf0\\f3\\fs22\\lang2057\\kerning1\\dbch"
      "\\af5\\langfe2052\\ql\\ltrpar{\\loch\nBorn #SA|@@ @@@ @@@@# in the cattery of Zo\\u235\\'eb"
      ", registered}{\\loch\\i\\loch\n with the club.}{\\loch\n\\tab Reg.}\n\\par ",
      "\\pard\\plain \\s0\\rtlch\\af5\\afs24\\alang1081 \\ltrch\\lang2057\\langfe2052\\hich\\af3"
      "\\loch\\nowidctlpar\\hyphpar0\\sb0\\sa0\\ltrpar\\cf0\\f3\\fs22\\lang2057\\kerning1\\dbch"
      "\\af5\\langfe2052\\ql\\ltrpar{\\loch\nOrdinary words of a pedigree certificate, without "
      "any placeholder at all, as a long paragraph of text that a reader sees and that the scan "
      "reads through to its end, with }{\\loch\\i\\loch\nsome words in italics}{\\loch\n and "
      "some in plain letters again, the way a breeder writes about the lines of a cattery, the "
      "colours of the kittens and the shows where the parents won their titles over the years."
      "}\n\\par ",
  };
  static const char* const kOrder[] = {kParagraphs[0], kParagraphs[2], kParagraphs[1],
                                       kParagraphs[2]};
  return repeated(
      "{\\rtf1\\ansi\\deff3\\adeflang1025\n{\\fonttbl{\\f0\\froman\\fprq2\\fcharset0 "
      "Times New Roman;}}\n",
      kOrder, 4, "}");
}

std::string generatedHtml() {
  static const char* const kParagraphs[] = {
      "<p style=\"line-height: 100%; margin-bottom: 0in\">Sire: <b>#</b>SN          \n"
      "            #</p>\n",
      "<p style=\"line-height: 100%; margin-bottom: 0in\">Born #SA|@@ @@@ @@@@# in the cattery of "
      "Zo&euml; &amp; <i>registered</i>\nwith the club.<br/>Reg.</p>\n",
      "<p style=\"line-height: 100%; margin-bottom: 0in\">Ordinary words of a pedigree "
      "certificate, without\nany placeholder at all, as a long paragraph of text that a reader "
      "sees and that the\nscan reads through to its end, with <i>some words in italics</i> and "
      "some in plain\nletters again, the way a breeder writes about the lines of a cattery, the "
      "colours\nof the kittens and the shows where the parents won their titles over the years, "
      "and\nthe judges who saw them there.</p>\n",
  };
  static const char* const kOrder[] = {kParagraphs[0], kParagraphs[2], kParagraphs[1],
                                       kParagraphs[2]};
  return repeated(
      "<!DOCTYPE html>\n<html>\n<head>\n\t<meta http-equiv=\"content-type\" "
      "content=\"text/html; charset=utf-8\"/>\n</head>\n<body lang=\"en-GB\" "
      "link=\"#000080\">\n",
      kOrder, 4, "</body>\n</html>\n");
}

std::string generatedDoc() {
  static const char32_t* const kParagraphs[] = {
      U"Sire: #SN                      #\r",
      U"Born #SA|@@ @@@ @@@@# in the cattery of Zo\u00EB, registered with the club.\tReg.\r",
      U"Ordinary words of a pedigree certificate, without any placeholder at all, as a long "
      U"paragraph of text that a reader sees and that the scan reads through to its end, the "
      U"way a breeder writes about the lines of a cattery, the colours of the kittens and the "
      U"shows where the parents won their titles over the years.\r",
  };
  static const size_t kOrder[] = {0, 2, 1, 2};
  // Half the text in UTF-16 pieces, half in 8-bit ones, as a file Word saved twice.
  std::vector<lynxvale_testing::TestPiece> pieces;
  size_t bytes = 0;
  for (size_t next = 0; bytes < kSize; ++next) {
    lynxvale_testing::TestPiece piece;
    piece.eightBit = next % 2 == 1;
    for (size_t at = 0; piece.text.size() < 60000; ++at) piece.text += kParagraphs[kOrder[at % 4]];
    bytes += piece.text.size() * (piece.eightBit ? 1 : 2);
    pieces.push_back(std::move(piece));
  }
  return lynxvale_testing::buildCompoundFile(lynxvale_testing::wordStreams(pieces), {3, false, 0})
      .bytes;
}

void BM_Rtf(benchmark::State& state) {
  std::string rtf = generatedRtf();
  Family family;
  for (auto _ : state) {
    std::string document;
    TextExpansion result;
    expandRtfDocument(rtf, {&family.kit, state.range(0) != 0, 0}, &document, &result);
    benchmark::DoNotOptimize(document.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(rtf.size()));
}
BENCHMARK(BM_Rtf)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Html(benchmark::State& state) {
  std::string html = generatedHtml();
  Family family;
  for (auto _ : state) {
    std::string document;
    TextExpansion result;
    expandHtmlDocument(html, {&family.kit, state.range(0) != 0, 0}, &document, &result);
    benchmark::DoNotOptimize(document.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(html.size()));
}
BENCHMARK(BM_Html)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Doc(benchmark::State& state) {
  const std::string original = generatedDoc();
  std::string doc = original;
  Family family;
  for (auto _ : state) {
    // Each run expands the template afresh; the copy is not timed.
    state.PauseTiming();
    doc = original;
    state.ResumeTiming();
    TextExpansion result;
    std::string error;
    bool read = expandWordDocument(reinterpret_cast<unsigned char*>(doc.data()),
                                   static_cast<uint32_t>(doc.size()), {&family.kit, false, 0},
                                   &result, &error);
    benchmark::DoNotOptimize(read);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(original.size()));
}
BENCHMARK(BM_Doc)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
