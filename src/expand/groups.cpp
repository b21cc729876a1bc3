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

bool needs_grouping(const syntax::Type& ty) {
  if (const auto* object = syntax::dyn_cast<syntax::TypeTraitObject>(&ty)) {
    return object->bounds.size() > 1;
  }
  if (const auto* impl_trait = syntax::dyn_cast<syntax::TypeImplTrait>(&ty)) {
    return impl_trait->bounds.size() > 1;
  }
  return false;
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
  void visit_type_group(syntax::TypeGroup& node) override {
    if (needs_grouping(*node.elem)) node.group.delimiter = token::Delimiter::Parenthesis;
    syntax::walk_type_group(*this, node);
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
