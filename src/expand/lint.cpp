/*
 * Builds the `allow` attributes for Clippy lints and turns `expect` attributes into `allow` in
 * place. The rewrite works on two levels: a bare `expect` is changed through its parsed path,
 * while one inside `cfg_attr` is still raw tokens and is found by scanning them. Both levels ask
 * the same question about the lint list to decide whether an expectation is taken.
 */
#include "src/expand/lint.h"

#include <initializer_list>

#include "src/token/base.h"

namespace cm::expand {
namespace {

using token::Delimiter;
using token::Span;
using token::Spacing;

// `#[allow(clippy::a, clippy::b, ...)]`, every token at the call site: the
// attribute node the parser makes of those tokens, built directly.
syntax::Attribute allow_clippy(std::initializer_list<const char*> lints) {
  Span span = Span::call_site();
  token::TokenSink list;
  bool first = true;
  for (const char* lint : lints) {
    // The comma goes before every lint but the first, so the list has no trailing comma.
    if (!first) list.push_punct(',', Spacing::Alone, span);
    first = false;
    list.push_ident("clippy", span);
    list.push_op("::", span);
    list.push_ident(lint, span);
  }
  syntax::Attribute attr;
  attr.pound = syntax::Punct{'#', Spacing::Alone, span};
  attr.bracket = syntax::Delim::make(Delimiter::Bracket, span);
  syntax::PathSegment segment;
  segment.ident = syntax::Ident{"allow", span, false};
  attr.path.segments.push_value(std::move(segment));
  attr.args.kind = syntax::AttrArgs::Kind::Delimited;
  attr.args.delim = syntax::Delim::make(Delimiter::Parenthesis, span);
  // Only the tokens between the parentheses go here; the parentheses themselves are `delim`.
  attr.args.tokens = list.finish();
  return attr;
}

// An identifier with nonzero flags does not match, even when its text equals `word`.
bool is_word(const token::TokenTreeRef& tree, Str word) {
  return tree.is_ident() && tree.entry().flags == 0 && tree.text() == word;
}

// The lint list of an `expect(..)` names a tool's lint (`clippy::x`): a
// top-level identifier followed by `::`.
bool names_tool_lint(const token::TokenStream& lints) {
  // For `clippy::x`, the identifier sets `after_ident`, the first colon, joint to the next, sets
  // `after_colon`, and the second colon returns true. A group counts as one tree, so nothing
  // inside it is looked at.
  bool after_ident = false;
  bool after_colon = false;
  for (token::TokenTreeRef tree : lints) {
    bool colon = tree.is_punct() && tree.entry().ch == ':';
    if (colon && after_colon) return true;
    after_colon = colon && after_ident && tree.entry().flags != 0;
    after_ident = tree.is_ident();
  }
  return false;
}

bool wanted(Expectations which, const token::TokenStream& lints) {
  return which == Expectations::All || names_tool_lint(lints);
}

// The arguments of a `cfg_attr` with each `expect` among its attributes
// that `which` takes written `allow`, into `out`; the `cfg_attr`s among them
// are rewritten the same way. Returns whether it wrote one.
bool allow_in_cfg_attr(const token::TokenStream& args, Expectations which, token::TokenSink& out) {
  // Collected first because the loop must look one tree ahead, to tell `expect(..)` from a lone
  // `expect`.
  Vec<token::TokenTreeRef> trees;
  for (token::TokenTreeRef tree : args) trees.push_back(tree);
  bool changed = false;
  // After a top-level comma: the next token begins an attribute.
  bool attribute_start = false;
  for (size_t i = 0; i < trees.size(); ++i) {
    const token::TokenTreeRef& tree = trees[i];
    const token::TokenTreeRef* next = i + 1 < trees.size() ? &trees[i + 1] : nullptr;
    bool next_is_list =
        next != nullptr && next->is_group() && next->delimiter() == Delimiter::Parenthesis;
    // Only the word is replaced. Its list is copied by the last branch on the next turn, so `i` is
    // not advanced here. In `test, expect(clippy::x)` the comma makes `expect` a candidate; the
    // leading condition never is one, since `attribute_start` begins false.
    if (attribute_start && next_is_list && is_word(tree, "expect") &&
        wanted(which, next->stream())) {
      out.push_ident("allow", tree.span());
      changed = true;
    } else if (attribute_start && next_is_list && is_word(tree, "cfg_attr")) {
      out.append_tree(tree);
      out.open(Delimiter::Parenthesis, next->span());
      // The recursive call stands before `||` so that it runs even when `changed` is already true;
      // it also writes the inner tokens. The group is then complete in `out`, and the extra `++i`
      // keeps it from being copied twice.
      changed = allow_in_cfg_attr(next->stream(), which, out) || changed;
      out.close(next->close_span());
      ++i;
    } else {
      out.append_tree(tree);
    }
    attribute_start = tree.is_punct() && tree.entry().ch == ',';
  }
  return changed;
}

// Rejects `::expect`, `a::expect` and a segment with generic arguments.
bool is_single_word(const syntax::Path& path, Str word) {
  return !path.leading_colon && path.segments.size() == 1 && path.segments[0].arguments.is_none() &&
         path.segments[0].ident.is(word);
}

}  // namespace

void expectations_as_allowances(syntax::List<syntax::Attribute>& attrs, Expectations which) {
  for (syntax::Attribute& attr : attrs) {
    if (attr.args.kind != syntax::AttrArgs::Kind::Delimited) continue;
    if (is_single_word(attr.path, "expect")) {
      // Only the name's text changes; its span and the lint list stay as written.
      if (wanted(which, attr.args.tokens)) attr.path.segments[0].ident.text = "allow";
      continue;
    }
    if (!is_single_word(attr.path, "cfg_attr")) continue;
    token::TokenSink out;
    // When nothing was rewritten, the copy in `out` is dropped and the attribute keeps its own
    // tokens.
    if (allow_in_cfg_attr(attr.args.tokens, which, out)) attr.args.tokens = out.finish();
  }
}

Result<syntax::Attribute> lint_suppress_with_body() {
  return allow_clippy({"async_yields_async", "diverging_sub_expression", "let_unit_value",
                       "no_effect_underscore_binding", "shadow_same", "type_complexity",
                       "type_repetition_in_bounds", "used_underscore_binding"});
}

// Without a body only the signature is left to lint, so the list keeps just the two lints about
// types and bounds.
Result<syntax::Attribute> lint_suppress_without_body() {
  return allow_clippy({"type_complexity", "type_repetition_in_bounds"});
}

}  // namespace cm::expand
