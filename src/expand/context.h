// What surrounds the function being rewritten: the trait's generics and
// supertraits, or the impl block's generics and the names of its associated
// types defined as `impl Trait`. A Context borrows from the item and is
// passed by value.
#ifndef CORVELMANTA_EXPAND_CONTEXT_H_
#define CORVELMANTA_EXPAND_CONTEXT_H_

#include "src/syntax/ast.h"
#include "src/syntax/visit.h"
#include "src/token/base.h"

namespace cm::expand {

using syntax::Generics;
using syntax::Lifetime;
using syntax::LifetimeParam;

// Names of associated types, sorted, compared by text. The names are
// borrowed from the item's identifiers.
class NameSet {
 public:
  void insert(Str name);
  bool contains(Str name) const;
  bool empty() const { return names_.empty(); }

 private:
  // The index of the first name not less than `name`.
  size_t lower_bound(Str name) const;

  Vec<Str> names_;
};

struct Context {
  enum class Kind : uint8_t { Trait, Impl };
  Kind kind = Kind::Trait;
  // Context::Trait: never null.
  const Generics* generics = nullptr;
  const syntax::Punctuated<syntax::Box<syntax::TypeParamBound>>* supertraits = nullptr;
  // Context::Impl: never null.
  const Generics* impl_generics = nullptr;
  const NameSet* associated_type_impl_traits = nullptr;

  static Context make_trait(const syntax::ItemTrait& item);
  static Context make_impl(const syntax::ItemImpl& item, const NameSet& names);

  // The trait's generics, or the impl's.
  const Generics& outer_generics() const { return kind == Kind::Trait ? *generics : *impl_generics; }

  // The lifetime parameters of the trait's or impl's generics, in
  // declaration order, whose lifetime has the name of one in `used`.
  Vec<const LifetimeParam*> lifetimes(const Vec<Lifetime>& used) const;
};

// The where clause of `clause`, first made (a `where` at the call site and
// no predicates) when there is none.
syntax::WhereClause& where_clause_or_default(syntax::Optional<syntax::WhereClause>& clause);

// In an impl's context: whether the type names `Self::X` for an associated
// type X defined as `impl Trait`. Always false in a trait's context.
bool contains_associated_type_impl_trait(Context context, syntax::Type& ty);

class AssociatedTypeImplTraits final : public syntax::VisitorMut {
 public:
  explicit AssociatedTypeImplTraits(const NameSet& names) : set(&names) {}

  const NameSet* set;
  bool contains = false;

  void visit_type_path(syntax::TypePath& node) override;
};

}  // namespace cm::expand

#endif  // CORVELMANTA_EXPAND_CONTEXT_H_
