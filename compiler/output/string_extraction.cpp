// The source-copy writers of extract-strings mode and the string list.
#include "compiler/output/string_extraction.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "compiler/output/output_file.h"
#include "compiler/output/text_decoding.h"
#include "compiler/output/text_format.h"
#include "compiler/tree/tree_context.h"

namespace varn {

// Copies script text to an output stream in decoded form, swapping strings with high bytes for
// numbered marks, and later lists those strings for translation. The writer registers each such
// string in the tree's string table with its file and line. formatStringList() then reads that
// table, so it must run after the source has been copied. writeStringList() puts the resulting
// text into a file.
void StringExtractionWriter::writeToken(std::ostream& copy, std::string_view scanned) {
  copy << decodeScriptText(scanned).text;
}

void StringExtractionWriter::writeString(std::ostream& copy, std::string_view literal) {
  const DecodedText decoded = decodeScriptText(literal);
  // Strings without high bytes are copied with their quotes and are not registered. The size test
  // guards the removal of two quotes below, which would underflow on a shorter text.
  if (!decoded.hadHighByte || decoded.text.size() < 2) {
    copy << decoded.text;
    return;
  }
  // Without its quotes, the first and the last character.
  const std::string_view text = std::string_view(decoded.text).substr(1, decoded.text.size() - 2);
  const SourcePosition& at = diagnostics_.position();
  const std::int32_t number = tree_.registerString(text, at.fileIndex, at.line);
  // The mark replaces the quotes as well: string number 12 becomes ~12~ in the copy.
  copy << '~' << number << '~';
}

namespace {

struct Listed {
  const StrHashTable::Entry* entry;
  std::int32_t key;  // the smallest line in the listing file
  std::size_t walk;  // place in the walk of the table
};

}  // namespace

std::string formatStringList(TreeContext& tree, const Diagnostics& diagnostics) {
  const int fileCount = diagnostics.fileCount();
  std::vector<std::vector<Listed>> byFile(static_cast<std::size_t>(std::max(fileCount, 0)));
  std::size_t walk = 0;
  for (std::uint32_t bucket = 0; bucket < kHashBucketCount; ++bucket) {
    // The walk number advances in the loop header, so skipped entries count too and every entry
    // has a distinct number for breaking ties in the sort.
    for (const StrHashTable::Entry* entry = tree.StrHash.head(bucket); entry; entry = entry->next, ++walk) {
      const auto& occurrences = entry->value.occurrences;
      if (occurrences.empty()) continue;  // known from an earlier run only
      std::int32_t file = INT32_MAX;
      for (const StrOccurrence& at : occurrences) file = std::min(file, at.fileIndex);
      // Keeps the index into byFile within its bounds.
      if (file < 0 || file >= fileCount) continue;
      std::int32_t key = INT32_MAX;
      for (const StrOccurrence& at : occurrences) {
        if (at.fileIndex == file) key = std::min(key, at.line);
      }
      byFile[static_cast<std::size_t>(file)].push_back({entry, key, walk});
    }
  }

  std::string text;
  for (int file = 0; file < fileCount; ++file) {
    text += printfText("\n\n/***  %s  ***/\n", diagnostics.fileName(file).c_str());
    std::vector<Listed>& listed = byFile[static_cast<std::size_t>(file)];
    // By first line; of two on the same line, the one met later in the walk first.
    std::sort(listed.begin(), listed.end(),
              [](const Listed& a, const Listed& b) { return a.key != b.key ? a.key < b.key : a.walk > b.walk; });
    for (const Listed& item : listed) {
      text += "//";
      for (const StrOccurrence& at : item.entry->value.occurrences) {
        // Lines in other files are left out, and the rest keep their stored order, not sorted
        // order.
        if (at.fileIndex == file) text += printfText("  line %i", at.line);
      }
      text += "\n";
      std::string shown(item.entry->key);
      // Double quotes delimit the listed string, so those inside it become single quotes.
      std::replace(shown.begin(), shown.end(), '"', '\'');
      text += printfText("%i \"", item.entry->value.number);
      text += shown;
      text += "\"\n";
    }
  }
  return text;
}

bool writeStringList(TreeContext& tree, Diagnostics& diagnostics, const std::filesystem::path& path) {
  OutputFile file;
  if (!file.create(path)) {
    diagnostics.report(Severity::Fatal, "Unable to create \"%s\".", {path.string()});
    return false;
  }
  file.text(formatStringList(tree, diagnostics));
  // Buffered bytes may reach the disk only at closing, so success is known just here.
  if (file.close()) return true;
  diagnostics.report(Severity::Fatal, "Unable to write \"%s\".", {path.string()});
  return false;
}

}  // namespace varn
