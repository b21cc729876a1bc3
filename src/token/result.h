// Errors and the value-or-error result every fallible engine function
// returns.
//
// An Error is a message with a range of two spans, first and last. A user
// error becomes compile_error! tokens at that range; an internal error (a
// broken invariant, a fixed template that does not parse) becomes a panic in
// the adapter. A limit error (input nested past what the engine takes) is a
// user error that no other reading of the input can mend: a speculative
// parse passes it on instead of trying another. The first error wins:
// callers return it, nobody collects.
#ifndef CORVELMANTA_TOKEN_RESULT_H_
#define CORVELMANTA_TOKEN_RESULT_H_

#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>

#include "src/token/span.h"

namespace cm {

struct Error {
  enum class Kind { User, Internal, Limit };
  Kind kind = Kind::User;
  std::string message;
  token::Span first;
  token::Span last;

  static Error user(std::string message, token::Span at) {
    return Error{Kind::User, std::move(message), at, at};
  }
  static Error user(std::string message, token::Span first, token::Span last) {
    return Error{Kind::User, std::move(message), first, last};
  }
  static Error internal(std::string message) {
    return Error{Kind::Internal, std::move(message), token::Span(), token::Span()};
  }
  static Error limit(std::string message, token::Span at) {
    return Error{Kind::Limit, std::move(message), at, at};
  }
  bool is_internal() const { return kind == Kind::Internal; }
  bool is_limit() const { return kind == Kind::Limit; }
};

// A T or an Error. Converts implicitly from either, so that parsers can
// `return value;` and `return error;` alike. A plain union rather than
// std::variant: every parser returns one, and each instantiation should cost
// the compiler little. The error, the rare case, lives on the heap.
template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : has_value_(true) { new (&value_) T(std::move(value)); }  // NOLINT
  Result(Error error) : error_(std::make_unique<Error>(std::move(error))) {}  // NOLINT
  // A moved-from error Result holds neither a value nor an error: has_value_
  // keeps its destructor from destroying a value it never had.
  Result(Result&& other) noexcept : error_(std::move(other.error_)), has_value_(other.has_value_) {
    if (has_value_) new (&value_) T(std::move(other.value_));
  }
  Result(const Result&) = delete;
  Result& operator=(const Result&) = delete;
  Result& operator=(Result&&) = delete;
  ~Result() {
    if (has_value_) value_.~T();
  }

  bool ok() const { return has_value_; }
  T& operator*() & { return value_; }
  const T& operator*() const& { return value_; }
  T&& operator*() && { return std::move(value_); }
  T* operator->() { return &value_; }
  const T* operator->() const { return &value_; }
  const Error& error() const& { return *error_; }
  Error&& error() && { return std::move(*error_); }

 private:
  union {
    T value_;
  };
  std::unique_ptr<Error> error_;
  bool has_value_ = false;
};

// A broken invariant where no Result can carry the error out: a token sink
// asked to close a group it never opened, a cursor asked to consume a token
// that is not there, a template naming a value it was not given. Thrown by
// CM_CHECK, and caught with every other exception by the extern "C" entry
// (src/entry/engine.cpp), which reports it as an internal error: the
// compiler shows a failed macro and goes on with the crate. Nothing the
// input does throws it; only a bug in the engine's own code does.
class InternalFailure : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

[[noreturn]] inline void internal_failure(const char* what) { throw InternalFailure(what); }

struct Unit {};
// The result of a fallible step that produces nothing.
using Status = Result<Unit>;
inline Status ok_status() { return Unit{}; }

}  // namespace cm

#define CM_CONCAT_INNER_(a, b) a##b
#define CM_CONCAT_(a, b) CM_CONCAT_INNER_(a, b)

// CM_TRY(lhs, expr): evaluates `expr` (a Result); returns its error from the
// enclosing function, or assigns its value to `lhs` (a declaration or an
// lvalue).
#define CM_TRY(lhs, expr) CM_TRY_IMPL_(CM_CONCAT_(cm_try_, __LINE__), lhs, expr)
#define CM_TRY_IMPL_(tmp, lhs, expr) \
  auto tmp = (expr);                 \
  if (!tmp.ok()) return std::move(tmp).error(); \
  lhs = std::move(*tmp)

// CM_TRY_STATUS(expr): returns the error of a Status or any Result, drops the value.
#define CM_TRY_STATUS(expr) CM_TRY_STATUS_IMPL_(CM_CONCAT_(cm_try_, __LINE__), expr)
#define CM_TRY_STATUS_IMPL_(tmp, expr) \
  do {                                 \
    auto tmp = (expr);                 \
    if (!tmp.ok()) return std::move(tmp).error(); \
  } while (0)

// CM_CHECK(condition, what): an internal failure with the message `what`
// unless `condition` holds.
#define CM_CHECK(condition, what)                      \
  do {                                                 \
    if (!(condition)) ::cm::internal_failure(what);    \
  } while (0)

#endif  // CORVELMANTA_TOKEN_RESULT_H_
