// The list of strings for translation: one heading per input file, each
// string under the lowest-numbered file it occurs in, by its first line.
#include <gtest/gtest.h>

#include "compiler/output/string_extraction.h"
#include "tests/tree/tree_test_support.h"

namespace varn::testing {
namespace {

TEST(StringList, GroupsByLowestFileAndOrdersByFirstLine) {
  TreeCompilation c;
  c.diagnostics.addFile("main.a");
  c.diagnostics.addFile("inc.a");
  TreeContext& t = c.ctx;
  t.registerString("late", 0, 20);  // 0
  t.registerString("shared", 1, 2);  // 1: first met in the include ...
  t.registerString("shared", 0, 9);  // ... but listed under the main file
  t.registerString("only \"inc\"", 1, 4);  // 2
  t.registerString("twice", 0, 7);  // 3
  t.registerString("twice", 0, 3);
  t.StrHash.insert("from an earlier run", 40);  // no occurrence: never listed
  EXPECT_EQ(formatStringList(t, c.diagnostics),
            "\n\n/***  main.a  ***/\n"
            "//  line 3  line 7\n3 \"twice\"\n"
            "//  line 9\n1 \"shared\"\n"
            "//  line 20\n0 \"late\"\n"
            "\n\n/***  inc.a  ***/\n"
            "//  line 4\n2 \"only 'inc'\"\n");
}

TEST(StringList, OfTwoOnOneLineTheOneLaterInTheTableComesFirst) {
  TreeCompilation c;
  c.diagnostics.addFile("main.a");
  TreeContext& t = c.ctx;
  ASSERT_LT(bucketOf("alpha"), bucketOf("omega"));
  t.registerString("alpha", 0, 5);
  t.registerString("omega", 0, 5);
  EXPECT_EQ(formatStringList(t, c.diagnostics),
            "\n\n/***  main.a  ***/\n//  line 5\n1 \"omega\"\n//  line 5\n0 \"alpha\"\n");
}

}  // namespace
}  // namespace varn::testing
