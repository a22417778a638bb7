// Prints every draw call an add-on makes as one line, "<time> <call>(<arguments>)",
// so an add-on author can follow what an add-on does without the game.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

#include "addon/mod_api.h"

namespace varn {

class DrawPrinter {
 public:
  // The drawing functions of the record carry no context, so they report to
  // the one printer that exists at a time on the thread.
  explicit DrawPrinter(std::FILE* out);
  ~DrawPrinter();
  DrawPrinter(const DrawPrinter&) = delete;
  DrawPrinter& operator=(const DrawPrinter&) = delete;

  // A record for a width x height screen whose drawing functions print here.
  static ModHostRecord hostRecord(int32_t width, int32_t height);

  // Calls from now on are labelled "t=<t>"; before the first frame, "init".
  void beginFrame(float t);
  // A frame that drew nothing still gets a line, so every frame shows.
  void endFrame();

 private:
  static void MOD_CDECL drawText(const char* text, int32_t x, int32_t y, uint32_t colour, int32_t size);
  static void MOD_CDECL drawImage(const char* path, int32_t x, int32_t y, float scaleX, float scaleY);
  void printCall(const std::string& call);

  std::FILE* out_;
  std::string label_ = "init";
  int callsInFrame_ = 0;
};

// The shortest text that reads back as the same float ("0.25", "-0", "nan").
std::string formatFloat(float value);

// The text as a double-quoted C literal, so it stays on one line; "null" for a null pointer.
std::string quoteText(const char* text);

}  // namespace varn
