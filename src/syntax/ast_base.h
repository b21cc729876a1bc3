// The building blocks every syntax node is made of: tokens as the parser
// read them, delimiters, lists with their separators, optional parts, child
// handles, and the forward declarations that let the node families refer to
// each other.
//
// A node keeps every token of its syntax, spans and spacing included, so
// that printing a parsed tree gives back the tokens that were parsed.
// Alternatives (a type is a path or a reference or ...) are a base struct
// with a kind and one derived struct per alternative, reached through Box;
// `isa`, `cast` and `dyn_cast` test and convert by kind.
//
// Every node lives in the arena of the invocation that made it
// (src/token/arena.h) and is a plain value: trivially copyable and
// trivially destructible, with no destructor code anywhere in the tree.
// Children are Box handles, lists are List, optional parts Optional, tokens
// held verbatim a TokenRange, names borrowed string views; the arena
// releases all of it at once. A rewrite replaces a subtree by pointing
// elsewhere; copying a node copies its handles, so by convention a node has
// one parent.
#ifndef CORVELMANTA_SYNTAX_AST_BASE_H_
#define CORVELMANTA_SYNTAX_AST_BASE_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <new>
#include <type_traits>
#include <utility>

#include "src/token/arena.h"
#include "src/token/base.h"
#include "src/token/span.h"
#include "src/token/token.h"

namespace cm::syntax {

using token::Delimiter;
using token::Ident;
using token::Literal;
using token::Punct;
using token::Spacing;
using token::Span;
using token::TokenRange;
using token::TokenStream;

// A child node: a pointer to a node in the current arena, empty where the
// grammar makes the child optional and the field's comment says so. The
// arena owns every node, so a Box is a plain handle: copying it copies the
// pointer, and nothing is freed when it goes. By convention each node has
// one parent; a rewrite that replaces a subtree simply points elsewhere.
template <class T>
class Box {
 public:
  Box() = default;
  Box(std::nullptr_t) {}  // NOLINT
  explicit Box(T* node) : p_(node) {}
  // A box of a derived node converts to a box of its base.
  template <class U, class = std::enable_if_t<__is_base_of(T, U)>>
  Box(Box<U> other) : p_(other.get()) {}  // NOLINT

  T& operator*() const { return *p_; }
  T* operator->() const { return p_; }
  T* get() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }
  void reset() { p_ = nullptr; }

  friend bool operator==(Box b, std::nullptr_t) { return b.p_ == nullptr; }
  friend bool operator!=(Box b, std::nullptr_t) { return b.p_ != nullptr; }

 private:
  T* p_ = nullptr;
};

// A new node in the current arena, default-constructed or a copy of
// `value`. Nodes are trivially destructible: the arena frees them without
// running any code. (The compiler's builtins below stand for the
// <type_traits> tests, which cost far more to instantiate for every node.)
template <class T>
Box<T> make_box() {
  static_assert(__has_trivial_destructor(T), "arena nodes have no destructor");
  static_assert(alignof(T) <= token::Arena::kAlign, "arena blocks are not aligned for this");
  return Box<T>(new (token::current_arena().allocate(sizeof(T))) T());
}
template <class T>
Box<T> make_box(const T& value) {
  static_assert(__has_trivial_destructor(T), "arena nodes have no destructor");
  static_assert(alignof(T) <= token::Arena::kAlign, "arena blocks are not aligned for this");
  return Box<T>(new (token::current_arena().allocate(sizeof(T))) T(value));
}

// Storage for List: a block of `capacity` elements of `size` bytes in the
// current arena, at least `needed` of them, holding the first `count` of
// `*data`. Out of line so that every List shares it.
void grow_list(void** data, uint32_t* capacity, uint32_t count, uint32_t needed, size_t size);

// A growable array in the current arena: the lists of the tree
// (attributes, statements, items, arms, the pairs of a Punctuated). The
// elements are trivially copyable and destructible, as every node is, so
// growing moves them with memcpy and nothing is ever destroyed. Copying a
// List copies the handle, not the elements: like a Box, a list belongs to
// one node.
template <class T>
class List : public Elements<T, uint32_t> {
  using Elements<T, uint32_t>::data_;
  using Elements<T, uint32_t>::size_;

 public:
  List() = default;
  List(std::initializer_list<T> values) {
    reserve(static_cast<uint32_t>(values.size()));
    for (const T& v : values) push_back(v);
  }

  void reserve(uint32_t n) {
    if (n > capacity_) grow(n);
  }
  CM_INLINE void push_back(const T& value) {
    if (size_ == capacity_) grow(size_ + 1);
    std::memcpy(static_cast<void*>(data_ + size_), &value, sizeof(T));
    ++size_;
  }
  template <class... Args>
  T& emplace_back(Args&&... args) {
    push_back(T{std::forward<Args>(args)...});
    return this->back();
  }
  void pop_back() { --size_; }
  T* insert(const T* at, const T& value) {
    size_t index = static_cast<size_t>(at - data_);
    T copy = value;
    if (size_ == capacity_) grow(size_ + 1);
    std::memmove(static_cast<void*>(data_ + index + 1), data_ + index, (size_ - index) * sizeof(T));
    std::memcpy(static_cast<void*>(data_ + index), &copy, sizeof(T));
    ++size_;
    return data_ + index;
  }
  T* erase(const T* at) { return erase(at, at + 1); }
  T* erase(const T* first, const T* last) {
    size_t index = static_cast<size_t>(first - data_);
    size_t count = static_cast<size_t>(last - first);
    std::memmove(static_cast<void*>(data_ + index), data_ + index + count,
                 (size_ - index - count) * sizeof(T));
    size_ -= static_cast<uint32_t>(count);
    return data_ + index;
  }
  void clear() { size_ = 0; }

 private:
  void grow(uint32_t needed) {
    // Here rather than at the class: a List may be declared while T is
    // still incomplete.
    static_assert(__is_trivially_copyable(T), "List holds plain values");
    grow_list(reinterpret_cast<void**>(&data_), &capacity_, size_, needed, sizeof(T));
  }

  uint32_t capacity_ = 0;
};
static_assert(sizeof(List<char>) == 2 * sizeof(void*), "a List is two words");

// An optional token or part of a node: cm::Optional (src/token/base.h),
// as trivially copyable and destructible as what it holds.
using ::cm::Optional;

// Kind-based casts for the node families (Type, Expr, Pat, Item, ...): each
// derived struct has `static constexpr Kind kKind` and its base a `kind`.
template <class T, class B>
bool isa(const B& node) {
  return node.kind == T::kKind;
}
template <class T, class B>
T& cast(B& node) {
  return static_cast<T&>(node);
}
template <class T, class B>
const T& cast(const B& node) {
  return static_cast<const T&>(node);
}
template <class T, class B>
T* dyn_cast(B* node) {
  return node != nullptr && node->kind == T::kKind ? static_cast<T*>(node) : nullptr;
}
template <class T, class B>
const T* dyn_cast(const B* node) {
  return node != nullptr && node->kind == T::kKind ? static_cast<const T*>(node) : nullptr;
}

// A multi-character operator (`::`, `->`, `=>`, `..=`, `<<=`, ...) or a
// single character where the grammar allows several: the punctuation
// tokens as read, each with its own spacing and span.
struct Op {
  Punct chars[3];
  uint8_t len = 0;

  Op() = default;
  explicit Op(const Punct& p) : len(1) { chars[0] = p; }
  // An operator at one span, joint inside, the last character alone.
  static Op make(Str text, Span span);

  bool is(Str text) const;
  Text text() const;
  Span span() const { return chars[0].span; }
};

// The delimiters of a group: the group's span as a whole and the span of
// its closing delimiter (the open delimiter's span is the group's start).
struct Delim {
  Delimiter delimiter = Delimiter::Parenthesis;
  Span span;
  Span close;

  static Delim make(Delimiter delimiter, Span span) { return Delim{delimiter, span, span}; }
};

// `'a`, `'_`, `'static`: an apostrophe joint to an identifier.
struct Lifetime {
  Punct apostrophe;
  Ident ident;

  static Lifetime make(Str name_without_quote, Span span);
  Span span() const { return apostrophe.span; }
  // Lifetimes are equal when their names are; spans do not matter.
  bool same_name(const Lifetime& other) const { return ident.text == other.ident.text; }
};

// A list with separators, such as `a, b, c,` or `A + B`: every element but
// the last is followed by a separator; the last may be.
template <class T, class P = Punct>
class Punctuated {
 public:
  struct Pair {
    T value;
    Optional<P> punct;
  };

  bool empty() const { return pairs_.empty(); }
  size_t size() const { return pairs_.size(); }
  T& operator[](size_t i) { return pairs_[i].value; }
  const T& operator[](size_t i) const { return pairs_[i].value; }
  T& back() { return pairs_.back().value; }
  const T& back() const { return pairs_.back().value; }
  bool trailing_punct() const { return !pairs_.empty() && pairs_.back().punct.has_value(); }

  List<Pair>& pairs() { return pairs_; }
  const List<Pair>& pairs() const { return pairs_; }

  // Parser primitives: a value, then (optionally) its separator.
  void push_value(const T& value) { pairs_.push_back(Pair{value, nullopt}); }
  void push_punct(const P& punct) { pairs_.back().punct = punct; }
  // Appends `value`; when the list is not empty and does not end in a
  // separator, `separator` goes in between first.
  void push(const T& value, const P& separator) {
    if (!pairs_.empty() && !pairs_.back().punct) pairs_.back().punct = separator;
    push_value(value);
  }
  // Inserts `value` with its separator `after` at position `index`.
  void insert(size_t index, const T& value, const P& after) {
    pairs_.insert(pairs_.begin() + index, Pair{value, after});
  }
  void clear() { pairs_.clear(); }

  // Iteration over the values.
  template <class V, class PairT>
  class ValueIterator {
   public:
    explicit ValueIterator(PairT* it) : it_(it) {}
    V& operator*() const { return it_->value; }
    V* operator->() const { return &it_->value; }
    ValueIterator& operator++() {
      ++it_;
      return *this;
    }
    bool operator!=(const ValueIterator& o) const { return it_ != o.it_; }
    bool operator==(const ValueIterator& o) const { return it_ == o.it_; }

   private:
    PairT* it_;
  };
  using iterator = ValueIterator<T, Pair>;
  using const_iterator = ValueIterator<const T, const Pair>;
  iterator begin() { return iterator(pairs_.begin()); }
  iterator end() { return iterator(pairs_.end()); }
  const_iterator begin() const { return const_iterator(pairs_.begin()); }
  const_iterator end() const { return const_iterator(pairs_.end()); }

 private:
  List<Pair> pairs_;
};

// The node families, declared here so that each can own the others.
struct Attribute;
struct Path;
struct QSelf;
struct Type;
struct TypeParamBound;
struct GenericParam;
struct GenericArgument;
struct Generics;
struct WherePredicate;
struct Expr;
struct Pat;
struct Stmt;
struct Block;
struct Item;
struct Macro;

}  // namespace cm::syntax

#endif  // CORVELMANTA_SYNTAX_AST_BASE_H_
