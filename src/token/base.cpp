/*
 * Searches byte views linearly, and moves texts and arrays to larger heap blocks when they run out
 * of room. Text and Vec handle the case with room inline and come here only to grow, at least
 * doubling the capacity, so a run of appends copies each byte a constant number of times on
 * average. A Text of capacity zero points at the shared g_empty_text, so capacity decides whether
 * there is a block to free.
 */
#include "src/token/base.h"

#include <cstring>
#include <new>

namespace cm {

size_t Str::find(char c, size_t from) const {
  for (size_t i = from; i < size_; ++i) {
    if (data_[i] == c) return i;
  }
  return npos;
}

size_t Str::find(Str needle, size_t from) const {
  if (needle.size_ > size_) return npos;
  // An empty needle matches at once, so the result is `from` unless that lies past the end.
  for (size_t i = from; i + needle.size_ <= size_; ++i) {
    if (std::memcmp(data_ + i, needle.data_, needle.size_) == 0) return i;
  }
  return npos;
}

size_t Str::rfind(char c) const {
  for (size_t i = size_; i > 0; --i) {
    if (data_[i - 1] == c) return i - 1;
  }
  return npos;
}

size_t Str::find_first_of(Str chars) const {
  for (size_t i = 0; i < size_; ++i) {
    if (chars.find(data_[i]) != npos) return i;
  }
  return npos;
}

Text::Text(size_t count, char c) {
  reserve(count);
  for (size_t i = 0; i < count; ++i) push_back(c);
}

Text& Text::operator=(const Text& other) {
  if (this != &other) {
    // Clearing keeps the block, so a text that fits is copied without allocating.
    clear();
    append(other.view());
  }
  return *this;
}

Text& Text::operator=(Text&& other) noexcept {
  if (this != &other) {
    if (capacity_ != 0) ::operator delete(data_);
    data_ = other.data_;
    size_ = other.size_;
    capacity_ = other.capacity_;
    other.data_ = g_empty_text;
    other.size_ = other.capacity_ = 0;
  }
  return *this;
}

void Text::append_growing(const char* bytes, size_t count) {
  if (count == 0) return;
  // `bytes` may be part of this text: keep its offset across the move.
  bool inside = size_ != 0 && bytes >= data_ && bytes < data_ + size_;
  size_t offset = inside ? static_cast<size_t>(bytes - data_) : 0;
  grow(size_ + count);
  if (inside) bytes = data_ + offset;
  std::memcpy(data_ + size_, bytes, count);
  size_ += count;
  data_[size_] = '\0';
}

void Text::grow(size_t needed) {
  size_t capacity = capacity_ * 2 > needed ? capacity_ * 2 : needed;
  // With the NUL the smallest block is 16 bytes; outgrowing it by one byte asks for 16 and gets
  // 30.
  if (capacity < 15) capacity = 15;
  char* data = static_cast<char*>(::operator new(capacity + 1));
  if (size_ > 0) std::memcpy(data, data_, size_);
  data[size_] = '\0';
  if (capacity_ != 0) ::operator delete(data_);
  data_ = data;
  capacity_ = capacity;
}

Text decimal(uint64_t value) {
  // The largest uint64_t has 20 digits. They come out lowest first, 507 as 7, 0, 5, and are read
  // back in reverse.
  char digits[20];
  size_t n = 0;
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  Text out;
  out.reserve(n);
  while (n > 0) out.push_back(digits[--n]);
  return out;
}

void grow_vec(void** data, size_t* capacity, size_t count, size_t needed, size_t size,
              void (*relocate)(void* to, void* from, size_t count)) {
  size_t grown = *capacity * 2 > needed ? *capacity * 2 : needed;
  if (grown < 4) grown = 4;
  // Without this check the product below could wrap and allocate too small a block.
  if (grown > static_cast<size_t>(-1) / size) throw std::bad_alloc();
  void* fresh = ::operator new(grown* size);
  if (count > 0) {
    if (relocate != nullptr) {
      // This also destroys the old elements, so the old block is then freed as raw memory.
      relocate(fresh, *data, count);
    } else {
      std::memcpy(fresh, *data, count * size);
    }
  }
  ::operator delete(*data);
  *data = fresh;
  *capacity = grown;
}

}  // namespace cm
