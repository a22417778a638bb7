// Runs the kvp tool in-process with its output and errors captured.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "kvpviewer/kvp_tool.h"
#include "tests/kvpviewer/reader_fixture.h"

namespace varn::kvptest {

class KvpTool : public ReaderTest {
 protected:
  int run(const std::vector<std::string>& args) {
    out_.str("");
    err_.str("");
    return kvp::runKvpTool(args, out_, err_, false);
  }
  bool errHas(const std::string& text) const { return err_.str().find(text) != std::string::npos; }

  std::ostringstream out_;
  std::ostringstream err_;
};

}  // namespace varn::kvptest
