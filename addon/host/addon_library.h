// An add-on library loaded by path, and lookup of its exports by name:
// dlopen on POSIX systems, LoadLibrary on Windows, behind one small class.
#pragma once
#include <memory>
#include <string>

namespace varn {

class AddonLibrary {
 public:
  // Loads the library at path (always as a file path, never searched for by
  // name). Returns null and sets error when the system cannot load it.
  static std::unique_ptr<AddonLibrary> open(const std::string& path, std::string& error);

  ~AddonLibrary();
  AddonLibrary(const AddonLibrary&) = delete;
  AddonLibrary& operator=(const AddonLibrary&) = delete;

  // The exported function called name as a Function pointer, or null.
  template <class Function>
  Function function(const char* name) const {
    return reinterpret_cast<Function>(symbol(name));
  }

 private:
  using AnyFunction = void (*)();
  explicit AddonLibrary(void* handle) : handle_(handle) {}
  AnyFunction symbol(const char* name) const;

  void* handle_;
};

}  // namespace varn
