// The documents that word processors made for the tests (tests/documents), read whole.
#ifndef LYNXVALE_DOCUMENT_TEST_DOCUMENTS_H_
#define LYNXVALE_DOCUMENT_TEST_DOCUMENTS_H_

#include <fstream>
#include <iterator>
#include <string>

namespace lynxvale_testing {

// The bytes of tests/documents/`name`; empty when it cannot be read.
inline std::string testDocument(const std::string& name) {
  std::ifstream in(std::string(LYNXVALE_SOURCE_DIR) + "/tests/documents/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace lynxvale_testing

#endif  // LYNXVALE_DOCUMENT_TEST_DOCUMENTS_H_
