// Runs part of a test on a thread with a small stack, so that code which
// recursed once per level of a deep tree would crash the test in every build,
// not only in sanitizer builds, whose frames are large.
#pragma once

#include <pthread.h>

#include <cstddef>
#include <functional>
#include <stdexcept>

namespace varn::testing {

inline constexpr std::size_t kSmallStack = std::size_t{128} * 1024;

// Runs `body` on a thread with `stackBytes` of stack and waits for it.
inline void runOnSmallStack(const std::function<void()>& body, std::size_t stackBytes = kSmallStack) {
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, stackBytes);
  pthread_t thread;
  void* (*entry)(void*) = [](void* argument) -> void* {
    (*static_cast<const std::function<void()>*>(argument))();
    return nullptr;
  };
  const int created = pthread_create(&thread, &attributes, entry, const_cast<std::function<void()>*>(&body));
  pthread_attr_destroy(&attributes);
  if (created != 0) throw std::runtime_error("cannot start a thread with a small stack");
  pthread_join(thread, nullptr);
}

}  // namespace varn::testing
