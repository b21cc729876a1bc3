#include "src/syntax/print.h"

namespace cm::syntax {

void print(const Op&, TokenSink&) {}
void print(const Lifetime&, TokenSink&) {}
void print(const Attribute&, TokenSink&) {}
void print_attributes(const std::vector<Attribute>&, TokenSink&) {}
void print(const Visibility&, TokenSink&) {}
void print(const Path&, TokenSink&) {}
void print(const Macro&, TokenSink&) {}
void print(const Type&, TokenSink&) {}
void print(const TypeParamBound&, TokenSink&) {}
void print(const Punctuated<Box<TypeParamBound>>&, TokenSink&) {}
void print(const GenericArgument&, TokenSink&) {}
void print(const ReturnType&, TokenSink&) {}
void print(const GenericParam&, TokenSink&) {}
void print_generic_params(const Generics&, TokenSink&) {}
void print_where_clause(const std::optional<WhereClause>&, TokenSink&) {}
void print(const WherePredicate&, TokenSink&) {}
void print(const Expr&, TokenSink&) {}
void print(const Block&, TokenSink&) {}
void print(const Stmt&, TokenSink&) {}
void print(const Pat&, TokenSink&) {}
void print(const Item&, TokenSink&) {}
void print(const Signature&, TokenSink&) {}
void print(const FnArg&, TokenSink&) {}
void print(const File&, TokenSink&) {}

}  // namespace cm::syntax
