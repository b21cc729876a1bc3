/*
 * Tells what the trait or impl around a function contributes to it: which of its lifetime
 * parameters are used, and whether a type mentions one of a given set of associated types. A
 * Context only points at the item's parts and the NameSet, so both must outlive it. The type check
 * walks the type with a visitor that looks names up in the set.
 */
#include "src/expand/context.h"

namespace cm::expand {

size_t NameSet::lower_bound(Str name) const {
  // Names before `low` are less than `name`, and those from `high` on are not. The result can
  // equal the size, so callers test it before indexing.
  size_t low = 0;
  size_t high = names_.size();
  while (low < high) {
    size_t mid = low + (high - low) / 2;
    if (names_[mid] < name) {
      low = mid + 1;
    } else {
      high = mid;
    }
  }
  return low;
}

void NameSet::insert(Str name) {
  size_t at = lower_bound(name);
  if (at == names_.size() || names_[at] != name) names_.insert(names_.begin() + at, name);
}

bool NameSet::contains(Str name) const {
  size_t at = lower_bound(name);
  return at < names_.size() && names_[at] == name;
}

Context Context::make_trait(const syntax::ItemTrait& item) {
  Context c;
  c.kind = Kind::Trait;
  c.generics = &item.generics;
  c.supertraits = &item.supertraits;
  return c;
}

Context Context::make_impl(const syntax::ItemImpl& item, const NameSet& names) {
  Context c;
  c.kind = Kind::Impl;
  c.impl_generics = &item.generics;
  c.associated_type_impl_traits = &names;
  return c;
}

Vec<const LifetimeParam*> Context::lifetimes(const Vec<Lifetime>& used) const {
  Vec<const LifetimeParam*> out;
  for (const syntax::Box<syntax::GenericParam>& param : outer_generics().params) {
    const LifetimeParam* lp = syntax::dyn_cast<LifetimeParam>(param.get());
    if (lp == nullptr) continue;
    for (const Lifetime& u : used) {
      if (lp->lifetime.same_name(u)) {
        out.push_back(lp);
        // One match is enough; going on would add the parameter again when `used` repeats a name.
        break;
      }
    }
  }
  return out;
}

syntax::WhereClause& where_clause_or_default(syntax::Optional<syntax::WhereClause>& clause) {
  if (!clause) {
    clause.emplace();
    clause->where_token = token::Ident{"where", token::Span::call_site(), false};
  }
  return *clause;
}

bool contains_associated_type_impl_trait(Context context, syntax::Type& ty) {
  // Must come first, since make_trait leaves the name set null.
  if (context.kind == Context::Kind::Trait) return false;
  AssociatedTypeImplTraits visitor(*context.associated_type_impl_traits);
  visitor.visit_type(ty);
  return visitor.contains;
}

void AssociatedTypeImplTraits::visit_type_path(syntax::TypePath& node) {
  const auto& segments = node.path.segments;
  if (!node.qself && segments.size() == 2 && segments[0].ident.is("Self") &&
      set->contains(segments[1].ident.text)) {
    contains = true;
  }
  // Walks on into generic arguments, which is how `Option<Self::Fut>` is found.
  syntax::walk_type_path(*this, node);
}

}  // namespace cm::expand
