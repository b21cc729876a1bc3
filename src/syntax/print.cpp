#include "src/syntax/print.h"

namespace cm::syntax {

// Helpers for the node parts that have no printer of their own in the
// interface. They are static rather than in an unnamed namespace so that the
// templates below find them by argument-dependent lookup.

template <class T>
static void print_opt(const std::optional<T>& token, TokenSink& out) {
  if (token) print(*token, out);
}

template <class T>
static void print_box(const Box<T>& node, TokenSink& out) {
  if (node) print(*node, out);
}

// Prints every element with the separator that follows it.
template <class T, class P, class F>
static void print_punctuated(const Punctuated<T, P>& list, TokenSink& out, F print_value) {
  for (const auto& pair : list.pairs()) {
    print_value(pair.value, out);
    if (pair.punct) print(*pair.punct, out);
  }
}

template <class T, class P>
static void print_punctuated(const Punctuated<Box<T>, P>& list, TokenSink& out) {
  print_punctuated(list, out, [](const Box<T>& v, TokenSink& o) { print(*v, o); });
}

static void open(const Delim& d, TokenSink& out) { out.open(d.delimiter, d.span); }
static void close(const Delim& d, TokenSink& out) { out.close(d.close); }

static void print_qpath(const std::optional<QSelf>& qself, const Path& path, TokenSink& out) {
  if (qself) {
    print(qself->lt, out);
    print(*qself->ty, out);
    print_opt(qself->as_token, out);
    if (qself->trait_path) print(*qself->trait_path, out);
    print(qself->gt, out);
  }
  print(path, out);
}

static void print(const PathSegment& seg, TokenSink& out);

static void print(const AngleBracketedGenericArguments& args, TokenSink& out) {
  print_opt(args.colon2, out);
  print(args.lt, out);
  print_punctuated(args.args, out);
  print(args.gt, out);
}

static void print(const PathSegment& seg, TokenSink& out) {
  print(seg.ident, out);
  if (seg.arguments.angle_bracketed) print(*seg.arguments.angle_bracketed, out);
  if (seg.arguments.parenthesized) {
    const ParenthesizedGenericArguments& p = *seg.arguments.parenthesized;
    print_opt(p.colon2, out);
    open(p.paren, out);
    print_punctuated(p.inputs, out);
    close(p.paren, out);
    print(p.output, out);
  }
}

static void print(const BoundLifetimes& b, TokenSink& out) {
  print(b.for_token, out);
  print(b.lt, out);
  print_punctuated(b.lifetimes, out);
  print(b.gt, out);
}

static void print(const Abi& abi, TokenSink& out) {
  print(abi.extern_token, out);
  print_opt(abi.name, out);
}

static void print(const Label& label, TokenSink& out) {
  print(label.name, out);
  print(label.colon, out);
}

static void print(const Member& m, TokenSink& out) {
  if (m.kind == Member::Kind::Named) {
    print(m.ident, out);
  } else {
    print(m.index, out);
  }
}

// Whether `e` ends with a tuple index that holds the dot after it (`s.0.`
// of `s.0. len()`): the node that follows it then prints no dot.
static bool ends_with_index_dot(const Expr& e) {
  const ExprField* field = dyn_cast<ExprField>(&e);
  return field != nullptr && field->member.kind == Member::Kind::UnnamedDot;
}

static void print_fields_body(const Fields& fields, TokenSink& out);

static void print(const Field& f, TokenSink& out) {
  print_attributes(f.attrs, out);
  print(f.vis, out);
  print_opt(f.unsafe_token, out);
  print_opt(f.ident, out);
  print_opt(f.colon, out);
  print(*f.ty, out);
  print_opt(f.eq, out);
  print_box(f.default_value, out);
}

static void print_fields_body(const Fields& fields, TokenSink& out) {
  if (fields.kind == Fields::Kind::Unit) return;
  open(fields.delim, out);
  print_punctuated(fields.fields, out, [](const Field& f, TokenSink& o) { print(f, o); });
  close(fields.delim, out);
}

static void print(const Variant& v, TokenSink& out) {
  print_attributes(v.attrs, out);
  print(v.vis, out);
  print(v.ident, out);
  print_fields_body(v.fields, out);
  print_opt(v.eq, out);
  print_box(v.discriminant, out);
}

static void print(const UseTree& tree, TokenSink& out) {
  print_opt(tree.leading_colon, out);
  switch (tree.kind) {
    case UseTree::Kind::Path:
      print(tree.ident, out);
      print(tree.colon2, out);
      print(*tree.subtree, out);
      break;
    case UseTree::Kind::Name:
      print(tree.ident, out);
      break;
    case UseTree::Kind::Rename:
      print(tree.ident, out);
      print(tree.as_token, out);
      print(tree.rename, out);
      break;
    case UseTree::Kind::Glob:
      print(tree.star, out);
      break;
    case UseTree::Kind::Group:
      open(tree.brace, out);
      print_punctuated(tree.items, out, [](const UseTree& t, TokenSink& o) { print(t, o); });
      close(tree.brace, out);
      break;
  }
}

static void print_items_body(const Delim& brace, const std::vector<Attribute>& inner,
                      const std::vector<Box<Item>>& items, TokenSink& out) {
  open(brace, out);
  print_attributes(inner, out);
  for (const Box<Item>& item : items) print(*item, out);
  close(brace, out);
}

static void print(const ClosureParam& p, TokenSink& out) {
  print_attributes(p.attrs, out);
  print(*p.pat, out);
  print_opt(p.colon, out);
  print_box(p.ty, out);
}

static void print(const Arm& arm, TokenSink& out) {
  print_attributes(arm.attrs, out);
  print(*arm.pat, out);
  print_opt(arm.if_token, out);
  print_box(arm.guard, out);
  print(arm.fat_arrow, out);
  print(*arm.body, out);
  print_opt(arm.comma, out);
}

static void print(const FieldValue& f, TokenSink& out) {
  print_attributes(f.attrs, out);
  print(f.member, out);
  print_opt(f.colon, out);
  print_box(f.expr, out);
}

static void print(const FieldPat& f, TokenSink& out) {
  print_attributes(f.attrs, out);
  if (f.colon) {
    print(f.member, out);
    print(*f.colon, out);
  }
  print(*f.pat, out);
}

static void print(const BareFnArg& a, TokenSink& out) {
  print_attributes(a.attrs, out);
  print_opt(a.name, out);
  print_opt(a.colon, out);
  print(*a.ty, out);
}

static void print(const CapturedParam& p, TokenSink& out) {
  print_opt(p.lifetime, out);
  print_opt(p.ident, out);
}

static void print(const Receiver& r, TokenSink& out) {
  print_attributes(r.attrs, out);
  if (r.is_shorthand()) {
    print_opt(r.and_token, out);
    print_opt(r.lifetime, out);
    print_opt(r.mut_token, out);
    print(r.self_token, out);
    print_opt(r.stray_colon, out);
    return;
  }
  print_opt(r.mut_token, out);
  print(r.self_token, out);
  print(*r.colon, out);
  print(*r.ty, out);
}

static void print(const PatType& p, TokenSink& out) {
  print_attributes(p.attrs, out);
  if (p.pat) {
    print(*p.pat, out);
    print(p.colon, out);
  }
  print(*p.ty, out);
}

static void print(const Variadic& v, TokenSink& out) {
  print_attributes(v.attrs, out);
  print_box(v.pat, out);
  print_opt(v.colon, out);
  print(v.dots, out);
  print_opt(v.comma, out);
}

static void print_item_head(const Item& item, TokenSink& out) {
  print_attributes(item.attrs, out);
  print(item.vis, out);
}


void print(const Op& op, TokenSink& out) {
  for (uint8_t i = 0; i < op.len; ++i) out.push(op.chars[i]);
}

void print(const Lifetime& lifetime, TokenSink& out) {
  out.push(lifetime.apostrophe);
  out.push(lifetime.ident);
}

// ---------------------------------------------------------------------------
// Attributes, visibility, paths, macros

void print(const Attribute& attr, TokenSink& out) {
  print(attr.pound, out);
  print_opt(attr.bang, out);
  open(attr.bracket, out);
  if (attr.unsafe_token) {
    print(*attr.unsafe_token, out);
    open(attr.unsafe_paren, out);
  }
  if (attr.meta_group) open(*attr.meta_group, out);
  print(attr.path, out);
  switch (attr.args.kind) {
    case AttrArgs::Kind::None:
      break;
    case AttrArgs::Kind::Delimited:
      open(attr.args.delim, out);
      out.append(attr.args.tokens);
      close(attr.args.delim, out);
      break;
    case AttrArgs::Kind::Eq:
      print(*attr.args.eq, out);
      print(*attr.args.value, out);
      break;
  }
  if (attr.meta_group) close(*attr.meta_group, out);
  if (attr.unsafe_token) close(attr.unsafe_paren, out);
  close(attr.bracket, out);
}

void print_attributes(const std::vector<Attribute>& attrs, TokenSink& out) {
  for (const Attribute& a : attrs) print(a, out);
}

void print(const Visibility& vis, TokenSink& out) {
  if (vis.group) open(*vis.group, out);
  switch (vis.kind) {
    case Visibility::Kind::Inherited:
      break;
    case Visibility::Kind::Public:
      print(vis.pub_token, out);
      break;
    case Visibility::Kind::Restricted:
      print(vis.pub_token, out);
      open(vis.paren, out);
      print_opt(vis.in_token, out);
      if (vis.path) print(*vis.path, out);
      close(vis.paren, out);
      break;
  }
  if (vis.group) close(*vis.group, out);
}

void print(const Path& path, TokenSink& out) {
  print_opt(path.leading_colon, out);
  print_punctuated(path.segments, out, [](const PathSegment& s, TokenSink& o) { print(s, o); });
}

void print(const Macro& mac, TokenSink& out) {
  print(mac.path, out);
  print(mac.bang, out);
  open(mac.delimiter, out);
  out.append(mac.tokens);
  close(mac.delimiter, out);
}

// ---------------------------------------------------------------------------
// Types, bounds, generics

void print(const Type& ty, TokenSink& out) {
  switch (ty.kind) {
    case TypeKind::Array: {
      const TypeArray& t = cast<TypeArray>(ty);
      open(t.bracket, out);
      print(*t.elem, out);
      print(t.semi, out);
      print(*t.len, out);
      close(t.bracket, out);
      return;
    }
    case TypeKind::BareFn: {
      const TypeBareFn& t = cast<TypeBareFn>(ty);
      print_opt(t.lifetimes, out);
      print_opt(t.unsafe_token, out);
      print_opt(t.abi, out);
      print(t.fn_token, out);
      open(t.paren, out);
      print_punctuated(t.inputs, out, [](const BareFnArg& a, TokenSink& o) { print(a, o); });
      if (t.variadic) {
        print_attributes(t.variadic->attrs, out);
        print_opt(t.variadic->name, out);
        print_opt(t.variadic->colon, out);
        print(t.variadic->dots, out);
        print_opt(t.variadic->comma, out);
      }
      close(t.paren, out);
      print(t.output, out);
      return;
    }
    case TypeKind::Group: {
      const TypeGroup& t = cast<TypeGroup>(ty);
      open(t.group, out);
      print(*t.elem, out);
      close(t.group, out);
      return;
    }
    case TypeKind::ImplTrait: {
      const TypeImplTrait& t = cast<TypeImplTrait>(ty);
      print(t.impl_token, out);
      print(t.bounds, out);
      return;
    }
    case TypeKind::Infer:
      print(cast<TypeInfer>(ty).underscore, out);
      return;
    case TypeKind::Macro:
      print(cast<TypeMacro>(ty).mac, out);
      return;
    case TypeKind::Never:
      print(cast<TypeNever>(ty).bang, out);
      return;
    case TypeKind::Paren: {
      const TypeParen& t = cast<TypeParen>(ty);
      open(t.paren, out);
      print(*t.elem, out);
      close(t.paren, out);
      return;
    }
    case TypeKind::Path: {
      const TypePath& t = cast<TypePath>(ty);
      print_qpath(t.qself, t.path, out);
      return;
    }
    case TypeKind::Ptr: {
      const TypePtr& t = cast<TypePtr>(ty);
      print(t.star, out);
      print_opt(t.const_token, out);
      print_opt(t.mut_token, out);
      print(*t.elem, out);
      return;
    }
    case TypeKind::Reference: {
      const TypeReference& t = cast<TypeReference>(ty);
      print(t.and_token, out);
      print_opt(t.lifetime, out);
      print_opt(t.mut_token, out);
      print(*t.elem, out);
      return;
    }
    case TypeKind::Slice: {
      const TypeSlice& t = cast<TypeSlice>(ty);
      open(t.bracket, out);
      print(*t.elem, out);
      close(t.bracket, out);
      return;
    }
    case TypeKind::TraitObject: {
      const TypeTraitObject& t = cast<TypeTraitObject>(ty);
      print_opt(t.dyn_token, out);
      print(t.bounds, out);
      return;
    }
    case TypeKind::Tuple: {
      const TypeTuple& t = cast<TypeTuple>(ty);
      open(t.paren, out);
      print_punctuated(t.elems, out);
      close(t.paren, out);
      return;
    }
    case TypeKind::Verbatim:
      out.append(cast<TypeVerbatim>(ty).tokens);
      return;
  }
}

void print(const TypeParamBound& bound, TokenSink& out) {
  switch (bound.kind) {
    case TypeParamBoundKind::Trait: {
      const TraitBound& b = cast<TraitBound>(bound);
      if (b.paren) open(*b.paren, out);
      print_opt(b.lifetimes, out);
      print_opt(b.tilde, out);
      print_opt(b.const_token, out);
      print_opt(b.async_token, out);
      print_opt(b.question, out);
      print_opt(b.bang, out);
      print(b.path, out);
      if (b.paren) close(*b.paren, out);
      return;
    }
    case TypeParamBoundKind::Lifetime:
      print(cast<LifetimeBound>(bound).lifetime, out);
      return;
    case TypeParamBoundKind::PreciseCapture: {
      const PreciseCapture& b = cast<PreciseCapture>(bound);
      print(b.use_token, out);
      print(b.lt, out);
      print_punctuated(b.params, out, [](const CapturedParam& p, TokenSink& o) { print(p, o); });
      print(b.gt, out);
      return;
    }
    case TypeParamBoundKind::Verbatim:
      out.append(cast<BoundVerbatim>(bound).tokens);
      return;
  }
}

void print(const Punctuated<Box<TypeParamBound>>& bounds, TokenSink& out) {
  print_punctuated(bounds, out);
}

void print(const GenericArgument& arg, TokenSink& out) {
  switch (arg.kind) {
    case GenericArgumentKind::Lifetime:
      print(cast<GenericArgumentLifetime>(arg).lifetime, out);
      return;
    case GenericArgumentKind::Type:
      print(*cast<GenericArgumentType>(arg).ty, out);
      return;
    case GenericArgumentKind::Const:
      print(*cast<GenericArgumentConst>(arg).expr, out);
      return;
    case GenericArgumentKind::AssocType: {
      const AssocType& a = cast<AssocType>(arg);
      print(a.ident, out);
      print_box(a.generics, out);
      print(a.eq, out);
      print(*a.ty, out);
      return;
    }
    case GenericArgumentKind::AssocConst: {
      const AssocConst& a = cast<AssocConst>(arg);
      print(a.ident, out);
      print_box(a.generics, out);
      print(a.eq, out);
      print(*a.value, out);
      return;
    }
    case GenericArgumentKind::Constraint: {
      const Constraint& c = cast<Constraint>(arg);
      print(c.ident, out);
      print_box(c.generics, out);
      print(c.colon, out);
      print(c.bounds, out);
      return;
    }
  }
}

void print(const ReturnType& ret, TokenSink& out) {
  if (!ret.arrow) return;
  print(*ret.arrow, out);
  print(*ret.ty, out);
}

void print(const GenericParam& param, TokenSink& out) {
  print_attributes(param.attrs, out);
  switch (param.kind) {
    case GenericParamKind::Lifetime: {
      const LifetimeParam& p = cast<LifetimeParam>(param);
      print(p.lifetime, out);
      print_opt(p.colon, out);
      print_punctuated(p.bounds, out, [](const Lifetime& l, TokenSink& o) { print(l, o); });
      return;
    }
    case GenericParamKind::Type: {
      const TypeParam& p = cast<TypeParam>(param);
      print(p.ident, out);
      print_opt(p.colon, out);
      print(p.bounds, out);
      print_opt(p.eq, out);
      print_box(p.default_type, out);
      return;
    }
    case GenericParamKind::Const: {
      const ConstParam& p = cast<ConstParam>(param);
      print(p.const_token, out);
      print(p.ident, out);
      print(p.colon, out);
      print(*p.ty, out);
      print_opt(p.eq, out);
      print_box(p.default_value, out);
      return;
    }
  }
}

void print_generic_params(const Generics& generics, TokenSink& out) {
  if (!generics.lt) return;
  print(*generics.lt, out);
  // Lifetimes first, then type and const parameters, each group in list
  // order. The separators are the list's own, in list order, so a list that
  // is already in that order prints exactly as parsed.
  const auto& pairs = generics.params.pairs();
  size_t next_separator = 0;
  size_t printed = 0;
  auto emit = [&](const Box<GenericParam>& param) {
    if (printed > 0) {
      const std::optional<Punct>& sep = pairs[next_separator++].punct;
      if (sep) {
        print(*sep, out);
      } else {
        out.push_punct(',', Spacing::Alone, Span::call_site());
      }
    }
    print(*param, out);
    ++printed;
  };
  for (const auto& pair : pairs) {
    if (pair.value->kind == GenericParamKind::Lifetime) emit(pair.value);
  }
  for (const auto& pair : pairs) {
    if (pair.value->kind != GenericParamKind::Lifetime) emit(pair.value);
  }
  if (generics.params.trailing_punct()) print(*pairs.back().punct, out);
  if (generics.gt) {
    print(*generics.gt, out);
  } else {
    out.push_punct('>', Spacing::Alone, Span::call_site());
  }
}

void print_where_clause(const std::optional<WhereClause>& clause, TokenSink& out) {
  if (!clause || clause->predicates.empty()) return;
  print(clause->where_token, out);
  print_punctuated(clause->predicates, out);
}

void print(const WherePredicate& pred, TokenSink& out) {
  switch (pred.kind) {
    case WherePredicateKind::Lifetime: {
      const PredicateLifetime& p = cast<PredicateLifetime>(pred);
      print(p.lifetime, out);
      print(p.colon, out);
      print_punctuated(p.bounds, out, [](const Lifetime& l, TokenSink& o) { print(l, o); });
      return;
    }
    case WherePredicateKind::Type: {
      const PredicateType& p = cast<PredicateType>(pred);
      print_opt(p.lifetimes, out);
      print(*p.bounded_ty, out);
      print(p.colon, out);
      print(p.bounds, out);
      return;
    }
  }
}

// ---------------------------------------------------------------------------
// Expressions, blocks, statements

void print(const Block& block, TokenSink& out) {
  open(block.brace, out);
  print_attributes(block.inner_attrs, out);
  for (const Box<Stmt>& s : block.stmts) print(*s, out);
  close(block.brace, out);
}

void print(const Expr& expr, TokenSink& out) {
  print_attributes(expr.attrs, out);
  switch (expr.kind) {
    case ExprKind::Array: {
      const ExprArray& e = cast<ExprArray>(expr);
      open(e.bracket, out);
      print_punctuated(e.elems, out);
      close(e.bracket, out);
      return;
    }
    case ExprKind::Assign: {
      const ExprAssign& e = cast<ExprAssign>(expr);
      print(*e.left, out);
      print(e.eq, out);
      print(*e.right, out);
      return;
    }
    case ExprKind::Async: {
      const ExprAsync& e = cast<ExprAsync>(expr);
      print(e.async_token, out);
      print_opt(e.move_token, out);
      print(e.block, out);
      return;
    }
    case ExprKind::Await: {
      const ExprAwait& e = cast<ExprAwait>(expr);
      print(*e.base, out);
      if (!ends_with_index_dot(*e.base)) print(e.dot, out);
      print(e.await_token, out);
      return;
    }
    case ExprKind::Binary: {
      const ExprBinary& e = cast<ExprBinary>(expr);
      print(*e.left, out);
      print(e.op_token, out);
      print(*e.right, out);
      return;
    }
    case ExprKind::Block: {
      const ExprBlock& e = cast<ExprBlock>(expr);
      print_opt(e.label, out);
      print(e.block, out);
      return;
    }
    case ExprKind::Break: {
      const ExprBreak& e = cast<ExprBreak>(expr);
      print(e.break_token, out);
      print_opt(e.label, out);
      print_box(e.expr, out);
      return;
    }
    case ExprKind::Call: {
      const ExprCall& e = cast<ExprCall>(expr);
      print(*e.func, out);
      open(e.paren, out);
      print_punctuated(e.args, out);
      close(e.paren, out);
      return;
    }
    case ExprKind::Cast: {
      const ExprCast& e = cast<ExprCast>(expr);
      print(*e.expr, out);
      print(e.as_token, out);
      print(*e.ty, out);
      return;
    }
    case ExprKind::Closure: {
      const ExprClosure& e = cast<ExprClosure>(expr);
      print_opt(e.lifetimes, out);
      print_opt(e.const_token, out);
      print_opt(e.static_token, out);
      print_opt(e.async_token, out);
      print_opt(e.move_token, out);
      print(e.or1, out);
      print_punctuated(e.inputs, out, [](const ClosureParam& p, TokenSink& o) { print(p, o); });
      print(e.or2, out);
      print(e.output, out);
      print(*e.body, out);
      return;
    }
    case ExprKind::Const: {
      const ExprConst& e = cast<ExprConst>(expr);
      print(e.const_token, out);
      print(e.block, out);
      return;
    }
    case ExprKind::Continue: {
      const ExprContinue& e = cast<ExprContinue>(expr);
      print(e.continue_token, out);
      print_opt(e.label, out);
      return;
    }
    case ExprKind::Field: {
      const ExprField& e = cast<ExprField>(expr);
      print(*e.base, out);
      if (!ends_with_index_dot(*e.base)) print(e.dot, out);
      print(e.member, out);
      return;
    }
    case ExprKind::ForLoop: {
      const ExprForLoop& e = cast<ExprForLoop>(expr);
      print_opt(e.label, out);
      print(e.for_token, out);
      print(*e.pat, out);
      print(e.in_token, out);
      print(*e.expr, out);
      print(e.body, out);
      return;
    }
    case ExprKind::Group: {
      const ExprGroup& e = cast<ExprGroup>(expr);
      open(e.group, out);
      print(*e.expr, out);
      close(e.group, out);
      return;
    }
    case ExprKind::If: {
      const ExprIf& e = cast<ExprIf>(expr);
      print(e.if_token, out);
      print(*e.cond, out);
      print(e.then_branch, out);
      print_opt(e.else_token, out);
      print_box(e.else_branch, out);
      return;
    }
    case ExprKind::Index: {
      const ExprIndex& e = cast<ExprIndex>(expr);
      print(*e.expr, out);
      open(e.bracket, out);
      print(*e.index, out);
      close(e.bracket, out);
      return;
    }
    case ExprKind::Infer:
      print(cast<ExprInfer>(expr).underscore, out);
      return;
    case ExprKind::Let: {
      const ExprLet& e = cast<ExprLet>(expr);
      print(e.let_token, out);
      print(*e.pat, out);
      print(e.eq, out);
      print(*e.expr, out);
      return;
    }
    case ExprKind::Lit:
      print(cast<ExprLit>(expr).lit, out);
      return;
    case ExprKind::Loop: {
      const ExprLoop& e = cast<ExprLoop>(expr);
      print_opt(e.label, out);
      print(e.loop_token, out);
      print(e.body, out);
      return;
    }
    case ExprKind::Macro:
      print(cast<ExprMacro>(expr).mac, out);
      return;
    case ExprKind::Match: {
      const ExprMatch& e = cast<ExprMatch>(expr);
      print(e.match_token, out);
      print(*e.expr, out);
      open(e.brace, out);
      print_attributes(e.inner_attrs, out);
      for (const Arm& a : e.arms) print(a, out);
      close(e.brace, out);
      return;
    }
    case ExprKind::MethodCall: {
      const ExprMethodCall& e = cast<ExprMethodCall>(expr);
      print(*e.receiver, out);
      if (!ends_with_index_dot(*e.receiver)) print(e.dot, out);
      print(e.method, out);
      print_box(e.turbofish, out);
      open(e.paren, out);
      print_punctuated(e.args, out);
      close(e.paren, out);
      return;
    }
    case ExprKind::Paren: {
      const ExprParen& e = cast<ExprParen>(expr);
      open(e.paren, out);
      print(*e.expr, out);
      close(e.paren, out);
      return;
    }
    case ExprKind::Path: {
      const ExprPath& e = cast<ExprPath>(expr);
      print_qpath(e.qself, e.path, out);
      return;
    }
    case ExprKind::Range: {
      const ExprRange& e = cast<ExprRange>(expr);
      print_box(e.start, out);
      print(e.limits, out);
      print_box(e.end, out);
      return;
    }
    case ExprKind::RawAddr: {
      const ExprRawAddr& e = cast<ExprRawAddr>(expr);
      print(e.and_token, out);
      print(e.raw_token, out);
      print(e.mutability, out);
      print(*e.expr, out);
      return;
    }
    case ExprKind::Reference: {
      const ExprReference& e = cast<ExprReference>(expr);
      print(e.and_token, out);
      print_opt(e.mut_token, out);
      print(*e.expr, out);
      return;
    }
    case ExprKind::Repeat: {
      const ExprRepeat& e = cast<ExprRepeat>(expr);
      open(e.bracket, out);
      print(*e.expr, out);
      print(e.semi, out);
      print(*e.len, out);
      close(e.bracket, out);
      return;
    }
    case ExprKind::Return: {
      const ExprReturn& e = cast<ExprReturn>(expr);
      print(e.return_token, out);
      print_box(e.expr, out);
      return;
    }
    case ExprKind::Struct: {
      const ExprStruct& e = cast<ExprStruct>(expr);
      print_qpath(e.qself, e.path, out);
      open(e.brace, out);
      print_punctuated(e.fields, out, [](const FieldValue& f, TokenSink& o) { print(f, o); });
      print_opt(e.dot2, out);
      print_box(e.rest, out);
      close(e.brace, out);
      return;
    }
    case ExprKind::Try: {
      const ExprTry& e = cast<ExprTry>(expr);
      print(*e.expr, out);
      print(e.question, out);
      return;
    }
    case ExprKind::TryBlock: {
      const ExprTryBlock& e = cast<ExprTryBlock>(expr);
      print(e.try_token, out);
      print(e.block, out);
      return;
    }
    case ExprKind::Tuple: {
      const ExprTuple& e = cast<ExprTuple>(expr);
      open(e.paren, out);
      print_punctuated(e.elems, out);
      close(e.paren, out);
      return;
    }
    case ExprKind::Unary: {
      const ExprUnary& e = cast<ExprUnary>(expr);
      print(e.op_token, out);
      print(*e.expr, out);
      return;
    }
    case ExprKind::Unsafe: {
      const ExprUnsafe& e = cast<ExprUnsafe>(expr);
      print(e.unsafe_token, out);
      print(e.block, out);
      return;
    }
    case ExprKind::While: {
      const ExprWhile& e = cast<ExprWhile>(expr);
      print_opt(e.label, out);
      print(e.while_token, out);
      print(*e.cond, out);
      print(e.body, out);
      return;
    }
    case ExprKind::Yield: {
      const ExprYield& e = cast<ExprYield>(expr);
      print(e.yield_token, out);
      print_box(e.expr, out);
      return;
    }
    case ExprKind::Verbatim:
      out.append(cast<ExprVerbatim>(expr).tokens);
      return;
  }
}

void print(const Stmt& stmt, TokenSink& out) {
  switch (stmt.kind) {
    case StmtKind::Local: {
      const Local& s = cast<Local>(stmt);
      print_attributes(s.attrs, out);
      print(s.let_token, out);
      print(*s.pat, out);
      print_opt(s.colon, out);
      print_box(s.ty, out);
      print_opt(s.eq, out);
      print_box(s.init, out);
      print_opt(s.else_token, out);
      print_box(s.diverge, out);
      print(s.semi, out);
      return;
    }
    case StmtKind::Item:
      print(*cast<StmtItem>(stmt).item, out);
      return;
    case StmtKind::Expr: {
      const StmtExpr& s = cast<StmtExpr>(stmt);
      print(*s.expr, out);
      print_opt(s.semi, out);
      return;
    }
    case StmtKind::Macro: {
      const StmtMacro& s = cast<StmtMacro>(stmt);
      print_attributes(s.attrs, out);
      print(s.mac, out);
      print_opt(s.semi, out);
      return;
    }
    case StmtKind::Empty:
      print(cast<StmtEmpty>(stmt).semi, out);
      return;
  }
}

// ---------------------------------------------------------------------------
// Patterns

void print(const Pat& pat, TokenSink& out) {
  switch (pat.kind) {
    case PatKind::Const: {
      const PatConst& p = cast<PatConst>(pat);
      print(p.const_token, out);
      print(p.block, out);
      return;
    }
    case PatKind::Group: {
      const PatGroup& p = cast<PatGroup>(pat);
      open(p.group, out);
      print(*p.pat, out);
      close(p.group, out);
      return;
    }
    case PatKind::Ident: {
      const PatIdent& p = cast<PatIdent>(pat);
      print_opt(p.ref_token, out);
      print_opt(p.mut_token, out);
      print(p.ident, out);
      print_opt(p.at, out);
      print_box(p.subpat, out);
      return;
    }
    case PatKind::Lit:
      print(*cast<PatLit>(pat).expr, out);
      return;
    case PatKind::Macro:
      print(cast<PatMacro>(pat).mac, out);
      return;
    case PatKind::Or: {
      const PatOr& p = cast<PatOr>(pat);
      print_opt(p.leading_vert, out);
      print_punctuated(p.cases, out);
      return;
    }
    case PatKind::Paren: {
      const PatParen& p = cast<PatParen>(pat);
      open(p.paren, out);
      print(*p.pat, out);
      close(p.paren, out);
      return;
    }
    case PatKind::Path: {
      const PatPath& p = cast<PatPath>(pat);
      print_qpath(p.qself, p.path, out);
      return;
    }
    case PatKind::Range: {
      const PatRange& p = cast<PatRange>(pat);
      print_box(p.start, out);
      print(p.limits, out);
      print_box(p.end, out);
      return;
    }
    case PatKind::Reference: {
      const PatReference& p = cast<PatReference>(pat);
      print(p.and_token, out);
      print_opt(p.mut_token, out);
      print(*p.pat, out);
      return;
    }
    case PatKind::Rest:
      print(cast<PatRest>(pat).dot2, out);
      return;
    case PatKind::Slice: {
      const PatSlice& p = cast<PatSlice>(pat);
      open(p.bracket, out);
      print_punctuated(p.elems, out);
      close(p.bracket, out);
      return;
    }
    case PatKind::Struct: {
      const PatStruct& p = cast<PatStruct>(pat);
      print_qpath(p.qself, p.path, out);
      open(p.brace, out);
      print_punctuated(p.fields, out, [](const FieldPat& f, TokenSink& o) { print(f, o); });
      print_attributes(p.rest_attrs, out);
      print_opt(p.rest, out);
      close(p.brace, out);
      return;
    }
    case PatKind::Tuple: {
      const PatTuple& p = cast<PatTuple>(pat);
      open(p.paren, out);
      print_punctuated(p.elems, out);
      close(p.paren, out);
      return;
    }
    case PatKind::TupleStruct: {
      const PatTupleStruct& p = cast<PatTupleStruct>(pat);
      print_qpath(p.qself, p.path, out);
      open(p.paren, out);
      print_punctuated(p.elems, out);
      close(p.paren, out);
      return;
    }
    case PatKind::Verbatim:
      out.append(cast<PatVerbatim>(pat).tokens);
      return;
    case PatKind::Wild:
      print(cast<PatWild>(pat).underscore, out);
      return;
  }
}

// ---------------------------------------------------------------------------
// Items

void print(const FnArg& arg, TokenSink& out) {
  if (arg.receiver) print(*arg.receiver, out);
  if (arg.typed) print(*arg.typed, out);
}

void print(const Signature& sig, TokenSink& out) {
  print_opt(sig.const_token, out);
  print_opt(sig.async_token, out);
  print_opt(sig.unsafe_token, out);
  print_opt(sig.safe_token, out);
  print_opt(sig.abi, out);
  print(sig.fn_token, out);
  print(sig.ident, out);
  print_generic_params(sig.generics, out);
  open(sig.paren, out);
  print_punctuated(sig.inputs, out, [](const FnArg& a, TokenSink& o) { print(a, o); });
  print_opt(sig.variadic, out);
  close(sig.paren, out);
  print(sig.output, out);
  print_where_clause(sig.generics.where_clause, out);
}

void print(const Item& item, TokenSink& out) {
  if (item.kind == ItemKind::Verbatim) {
    out.append(cast<ItemVerbatim>(item).tokens);
    return;
  }
  print_item_head(item, out);
  switch (item.kind) {
    case ItemKind::Const: {
      const ItemConst& i = cast<ItemConst>(item);
      print_opt(i.default_token, out);
      print(i.const_token, out);
      print(i.ident, out);
      print_generic_params(i.generics, out);
      print(i.colon, out);
      print(*i.ty, out);
      print_opt(i.eq, out);
      print_box(i.expr, out);
      print_where_clause(i.generics.where_clause, out);
      print(i.semi, out);
      return;
    }
    case ItemKind::Enum: {
      const ItemEnum& i = cast<ItemEnum>(item);
      print(i.enum_token, out);
      print(i.ident, out);
      print_generic_params(i.generics, out);
      print_where_clause(i.generics.where_clause, out);
      open(i.brace, out);
      print_punctuated(i.variants, out, [](const Variant& v, TokenSink& o) { print(v, o); });
      close(i.brace, out);
      return;
    }
    case ItemKind::ExternCrate: {
      const ItemExternCrate& i = cast<ItemExternCrate>(item);
      print(i.extern_token, out);
      print(i.crate_token, out);
      print(i.ident, out);
      print_opt(i.as_token, out);
      print_opt(i.rename, out);
      print(i.semi, out);
      return;
    }
    case ItemKind::Fn: {
      const ItemFn& i = cast<ItemFn>(item);
      print_opt(i.default_token, out);
      print(i.sig, out);
      if (i.block_group) open(*i.block_group, out);
      print_box(i.block, out);
      if (i.block_group) close(*i.block_group, out);
      print_opt(i.semi, out);
      return;
    }
    case ItemKind::ForeignMod: {
      const ItemForeignMod& i = cast<ItemForeignMod>(item);
      print_opt(i.unsafe_token, out);
      print(i.abi, out);
      print_items_body(i.brace, i.inner_attrs, i.items, out);
      return;
    }
    case ItemKind::Impl: {
      const ItemImpl& i = cast<ItemImpl>(item);
      print_opt(i.default_token, out);
      print_opt(i.unsafe_token, out);
      print(i.impl_token, out);
      print_generic_params(i.generics, out);
      print_opt(i.const_token, out);
      print_opt(i.negative, out);
      if (i.trait_group) open(*i.trait_group, out);
      if (i.trait_path) print(*i.trait_path, out);
      if (i.trait_group) close(*i.trait_group, out);
      print_opt(i.for_token, out);
      print(*i.self_ty, out);
      print_where_clause(i.generics.where_clause, out);
      print_items_body(i.brace, i.inner_attrs, i.items, out);
      return;
    }
    case ItemKind::Macro: {
      const ItemMacro& i = cast<ItemMacro>(item);
      print(i.mac.path, out);
      print(i.mac.bang, out);
      print_opt(i.ident, out);
      open(i.mac.delimiter, out);
      out.append(i.mac.tokens);
      close(i.mac.delimiter, out);
      print_opt(i.semi, out);
      return;
    }
    case ItemKind::Mod: {
      const ItemMod& i = cast<ItemMod>(item);
      print_opt(i.unsafe_token, out);
      print(i.mod_token, out);
      print(i.ident, out);
      if (i.brace) print_items_body(*i.brace, i.inner_attrs, i.items, out);
      print_opt(i.semi, out);
      return;
    }
    case ItemKind::Static: {
      const ItemStatic& i = cast<ItemStatic>(item);
      print_opt(i.safety, out);
      print(i.static_token, out);
      print_opt(i.mut_token, out);
      print(i.ident, out);
      print(i.colon, out);
      print(*i.ty, out);
      print_opt(i.eq, out);
      print_box(i.expr, out);
      print(i.semi, out);
      return;
    }
    case ItemKind::Struct: {
      const ItemStruct& i = cast<ItemStruct>(item);
      print(i.struct_token, out);
      print(i.ident, out);
      print_generic_params(i.generics, out);
      if (i.fields.kind == Fields::Kind::Named) {
        print_where_clause(i.generics.where_clause, out);
        print_fields_body(i.fields, out);
      } else {
        print_fields_body(i.fields, out);
        print_where_clause(i.generics.where_clause, out);
      }
      print_opt(i.semi, out);
      return;
    }
    case ItemKind::Trait: {
      const ItemTrait& i = cast<ItemTrait>(item);
      print_opt(i.unsafe_token, out);
      print_opt(i.auto_token, out);
      print(i.trait_token, out);
      print(i.ident, out);
      print_generic_params(i.generics, out);
      print_opt(i.colon, out);
      print(i.supertraits, out);
      print_where_clause(i.generics.where_clause, out);
      print_items_body(i.brace, i.inner_attrs, i.items, out);
      return;
    }
    case ItemKind::TraitAlias: {
      const ItemTraitAlias& i = cast<ItemTraitAlias>(item);
      print(i.trait_token, out);
      print(i.ident, out);
      print_generic_params(i.generics, out);
      print(i.eq, out);
      print(i.bounds, out);
      print_where_clause(i.generics.where_clause, out);
      print(i.semi, out);
      return;
    }
    case ItemKind::Type: {
      const ItemType& i = cast<ItemType>(item);
      print_opt(i.default_token, out);
      print(i.type_token, out);
      print(i.ident, out);
      print_generic_params(i.generics, out);
      print_opt(i.colon, out);
      print(i.bounds, out);
      print_where_clause(i.generics.where_clause, out);
      print_opt(i.eq, out);
      print_box(i.ty, out);
      print_where_clause(i.where_after, out);
      print(i.semi, out);
      return;
    }
    case ItemKind::Union: {
      const ItemUnion& i = cast<ItemUnion>(item);
      print(i.union_token, out);
      print(i.ident, out);
      print_generic_params(i.generics, out);
      print_where_clause(i.generics.where_clause, out);
      print_fields_body(i.fields, out);
      return;
    }
    case ItemKind::Use: {
      const ItemUse& i = cast<ItemUse>(item);
      print(i.use_token, out);
      print_opt(i.leading_colon, out);
      print(i.tree, out);
      print(i.semi, out);
      return;
    }
    case ItemKind::Verbatim:
      return;
  }
}

void print(const File& file, TokenSink& out) {
  print_attributes(file.inner_attrs, out);
  for (const Box<Item>& item : file.items) print(*item, out);
}

}  // namespace cm::syntax
