// Tessavo loaded as the game loads it: the built library opened with dlopen,
// its two exports found by name and driven with drawing functions that record
// every call. Expected pixels are worked out by hand from the drawing rules:
// products in double precision, the float factors 0.03, 0.16, 0.08 and 0.96
// widened to 0.0299999993, 0.1599999964, 0.0799999982 and 0.9599999785,
// results truncated toward zero.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "addon/mod_api.h"

namespace {

constexpr uint32_t kOpaque = 0xFFFFFFFF;
constexpr uint32_t kTranslucent = 0x80FFFFFF;
const std::string kFlare = "bmp\\Lumrest\\SUNFLARE3.TGA";

// One call of either drawing function; the fields the call lacks stay zero.
struct DrawCall {
  std::string function;
  std::string text;
  int32_t x = 0;
  int32_t y = 0;
  uint32_t colour = 0;
  int32_t size = 0;
  float scaleX = 0;
  float scaleY = 0;
  bool operator==(const DrawCall&) const = default;
};

void PrintTo(const DrawCall& c, std::ostream* os) {
  *os << c.function << "(\"" << c.text << "\", " << c.x << ", " << c.y << ", 0x" << std::hex << c.colour << std::dec
      << ", " << c.size << ", " << c.scaleX << ", " << c.scaleY << ")";
}

DrawCall title(int32_t x, int32_t y, uint32_t colour) { return {"drawText", "Morwick", x, y, colour, 10, 0, 0}; }

DrawCall flare(int32_t x, int32_t y, float scale) { return {"drawImage", kFlare, x, y, 0, 0, scale, scale}; }

// The drawing functions carry no context, so they append to this list.
std::vector<DrawCall>* recorded = nullptr;

void MOD_CDECL recordText(const char* text, int32_t x, int32_t y, uint32_t colour, int32_t size) {
  recorded->push_back({"drawText", text, x, y, colour, size, 0, 0});
}

void MOD_CDECL recordImage(const char* path, int32_t x, int32_t y, float scaleX, float scaleY) {
  recorded->push_back({"drawImage", path, x, y, 0, 0, scaleX, scaleY});
}

ModHostRecord recordingHost(int32_t width, int32_t height) {
  return {"tessavo_test", width, height, &recordText, &recordImage};
}

class TessavoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    library_ = dlopen(TESSAVO_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library_, nullptr) << dlerror();
    initialize_ = reinterpret_cast<ModInitializeFn>(dlsym(library_, MOD_INITIALIZE_NAME));
    onMainMenu_ = reinterpret_cast<ModOnMainMenuFn>(dlsym(library_, MOD_ON_MAIN_MENU_NAME));
    ASSERT_NE(initialize_, nullptr);
    ASSERT_NE(onMainMenu_, nullptr);
    recorded = &calls_;
  }

  void TearDown() override {
    recorded = nullptr;
    if (library_ != nullptr) dlclose(library_);
  }

  // The calls of one main-menu frame at time t.
  std::vector<DrawCall> frame(float t) {
    calls_.clear();
    onMainMenu_(t);
    return calls_;
  }

  void* library_ = nullptr;
  ModInitializeFn initialize_ = nullptr;
  ModOnMainMenuFn onMainMenu_ = nullptr;
  std::vector<DrawCall> calls_;
};

struct FrameCase {
  const char* why;
  int32_t width;
  int32_t height;
  float t;
  std::vector<DrawCall> expected;
};

TEST_F(TessavoTest, DrawsTheTitleAndFlareOfEachFrame) {
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  constexpr float kInf = std::numeric_limits<float>::infinity();
  constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
  const std::vector<FrameCase> cases = {
      // Title: 640 * 0.1 = 64, 480 * 0.0299999993 = 14.39 -> 14. Remainder 0.85 >= 0.8:
      // translucent; t >= 0.5: no flare.
      {"t = 0.85", 640, 480, 0.85f, {title(64, 14, kTranslucent)}},
      // Flare: (0.9599999785 - 0.1599999964 * 0.25) * 640 = 588.79 -> 588 (not rounded to 589),
      // (0.0799999982 - 0.0399999991) * 480 = 19.19 -> 19.
      {"t = 0.25", 640, 480, 0.25f, {title(64, 14, kOpaque), flare(588, 19, 0.25f)}},
      // The flare stops at exactly 0.5; 0.5 < 0.8 keeps the title opaque.
      {"t = 0.5", 640, 480, 0.5f, {title(64, 14, kOpaque)}},
      // fmod(1.2000000477, 1) = 0.2000000477 < 0.8: opaque again; 1.2 >= 0.5: no flare.
      {"t = 1.2", 640, 480, 1.2f, {title(64, 14, kOpaque)}},
      // The float 0.8 is 0.8000000119, not below the double 0.8: translucent.
      {"t = 0.8", 640, 480, 0.8f, {title(64, 14, kTranslucent)}},
      // Remainder -0.25 < 0.8: opaque. Flare: (0.9599999785 + 0.0399999991) * 640 = 639.99 -> 639,
      // (0.0799999982 + 0.0399999991) * 480 = 57.59 -> 57, scale -0.25.
      {"t = -0.25", 640, 480, -0.25f, {title(64, 14, kOpaque), flare(639, 57, -0.25f)}},
      // 100 * 0.0299999993 = 2.99 -> 2 (a double 0.03 would give 3). Flare:
      // (0.9599999785 - 0.0399999991) * 100 = 91.99 -> 91, (0.0799999982 - 0.0399999991) * 100 = 3.99 -> 3.
      {"height 100", 100, 100, 0.25f, {title(10, 2, kOpaque), flare(91, 3, 0.25f)}},
      // Negative products truncate toward zero: -14.39 -> -14, -588.79 -> -588, -19.19 -> -19.
      {"negative screen", -640, -480, 0.25f, {title(-64, -14, kOpaque), flare(-588, -19, 0.25f)}},
      // NaN is never below 0.8 (translucent) nor below 0.5 (no flare).
      {"t = NaN", 640, 480, kNaN, {title(64, 14, kTranslucent)}},
      // fmod(-1e10, 1) = -0: opaque. (0.9599999785 + 1.6e9) * 640 is about 1e12, past the int
      // range, as is the y: both become INT32_MIN.
      {"t = -1e10", 640, 480, -1e10f, {title(64, 14, kOpaque), flare(kMin, kMin, -1e10f)}},
      // fmod(-inf, 1) is NaN: translucent; -inf < 0.5 draws the flare, at infinity: INT32_MIN.
      {"t = -inf", 640, 480, -kInf, {title(64, 14, kTranslucent), flare(kMin, kMin, -kInf)}},
  };
  for (const auto& c : cases) {
    const ModHostRecord host = recordingHost(c.width, c.height);
    ASSERT_TRUE(initialize_(&host)) << c.why;
    EXPECT_EQ(frame(c.t), c.expected) << c.why;
  }
}

TEST_F(TessavoTest, KeepsItsOwnCopyOfTheRecord) {
  ModHostRecord host = recordingHost(640, 480);
  ASSERT_TRUE(initialize_(&host));
  host.screenWidth = 100;
  host.screenHeight = 100;
  host.drawText = nullptr;
  host.drawImage = nullptr;
  EXPECT_EQ(frame(0.25f), (std::vector<DrawCall>{title(64, 14, kOpaque), flare(588, 19, 0.25f)}));

  // A second initialisation replaces the first: 100 * 0.1 = 10, 100 * 0.0299999993 -> 2.
  const ModHostRecord smaller = recordingHost(100, 100);
  ASSERT_TRUE(initialize_(&smaller));
  EXPECT_EQ(frame(0.6f), std::vector<DrawCall>{title(10, 2, kOpaque)});
}

TEST_F(TessavoTest, SkipsDrawingFunctionsTheHostLeftOut) {
  ModHostRecord host = recordingHost(640, 480);
  host.drawText = nullptr;
  ASSERT_TRUE(initialize_(&host));
  EXPECT_EQ(frame(0.25f), std::vector<DrawCall>{flare(588, 19, 0.25f)});

  host.drawImage = nullptr;
  ASSERT_TRUE(initialize_(&host));
  EXPECT_TRUE(frame(0.25f).empty());
}

TEST_F(TessavoTest, RefusesANullRecordAndKeepsItsState) {
  const ModHostRecord host = recordingHost(640, 480);
  ASSERT_TRUE(initialize_(&host));
  EXPECT_FALSE(initialize_(nullptr));
  EXPECT_EQ(frame(0.9f), std::vector<DrawCall>{title(64, 14, kTranslucent)});
}

}  // namespace
