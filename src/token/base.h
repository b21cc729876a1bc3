// The engine's own text, array and optional types: a view of bytes (Str),
// an owned text (Text), a growable array (Vec) and an optional value
// (Optional).
//
// They stand where std::string_view, std::string, std::vector and
// std::optional would, with the part of those interfaces the engine uses.
// Every unit of the engine is compiled on each user's machine, and those
// four standard headers cost each unit about 0.6 G instructions of
// compilation before a line of its own; these cost a tenth of that. Tests
// and tools still use the standard types beside them: a Str or a Text is
// made from anything with data() and size(), converts to a standard string
// or view, and writes to a standard stream.
#ifndef CORVELMANTA_TOKEN_BASE_H_
#define CORVELMANTA_TOKEN_BASE_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <new>
#include <type_traits>
#include <utility>

#include "src/token/compiler.h"

namespace cm {

// A view of bytes that someone else owns: a token's text, a literal, a
// part of a Text.
class Str {
 public:
  static constexpr size_t npos = static_cast<size_t>(-1);

  constexpr Str() noexcept : data_(""), size_(0) {}
  constexpr Str(const char* data, size_t size) noexcept : data_(data), size_(size) {}
  constexpr Str(const char* text) noexcept  // NOLINT: literals are views
      : data_(text), size_(__builtin_strlen(text)) {}
  // A standard string or view, or anything else that lays out its bytes.
  template <class S, class = decltype(static_cast<const char*>(std::declval<const S&>().data()) +
                                      std::declval<const S&>().size())>
  constexpr Str(const S& text) noexcept  // NOLINT
      : data_(text.data()), size_(text.size()) {}

  // To a standard string or view (tests and tools).
  template <class S, class = decltype(S(static_cast<const char*>(nullptr), size_t()))>
  constexpr operator S() const {  // NOLINT
    return S(data(), size());
  }

  constexpr const char* data() const { return data_; }
  constexpr size_t size() const { return size_; }
  constexpr bool empty() const { return size_ == 0; }
  constexpr char operator[](size_t i) const { return data_[i]; }
  constexpr const char* begin() const { return data_; }
  constexpr const char* end() const { return data_ + size_; }
  constexpr char front() const { return data_[0]; }
  constexpr char back() const { return data_[size_ - 1]; }

  // The bytes from `pos` (at most the end), at most `count` of them.
  constexpr Str substr(size_t pos, size_t count = npos) const {
    if (pos > size_) pos = size_;
    size_t rest = size_ - pos;
    return Str(data_ + pos, count < rest ? count : rest);
  }
  constexpr void remove_prefix(size_t n) {
    data_ += n;
    size_ -= n;
  }
  constexpr void remove_suffix(size_t n) { size_ -= n; }
  bool starts_with(Str prefix) const {
    return prefix.size_ <= size_ && std::memcmp(data_, prefix.data_, prefix.size_) == 0;
  }
  bool ends_with(Str suffix) const {
    return suffix.size_ <= size_ &&
           std::memcmp(data_ + size_ - suffix.size_, suffix.data_, suffix.size_) == 0;
  }
  size_t find(char c, size_t from = 0) const;
  size_t find(Str needle, size_t from = 0) const;
  size_t rfind(char c) const;
  size_t find_first_of(Str chars) const;
  // Negative, zero or positive as this sorts before, with or after `other`
  // byte by byte.
  constexpr int compare(Str other) const {
    size_t common = size_ < other.size_ ? size_ : other.size_;
    int order = common == 0 ? 0 : __builtin_memcmp(data_, other.data_, common);
    if (order != 0) return order;
    return size_ == other.size_ ? 0 : size_ < other.size_ ? -1 : 1;
  }

 private:
  const char* data_;
  size_t size_;
};

constexpr bool operator==(Str a, Str b) {
  return a.size() == b.size() &&
         (a.size() == 0 || __builtin_memcmp(a.data(), b.data(), a.size()) == 0);
}
constexpr bool operator!=(Str a, Str b) { return !(a == b); }
constexpr bool operator<(Str a, Str b) { return a.compare(b) < 0; }
constexpr bool operator>(Str a, Str b) { return b.compare(a) < 0; }
constexpr bool operator<=(Str a, Str b) { return a.compare(b) <= 0; }
constexpr bool operator>=(Str a, Str b) { return a.compare(b) >= 0; }

// What every empty Text points at, so that data() never tests: no Text
// writes to it (those that have no room of their own grow first).
inline char g_empty_text[1] = {'\0'};

// An owned text, always followed by a NUL (c_str()). Converts to a Str.
class Text {
 public:
  static constexpr size_t npos = Str::npos;

  Text() noexcept = default;
  Text(Str text) { append(text); }               // NOLINT
  Text(const char* text) { append(Str(text)); }  // NOLINT
  // A standard string or view, or anything else that lays out its bytes.
  template <class S, class = decltype(static_cast<const char*>(std::declval<const S&>().data()) +
                                      std::declval<const S&>().size())>
  Text(const S& text) {  // NOLINT
    append(text.data(), text.size());
  }
  Text(size_t count, char c);
  Text(const Text& other) { append(other.view()); }
  Text(Text&& other) noexcept : data_(other.data_), size_(other.size_), capacity_(other.capacity_) {
    other.data_ = g_empty_text;
    other.size_ = other.capacity_ = 0;
  }
  Text& operator=(const Text& other);
  Text& operator=(Text&& other) noexcept;
  ~Text() {
    if (capacity_ != 0) ::operator delete(data_);
  }

  operator Str() const noexcept { return view(); }  // NOLINT
  // To a standard string or view (tests and tools).
  template <class S, class = decltype(S(static_cast<const char*>(nullptr), size_t()))>
  operator S() const {  // NOLINT
    return S(data(), size());
  }

  Str view() const noexcept { return Str(data_, size_); }
  const char* data() const { return data_; }
  const char* c_str() const { return data(); }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  char operator[](size_t i) const { return data_[i]; }
  char& operator[](size_t i) { return data_[i]; }
  const char* begin() const { return data(); }
  const char* end() const { return data() + size_; }
  char back() const { return data_[size_ - 1]; }
  size_t find(Str needle, size_t from = 0) const { return view().find(needle, from); }
  size_t find(char c, size_t from = 0) const { return view().find(c, from); }

  void clear() {
    size_ = 0;
    if (capacity_ != 0) data_[0] = '\0';
  }
  void reserve(size_t n) {
    if (n > capacity_) grow(n);
  }
  void push_back(char c) {
    if (size_ == capacity_) grow(size_ + 1);
    data_[size_++] = c;
    data_[size_] = '\0';
  }
  void pop_back() { data_[--size_] = '\0'; }
  void append(const char* bytes, size_t count) {
    if (capacity_ == 0 || count > capacity_ - size_) return append_growing(bytes, count);
    std::memcpy(data_ + size_, bytes, count);
    size_ += count;
    data_[size_] = '\0';
  }
  void append(Str text) { append(text.data(), text.size()); }
  void assign(Str text) {
    clear();
    append(text);
  }
  Text& operator+=(Str text) {
    append(text);
    return *this;
  }
  Text& operator+=(char c) {
    push_back(c);
    return *this;
  }

 private:
  // Room for `needed` bytes and the NUL.
  void grow(size_t needed);
  void append_growing(const char* bytes, size_t count);

  char* data_ = g_empty_text;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

inline Text operator+(Text a, Str b) {
  a.append(b);
  return a;
}
inline Text operator+(Text a, const char* b) {
  a.append(Str(b));
  return a;
}
inline Text operator+(Text a, char b) {
  a.push_back(b);
  return a;
}
inline Text operator+(const char* a, const Text& b) {
  Text out(a);
  out.append(b.view());
  return out;
}
// Writes a Str's or a Text's bytes to a standard stream (tests and tools;
// the engine has none). Only those two: nothing converts to them here.
template <class Stream, class T,
          class = std::enable_if_t<std::is_same_v<T, Str> || std::is_same_v<T, Text>>,
          class = decltype(std::declval<Stream&>().write("", 0))>
Stream& operator<<(Stream& out, const T& text) {
  Str bytes = text;
  out.write(bytes.data(), static_cast<long>(bytes.size()));
  return out;
}

// An integer in decimal.
Text decimal(uint64_t value);

// The one empty value of every Optional.
struct NullOpt {
  explicit constexpr NullOpt(int) {}
};
constexpr NullOpt nullopt{0};

// An optional value: std::optional's interface for values that have a
// default. It holds a default-constructed T when empty, so it is as
// trivially copyable and destructible as T (the tree's many small types),
// and it costs the compiler a fraction of what std::optional does. reset()
// puts the default back, so a value that owns something lets it go.
template <class T>
class Optional {
 public:
  Optional() = default;
  Optional(NullOpt) {}                                                 // NOLINT
  Optional(const T& value) : value_(value), has_value_(true) {}        // NOLINT
  Optional(T&& value) : value_(std::move(value)), has_value_(true) {}  // NOLINT

  Optional& operator=(NullOpt) {
    reset();
    return *this;
  }
  Optional& operator=(const T& value) {
    value_ = value;
    has_value_ = true;
    return *this;
  }
  Optional& operator=(T&& value) {
    value_ = std::move(value);
    has_value_ = true;
    return *this;
  }

  bool has_value() const { return has_value_; }
  explicit operator bool() const { return has_value_; }
  T& operator*() { return value_; }
  const T& operator*() const { return value_; }
  T* operator->() { return &value_; }
  const T* operator->() const { return &value_; }
  T& value() { return value_; }
  const T& value() const { return value_; }
  T value_or(const T& other) const { return has_value_ ? value_ : other; }
  void reset() {
    value_ = T();
    has_value_ = false;
  }
  template <class... Args>
  T& emplace(Args&&... args) {
    value_ = T(std::forward<Args>(args)...);
    has_value_ = true;
    return value_;
  }

  friend bool operator==(const Optional& o, NullOpt) { return !o.has_value_; }
  friend bool operator!=(const Optional& o, NullOpt) { return o.has_value_; }
  friend bool operator==(const Optional& a, const Optional& b) {
    return a.has_value_ == b.has_value_ && (!a.has_value_ || a.value_ == b.value_);
  }
  friend bool operator!=(const Optional& a, const Optional& b) { return !(a == b); }

 private:
  T value_{};
  bool has_value_ = false;
};

// What Vec and the tree's List (src/syntax/ast_base.h) have in common:
// `size_` elements at `data_`, and their access. The members are
// protected, so that a derived class's own members may go in the tail
// padding (a List is two words).
template <class T, class Size>
class Elements {
 public:
  using value_type = T;
  using iterator = T*;
  using const_iterator = const T*;

  bool empty() const { return size_ == 0; }
  size_t size() const { return size_; }
  T& operator[](size_t i) { return data_[i]; }
  const T& operator[](size_t i) const { return data_[i]; }
  T& front() { return data_[0]; }
  const T& front() const { return data_[0]; }
  T& back() { return data_[size_ - 1]; }
  const T& back() const { return data_[size_ - 1]; }
  T* data() { return data_; }
  const T* data() const { return data_; }
  T* begin() { return data_; }
  T* end() { return data_ + size_; }
  const T* begin() const { return data_; }
  const T* end() const { return data_ + size_; }

 protected:
  T* data_ = nullptr;
  Size size_ = 0;
};

// Growable storage for Vec: `*data` grows to at least `needed` elements of
// `size` bytes, moving the `count` that are there with `relocate` (null:
// their bytes are copied).
void grow_vec(void** data, size_t* capacity, size_t count, size_t needed, size_t size,
              void (*relocate)(void* to, void* from, size_t count));

// A growable array that owns its elements, on the heap: std::vector's
// interface as the engine uses it. Elements that are trivially copyable
// move with memcpy; others are move-constructed into the new storage and
// destroyed in the old.
template <class T>
class Vec : public Elements<T, size_t> {
  using Elements<T, size_t>::data_;
  using Elements<T, size_t>::size_;

 public:
  Vec() noexcept = default;
  explicit Vec(size_t count) { resize(count); }
  Vec(size_t count, const T& value) {
    reserve(count);
    for (size_t i = 0; i < count; ++i) push_back(value);
  }
  Vec(std::initializer_list<T> values) {
    reserve(values.size());
    for (const T& v : values) push_back(v);
  }
  Vec(const Vec& other) {
    reserve(other.size_);
    for (const T& v : other) push_back(v);
  }
  Vec(Vec&& other) noexcept : capacity_(other.capacity_) {
    data_ = other.data_;
    size_ = other.size_;
    other.data_ = nullptr;
    other.size_ = other.capacity_ = 0;
  }
  Vec& operator=(const Vec& other) {
    if (this != &other) {
      clear();
      reserve(other.size_);
      for (const T& v : other) push_back(v);
    }
    return *this;
  }
  Vec& operator=(Vec&& other) noexcept {
    if (this != &other) {
      clear();
      ::operator delete(data_);
      data_ = other.data_;
      size_ = other.size_;
      capacity_ = other.capacity_;
      other.data_ = nullptr;
      other.size_ = other.capacity_ = 0;
    }
    return *this;
  }
  ~Vec() {
    clear();
    ::operator delete(data_);
  }

  void reserve(size_t n) {
    if (n > capacity_) grow(n);
  }
  CM_INLINE void push_back(const T& value) {
    if (size_ == capacity_) return push_back_growing(T(value));
    new (data_ + size_) T(value);
    ++size_;
  }
  CM_INLINE void push_back(T&& value) {
    if (size_ == capacity_) return push_back_growing(std::move(value));
    new (data_ + size_) T(std::move(value));
    ++size_;
  }
  template <class... Args>
  T& emplace_back(Args&&... args) {
    push_back(T(std::forward<Args>(args)...));
    return this->back();
  }
  void pop_back() { data_[--size_].~T(); }
  // `value` before the element at `at`.
  T* insert(const T* at, T value) {
    size_t index = static_cast<size_t>(at - data_);
    push_back(std::move(value));
    for (size_t i = size_ - 1; i > index; --i) {
      T moved(std::move(data_[i]));
      data_[i] = std::move(data_[i - 1]);
      data_[i - 1] = std::move(moved);
    }
    return data_ + index;
  }
  void assign(size_t count, const T& value) {
    T copy(value);
    clear();
    reserve(count);
    for (T* at = data_; at != data_ + count; ++at) new (at) T(copy);
    size_ = count;
  }
  void assign(const T* first, const T* last) {
    clear();
    reserve(static_cast<size_t>(last - first));
    for (; first != last; ++first) push_back(*first);
  }
  void resize(size_t count) {
    reserve(count);
    if (kPlain && size_ < count) {
      std::memset(static_cast<void*>(data_ + size_), 0, (count - size_) * sizeof(T));
      size_ = count;
    }
    while (size_ < count) new (data_ + size_++) T();
    while (size_ > count) pop_back();
  }
  void clear() {
    while (size_ > 0) pop_back();
  }

 private:
  static constexpr bool kPlain = __is_trivially_copyable(T) && __has_trivial_destructor(T);
  static void relocate(void* to, void* from, size_t count) {
    T* dst = static_cast<T*>(to);
    T* src = static_cast<T*>(from);
    for (size_t i = 0; i < count; ++i) {
      new (dst + i) T(std::move(src[i]));
      src[i].~T();
    }
  }
  // `value` is moved out of the caller's argument first: it may have been
  // one of the elements.
  void push_back_growing(T&& value) {
    T moved(std::move(value));
    grow(size_ + 1);
    new (data_ + size_) T(std::move(moved));
    ++size_;
  }
  void grow(size_t needed) {
    grow_vec(reinterpret_cast<void**>(&data_), &capacity_, size_, needed, sizeof(T),
             kPlain ? nullptr : &relocate);
  }

  size_t capacity_ = 0;
};

}  // namespace cm

#endif  // CORVELMANTA_TOKEN_BASE_H_
