// One open input file: read in blocks of 4096 bytes with text-mode line ends
// (a carriage return before a line feed is dropped), every byte passed
// through the escape encoding, so the lexer sees characters below 128 only.
// Opening a file also creates its source copy, the name with "_" appended.
#pragma once

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

namespace varn {

class InputSource {
 public:
  static constexpr int kEnd = -1;
  static constexpr std::size_t kBlockSize = 4096;

  // Null when the file cannot be opened for reading. `fileIndex` is its
  // place in the list of input files.
  static std::unique_ptr<InputSource> open(const std::string& name, int fileIndex);
  ~InputSource();
  InputSource(const InputSource&) = delete;
  InputSource& operator=(const InputSource&) = delete;

  const std::string& name() const { return name_; }
  int fileIndex() const { return fileIndex_; }

  // The current character, or kEnd after the last one.
  int peek() {
    if (next_ < buffer_.size()) return static_cast<unsigned char>(buffer_[next_]);
    return refill() ? static_cast<unsigned char>(buffer_[next_]) : kEnd;
  }
  void advance() { ++next_; }

  // The characters of the current block not consumed yet, refilled when
  // used up; empty after the last one. Lets the lexer take a run of
  // characters at once instead of one peek and advance per character.
  std::string_view window() {
    if (next_ >= buffer_.size() && !refill()) return {};
    return std::string_view(buffer_).substr(next_);
  }
  void advance(std::size_t count) { next_ += count; }

  // The source copy, open for writing text (possibly failed to open).
  std::ofstream& copy() { return copy_; }

 private:
  InputSource(std::FILE* file, std::string name, int fileIndex);
  bool refill();

  std::FILE* file_;
  std::string name_;
  int fileIndex_;
  std::string buffer_;  // encoded characters of the last block
  std::size_t next_ = 0;
  bool pendingReturn_ = false;  // a carriage return ended the last block
  bool atEnd_ = false;
  std::ofstream copy_;
};

}  // namespace varn
