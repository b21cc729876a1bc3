// The printer: syntax nodes back to tokens. Each function mirrors its
// node's parser and writes the node's own tokens, with their spans and
// spacing, in source order. Two rules of output form live only here: a
// generic parameter list writes its lifetime parameters first, and a where
// clause without predicates writes nothing.
#ifndef CORVELMANTA_SYNTAX_PRINT_H_
#define CORVELMANTA_SYNTAX_PRINT_H_

#include "src/syntax/ast.h"
#include "src/token/base.h"
#include "src/token/token.h"

namespace cm::syntax {

using token::TokenSink;

inline void print(const Ident& ident, TokenSink& out) { out.push(ident); }
inline void print(const Punct& punct, TokenSink& out) { out.push(punct); }
inline void print(const Literal& lit, TokenSink& out) { out.push(lit); }
void print(const Op& op, TokenSink& out);
void print(const Lifetime& lifetime, TokenSink& out);

void print(const Attribute& attr, TokenSink& out);
void print_attributes(const List<Attribute>& attrs, TokenSink& out);
void print(const Visibility& vis, TokenSink& out);
void print(const Path& path, TokenSink& out);
void print(const Macro& mac, TokenSink& out);

void print(const Type& ty, TokenSink& out);
void print(const TypeParamBound& bound, TokenSink& out);
void print(const Punctuated<Box<TypeParamBound>>& bounds, TokenSink& out);
void print(const GenericArgument& arg, TokenSink& out);
void print(const ReturnType& ret, TokenSink& out);
void print(const GenericParam& param, TokenSink& out);
// `<...>` with the lifetime parameters first; nothing when there is no `<`.
void print_generic_params(const Generics& generics, TokenSink& out);
// Nothing when the clause is absent or has no predicates.
void print_where_clause(const Optional<WhereClause>& clause, TokenSink& out);
void print(const WherePredicate& pred, TokenSink& out);

void print(const Expr& expr, TokenSink& out);
void print(const Block& block, TokenSink& out);
void print(const Stmt& stmt, TokenSink& out);
void print(const Pat& pat, TokenSink& out);

void print(const Item& item, TokenSink& out);
void print(const Signature& sig, TokenSink& out);
void print(const FnArg& arg, TokenSink& out);
void print(const File& file, TokenSink& out);

template <class T>
TokenStream to_tokens(const T& node) {
  TokenSink sink;
  print(node, sink);
  return sink.finish();
}

}  // namespace cm::syntax

#endif  // CORVELMANTA_SYNTAX_PRINT_H_
