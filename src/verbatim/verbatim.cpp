/*
 * Reads a bodiless function into a VerbatimFn and prints it back, both in field order, so an edit
 * to one sequence needs the same edit in the other.
 */
#include "src/verbatim/verbatim.h"

#include "src/syntax/parse.h"
#include "src/syntax/print.h"

namespace cm::verbatim {

Result<VerbatimFn> parse_verbatim_fn(syntax::Cursor& in, syntax::Depth& depth) {
  VerbatimFn fn;
  CM_TRY(fn.attributes, syntax::parse_outer_attributes(in, depth));
  CM_TRY(fn.visibility, syntax::parse_visibility(in, depth));
  if (in.peek_keyword("default")) fn.default_marker = in.bump_ident();
  CM_TRY(fn.signature, syntax::parse_signature(in, depth));
  // A function with a body fails here, since `{` stands where `;` must.
  if (!in.peek_punct(';')) return in.error_expected("`;`");
  fn.semicolon = in.bump_punct();
  return fn;
}

void print(const VerbatimFn& fn, token::TokenSink& out) {
  syntax::print_attributes(fn.attributes, out);
  syntax::print(fn.visibility, out);
  if (fn.default_marker) out.push(*fn.default_marker);
  syntax::print(fn.signature, out);
  out.push(fn.semicolon);
}

}  // namespace cm::verbatim
