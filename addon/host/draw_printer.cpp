// The line format of addon-host and the drawing functions it hands to add-ons.
#include "addon/host/draw_printer.h"

#include <charconv>
#include <stdexcept>

namespace varn {

namespace {

// Formats each draw call as one text line and routes the context-free callbacks of the add-on
// interface to a printer object. The constructor registers the printer in this thread-local
// pointer, and the static drawText and drawImage go through it to printCall, which adds the
// current label and counts the call. beginFrame sets the label and resets the count, and endFrame
// reads the count, so the two must be called in pairs. Being thread-local, the pointer is null on
// other threads, and calls made there print nothing.
thread_local DrawPrinter* activePrinter = nullptr;

}  // namespace

DrawPrinter::DrawPrinter(std::FILE* out) : out_(out) {
  // A constructor that throws runs no destructor, so the printer already registered stays active.
  if (activePrinter != nullptr) throw std::logic_error("only one DrawPrinter at a time");
  activePrinter = this;
}

DrawPrinter::~DrawPrinter() { activePrinter = nullptr; }

ModHostRecord DrawPrinter::hostRecord(int32_t width, int32_t height) {
  return ModHostRecord{"addon-host", width, height, &DrawPrinter::drawText, &DrawPrinter::drawImage};
}

void DrawPrinter::beginFrame(float t) {
  label_ = "t=" + formatFloat(t);
  callsInFrame_ = 0;
}

void DrawPrinter::endFrame() {
  if (callsInFrame_ == 0) printCall("(no draw calls)");
  // Flushing per frame keeps finished frames visible even if the add-on crashes in a later one.
  std::fflush(out_);
}

void DrawPrinter::printCall(const std::string& call) {
  std::fprintf(out_, "%s %s\n", label_.c_str(), call.c_str());
  ++callsInFrame_;
}

void MOD_CDECL DrawPrinter::drawText(const char* text, int32_t x, int32_t y, uint32_t colour, int32_t size) {
  if (activePrinter == nullptr) return;  // e.g. drawn while the library unloads
  // Needs 11 bytes: "0x", eight digits and the terminator, as in 0x80FFFFFF.
  char colourText[16];
  std::snprintf(colourText, sizeof colourText, "0x%08X", static_cast<unsigned>(colour));
  activePrinter->printCall("drawText(" + quoteText(text) + ", x=" + std::to_string(x) + ", y=" + std::to_string(y) +
                           ", colour=" + colourText + ", size=" + std::to_string(size) + ")");
}

void MOD_CDECL DrawPrinter::drawImage(const char* path, int32_t x, int32_t y, float scaleX, float scaleY) {
  if (activePrinter == nullptr) return;
  activePrinter->printCall("drawImage(" + quoteText(path) + ", x=" + std::to_string(x) + ", y=" + std::to_string(y) +
                           ", scaleX=" + formatFloat(scaleX) + ", scaleY=" + formatFloat(scaleY) + ")");
}

std::string formatFloat(float value) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  // to_chars writes no terminator, so result.ptr marks the end of the text.
  return std::string(buffer, result.ptr);
}

std::string quoteText(const char* text) {
  if (text == nullptr) return "null";
  std::string quoted = "\"";
  for (const char* p = text; *p != '\0'; ++p) {
    // Plain char may be signed; without the cast a byte such as 0xE9 could turn negative and miss
    // its three-digit octal form, \351.
    const auto byte = static_cast<unsigned char>(*p);
    switch (byte) {
      case '"': quoted += "\\\""; break;
      case '\\': quoted += "\\\\"; break;
      case '\n': quoted += "\\n"; break;
      case '\r': quoted += "\\r"; break;
      case '\t': quoted += "\\t"; break;
      default:
        if (byte < 0x20 || byte >= 0x7F) {
          // Octal stops after three digits, so a following digit stays itself.
          char escape[8];
          std::snprintf(escape, sizeof escape, "\\%03o", static_cast<unsigned>(byte));
          quoted += escape;
        } else {
          quoted += static_cast<char>(byte);
        }
    }
  }
  return quoted + "\"";
}

}  // namespace varn
