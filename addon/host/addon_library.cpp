// The platform half of AddonLibrary: the system loader calls and their errors.
#include "addon/host/addon_library.h"

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace varn {

namespace {

// A bare name would make the system loader search its library directories;
// an add-on is named by path, so such a name means the file in the working
// directory.
std::string asFilePath(const std::string& path) {
#ifdef _WIN32
  const bool hasDirectory = path.find_first_of("\\/:") != std::string::npos;
#else
  const bool hasDirectory = path.find('/') != std::string::npos;
#endif
  return hasDirectory ? path : "./" + path;
}

}  // namespace

#ifdef _WIN32

std::unique_ptr<AddonLibrary> AddonLibrary::open(const std::string& path, std::string& error) {
  HMODULE module = LoadLibraryA(asFilePath(path).c_str());
  if (module == nullptr) {
    error = "system error " + std::to_string(GetLastError());
    return nullptr;
  }
  return std::unique_ptr<AddonLibrary>(new AddonLibrary(reinterpret_cast<void*>(module)));
}

AddonLibrary::~AddonLibrary() { FreeLibrary(reinterpret_cast<HMODULE>(handle_)); }

AddonLibrary::AnyFunction AddonLibrary::symbol(const char* name) const {
  return reinterpret_cast<AnyFunction>(GetProcAddress(reinterpret_cast<HMODULE>(handle_), name));
}

#else

std::unique_ptr<AddonLibrary> AddonLibrary::open(const std::string& path, std::string& error) {
  void* handle = dlopen(asFilePath(path).c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* reason = dlerror();
    error = reason != nullptr ? reason : "unknown error";
    return nullptr;
  }
  return std::unique_ptr<AddonLibrary>(new AddonLibrary(handle));
}

AddonLibrary::~AddonLibrary() { dlclose(handle_); }

AddonLibrary::AnyFunction AddonLibrary::symbol(const char* name) const {
  return reinterpret_cast<AnyFunction>(dlsym(handle_, name));
}

#endif

}  // namespace varn
