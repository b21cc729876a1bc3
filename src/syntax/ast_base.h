// The building blocks every syntax node is made of: tokens as the parser
// read them, delimiters, lists with their separators, owning pointers, and
// the forward declarations that let the node families refer to each other.
//
// A node keeps every token of its syntax, spans and spacing included, so
// that printing a parsed tree gives back the tokens that were parsed.
// Alternatives (a type is a path or a reference or ...) are a base struct
// with a kind and one derived struct per alternative, owned through Box;
// `isa`, `cast` and `dyn_cast` test and convert by kind. Nodes are
// move-only values: a rewrite replaces a subtree in place and the old one
// frees itself.
#ifndef CORVELMANTA_SYNTAX_AST_BASE_H_
#define CORVELMANTA_SYNTAX_AST_BASE_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <type_traits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "src/token/span.h"
#include "src/token/token.h"

namespace cm::syntax {

using token::Delimiter;
using token::Ident;
using token::Literal;
using token::Punct;
using token::Spacing;
using token::Span;
using token::TokenStream;

// An owned child node: a move-only owning pointer, empty where the grammar
// makes the child optional and the field's comment says so. It is our own
// rather than std::unique_ptr because the tree has hundreds of node types
// and each instantiation should cost the compiler as little as possible.
// Assigning releases the source before freeing the old node, so
// `node = std::move(node->child)` is safe.
template <class T>
class Box {
 public:
  constexpr Box() noexcept = default;
  constexpr Box(std::nullptr_t) noexcept {}  // NOLINT
  explicit Box(T* owned) noexcept : p_(owned) {}
  Box(Box&& other) noexcept : p_(other.release()) {}
  template <class U, class = std::enable_if_t<std::is_convertible<U*, T*>::value>>
  Box(Box<U>&& other) noexcept : p_(other.release()) {}  // NOLINT
  Box& operator=(Box&& other) noexcept {
    reset(other.release());
    return *this;
  }
  template <class U, class = std::enable_if_t<std::is_convertible<U*, T*>::value>>
  Box& operator=(Box<U>&& other) noexcept {
    reset(other.release());
    return *this;
  }
  Box& operator=(std::nullptr_t) noexcept {
    reset();
    return *this;
  }
  Box(const Box&) = delete;
  Box& operator=(const Box&) = delete;
  ~Box() { delete p_; }

  T& operator*() const { return *p_; }
  T* operator->() const { return p_; }
  T* get() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }
  T* release() noexcept {
    T* p = p_;
    p_ = nullptr;
    return p;
  }
  void reset(T* owned = nullptr) noexcept {
    T* old = p_;
    p_ = owned;
    delete old;
  }

  friend bool operator==(const Box& b, std::nullptr_t) { return b.p_ == nullptr; }
  friend bool operator!=(const Box& b, std::nullptr_t) { return b.p_ != nullptr; }

 private:
  T* p_ = nullptr;
};

template <class T, class... Args>
Box<T> make_box(Args&&... args) {
  return Box<T>(new T(std::forward<Args>(args)...));
}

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
  static Op make(std::string_view text, Span span);

  bool is(std::string_view text) const;
  std::string text() const;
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

  static Lifetime make(std::string_view name_without_quote, Span span);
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
    std::optional<P> punct;
  };

  bool empty() const { return pairs_.empty(); }
  size_t size() const { return pairs_.size(); }
  T& operator[](size_t i) { return pairs_[i].value; }
  const T& operator[](size_t i) const { return pairs_[i].value; }
  T& back() { return pairs_.back().value; }
  const T& back() const { return pairs_.back().value; }
  bool trailing_punct() const { return !pairs_.empty() && pairs_.back().punct.has_value(); }

  std::vector<Pair>& pairs() { return pairs_; }
  const std::vector<Pair>& pairs() const { return pairs_; }

  // Parser primitives: a value, then (optionally) its separator.
  void push_value(T value) { pairs_.push_back(Pair{std::move(value), std::nullopt}); }
  void push_punct(P punct) { pairs_.back().punct = std::move(punct); }
  // Appends `value`; when the list is not empty and does not end in a
  // separator, `separator` goes in between first.
  void push(T value, P separator) {
    if (!pairs_.empty() && !pairs_.back().punct) pairs_.back().punct = std::move(separator);
    push_value(std::move(value));
  }
  // Inserts `value` with its separator `after` at position `index`.
  void insert(size_t index, T value, P after) {
    pairs_.insert(pairs_.begin() + static_cast<std::ptrdiff_t>(index),
                  Pair{std::move(value), std::move(after)});
  }
  void clear() { pairs_.clear(); }

  // Iteration over the values.
  template <class It, class V>
  class ValueIterator {
   public:
    explicit ValueIterator(It it) : it_(it) {}
    V& operator*() const { return it_->value; }
    V* operator->() const { return &it_->value; }
    ValueIterator& operator++() {
      ++it_;
      return *this;
    }
    bool operator!=(const ValueIterator& o) const { return it_ != o.it_; }
    bool operator==(const ValueIterator& o) const { return it_ == o.it_; }

   private:
    It it_;
  };
  using iterator = ValueIterator<typename std::vector<Pair>::iterator, T>;
  using const_iterator = ValueIterator<typename std::vector<Pair>::const_iterator, const T>;
  iterator begin() { return iterator(pairs_.begin()); }
  iterator end() { return iterator(pairs_.end()); }
  const_iterator begin() const { return const_iterator(pairs_.begin()); }
  const_iterator end() const { return const_iterator(pairs_.end()); }

 private:
  std::vector<Pair> pairs_;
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
