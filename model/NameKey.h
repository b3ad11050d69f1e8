// Keys of the look-up tables over the records' 20-byte antenna names: the bytes held in the
// key itself, so that building and searching an index allocates nothing per key.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace model {

// The first 20 bytes of a name field, compared as fixed bytes (as SameName20 compares them).
struct Name20Key {
  char bytes[20];

  explicit Name20Key(const char* name20) { std::memcpy(bytes, name20, sizeof bytes); }
  friend bool operator==(const Name20Key& a, const Name20Key& b) {
    return std::memcmp(a.bytes, b.bytes, sizeof a.bytes) == 0;
  }
};

// An antenna's type and the first 20 bytes of its name.
struct TypeNameKey {
  int16_t type;
  Name20Key name;

  TypeNameKey(int16_t antennaType, const char* name20) : type(antennaType), name(name20) {}
  friend bool operator==(const TypeNameKey& a, const TypeNameKey& b) {
    return a.type == b.type && a.name == b.name;
  }
};

namespace detail {

// Mixes a 64-bit word into a hash (multiply, then fold the high bits down), so that names that
// differ only in a few bytes still spread over the buckets.
inline uint64_t MixWord(uint64_t hash, uint64_t word) {
  const uint64_t product = (hash ^ word) * 0x9E3779B97F4A7C15ULL;
  return product ^ (product >> 29);
}

inline uint64_t HashName20(const char* bytes, uint64_t seed) {
  uint64_t a = 0;
  uint64_t b = 0;
  uint32_t c = 0;
  std::memcpy(&a, bytes, 8);
  std::memcpy(&b, bytes + 8, 8);
  std::memcpy(&c, bytes + 16, 4);
  return MixWord(MixWord(MixWord(seed, a), b), c);
}

}  // namespace detail

struct Name20KeyHash {
  size_t operator()(const Name20Key& key) const {
    return static_cast<size_t>(detail::HashName20(key.bytes, 0));
  }
};

struct TypeNameKeyHash {
  size_t operator()(const TypeNameKey& key) const {
    return static_cast<size_t>(
        detail::HashName20(key.name.bytes, static_cast<uint16_t>(key.type) + 1));
  }
};

}  // namespace model
