#include "src/expand/block.h"

#include <vector>

#include "src/expand/sig.h"
#include "src/quote/quote.h"
#include "src/receiver/receiver.h"
#include "src/syntax/parse.h"
#include "src/syntax/print.h"

namespace cm::expand {

using syntax::Block;
using syntax::Box;
using syntax::cast;
using syntax::dyn_cast;
using syntax::Stmt;
using token::Span;
using token::TokenSink;
using token::TokenStream;

namespace {

bool is_cfg(const syntax::Attribute& attr) {
  const syntax::Path& path = attr.path;
  return !path.leading_colon && path.segments.size() == 1 &&
         path.segments[0].arguments.is_none() && path.segments[0].ident.is("cfg");
}

TokenStream cfg_attributes(const syntax::List<syntax::Attribute>& attrs) {
  TokenSink out;
  for (const syntax::Attribute& attr : attrs) {
    if (is_cfg(attr)) syntax::print(attr, out);
  }
  return out.finish();
}

// The statement that moves parameter `index` into the future (possibly
// nothing). Sets `has_receiver` for the receiver.
void parameter_statement(syntax::FnArg& arg, size_t index, const token::Host& host,
                         bool& has_receiver, TokenSink& out) {
  Span call_site = Span::call_site();
  if (arg.receiver) {
    const syntax::Receiver& r = *arg.receiver;
    syntax::Ident renamed{"__self", r.self_token.span, false};
    quote::quote_into(out, call_site, "let $0 $1 = $2;", {r.mut_token, renamed, r.self_token});
    has_receiver = true;
    return;
  }
  syntax::PatType& typed = *arg.typed;
  // A reference is captured by the `async move` block as it is.
  if (typed.ty->kind == syntax::TypeKind::Reference) return;
  TokenStream cfgs = cfg_attributes(typed.attrs);
  if (const auto* ident = dyn_cast<syntax::PatIdent>(typed.pat.get())) {
    quote::quote_into(out, call_site, "$0 let $1 $2 = $2;", {cfgs, ident->mut_token, ident->ident});
    return;
  }
  syntax::Ident name = positional_arg(index, *typed.pat, host);
  if (typed.pat->kind == syntax::PatKind::Wild) {
    quote::quote_into(out, call_site, "$0 let $1 = $1;", {cfgs, name});
    return;
  }
  quote::quote_into(out, call_site, "$0 let $1 = { let $2 = $2; $2 };", {cfgs, *typed.pat, name});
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

}  // namespace

Status transform_block(Context context, syntax::Signature& sig, Block& body,
                       const token::Host& host) {
  // 1. One statement per parameter, built before anything changes.
  bool has_receiver = false;
  TokenSink decl_tokens;
  for (size_t i = 0; i < sig.inputs.size(); ++i) {
    parameter_statement(sig.inputs[i], i, host, has_receiver, decl_tokens);
  }
  TokenStream decls = decl_tokens.finish();

  // 2. `self` becomes `__self`.
  if (has_receiver) {
    receiver::ReplaceSelf replace;
    replace.visit_block(body);
  }

  // 3-5. The template around the user's statements. The statements are not
  // printed and parsed again: the template is parsed with an empty block in
  // their place, and they are moved into it.
  Span body_span = body.brace.span;
  enum class Shape { NoReturn, Return, ImplTraitReturn, Bare } shape;
  TokenStream tokens;
  if (sig.output.is_default()) {
    shape = Shape::NoReturn;
    tokens = quote::quote(body_span, "Box::pin(async move { $0 let () = {}; })", {decls});
  } else if (contains_associated_type_impl_trait(context, *sig.output.ty)) {
    if (sig.inputs.empty()) {
      shape = Shape::Bare;
      tokens = quote::quote(body_span, "Box::pin(async move {})");
    } else {
      shape = Shape::ImplTraitReturn;
      TokenStream braces = quote::quote(Span::call_site(), "{}");
      tokens = quote::quote(body_span, "Box::pin(async move { $0 $1 })", {decls, braces});
    }
  } else {
    shape = Shape::Return;
    TokenStream ret = syntax::to_tokens(*sig.output.ty);
    tokens = quote::quote(
        body_span,
        "Box::pin(async move { if let ::core::option::Option::Some(__ret) = "
        "::core::option::Option::None::<$0> { return __ret; } $1 let __ret: $0 = {}; "
        "#[allow(unreachable_code)] __ret })",
        {ret, decls});
  }

  // 6. The new statement list.
  CM_TRY(syntax::List<Box<Stmt>> stmts, quote::parse_generated(tokens, &syntax::parse_stmts));
  Block* async_block = async_block_of(stmts);
  Block* target = nullptr;
  if (async_block != nullptr) {
    syntax::List<Box<Stmt>>& inner = async_block->stmts;
    switch (shape) {
      case Shape::NoReturn:
        target = inner.empty() ? nullptr : init_block(inner.back().get());
        break;
      case Shape::Return:
        target = inner.size() < 2 ? nullptr : init_block(inner[inner.size() - 2].get());
        break;
      case Shape::ImplTraitReturn: {
        auto* last = inner.empty() ? nullptr : dyn_cast<syntax::StmtExpr>(inner.back().get());
        auto* block = last != nullptr ? dyn_cast<syntax::ExprBlock>(last->expr.get()) : nullptr;
        target = block != nullptr ? &block->block : nullptr;
        break;
      }
      case Shape::Bare:
        target = async_block;
        break;
    }
  }
  if (target == nullptr) return Error::internal("the rewritten body has an unexpected shape");
  target->stmts = std::move(body.stmts);
  body.stmts = std::move(stmts);
  return ok_status();
}

}  // namespace cm::expand
