// Asks for bytes ahead of their use, where the processor cannot foresee them in time: records
// read in an order of their own lie far apart, and a large table does not stay in the caches.
#pragma once

namespace platform {

// A hint only: nothing is read, and an address outside any object is harmless.
inline void Prefetch(const void* p) {
#if defined(__GNUC__)
  __builtin_prefetch(p);
#else
  (void)p;
#endif
}

}  // namespace platform
