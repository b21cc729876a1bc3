/*
 * Reads the attribute's arguments from a token stream into Args. Both parse_args and
 * parse_marker_args first scan the stream for `?Send` beside `Sync`, then pass it to parse_forms.
 * That returns a filled Args, an empty Optional when the stream has no accepted form, or the error
 * of a malformed cfg predicate. Each caller turns the empty Optional into its own message.
 */
#include "src/args/args.h"

#include "src/token/base.h"

namespace cm::args {

using syntax::Cursor;
using token::Span;

Result<kw::Send> kw::parse_send(Cursor& input) {
  if (!input.peek_keyword("Send")) return input.error_expected("`Send`");
  return kw::Send{input.bump_ident().span};
}

// Without a `?` this succeeds with default Args and leaves the cursor alone, so a caller must look
// at not_send to learn whether `?Send` was read.
Result<Args> try_parse(Cursor& input) {
  if (!input.peek_punct('?')) return Args{};
  input.bump_punct();
  CM_TRY_STATUS(kw::parse_send(input));
  Args args;
  args.not_send = true;
  return args;
}

Error error() {
  return Error::user("expected #[corvelmanta] or #[corvelmanta(?Send)]", Span::call_site());
}

namespace {

constexpr char kContradiction[] =
    "`?Send` and `Sync` contradict each other: a `Sync` future of this macro is `Send` too";

// Whether the stream names both `?Send` and `Sync` at its top level.
bool asks_not_send_and_sync(const token::TokenStream& tokens) {
  bool not_send = false;
  bool sync = false;
  // Holds whether the tree just before was `?`. In `?Send, Sync` it is true at `Send` and false
  // again at `Sync`, so both flags are set; in `?Sync` neither is.
  bool after_question = false;
  for (token::TokenTreeRef tree : tokens) {
    if (tree.is_ident() && tree.text() == "Send" && after_question) not_send = true;
    if (tree.is_ident() && tree.text() == "Sync" && !after_question) sync = true;
    after_question = tree.is_punct() && tree.entry().ch == '?';
  }
  return not_send && sync;
}

// `?Send`, `?Send if PREDICATE`, `Sync`, and with `allow_send` `Send`, as
// the whole stream; nothing when it is none of them. A predicate that is
// not one is the error of check_cfg_predicate.
Result<Optional<Args>> parse_forms(const token::TokenStream& tokens, bool allow_send) {
  Cursor in(tokens);
  Args args;
  if (in.at_end()) return Optional<Args>(args);
  if (in.peek_keyword("Sync")) {
    in.bump_ident();
    args.sync = true;
  } else if (allow_send && in.peek_keyword("Send")) {
    in.bump_ident();
  } else {
    Result<Args> not_send = try_parse(in);
    if (!not_send.ok() || !not_send->not_send) return Optional<Args>();
    args = *not_send;
    if (in.peek_keyword("if")) {
      in.bump_ident();
      token::TokenStream predicate = in.rest();
      if (predicate.empty()) return Optional<Args>();
      // The predicate is all that remains, and the check fails unless it uses up every token, so
      // this branch needs no end test of its own.
      CM_TRY_STATUS(check_cfg_predicate(predicate));
      args.not_send = false;
      args.not_send_if = predicate;
      return Optional<Args>(args);
    }
  }
  if (!in.at_end()) return Optional<Args>();
  return Optional<Args>(args);
}

// One cfg predicate at the cursor, nested at most kMaxDepth deep.
Status cfg_predicate(Cursor& in, syntax::Depth& depth) {
  CM_DEPTH_GUARD(depth, in);
  constexpr char kExpected[] =
      "expected a cfg predicate: `name`, `name = \"value\"`, `all(..)`, `any(..)` or `not(..)`";
  if (!in.peek_ident()) return in.error(kExpected);
  // `all`, `any` and `not` are lists only with parentheses right after them; otherwise they are
  // read as plain names. This has to be settled before the name is consumed.
  bool is_list = (in.peek_keyword("all") || in.peek_keyword("any") || in.peek_keyword("not")) &&
                 in.peek_group(token::Delimiter::Parenthesis, 1);
  bool is_not = in.peek_keyword("not");
  in.bump_ident();
  if (!is_list) {
    if (in.peek_punct('=')) {
      in.bump_punct();
      const token::TokenEntry* e = in.peek_entry();
      if (e == nullptr || e->kind != token::TokenKind::Literal ||
          (static_cast<token::LitKind>(e->flags) != token::LitKind::Str &&
           static_cast<token::LitKind>(e->flags) != token::LitKind::RawStr)) {
        return in.error("expected a string literal");
      }
      in.bump_literal();
    }
    return ok_status();
  }
  Cursor content = in;
  in.bump_group(&content);
  size_t count = 0;
  while (!content.at_end()) {
    CM_TRY_STATUS(cfg_predicate(content, depth));
    ++count;
    if (content.at_end()) break;
    if (!content.peek_punct(',')) return content.error("expected `,`");
    content.bump_punct();
    // Runs after a comma, so `not(a,)` passes with its trailing comma while `not(a, b)` fails at
    // `b`.
    if (is_not && !content.at_end()) return content.error("`not(..)` takes one cfg predicate");
  }
  // Only `not()` gets here with a wrong count, as a second predicate has failed in the loop; empty
  // `all()` and `any()` are accepted.
  if (is_not && count != 1) return content.error(kExpected);
  return ok_status();
}

}  // namespace

Status check_cfg_predicate(const token::TokenStream& tokens) {
  Cursor in(tokens);
  syntax::Depth depth;
  CM_TRY_STATUS(cfg_predicate(in, depth));
  if (!in.at_end()) return in.error("expected the end of the cfg predicate");
  return ok_status();
}

Result<Args> parse_args(Cursor& input, syntax::Depth&) {
  token::TokenStream tokens = input.rest();
  while (!input.at_end()) input.skip_tree();
  // Tested before parse_forms, which would find no form in `?Send, Sync` and lead to the general
  // message.
  if (asks_not_send_and_sync(tokens)) return Error::user(kContradiction, Span::call_site());
  CM_TRY(Optional<Args> args, parse_forms(tokens, false));
  if (!args) return error();
  return *args;
}

Result<Args> parse_marker_args(const token::TokenStream& tokens, Span marker_first,
                               Span marker_last) {
  if (asks_not_send_and_sync(tokens)) return Error::user(kContradiction, marker_first, marker_last);
  CM_TRY(Optional<Args> args, parse_forms(tokens, true));
  // parse_forms accepts an empty stream for the item's sake, but a marker has to name a choice.
  if (!args || tokens.empty()) {
    return Error::user(
        "expected #[corvelmanta(?Send)], #[corvelmanta(Send)], #[corvelmanta(Sync)] or "
        "#[corvelmanta(?Send if PREDICATE)] on a method",
        marker_first, marker_last);
  }
  return *args;
}

}  // namespace cm::args
