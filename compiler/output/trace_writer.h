// The trace file: a readable dump of the program tree after restructuring,
// written by each item's print(). Lines are indented with blanks; a node
// prints its children eight blanks further in. Declarations are shared by
// all their uses and are printed under each, but a node met again on the
// path from the root is printed without its children, so a cycle (a flag
// whose initial value reads the flag) ends there. Every print() writes its
// own lines before its children, so the children it asks for are queued and
// printed afterwards from the writer's own stack: a tree nested thousands of
// levels deep costs no machine stack.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace varn {

class CTreeItem;
class OutputFile;

inline constexpr std::uint16_t kTraceStep = 8;

class TraceWriter {
 public:
  // Lines go to `file`; with none they collect in text().
  explicit TraceWriter(OutputFile* file = nullptr) : file_(file) {}
  TraceWriter(const TraceWriter&) = delete;
  TraceWriter& operator=(const TraceWriter&) = delete;
  ~TraceWriter() { flush(); }

  // `indent` blanks, the text and a line break.
  void writeLine(std::string_view text, std::uint16_t indent);
  // `indent` blanks; the caller writes the rest of the line.
  void writeIndent(std::uint16_t indent);
  // The rest of a line begun with writeIndent, already formatted.
  void write(std::string_view text);

  // "Empty Node" for a null child, else the child's own print. Called from
  // a print(), the child follows once that print() returns.
  void printChild(CTreeItem* child, std::uint16_t indent);
  // A child that is printed only when present.
  void printItem(CTreeItem* item, std::uint16_t indent);
  // Prints a root item at the given indentation.
  void printRoot(CTreeItem* root, std::uint16_t indent) { printItem(root, indent); }

  // Hands buffered lines to the file.
  void flush();
  // Without a file: everything written so far.
  const std::string& text() const { return text_; }

 private:
  // One step of the walk: print an item (a child prints "Empty Node" when
  // null), or leave an item whose children are all printed.
  enum class Step : std::uint8_t { Item, Child, Leave };
  struct Pending {
    CTreeItem* item;
    std::uint16_t indent;
    Step step;
  };

  void walk(Pending first);

  OutputFile* file_;
  std::string text_;
  std::unordered_set<const CTreeItem*> path_;  // the items being printed, root first
  std::vector<Pending> requested_;  // the children the running print() asked for, in order
  bool walking_ = false;
};

}  // namespace varn
