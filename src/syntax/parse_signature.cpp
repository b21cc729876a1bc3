// Function signatures: qualifiers, name, generics, parameters (a receiver
// among them), return type and where clause (parse_item.cpp has the items
// they head).
#include <utility>

#include "src/syntax/parse.h"
#include "src/syntax/parse_internal.h"
#include "src/syntax/parse_item_internal.h"
#include "src/syntax/parse_type_internal.h"
#include "src/token/base.h"

namespace cm::syntax {
namespace item_internal {
namespace {

// The implied type of a shorthand receiver: `Self`, `&'a Self` or
// `&'a mut Self`, at the span of `self`.
Box<Type> implied_receiver_type(const Receiver& receiver) {
  Span span = receiver.self_token.span;
  Box<TypePath> self_type = make_box<TypePath>();
  self_type->path.segments.push_value(PathSegment{Ident{"Self", span}, PathArguments{}});
  if (!receiver.and_token) return self_type;
  Box<TypeReference> ref = make_box<TypeReference>();
  ref->and_token = Punct{'&', Spacing::Alone, span};
  if (receiver.lifetime) ref->lifetime = Lifetime::make(receiver.lifetime->ident.text, span);
  if (receiver.mut_token) ref->mut_token = Ident{"mut", span};
  ref->elem = std::move(self_type);
  return ref;
}

// Whether the parameter at the cursor (after its attributes) is a receiver:
// `self`, `mut self`, `&self`, `&'a self`, `&mut self`, `&'a mut self`, each
// optionally typed (`self: Box<Self>`). `self::A(x): T` is a pattern.
bool peek_receiver(const Cursor& in) {
  uint32_t n = 0;
  if (in.peek_punct('&')) {
    if (in.peek_punct('&', 1)) return false;
    n = 1;
    if (peek_any_lifetime(in, n)) n += any_lifetime_width(in, n);
    if (in.peek_keyword("mut", n)) ++n;
  } else if (in.peek_keyword("mut")) {
    n = 1;
  }
  return in.peek_keyword("self", n) && !peek_path_sep(in, n + 1);
}

// SelfParam: OuterAttribute* (ShorthandSelf | TypedSelf)
// ShorthandSelf: (`&` | `&` Lifetime)? `mut`? `self`
// TypedSelf: `mut`? `self` `:` Type
Result<Receiver> parse_receiver(Cursor& in, Depth& depth, List<Attribute> attrs) {
  Receiver receiver;
  receiver.attrs = std::move(attrs);
  if (in.peek_punct('&')) {
    receiver.and_token = in.bump_punct();
    if (peek_any_lifetime(in)) receiver.lifetime = bump_any_lifetime(in);
  }
  if (in.peek_keyword("mut")) receiver.mut_token = in.bump_ident();
  receiver.self_token = in.bump_ident();
  if (!receiver.and_token && in.peek_punct(':')) {
    receiver.colon = in.bump_punct();
    CM_TRY(receiver.ty, parse_type(in, depth));
    return receiver;
  }
  // rustc takes a `:` with no type after `&self` (`fn f(&self:)`).
  if (receiver.and_token && peek_single_colon(in) &&
      (in.peek_punct(',', 1) || in.peek_entry(1) == nullptr)) {
    receiver.stray_colon = in.bump_punct();
  }
  receiver.ty = implied_receiver_type(receiver);
  return receiver;
}

// A 2015-edition trait function's parameter written as a bare type
// (`fn f(u8);`): the type, when the tokens at the cursor are a type
// followed by `,` or the end; nothing otherwise, the cursor unmoved.
Optional<Box<Type>> parse_bare_type_param(Cursor& in, Depth& depth) {
  Cursor fork = in;
  Result<Box<Type>> ty = parse_type(fork, depth);
  if (!ty.ok() || !(fork.at_end() || fork.peek_punct(','))) return nullopt;
  in = fork;
  return std::move(*ty);
}

// FunctionParameters: SelfParam `,`? | (SelfParam `,`)? FunctionParam (`,` FunctionParam)* `,`?
// FunctionParam: OuterAttribute* (FunctionParamPattern | `...` | Type)
// FunctionParamPattern: PatternNoTopAlt `:` (Type | `...`)
// The content of the parentheses; a C-variadic `...` ends the list. A bare
// Type (a 2015-edition trait function's `fn f(u8);`) is taken only when
// `allow_bare_types` is set.
Status parse_fn_params(Cursor& in, Depth& depth, bool allow_bare_types, Signature* sig) {
  bool first = true;
  while (!in.at_end()) {
    CM_TRY(List<Attribute> attrs, parse_outer_attributes(in, depth));
    if (in.peek_op("...")) {
      Variadic variadic;
      variadic.attrs = std::move(attrs);
      variadic.dots = in.bump_op(3);
      if (in.peek_punct(',')) variadic.comma = in.bump_punct();
      sig->variadic = std::move(variadic);
      break;
    }
    FnArg arg;
    if (first && peek_receiver(in)) {
      CM_TRY(arg.receiver, parse_receiver(in, depth, std::move(attrs)));
    } else {
      // A pattern and `:`, or else, where allowed, a bare type.
      Cursor fork = in;
      Result<Box<Pat>> pat = parse_pat_no_top_alt(fork, depth);
      Optional<Box<Type>> bare_type;
      if (allow_bare_types && !(pat.ok() && fork.peek_punct(':'))) {
        bare_type = parse_bare_type_param(in, depth);
      }
      PatType typed;
      typed.attrs = std::move(attrs);
      if (bare_type) {
        typed.ty = std::move(*bare_type);
      } else {
        if (!pat.ok()) return std::move(pat).error();
        in = fork;
        CM_TRY(typed.colon, expect_single_colon(in));
        typed.pat = std::move(*pat);
        if (in.peek_op("...")) {
          Variadic variadic;
          variadic.attrs = std::move(typed.attrs);
          variadic.pat = std::move(typed.pat);
          variadic.colon = typed.colon;
          variadic.dots = in.bump_op(3);
          if (in.peek_punct(',')) variadic.comma = in.bump_punct();
          sig->variadic = std::move(variadic);
          break;
        }
        CM_TRY(typed.ty, parse_type(in, depth));
      }
      arg.typed = std::move(typed);
    }
    first = false;
    sig->inputs.push_value(std::move(arg));
    if (in.at_end()) break;
    CM_TRY(Punct comma, expect_punct(in, ','));
    sig->inputs.push_punct(comma);
  }
  if (!in.at_end()) return in.error_expected("`)`");
  return ok_status();
}

}  // namespace

// FunctionQualifiers `fn` IDENTIFIER GenericParams? `(` FunctionParameters? `)`
//     FunctionReturnType? WhereClause?
// FunctionQualifiers: `const`? `async`? ItemSafety? (`extern` Abi?)?
// Parameters written as bare types are taken when `in_trait` is set and the
// function is not `async`.
CM_ITEM_NOINLINE Result<Signature> parse_signature_in(Cursor& in, Depth& depth, bool in_trait) {
  Signature sig;
  if (in.peek_keyword("const")) sig.const_token = in.bump_ident();
  if (in.peek_keyword("async")) sig.async_token = in.bump_ident();
  if (in.peek_keyword("unsafe")) {
    sig.unsafe_token = in.bump_ident();
  } else if (in.peek_keyword("safe") &&
             (in.peek_keyword("fn", 1) || in.peek_keyword("extern", 1))) {
    sig.safe_token = in.bump_ident();
  }
  if (in.peek_keyword("extern")) {
    CM_TRY(sig.abi, parse_abi(in, depth));
  }
  if (sig.async_token && in.edition_before(Edition::E2018)) {
    return Error::user("`async fn` is not permitted in Rust 2015", sig.async_token->span);
  }
  CM_TRY(sig.fn_token, expect_keyword(in, "fn"));
  CM_TRY(sig.ident, expect_name(in));
  CM_TRY(sig.generics, parse_generics(in, depth));
  if (!in.peek_group(Delimiter::Parenthesis)) return in.error_expected("`(`");
  Cursor params = in;
  sig.paren = in.bump_group(&params);
  // Bare types belong to the 2015 edition, which has no `async fn`.
  bool bare_types = in_trait && !sig.async_token && !in.edition_at_least(Edition::E2018);
  CM_TRY_STATUS(parse_fn_params(params, depth, bare_types, &sig));
  CM_TRY(sig.output, parse_return_type(in, depth));
  CM_TRY(sig.generics.where_clause, parse_where_clause(in, depth));
  return sig;
}

}  // namespace item_internal

Result<Signature> parse_signature(Cursor& in, Depth& depth) {
  return item_internal::parse_signature_in(in, depth, false);
}

}  // namespace cm::syntax
