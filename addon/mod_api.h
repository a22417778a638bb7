/* The game's add-on interface: the record the game hands to MOD_Initialize,
   the two drawing functions it carries, and the types of the two entry points
   an add-on exports. Add-on authors include this one header; it compiles as C
   and as C++ and needs nothing but the standard library. */
#ifndef VARN_ADDON_MOD_API_H
#define VARN_ADDON_MOD_API_H

/* NOLINTBEGIN(modernize-deprecated-headers, modernize-use-using): the header compiles as C too. */
#include <stddef.h>
#include <stdint.h>
#ifndef __cplusplus
#include <stdbool.h>
#endif

/* Every function of the interface uses the caller-cleans (cdecl) convention.
   Only 32-bit x86 Windows has another default to override; elsewhere the
   platform has a single convention and the macro is empty. */
#if defined(_WIN32) && !defined(_WIN64)
#define MOD_CDECL __cdecl
#else
#define MOD_CDECL
#endif

/* Marks an entry point the game must find by name in the library. */
#if defined(_WIN32)
#define MOD_EXPORT __declspec(dllexport)
#else
#define MOD_EXPORT __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Draws text at pixel (x, y); colour is 0xAARRGGBB. */
typedef void(MOD_CDECL* ModDrawTextFn)(const char* text, int32_t x, int32_t y, uint32_t colour, int32_t size);
/* Draws the image file at pixel (x, y) scaled by scaleX and scaleY. */
typedef void(MOD_CDECL* ModDrawImageFn)(const char* path, int32_t x, int32_t y, float scaleX, float scaleY);

/* The game's record, passed to MOD_Initialize. The fields and their order are
   fixed; each is 32 bits on a 32-bit build, and pointers take the platform's
   width on a 64-bit one. */
typedef struct ModHostRecord {
  const char* versionText; /* zero-terminated */
  int32_t screenWidth; /* pixels */
  int32_t screenHeight; /* pixels */
  ModDrawTextFn drawText;
  ModDrawImageFn drawImage;
} ModHostRecord;

/* The exports, looked up by these names: MOD_Initialize is called once with
   the record and returns whether the add-on is ready; MOD_OnMainMenu is then
   called on every frame the main menu is shown, with the menu's time t. */
typedef bool(MOD_CDECL* ModInitializeFn)(const ModHostRecord* host);
typedef void(MOD_CDECL* ModOnMainMenuFn)(float t);

#define MOD_INITIALIZE_NAME "MOD_Initialize"
#define MOD_ON_MAIN_MENU_NAME "MOD_OnMainMenu"

#ifdef __cplusplus
#define MOD_STATIC_ASSERT(cond, text) static_assert(cond, text)
#else
#define MOD_STATIC_ASSERT(cond, text) _Static_assert(cond, text)
#endif

/* No padding anywhere: the game reads the fields at these offsets. */
MOD_STATIC_ASSERT(offsetof(ModHostRecord, screenWidth) == sizeof(void*), "record layout");
MOD_STATIC_ASSERT(offsetof(ModHostRecord, screenHeight) == sizeof(void*) + 4, "record layout");
MOD_STATIC_ASSERT(offsetof(ModHostRecord, drawText) == sizeof(void*) + 8, "record layout");
MOD_STATIC_ASSERT(offsetof(ModHostRecord, drawImage) == 2 * sizeof(void*) + 8, "record layout");
MOD_STATIC_ASSERT(sizeof(ModHostRecord) == 3 * sizeof(void*) + 8, "record layout");

#ifdef __cplusplus
}
#endif

/* NOLINTEND(modernize-deprecated-headers, modernize-use-using) */
#endif /* VARN_ADDON_MOD_API_H */
