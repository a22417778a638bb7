// Windows and POSIX forms of the plug-in's operating-system services.
#include "kvpviewer/plugin/platform.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#endif

namespace varn::kvp {

// Reports errors without needing the plug-in host, and creates directories in a way that tells new
// from existing.
void showSystemError(const char* text, const char* caption) {
#ifdef _WIN32
  MessageBoxA(nullptr, text, caption, MB_OK | MB_ICONERROR);
#else
  std::fprintf(stderr, "%s: %s\n", caption, text);
  std::fflush(stderr);
#endif
}

// An existing directory gives false without an error, and extractDirectory relies on that
// difference.
bool createNewDirectory(const std::string& path) {
  std::error_code ec;
  return std::filesystem::create_directory(path, ec) && !ec;
}

}  // namespace varn::kvp
