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

#include <exception>
#include <new>
#include <utility>

#include "src/token/base.h"
#include "src/token/span.h"

namespace cm {

struct Error {
  enum class Kind { User, Internal, Limit };
  Kind kind = Kind::User;
  Text message;
  token::Span first;
  token::Span last;

  static Error user(Text message, token::Span at) {
    return Error{Kind::User, std::move(message), at, at};
  }
  static Error user(Text message, token::Span first, token::Span last) {
    return Error{Kind::User, std::move(message), first, last};
  }
  static Error internal(Text message) {
    return Error{Kind::Internal, std::move(message), token::Span(), token::Span()};
  }
  static Error limit(Text message, token::Span at) {
    return Error{Kind::Limit, std::move(message), at, at};
  }
  bool is_internal() const { return kind == Kind::Internal; }
  bool is_limit() const { return kind == Kind::Limit; }
};

// Where a Result's error lives: in the current arena (src/token/arena.h),
// which destroys it with everything else the invocation made. Errors are
// rare; what matters is that a Result holds a plain pointer to one, so that
// a Result of a plain value is itself a plain value, trivially copied and
// destroyed, and the hundreds of places that test and pass one on compile
// to a test and a copy.
Error* hold_error(Error&& error);

// An error on its way up, from a failed Result to the caller's. CM_TRY and
// CM_TRY_STATUS return one.
struct PropagatedError {
  Error* error;
};

// `error` held in the current arena, on its way up. The parsers' error
// helpers return this rather than an Error, so that the hundreds of places
// that return their errors pass a pointer on instead of building and
// destroying an Error and its message inline (4% of the engine's
// compilation).
inline PropagatedError held(Error&& error) { return PropagatedError{hold_error(std::move(error))}; }

// A T or an Error. Converts implicitly from either, so that parsers can
// `return value;` and `return error;` alike. The error is valid as long as
// the arena that was current when it was made; a Result that outlives its
// arena must be copied out first (entry::expand_invocation does).
//
// For a T that is a plain value (every node, Box and List is), the Result
// is one too: the value shares its storage with nothing, is left
// uninitialized beside an error, and copying or dropping a Result is a
// copy or nothing. Other values get the constructors and destructor they
// need.
template <class T>
struct IsPlainValue {
  static constexpr bool value = __is_trivially_copyable(T) && __has_trivial_destructor(T);
};

// A Result's storage: the value, left uninitialized beside an error, and
// the error. A plain value's is itself plain; another value's constructs,
// copies and destroys the value only when there is one.
template <class T, bool = IsPlainValue<T>::value>
struct ResultStorage {
  explicit ResultStorage(Error* error) : error_(error) {}
  union {
    T value_;
  };
  Error* error_;
};

template <class T>
struct ResultStorage<T, false> {
  explicit ResultStorage(Error* error) : error_(error) {}
  ResultStorage(ResultStorage&& other) noexcept : error_(other.error_) {
    if (error_ == nullptr) new (&value_) T(std::move(other.value_));
  }
  ResultStorage(const ResultStorage& other) : error_(other.error_) {
    if (error_ == nullptr) new (&value_) T(other.value_);
  }
  ResultStorage& operator=(const ResultStorage&) = delete;
  ~ResultStorage() {
    if (error_ == nullptr) value_.~T();
  }
  union {
    T value_;
  };
  Error* error_;
};

template <class T>
class [[nodiscard]] Result : private ResultStorage<T> {
 public:
  Result(T value) : ResultStorage<T>(nullptr) {  // NOLINT
    new (&this->value_) T(std::move(value));
  }
  Result(Error error) : ResultStorage<T>(hold_error(std::move(error))) {}  // NOLINT
  Result(PropagatedError error) : ResultStorage<T>(error.error) {}         // NOLINT

  bool ok() const { return this->error_ == nullptr; }
  T& operator*() & { return this->value_; }
  const T& operator*() const& { return this->value_; }
  T&& operator*() && { return std::move(this->value_); }
  T* operator->() { return &this->value_; }
  const T* operator->() const { return &this->value_; }
  const Error& error() const& { return *this->error_; }
  Error&& error() && { return std::move(*this->error_); }
  // The error, passed on to the caller's Result as it is.
  PropagatedError propagate() const { return PropagatedError{this->error_}; }
};

// A broken invariant where no Result can carry the error out: a token sink
// asked to close a group it never opened, a cursor asked to consume a token
// that is not there, a template naming a value it was not given. Thrown by
// CM_CHECK, and caught with every other exception by the extern "C" entry
// (src/entry/engine.cpp), which reports it as an internal error: the
// compiler shows a failed macro and goes on with the crate. Nothing the
// input does throws it; only a bug in the engine's own code does.
class InternalFailure : public std::exception {
 public:
  explicit InternalFailure(const char* what) : what_(what) {}
  const char* what() const noexcept override { return what_; }

 private:
  const char* what_;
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
#define CM_TRY_IMPL_(tmp, lhs, expr)     \
  auto tmp = (expr);                     \
  if (!tmp.ok()) return tmp.propagate(); \
  lhs = std::move(*tmp)

// CM_TRY_STATUS(expr): returns the error of a Status or any Result, drops the value.
#define CM_TRY_STATUS(expr) CM_TRY_STATUS_IMPL_(CM_CONCAT_(cm_try_, __LINE__), expr)
#define CM_TRY_STATUS_IMPL_(tmp, expr)     \
  do {                                     \
    auto tmp = (expr);                     \
    if (!tmp.ok()) return tmp.propagate(); \
  } while (0)

// CM_CHECK(condition, what): an internal failure with the message `what`
// unless `condition` holds.
#define CM_CHECK(condition, what)                   \
  do {                                              \
    if (!(condition)) ::cm::internal_failure(what); \
  } while (0)

#endif  // CORVELMANTA_TOKEN_RESULT_H_
