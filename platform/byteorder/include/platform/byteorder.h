#pragma once
// Fixed-width integers in either byte order at a place in memory: the base of the byte
// codec (bytes.h), and the codec itself for code that has already checked its bounds and
// reads in an inner loop (the text library's tables, the link's frames, a record's fixed
// head). Plain C++ without Qt, so that the text library and its table generator use the
// same reads as everything else; every call compiles to a load or store and at most a
// byte swap.
//
// These reads do not check bounds: the caller has made sure that the bytes are there.
// Input that is not known to be long enough goes through platform::ByteReader.
#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace platform {

enum class ByteOrder : uint8_t { LittleEndian, BigEndian };

// A four-character code such as 'DATA' (a database's type or creator) as a 32-bit
// number, first character highest.
constexpr uint32_t fourCC(const char (&s)[5]) {
  return (uint32_t(uint8_t(s[0])) << 24) | (uint32_t(uint8_t(s[1])) << 16) | (uint32_t(uint8_t(s[2])) << 8) |
         uint32_t(uint8_t(s[3]));
}

namespace byteorder_detail {
template <class U>
constexpr U swapped(U v) {
  static_assert(std::is_unsigned_v<U>);
  if constexpr (sizeof(U) == 1)
    return v;
  else if constexpr (sizeof(U) == 2)
    return __builtin_bswap16(v);
  else if constexpr (sizeof(U) == 4)
    return __builtin_bswap32(v);
  else
    return __builtin_bswap64(v);
}
template <class T>
T load(const void* at, bool big) {
  static_assert(std::is_integral_v<T>);
  std::make_unsigned_t<T> u;
  std::memcpy(&u, at, sizeof u);
  if (big != (std::endian::native == std::endian::big)) u = swapped(u);
  return static_cast<T>(u);
}
template <class T>
void store(void* at, T v, bool big) {
  static_assert(std::is_integral_v<T>);
  auto u = static_cast<std::make_unsigned_t<T>>(v);
  if (big != (std::endian::native == std::endian::big)) u = swapped(u);
  std::memcpy(at, &u, sizeof u);
}
}  // namespace byteorder_detail

// The T (uint16_t, int32_t, ...) in the sizeof(T) bytes at `at`.
template <class T>
inline T readLE(const void* at) {
  return byteorder_detail::load<T>(at, false);
}
template <class T>
inline T readBE(const void* at) {
  return byteorder_detail::load<T>(at, true);
}
template <class T>
inline T read(ByteOrder order, const void* at) {
  return byteorder_detail::load<T>(at, order == ByteOrder::BigEndian);
}

// v into the sizeof(T) bytes at `at`.
template <class T>
inline void writeLE(void* at, T v) {
  byteorder_detail::store(at, v, false);
}
template <class T>
inline void writeBE(void* at, T v) {
  byteorder_detail::store(at, v, true);
}
template <class T>
inline void write(ByteOrder order, void* at, T v) {
  byteorder_detail::store(at, v, order == ByteOrder::BigEndian);
}

// A 24-bit number in the three bytes at `at`; writes take the low 24 bits of v.
inline uint32_t read24(ByteOrder order, const void* at) {
  const auto* b = static_cast<const uint8_t*>(at);
  return order == ByteOrder::BigEndian ? (uint32_t(b[0]) << 16) | (uint32_t(b[1]) << 8) | b[2]
                                       : (uint32_t(b[2]) << 16) | (uint32_t(b[1]) << 8) | b[0];
}
inline void write24(ByteOrder order, void* at, uint32_t v) {
  auto* b = static_cast<uint8_t*>(at);
  const bool big = order == ByteOrder::BigEndian;
  b[big ? 0 : 2] = static_cast<uint8_t>(v >> 16);
  b[1] = static_cast<uint8_t>(v >> 8);
  b[big ? 2 : 0] = static_cast<uint8_t>(v);
}

}  // namespace platform
