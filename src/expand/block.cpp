#include "src/expand/block.h"

#include "src/expand/lint.h"
#include "src/expand/sig.h"
#include "src/quote/quote.h"
#include "src/receiver/receiver.h"
#include "src/syntax/parse.h"
#include "src/syntax/print.h"
#include "src/token/base.h"

namespace cm::expand {

using syntax::Block;
using syntax::Box;
using syntax::cast;
using syntax::dyn_cast;
using syntax::Stmt;
using token::Span;
using token::TokenKind;
using token::TokenSink;
using token::TokenStream;

namespace {

// The attribute's path is the one identifier `word`.
bool is_named(const syntax::Attribute& attr, Str word) {
  const syntax::Path& path = attr.path;
  return !path.leading_colon && path.segments.size() == 1 &&
         path.segments[0].arguments.is_none() && path.segments[0].ident.is(word);
}

bool is_lint_level(const syntax::Attribute& attr) {
  return is_named(attr, "allow") || is_named(attr, "warn") || is_named(attr, "deny") ||
         is_named(attr, "forbid") || is_named(attr, "expect");
}

bool is_lint_level_name(Str name) {
  return name == "allow" || name == "warn" || name == "deny" || name == "forbid" ||
         name == "expect";
}

// `cfg_attr(PREDICATE, ATTR, ...)` whose attributes all set lint levels
// (`allow(..)`, ...).
bool is_cfg_attr_of_lint_levels(const syntax::Attribute& attr) {
  if (!is_named(attr, "cfg_attr") || attr.args.kind != syntax::AttrArgs::Kind::Delimited) {
    return false;
  }
  const TokenStream& tokens = attr.args.tokens;
  const token::TokenBuffer& buffer = tokens.buffer();
  // After each top-level comma: a lint level's name and its parentheses.
  bool after_comma = false;
  size_t attrs = 0;
  for (token::TokenTreeRef tree : tokens) {
    if (tree.is_punct() && tree.entry().ch == ',') {
      after_comma = true;
      continue;
    }
    if (!after_comma) continue;
    if (!tree.is_ident() || tree.entry().flags != 0 || !is_lint_level_name(buffer.text_of(tree.entry()))) {
      return false;
    }
    ++attrs;
    after_comma = false;
  }
  return attrs > 0;
}

// The attributes of a parameter that apply to the binding the future makes
// of it: `cfg` (the binding exists where the parameter does) and the lint
// levels (`allow(unused_variables)` and its like speak of the binding the
// body sees).
TokenStream binding_attributes(const syntax::List<syntax::Attribute>& attrs) {
  TokenSink out;
  for (const syntax::Attribute& attr : attrs) {
    if (is_named(attr, "cfg") || is_lint_level(attr) || is_cfg_attr_of_lint_levels(attr)) {
      syntax::print(attr, out);
    }
  }
  return out.finish();
}

// The statement that moves parameter `index` into the future, or nothing
// for a parameter of reference type, which the `async move` block captures
// as it is. Sets `has_receiver` for the receiver.
void parameter_statement(syntax::FnArg& arg, size_t index, const token::Host& host,
                         bool self_mixed_site, bool& has_receiver, TokenSink& out) {
  Span call_site = Span::call_site();
  if (arg.receiver) {
    const syntax::Receiver& r = *arg.receiver;
    quote::quote_into(
        out, call_site, "let $0 $1 = $2;",
        {r.mut_token, receiver::renamed_self(r.self_token, self_mixed_site), r.self_token});
    has_receiver = true;
    return;
  }
  syntax::PatType& typed = *arg.typed;
  if (typed.ty->kind == syntax::TypeKind::Reference) return;
  // An `expect(..)` of a parameter speaks of the binding in the future,
  // where the compiler's lints fire or not as on the parameter; Clippy's
  // skip the generated binding, so theirs become allowances. On the
  // parameter itself, always used (moved into the future), every one does.
  expectations_as_allowances(typed.attrs, Expectations::OfToolLints);
  TokenStream attrs = binding_attributes(typed.attrs);
  expectations_as_allowances(typed.attrs);
  if (const auto* ident = dyn_cast<syntax::PatIdent>(typed.pat.get())) {
    if (ident->ref_token && ident->mut_token) {
      // `ref mut x` borrows a place of its own: the parameter loses its
      // `mut` in the signature, so a mutable binding comes first.
      quote::quote_into(out, call_site, "$0 let mut $1 = $1; $0 let ref mut $1 = $1;",
                        {attrs, ident->ident});
      return;
    }
    quote::quote_into(out, call_site, "$0 let $1 $2 $3 = $3;",
                      {attrs, ident->ref_token, ident->mut_token, ident->ident});
    return;
  }
  syntax::Ident name = positional_arg(index, *typed.pat, host);
  if (typed.pat->kind == syntax::PatKind::Wild) {
    quote::quote_into(out, call_site, "$0 let $1 = $1;", {attrs, name});
    return;
  }
  quote::quote_into(out, call_site, "$0 let $1 = { let $2 = $2; $2 };", {attrs, *typed.pat, name});
}

// One statement per parameter, in order, built before anything changes.
TokenStream parameter_statements(syntax::Signature& sig, const token::Host& host,
                                 bool self_mixed_site, bool& has_receiver) {
  TokenSink out;
  for (size_t i = 0; i < sig.inputs.size(); ++i) {
    parameter_statement(sig.inputs[i], i, host, self_mixed_site, has_receiver, out);
  }
  return out.finish();
}

// Where the user's statements go in the new body.
enum class Shape {
  NoReturn,         // let () = { STMTS };
  Return,           // let __ret: RET = { STMTS }; with the `None::<RET>` guard first
  ImplTraitReturn,  // DECLS { STMTS }, for a return type naming an `impl Trait`
  Bare,             // STMTS, for a function without parameters
};

// Finds an `impl Trait` anywhere in a type.
class HasImplTrait final : public syntax::VisitorMut {
 public:
  bool found = false;
  void visit_type_impl_trait(syntax::TypeImplTrait&) override { found = true; }
};

// Whether the body may not spell the return type: it names an `impl Trait`
// (`-> impl Display`, which only a signature may hold, in the future's
// `Output`) or, in an impl, an associated type defined as one.
bool return_type_is_opaque(Context context, syntax::Type& ty) {
  HasImplTrait visitor;
  visitor.visit_type(ty);
  return visitor.found || contains_associated_type_impl_trait(context, ty);
}

// `Box::pin(async move { .. })` around the parameter statements, with an
// empty block where the user's statements go: they are moved into the
// parsed template rather than printed and parsed again.
TokenStream body_template(Context context, const syntax::Signature& sig, const TokenStream& decls,
                          Span body_span, Shape& shape) {
  if (sig.output.is_default()) {
    shape = Shape::NoReturn;
    return quote::quote(body_span, "Box::pin(async move { $0 let () = {}; })", {decls});
  }
  if (return_type_is_opaque(context, *sig.output.ty)) {
    if (sig.inputs.empty()) {
      shape = Shape::Bare;
      return quote::quote(body_span, "Box::pin(async move {})");
    }
    shape = Shape::ImplTraitReturn;
    TokenStream braces = quote::quote(Span::call_site(), "{}");
    return quote::quote(body_span, "Box::pin(async move { $0 $1 })", {decls, braces});
  }
  shape = Shape::Return;
  TokenStream ret = syntax::to_tokens(*sig.output.ty);
  return quote::quote(body_span,
                      "Box::pin(async move { if let ::core::option::Option::Some(__ret) = "
                      "::core::option::Option::None::<$0> { return __ret; } $1 let __ret: $0 = {}; "
                      "#[allow(unreachable_code)] __ret })",
                      {ret, decls});
}

Block* async_block_of(syntax::List<Box<Stmt>>& stmts) {
  auto* stmt = dyn_cast<syntax::StmtExpr>(stmts.empty() ? nullptr : stmts[0].get());
  auto* call = stmt != nullptr ? dyn_cast<syntax::ExprCall>(stmt->expr.get()) : nullptr;
  if (call == nullptr || call->args.size() != 1) return nullptr;
  auto* async_block = dyn_cast<syntax::ExprAsync>(call->args[0].get());
  return async_block != nullptr ? &async_block->block : nullptr;
}

// The block a `let` statement is initialized with.
Block* init_block(Stmt* stmt) {
  auto* local = dyn_cast<syntax::Local>(stmt);
  auto* init = local != nullptr ? dyn_cast<syntax::ExprBlock>(local->init.get()) : nullptr;
  return init != nullptr ? &init->block : nullptr;
}

// The empty block of the parsed template that takes the user's statements.
Block* statements_block(syntax::List<Box<Stmt>>& stmts, Shape shape) {
  Block* async_block = async_block_of(stmts);
  if (async_block == nullptr) return nullptr;
  syntax::List<Box<Stmt>>& inner = async_block->stmts;
  switch (shape) {
    case Shape::NoReturn:
      return inner.empty() ? nullptr : init_block(inner.back().get());
    case Shape::Return:
      return inner.size() < 2 ? nullptr : init_block(inner[inner.size() - 2].get());
    case Shape::ImplTraitReturn: {
      auto* last = inner.empty() ? nullptr : dyn_cast<syntax::StmtExpr>(inner.back().get());
      auto* block = last != nullptr ? dyn_cast<syntax::ExprBlock>(last->expr.get()) : nullptr;
      return block != nullptr ? &block->block : nullptr;
    }
    case Shape::Bare:
      return async_block;
  }
  return nullptr;
}

}  // namespace

Status transform_block(Context context, syntax::Signature& sig, Block& body,
                       const token::Host& host) {
  bool has_receiver = false;
  // The receiver's `__self` is hygienic only where the body could meet it
  // (see receiver.h): its spans then stay the user's.
  bool self_mixed_site =
      sig.receiver() != nullptr && receiver::holds_double_underscore_self(syntax::to_tokens(body));
  TokenStream decls = parameter_statements(sig, host, self_mixed_site, has_receiver);
  if (has_receiver) {
    receiver::ReplaceSelf replace(self_mixed_site);
    replace.visit_block(body);
  }
  Shape shape;
  TokenStream tokens = body_template(context, sig, decls, body.brace.span, shape);
  CM_TRY(syntax::List<Box<Stmt>> stmts, quote::parse_generated(tokens, &syntax::parse_stmts));
  Block* target = statements_block(stmts, shape);
  if (target == nullptr) return Error::internal("the rewritten body has an unexpected shape");
  target->stmts = std::move(body.stmts);
  body.stmts = std::move(stmts);
  return ok_status();
}

}  // namespace cm::expand
