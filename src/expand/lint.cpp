#include "src/expand/lint.h"

#include <initializer_list>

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
  attr.args.tokens = list.finish();
  return attr;
}

bool is_word(const token::TokenTreeRef& tree, Str word) {
  return tree.is_ident() && tree.entry().flags == 0 && tree.text() == word;
}

// The arguments of a `cfg_attr` with each `expect` among its attributes
// written `allow`, into `out`; the `cfg_attr`s among them are rewritten the
// same way. Returns whether it wrote one.
bool allow_in_cfg_attr(const token::TokenStream& args, token::TokenSink& out) {
  bool changed = false;
  // After a top-level comma: the next token begins an attribute.
  bool attribute_start = false;
  bool after_cfg_attr = false;
  for (token::TokenTreeRef tree : args) {
    bool nested_args =
        after_cfg_attr && tree.is_group() && tree.delimiter() == Delimiter::Parenthesis;
    after_cfg_attr = attribute_start && is_word(tree, "cfg_attr");
    if (attribute_start && is_word(tree, "expect")) {
      out.push_ident("allow", tree.span());
      changed = true;
    } else if (nested_args) {
      out.open(Delimiter::Parenthesis, tree.span());
      changed = allow_in_cfg_attr(tree.stream(), out) || changed;
      out.close(tree.close_span());
    } else {
      out.append_tree(tree);
    }
    attribute_start = tree.is_punct() && tree.entry().ch == ',';
  }
  return changed;
}

bool is_single_word(const syntax::Path& path, Str word) {
  return !path.leading_colon && path.segments.size() == 1 && path.segments[0].arguments.is_none() &&
         path.segments[0].ident.is(word);
}

}  // namespace

void expectations_as_allowances(syntax::List<syntax::Attribute>& attrs) {
  for (syntax::Attribute& attr : attrs) {
    if (is_single_word(attr.path, "expect")) {
      attr.path.segments[0].ident.text = "allow";
      continue;
    }
    if (!is_single_word(attr.path, "cfg_attr") ||
        attr.args.kind != syntax::AttrArgs::Kind::Delimited) {
      continue;
    }
    token::TokenSink out;
    if (allow_in_cfg_attr(attr.args.tokens, out)) attr.args.tokens = out.finish();
  }
}

Result<syntax::Attribute> lint_suppress_with_body() {
  return allow_clippy({"async_yields_async", "diverging_sub_expression", "let_unit_value",
                       "no_effect_underscore_binding", "shadow_same", "type_complexity",
                       "type_repetition_in_bounds", "used_underscore_binding"});
}

Result<syntax::Attribute> lint_suppress_without_body() {
  return allow_clippy({"type_complexity", "type_repetition_in_bounds"});
}

}  // namespace cm::expand
