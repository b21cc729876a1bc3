// Quasi-quoting: token sequences from a template text with interpolated
// values, every template token at one chosen span.
//
//   quote(span, "Box::pin(async move { $0 })", {inner_tokens})
//
// A template is Rust-like text of identifiers, punctuation, lifetimes and
// delimiters; `$N` splices the N-th value (a token stream, a token, a
// syntax node, or an optional of one, printed with its own spans). Spacing
// follows the compiler's reading of the text: the characters of a
// multi-character operator written together (`::`, `->`, `>>`, `..=`) are
// joint, the apostrophe of a lifetime is joint to its name, every other
// punctuation mark stands alone. Templates are the engine's own text, so a
// malformed one is a programming error.
#ifndef CORVELMANTA_QUOTE_QUOTE_H_
#define CORVELMANTA_QUOTE_QUOTE_H_

#include <initializer_list>

#include "src/syntax/cursor.h"
#include "src/syntax/print.h"
#include "src/token/base.h"
#include "src/token/result.h"
#include "src/token/token.h"

namespace cm::quote {

using token::Span;
using token::TokenSink;
using token::TokenStream;

// One interpolated value. Holds a pointer to it: the value must outlive the
// quote call.
class Splice {
 public:
  Splice(const TokenStream& stream) : value_(&stream), emit_(&emit_stream) {}  // NOLINT
  template <class T>
  Splice(const T& node) : value_(&node), emit_(&emit_node<T>) {}  // NOLINT
  template <class T>
  Splice(const syntax::Optional<T>& node) : value_(&node), emit_(&emit_optional<T>) {}  // NOLINT

  void emit(TokenSink& out) const { emit_(value_, out); }

 private:
  static void emit_stream(const void* p, TokenSink& out) {
    out.append(*static_cast<const TokenStream*>(p));
  }
  template <class T>
  static void emit_node(const void* p, TokenSink& out) {
    syntax::print(*static_cast<const T*>(p), out);
  }
  template <class T>
  static void emit_optional(const void* p, TokenSink& out) {
    const syntax::Optional<T>& o = *static_cast<const syntax::Optional<T>*>(p);
    if (o) syntax::print(*o, out);
  }

  const void* value_;
  void (*emit_)(const void*, TokenSink&);
};

// Appends the template's tokens to `out`.
void quote_into(TokenSink& out, Span span, Str tmpl, std::initializer_list<Splice> values = {});

TokenStream quote(Span span, Str tmpl, std::initializer_list<Splice> values = {});

// Parses a stream built by the engine; a failure is an internal error. The
// user's nodes spliced into it nest deeper than they did where the user
// wrote them, so the nesting limit has kGeneratedHeadroom more levels: what
// parsed once parses again.
template <class T>
Result<T> parse_generated(const TokenStream& tokens,
                          Result<T> (*parse)(syntax::Cursor&, syntax::Depth&)) {
  Result<T> result =
      syntax::parse_all(tokens, parse, Span::call_site(), syntax::kGeneratedHeadroom);
  if (!result.ok()) return Error::internal(result.error().message);
  return result;
}

// Quotes and parses the result as one node with `parse` over the whole
// stream, as parse_generated does. The templates are fixed, so a failure is
// an internal error (a bug), reported with the parser's message.
template <class T>
Result<T> quote_parse(Result<T> (*parse)(syntax::Cursor&, syntax::Depth&), Span span, Str tmpl,
                      std::initializer_list<Splice> values = {}) {
  return parse_generated(quote(span, tmpl, values), parse);
}

}  // namespace cm::quote

#endif  // CORVELMANTA_QUOTE_QUOTE_H_
