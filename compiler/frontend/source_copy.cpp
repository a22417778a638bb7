// The plain source-copy writer: decoded text, unchanged.
#include "compiler/frontend/source_copy.h"

#include "compiler/frontend/source_encoding.h"

namespace varn {

void SourceCopyWriter::writeToken(std::ostream& copy, std::string_view scanned) { copy << decodeSourceText(scanned); }

void SourceCopyWriter::writeString(std::ostream& copy, std::string_view literal) { copy << decodeSourceText(literal); }

void SourceCopyWriter::endIncludedFile(std::ostream& copy) { copy << '\n'; }

}  // namespace varn
