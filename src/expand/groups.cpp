#include "src/expand/groups.h"

#include "src/syntax/visit.h"

namespace cm::expand {
namespace {

using syntax::ExprKind;

bool needs_grouping(const syntax::Expr& expr) {
  switch (expr.kind) {
    case ExprKind::Assign:
    case ExprKind::Binary:
    case ExprKind::Break:
    case ExprKind::Cast:
    case ExprKind::Closure:
    case ExprKind::Range:
    case ExprKind::RawAddr:
    case ExprKind::Reference:
    case ExprKind::Return:
    case ExprKind::Unary:
    case ExprKind::Yield:
      return true;
    default:
      // Primary and postfix expressions, block-like ones, and `let`, which
      // parentheses would turn into an error.
      return false;
  }
}

// A type of several bounds (`dyn A + B`, `impl A + B`) is ambiguous only
// where the grammar wants a type without bounds: behind `&` and `*`, after
// the `->` of a bare function or of `Fn(..)`, after `as`. Everywhere else
// (a parameter's type, a generic argument, a tuple's element) the group's
// tokens read the same without it, and parentheses there would only draw
// the compiler's `unused_parens`.
bool has_several_bounds(const syntax::Type& ty) {
  if (const auto* object = syntax::dyn_cast<syntax::TypeTraitObject>(&ty)) {
    return object->bounds.size() > 1;
  }
  if (const auto* impl_trait = syntax::dyn_cast<syntax::TypeImplTrait>(&ty)) {
    return impl_trait->bounds.size() > 1;
  }
  return false;
}

// Parenthesizes `ty` when it is an invisible group of a type with several
// bounds, standing where a type without bounds is wanted.
void parenthesize_bounded(syntax::Type* ty) {
  auto* group = syntax::dyn_cast<syntax::TypeGroup>(ty);
  if (group != nullptr && has_several_bounds(*group->elem)) {
    group->group.delimiter = token::Delimiter::Parenthesis;
  }
}

bool needs_grouping(const syntax::Pat& pat) {
  return pat.kind == syntax::PatKind::Or || pat.kind == syntax::PatKind::Range;
}

class ParenthesizeInvisibleGroups final : public syntax::VisitorMut {
 public:
  void visit_expr_group(syntax::ExprGroup& node) override {
    if (needs_grouping(*node.expr)) node.group.delimiter = token::Delimiter::Parenthesis;
    syntax::walk_expr_group(*this, node);
  }
  void visit_type_reference(syntax::TypeReference& node) override {
    parenthesize_bounded(node.elem.get());
    syntax::walk_type_reference(*this, node);
  }
  void visit_type_ptr(syntax::TypePtr& node) override {
    parenthesize_bounded(node.elem.get());
    syntax::walk_type_ptr(*this, node);
  }
  void visit_type_bare_fn(syntax::TypeBareFn& node) override {
    parenthesize_bounded(node.output.ty.get());
    syntax::walk_type_bare_fn(*this, node);
  }
  void visit_parenthesized_generic_arguments(syntax::ParenthesizedGenericArguments& node) override {
    parenthesize_bounded(node.output.ty.get());
    syntax::walk_parenthesized_generic_arguments(*this, node);
  }
  void visit_expr_cast(syntax::ExprCast& node) override {
    parenthesize_bounded(node.ty.get());
    syntax::walk_expr_cast(*this, node);
  }
  void visit_pat_group(syntax::PatGroup& node) override {
    if (needs_grouping(*node.pat)) node.group.delimiter = token::Delimiter::Parenthesis;
    syntax::walk_pat_group(*this, node);
  }
};

}  // namespace

void parenthesize_invisible_groups(annotated::Item& item) {
  ParenthesizeInvisibleGroups visitor;
  if (item.kind == annotated::Item::Kind::Trait) {
    visitor.visit_item(*item.trait_item);
  } else {
    visitor.visit_item(*item.impl_item);
  }
}

}  // namespace cm::expand
