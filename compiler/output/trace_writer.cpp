// The trace file's line helpers and the walk that keeps cycles finite.
#include "compiler/output/trace_writer.h"

#include "compiler/output/output_file.h"
#include "compiler/tree/nodes.h"

namespace varn {
namespace {

// Buffers the trace text and walks the tree with a stack of its own. The first printChild or
// printItem starts walk; calls made by a running print only fill requested_, which walk moves to
// its stack when that print returns.
constexpr std::size_t kFlushSize = std::size_t{64} * 1024;

}  // namespace

void TraceWriter::writeLine(std::string_view text, std::uint16_t indent) {
  writeIndent(indent);
  text_ += text;
  text_ += '\n';
}

void TraceWriter::writeIndent(std::uint16_t indent) {
  // Tested only where a line begins, so the buffer can grow past 65536 bytes until the next line.
  // Without a file the text must stay, since text() returns it.
  if (file_ && text_.size() >= kFlushSize) flush();
  text_.append(indent, ' ');
}

void TraceWriter::write(std::string_view text) { text_ += text; }

void TraceWriter::printChild(CTreeItem* child, std::uint16_t indent) {
  if (walking_) {
    requested_.push_back({child, indent, Step::Child});
  } else {
    walk({child, indent, Step::Child});
  }
}

void TraceWriter::printItem(CTreeItem* item, std::uint16_t indent) {
  if (!item) return;
  if (walking_) {
    requested_.push_back({item, indent, Step::Item});
  } else {
    walk({item, indent, Step::Item});
  }
}

void TraceWriter::walk(Pending first) {
  walking_ = true;
  std::vector<Pending> stack{first};
  while (!stack.empty()) {
    const Pending next = stack.back();
    stack.pop_back();
    if (next.step == Step::Leave) {
      path_.erase(next.item);
      continue;
    }
    if (!next.item) {
      writeLine("Empty Node", next.indent);
      continue;
    }
    // insert fails for an item already on the path. Such an item gets no Leave step, which would
    // erase the entry its outer visit still needs.
    const bool metAgain = !path_.insert(next.item).second;
    next.item->print(*this, next.indent);
    if (metAgain) {
      // Met again below itself: its own lines, none of its children.
      requested_.clear();
      continue;
    }
    stack.push_back({next.item, 0, Step::Leave});
    // Reversed, so that the first child is printed next.
    stack.insert(stack.end(), requested_.rbegin(), requested_.rend());
    requested_.clear();
  }
  walking_ = false;
}

void TraceWriter::flush() {
  if (!file_ || text_.empty()) return;
  file_->text(text_);
  text_.clear();
}

}  // namespace varn
