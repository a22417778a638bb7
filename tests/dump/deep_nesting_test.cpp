// Trees nested as deep as varnc writes them (and deeper) are read, checked
// and printed without using the machine stack per level (the work runs on a
// small stack); a hostile file past the reader's limit is one problem.
#include <gtest/gtest.h>

#include <sstream>
#include <streambuf>
#include <string_view>

#include "compiler/dump/dump_reader.h"
#include "compiler/dump/json_printer.h"
#include "compiler/dump/node_decoder.h"
#include "compiler/dump/text_printer.h"
#include "dump_test_support.h"
#include "tests/common/small_stack.h"

namespace varn::dump::testing {
namespace {

using varn::testing::runOnSmallStack;

// Above the about 11,000 levels varnc can write.
constexpr int kDeepest = 12000;

// A chain of `depth` one-child nodes in the extern read tree.
Compilation nested(int depth) {
  return smallCompilation([depth](DualWriter& w) {
    for (int i = 0; i < depth; ++i) w.node(41).kids(1);
    w.node(38).end();
  });
}

// Counts what is written and keeps the last line: the indented dump of a
// deep tree is hundreds of megabytes of blanks.
class TailSink : public std::streambuf {
 public:
  std::size_t size = 0;
  std::string lastLine;

 protected:
  int_type overflow(int_type c) override {
    if (c != traits_type::eof()) {
      const char byte = static_cast<char>(c);
      xsputn(&byte, 1);
    }
    return c;
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    size += static_cast<std::size_t>(n);
    std::string_view chunk(s, static_cast<std::size_t>(n));
    for (std::size_t end = chunk.find('\n'); end != std::string_view::npos; end = chunk.find('\n')) {
      line_ += chunk.substr(0, end);
      lastLine = std::move(line_);
      line_.clear();
      chunk.remove_prefix(end + 1);
    }
    line_ += chunk;
    return n;
  }

 private:
  std::string line_;
};

std::string compactJson(const Dump& dump) {
  std::ostringstream out;
  writeJson(out, toJson(dump), -1);
  return out.str();
}

std::size_t count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(DeepNesting, IsReadCheckedAndPrintedAtEveryDepthTheCompilerWrites) {
  const Compilation deep = nested(kDeepest);
  const std::string baseline = compactJson(check(nested(0)));
  runOnSmallStack([&] {
    const Dump dump = check(deep);
    ASSERT_EQ(problemText(dump), "");

    // The chain is whole: every level holds the next one.
    const NodeStream& stream = dump.debug->general.stream;
    int depth = 0;
    for (std::uint32_t at = dump.debug->general.roots[0]; !stream.nodes[at].children.empty();
         at = stream.nodes[at].children[0]) {
      ++depth;
    }
    EXPECT_EQ(depth, kDeepest + 1);  // the tree's sequence, then the chain

    // The text dump runs to its end; its size shows the indentation of every level.
    TailSink sink;
    std::ostream text(&sink);
    printText(text, dump, {});
    EXPECT_EQ(sink.lastLine, "Room table DEBUG.RHT: 0 rooms");
    EXPECT_GT(sink.size, std::size_t{8} * kDeepest * kDeepest / 2);

    const std::string json = compactJson(dump);
    EXPECT_EQ(count(json, "\"children\":"), count(baseline, "\"children\":") + kDeepest);
    EXPECT_EQ(json.substr(json.size() - 14), "\"problems\":[]}");
  });
}

TEST(DeepNesting, AHostileFileBeyondTheLimitIsOneProblem) {
  const Compilation c = nested(kMaxNesting + 1);
  runOnSmallStack([&] {
    const Dump dump = check(c);
    ASSERT_EQ(dump.problems.size(), 2u) << problemText(dump);  // both flavours
    EXPECT_NE(dump.problems[0].message.find("nodes nested deeper than 65536 levels"), std::string::npos);
    // What was read before the fault still prints.
    std::ostringstream out;
    printText(out, dump, {});
    writeJson(out, toJson(dump), 2);
    EXPECT_NE(out.str().find("Extern read tree"), std::string::npos);
  });
}

TEST(DeepNesting, WriteJsonMatchesTheLibrarysOwnDump) {
  // A full compilation, and texts that are not UTF-8.
  for (const Compilation& c : {fullCompilation(), smallCompilation([](DualWriter& w) { w.string("caf\xE9\""); })}) {
    const nlohmann::ordered_json json = toJson(check(c));
    for (int indent : {-1, 0, 2}) {
      std::ostringstream out;
      writeJson(out, json, indent);
      EXPECT_EQ(out.str(), json.dump(indent, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
    }
  }
  std::ostringstream empty;
  writeJson(empty, nlohmann::ordered_json::object({{"a", nlohmann::ordered_json::array()}, {"b", {}}}), 2);
  EXPECT_EQ(empty.str(), "{\n  \"a\": [],\n  \"b\": null\n}");
}

}  // namespace
}  // namespace varn::dump::testing
