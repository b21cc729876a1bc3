// Questions about the receiver and `Self` in one function, and the renaming
// of `self` to `__self` in its body.
//
// has_self_in_sig / has_self_in_block: does the signature or the body use
// the receiver or the type `Self` (nested items do not count; a macro
// invocation counts when its tokens hold `Self` outside the function items
// among them, `fn NAME .. { .. }`). mut_pat: the `mut` of the last mutable
// binding in a pattern. ReplaceSelf: renames the `self` of one-segment paths
// and of macro tokens (but those of function items among the tokens; a
// `self` before `::` is a path and stays) to `__self`, each located at the
// `self` it replaces; in the format string of the standard formatting
// macros, `{self}` and `{self:..}` stay and an argument `self = __self` of
// the macro names it.
//
// Where the body holds a `__self` of the user's, the renamed `__self` is
// resolved at the macro's own (mixed) site, so that the user's name and the
// receiver's do not meet. Elsewhere it keeps the span of `self` as it is: the
// compiler joins the spans of an expression such as `self.x` only when its
// tokens share one hygiene context, and would otherwise report its errors at
// `self` alone, as macro output, with suggestions placed inside it.
#ifndef CORVELMANTA_RECEIVER_RECEIVER_H_
#define CORVELMANTA_RECEIVER_RECEIVER_H_

#include "src/syntax/ast.h"
#include "src/syntax/visit.h"
#include "src/token/base.h"

namespace cm::receiver {

using syntax::Block;
using syntax::Ident;
using syntax::Pat;
using syntax::Signature;
using token::TokenSink;
using token::TokenStream;

bool has_self_in_sig(Signature& sig);
bool has_self_in_block(Block& block);
Optional<Ident> mut_pat(Pat& pat);

// Whether the identifier `Self` occurs in the tokens, at any depth of
// groups, outside the function items they hold.
bool has_self_in_token_stream(const TokenStream& tokens);

// `__self` located at `self_token`, resolved at the mixed site when
// `mixed_site` is set: the name the receiver has inside the future.
Ident renamed_self(const Ident& self_token, bool mixed_site);

// Replaces the identifier `self` by renamed_self(self, mixed_site). Returns
// whether it did.
bool prepend_underscore_to_self(Ident& ident, bool mixed_site);

// Whether the identifier `__self` occurs in the tokens, at any depth: a
// body that names it needs the mixed-site `__self`.
bool holds_double_underscore_self(const TokenStream& tokens);

// Finds the receiver or `Self`. Walks a signature or a block; stops at
// receivers, nested items and macro invocations.
class HasSelf final : public syntax::VisitorMut {
 public:
  bool found = false;

  void visit_expr_path(syntax::ExprPath& node) override;
  void visit_pat_path(syntax::PatPath& node) override;
  void visit_type_path(syntax::TypePath& node) override;
  void visit_receiver(syntax::Receiver& node) override;
  void visit_item(syntax::Item& node) override;
  void visit_macro(syntax::Macro& node) override;
};

// Finds the `mut` of identifier bindings; the last one met wins.
class HasMutPat final : public syntax::VisitorMut {
 public:
  Optional<Ident> mut_token;

  void visit_pat_ident(syntax::PatIdent& node) override;
};

// Renames `self` to `__self` in a body, in place, each resolved at the
// mixed site when `mixed_site` is set.
class ReplaceSelf final : public syntax::VisitorMut {
 public:
  explicit ReplaceSelf(bool mixed_site) : mixed_site_(mixed_site) {}

  void visit_ident(Ident& ident) override;
  void visit_path(syntax::Path& path) override;
  void visit_item(syntax::Item& item) override;
  void visit_macro(syntax::Macro& mac) override;

  // Renames every `self` in the stream, at any depth. The stream is
  // replaced only when something was renamed; otherwise it keeps its tokens
  // and spans untouched. Returns whether anything was renamed.
  bool visit_token_stream(TokenStream& tokens);
  // Appends the trees of `tokens` to `out`, every `self` renamed, and sets
  // `modified` when one was.
  void visit_token_stream_impl(const TokenStream& tokens, bool& modified, TokenSink& out);

 private:
  bool mixed_site_;
};

// In the invocation of a standard formatting macro (`format!`, `println!`,
// `write!`, `assert!`, `panic!`, ... by the last segment of its path),
// where the format string holds `{self}` or `{self:SPEC}`, adds the argument
// `self = __self` (the receiver's name in the future) and leaves the string
// as written, which the compiler then points into; beside a named argument
// `__self = ..` (the user's `self = ..`, renamed) it renames them
// `{__self}` instead. Returns whether it changed the tokens.
bool name_self_in_format_string(syntax::Macro& mac, bool mixed_site);

}  // namespace cm::receiver

#endif  // CORVELMANTA_RECEIVER_RECEIVER_H_
