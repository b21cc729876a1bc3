#include "src/args/args.h"

namespace cm::args {

Result<kw::Send> kw::parse_send(syntax::Cursor& input) {
  if (!input.peek_keyword("Send")) return input.error_expected("`Send`");
  return kw::Send{input.bump_ident().span};
}

Result<Args> try_parse(syntax::Cursor& input) {
  if (!input.peek_punct('?')) return Args{false};
  input.bump_punct();
  CM_TRY_STATUS(kw::parse_send(input));
  return Args{true};
}

Error error() {
  return Error::user("expected #[corvelmanta] or #[corvelmanta(?Send)]", token::Span::call_site());
}

Result<Args> parse_args(syntax::Cursor& input, syntax::Depth&) {
  Result<Args> args = try_parse(input);
  if (args.ok() && input.at_end()) return args;
  return error();
}

}  // namespace cm::args
