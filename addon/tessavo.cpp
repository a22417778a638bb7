// Tessavo, the example add-on: on every main-menu frame it draws the title
// "Morwick", translucent for the last fifth of each one-unit period of the
// menu's time, and during the first half of the period a sun flare that moves
// from the top-right corner towards the top-left and grows.
#include <cmath>
#include <cstdint>

#include "addon/mod_api.h"

namespace {

// What Tessavo keeps from the game's record. The entry points take no context
// argument, so the one instance lives for the library's lifetime.
struct TessavoState {
  int32_t screenWidth = 0;
  int32_t screenHeight = 0;
  ModDrawTextFn drawText = nullptr;
  ModDrawImageFn drawImage = nullptr;
};

TessavoState state;

// Layout factors, as fractions of the screen size. The float ones are
// single-precision values widened to double, so 0.03 is 0.0299999993...: the
// title lands at y = 2, not 3, on a 100-pixel-high screen.
constexpr double kTitleX = 0.1;
constexpr double kTitleY = static_cast<double>(0.03f);
constexpr double kFlareStartX = static_cast<double>(0.96f);
constexpr double kFlareStartY = static_cast<double>(0.08f);
constexpr double kFlareSpeed = static_cast<double>(0.16f);

constexpr double kOpaqueUntil = 0.8;  // of each period
constexpr double kFlareUntil = 0.5;  // time below which the flare shows

constexpr uint32_t kOpaqueWhite = 0xFFFFFFFF;
constexpr uint32_t kTranslucentWhite = 0x80FFFFFF;
constexpr int32_t kTitleSize = 10;

const char* const kTitle = "Morwick";
const char* const kFlareImage = "bmp\\Lumrest\\SUNFLARE3.TGA";

// Truncates toward zero. Outside the int range (and for NaN) the conversion
// is undefined in C++; x86 yields INT32_MIN there, which is what the game has
// always been handed, so that value is given explicitly.
int32_t toPixel(double v) {
  if (!(v > -2147483649.0 && v < 2147483648.0)) return INT32_MIN;
  return static_cast<int32_t>(v);
}

}  // namespace

extern "C" MOD_EXPORT bool MOD_CDECL MOD_Initialize(const ModHostRecord* host) {
  if (host == nullptr) return false;  // nothing to draw with
  state.screenWidth = host->screenWidth;
  state.screenHeight = host->screenHeight;
  state.drawText = host->drawText;
  state.drawImage = host->drawImage;
  return true;
}

extern "C" MOD_EXPORT void MOD_CDECL MOD_OnMainMenu(float t) {
  // A negative t leaves a negative remainder (opaque); NaN compares false (translucent).
  const float f = static_cast<float>(std::fmod(static_cast<double>(t), 1.0));
  const uint32_t colour = static_cast<double>(f) < kOpaqueUntil ? kOpaqueWhite : kTranslucentWhite;
  const double width = state.screenWidth;
  const double height = state.screenHeight;
  if (state.drawText != nullptr) {
    state.drawText(kTitle, toPixel(width * kTitleX), toPixel(height * kTitleY), colour, kTitleSize);
  }
  if (t < kFlareUntil && state.drawImage != nullptr) {
    const double time = t;
    state.drawImage(kFlareImage, toPixel((kFlareStartX - kFlareSpeed * time) * width),
                    toPixel((kFlareStartY - kFlareSpeed * time) * height), t, t);
  }
}

// The exports must keep the exact types the game calls them through: these
// only compile while the signatures match the header.
[[maybe_unused]] constexpr ModInitializeFn kInitializeSignature = &MOD_Initialize;
[[maybe_unused]] constexpr ModOnMainMenuFn kOnMainMenuSignature = &MOD_OnMainMenu;

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

// The library entry point: Tessavo needs no set-up or tear-down, so every
// notification succeeds.
extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
#endif
