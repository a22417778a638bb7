// Shared by the reader tests: a scratch folder, packages written into it and
// extraction of one entry into memory.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "build_keys.h"
#include "kvpviewer/package_reader.h"
#include "tests/kvpviewer/support/package_builder.h"
#include "tests/kvpviewer/support/test_files.h"

namespace varn::kvptest {

class ReaderTest : public ::testing::Test {
 protected:
  ReaderTest() : dir_(KVP_TEST_WORK_DIR) {}

  std::string base(const std::string& name = "pkg") const { return dir_ / name; }

  std::string pack(const std::vector<TestEntry>& entries, const std::string& name = "pkg") {
    writePackage(base(name), entries, kPackageIndexKey);
    return base(name);
  }

  struct Unpacked {
    kvp::ExtractStatus status;
    std::vector<std::uint8_t> bytes;
  };
  // Unpacks one entry of a one-entry package into memory.
  Unpacked unpackOne(const TestEntry& entry) {
    kvp::PackageReader reader(pack({entry}), kPackageIndexKey);
    EXPECT_TRUE(reader.isValid());
    std::ostringstream out;
    kvp::StreamSink sink(out);
    const kvp::ExtractStatus status = reader.extract(entry.name, sink);
    const std::string s = out.str();
    return {status, std::vector<std::uint8_t>(s.begin(), s.end())};
  }

  ScratchDir dir_;
};

inline std::vector<std::uint8_t> bytesOf(const std::string& s) { return {s.begin(), s.end()}; }

}  // namespace varn::kvptest
