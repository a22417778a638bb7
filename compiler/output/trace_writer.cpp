// The trace file's line helpers and the walk that keeps cycles finite.
#include "compiler/output/trace_writer.h"

#include "compiler/output/output_file.h"
#include "compiler/tree/nodes.h"

namespace varn {
namespace {

constexpr std::size_t kFlushSize = std::size_t{64} * 1024;

}  // namespace

void TraceWriter::writeLine(std::string_view text, std::uint16_t indent) {
  writeIndent(indent);
  text_ += text;
  text_ += '\n';
}

void TraceWriter::writeIndent(std::uint16_t indent) {
  if (file_ && text_.size() >= kFlushSize) flush();
  text_.append(indent, ' ');
}

void TraceWriter::write(std::string_view text) { text_ += text; }

void TraceWriter::printChild(CTreeItem* child, std::uint16_t indent) {
  if (shallow_ > 0) return;
  if (!child) {
    writeLine("Empty Node", indent);
    return;
  }
  printItem(child, indent);
}

void TraceWriter::printItem(CTreeItem* item, std::uint16_t indent) {
  if (!item || shallow_ > 0) return;
  if (!path_.insert(item).second) {
    // Met again below itself: its own lines, none of its children.
    ++shallow_;
    item->print(*this, indent);
    --shallow_;
    return;
  }
  item->print(*this, indent);
  path_.erase(item);
}

void TraceWriter::flush() {
  if (!file_ || text_.empty()) return;
  file_->text(text_);
  text_.clear();
}

}  // namespace varn
