/*
 * Turns a parsed Rust syntax tree back into tokens by walking it depth first and handing its
 * stored tokens to a TokenSink in source order. For a node family such as types, expressions,
 * patterns or items, a public print overload switches on the node's kind, casts to the concrete
 * struct and calls the matching static printer, which calls back into the public overloads for its
 * children. Layout is not decided here: commas, semicolons and parentheses appear because the tree
 * holds them, and print_generic_params alone makes up tokens that are absent. Delimiters are
 * opened and closed in strictly nested pairs.
 */
#include "src/syntax/print.h"

namespace cm::syntax {

// Helpers for the node parts that have no printer of their own in the
// interface. They are static rather than in an unnamed namespace so that the
// templates below find them by argument-dependent lookup.

template <class T>
static void print_opt(const Optional<T>& token, TokenSink& out) {
  // An absent token prints nothing, so callers can list optional parts in source order without
  // testing them. The call to print is resolved when the template is instantiated, which lets it
  // reach overloads declared further down.
  if (token) print(*token, out);
}

// The counterpart of print_opt for child nodes: a null box is an absent child and prints nothing.
// Children the grammar requires are dereferenced directly by the callers instead, so those must
// not be null.
template <class T>
static void print_box(const Box<T>& node, TokenSink& out) {
  if (node) print(*node, out);
}

// Prints every element with the separator that follows it.
template <class T, class P, class F>
static void print_punctuated(const Punctuated<T, P>& list, TokenSink& out, F print_value) {
  // The separator belongs to the element before it and may be missing on the last one, so a
  // trailing comma survives. For example `a, b` is the pairs (a `,`) (b none), while `a, b,` has a
  // comma in both. An empty list prints nothing.
  for (const auto& pair : list.pairs()) {
    print_value(pair.value, out);
    if (pair.punct) print(*pair.punct, out);
  }
}

// Overload for lists of boxed nodes, which needs no callback. It dereferences each box without a
// test, so a list must not contain null elements.
template <class T, class P>
static void print_punctuated(const Punctuated<Box<T>, P>& list, TokenSink& out) {
  print_punctuated(list, out, [](const Box<T>& v, TokenSink& o) { print(*v, o); });
}

// The sink is told the delimiter kind when a group opens but gets just the closing value when it
// ends, so each open here needs its own close, in reverse order. Swapping two closes would attach
// them to the wrong groups.
static void open(const Delim& d, TokenSink& out) { out.open(d.delimiter, d.span); }
static void close(const Delim& d, TokenSink& out) { out.close(d.close); }

// Prints `<T as Trait>::Name` from three parts: the self type, the trait path inside the angle
// brackets and the remaining path after `>`. The `::` that follows `>` is the leading colon of
// `path`, since nothing else here emits it. Without a qself this is a plain path.
static void print_qpath(const Optional<QSelf>& qself, const Path& path, TokenSink& out) {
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

// The leading `::` is optional because the same node serves `Vec<T>` and the turbofish form
// `Vec::<T>`.
static void print(const AngleBracketedGenericArguments& args, TokenSink& out) {
  print_opt(args.colon2, out);
  print(args.lt, out);
  print_punctuated(args.args, out);
  print(args.gt, out);
}

// Covers a bare segment, `Vec<T>` and `Fn(A, B) -> C`. The two argument forms are tested
// independently, so a segment should carry at most one of them or both would be printed. The
// output prints nothing when it has no arrow.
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

// The else branch serves both tuple index kinds. For UnnamedDot the index token carries the
// following dot itself, which is why the printers of field access, await and method calls consult
// ends_with_index_dot before they print their own.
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
  // Looks just at the outermost node. With `(s.0).len()` the receiver is a parenthesized
  // expression, so this is false and the dot is printed as usual.
  const ExprField* field = dyn_cast<ExprField>(&e);
  return field != nullptr && field->member.kind == Member::Kind::UnnamedDot;
}

static void print_fields_body(const Fields& fields, TokenSink& out);

// One printer for both field styles: a named field prints `x: T`, and a tuple field has neither
// ident nor colon and prints its type alone.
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

// A unit body has no delimiters, so it must return before open is reached. For the other kinds
// `delim` says whether braces or parentheses are written.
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

// Recurses along the path. `a::{b, c as d}` is a Path tree that prints `a` and `::`, then its
// subtree, a Group that opens the brace and prints a Name and a Rename with their comma. The
// leading colon is read at each level, so a tree inside a group can have its own.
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

// Shared by extern blocks, impls, modules and traits. Inner attributes (`#![...]`) have to come
// straight after the opening brace, since Rust does not accept them once an item has started.
static void print_items_body(const Delim& brace, const List<Attribute>& inner,
                             const List<Box<Item>>& items, TokenSink& out) {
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

// Guard and comma are optional. An arm whose body is a block may go without the comma, so it is
// printed from the arm itself and not added by the match printer.
static void print(const Arm& arm, TokenSink& out) {
  print_attributes(arm.attrs, out);
  print(*arm.pat, out);
  print_opt(arm.if_token, out);
  print_box(arm.guard, out);
  print(arm.fat_arrow, out);
  print(*arm.body, out);
  print_opt(arm.comma, out);
}

// In the shorthand `S { x }` there is no colon and the value, if the tree holds one, would still
// be printed after the member, so shorthand needs a null `expr`.
static void print(const FieldValue& f, TokenSink& out) {
  print_attributes(f.attrs, out);
  print(f.member, out);
  print_opt(f.colon, out);
  print_box(f.expr, out);
}

static void print(const FieldPat& f, TokenSink& out) {
  print_attributes(f.attrs, out);
  // Without a colon the field is in shorthand form, such as `ref x` or `mut x`, and the pattern
  // already contains the name. Printing the member too would give `x` twice.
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

// Two forms: shorthand such as `&'a mut self`, and typed such as `mut self: Box<Self>`. The typed
// branch dereferences `colon` and `ty` without a test, so is_shorthand() must be true whenever
// either is missing. It also ignores `and_token` and `lifetime`, because there a reference is part
// of the type.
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
  // A parameter may consist of a type alone. The colon is not optional in the node, so it has to
  // be skipped together with the pattern, or the output would start with a stray `:`.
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

// Called once by the Item overload before it dispatches, so the individual item printers must not
// print attributes or visibility again.
static void print_item_head(const Item& item, TokenSink& out) {
  print_attributes(item.attrs, out);
  print(item.vis, out);
}

// An operator goes out one character token at a time: `<<=` has len 3 and makes three pushes.
// Entries of `chars` from `len` on are not read.
void print(const Op& op, TokenSink& out) {
  for (uint8_t i = 0; i < op.len; ++i) out.push(op.chars[i]);
}

// A lifetime is two tokens, the apostrophe and then the identifier, and they must be pushed back
// to back to be read as one lifetime.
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
  // Wrappers nest from the outside in: bracket, then the `unsafe(...)` parentheses, then the
  // optional group around path and arguments. `#[unsafe(no_mangle)]` gives `#`, open bracket,
  // `unsafe`, open paren, `no_mangle`, close paren, close bracket. The closes below run in exactly
  // the opposite order.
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
      // Delimited arguments are kept as raw tokens and copied through, as their grammar belongs to
      // whatever consumes the attribute.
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

void print_attributes(const List<Attribute>& attrs, TokenSink& out) {
  for (const Attribute& a : attrs) print(a, out);
}

// The optional group is opened and closed even when the kind is Inherited, so an empty group
// around a missing visibility comes out again as an empty group.
void print(const Visibility& vis, TokenSink& out) {
  if (vis.group) open(*vis.group, out);
  switch (vis.kind) {
    case Visibility::Kind::Inherited:
      break;
    case Visibility::Kind::Public:
      print(vis.pub_token, out);
      break;
    // Covers `pub(crate)` as well as `pub(in a::b)`; the difference is just whether `in_token` is
    // set.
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

// Any semicolon after the call is not part of the macro node. The statement and item printers
// write it, while a macro used as a type, pattern or expression has none.
void print(const Macro& mac, TokenSink& out) {
  print(mac.path, out);
  print(mac.bang, out);
  open(mac.delimiter, out);
  out.append(mac.tokens);
  close(mac.delimiter, out);
}

// ---------------------------------------------------------------------------
// Types, bounds, generics

static void print_type_array(const TypeArray& t, TokenSink& out) {
  open(t.bracket, out);
  print(*t.elem, out);
  print(t.semi, out);
  print(*t.len, out);
  close(t.bracket, out);
}

static void print_type_bare_fn(const TypeBareFn& t, TokenSink& out) {
  print_opt(t.lifetimes, out);
  print_opt(t.unsafe_token, out);
  print_opt(t.abi, out);
  print(t.fn_token, out);
  open(t.paren, out);
  print_punctuated(t.inputs, out, [](const BareFnArg& a, TokenSink& o) { print(a, o); });
  // Nothing is printed between the last input and the variadic part, so in `fn(u8, ...)` the comma
  // has to be the trailing separator of `inputs`.
  if (t.variadic) {
    print_attributes(t.variadic->attrs, out);
    print_opt(t.variadic->name, out);
    print_opt(t.variadic->colon, out);
    print(t.variadic->dots, out);
    print_opt(t.variadic->comma, out);
  }
  close(t.paren, out);
  print(t.output, out);
}

static void print_type_group(const TypeGroup& t, TokenSink& out) {
  open(t.group, out);
  print(*t.elem, out);
  close(t.group, out);
}

static void print_type_impl_trait(const TypeImplTrait& t, TokenSink& out) {
  print(t.impl_token, out);
  print(t.bounds, out);
}

static void print_type_infer(const TypeInfer& n, TokenSink& out) { print(n.underscore, out); }

static void print_type_macro(const TypeMacro& n, TokenSink& out) { print(n.mac, out); }

static void print_type_never(const TypeNever& n, TokenSink& out) { print(n.bang, out); }

static void print_type_paren(const TypeParen& t, TokenSink& out) {
  open(t.paren, out);
  print(*t.elem, out);
  close(t.paren, out);
}

static void print_type_path(const TypePath& t, TokenSink& out) {
  print_qpath(t.qself, t.path, out);
}

// `const_token` and `mut_token` are separate optionals, but Rust requires exactly one after `*`,
// so a tree built by hand must set one of them.
static void print_type_ptr(const TypePtr& t, TokenSink& out) {
  print(t.star, out);
  print_opt(t.const_token, out);
  print_opt(t.mut_token, out);
  print(*t.elem, out);
}

static void print_type_reference(const TypeReference& t, TokenSink& out) {
  print(t.and_token, out);
  print_opt(t.lifetime, out);
  print_opt(t.mut_token, out);
  print(*t.elem, out);
}

static void print_type_slice(const TypeSlice& t, TokenSink& out) {
  open(t.bracket, out);
  print(*t.elem, out);
  close(t.bracket, out);
}

// `dyn` is optional because older Rust editions accept a bare trait name as a trait object.
static void print_type_trait_object(const TypeTraitObject& t, TokenSink& out) {
  print_opt(t.dyn_token, out);
  print(t.bounds, out);
}

static void print_type_tuple(const TypeTuple& t, TokenSink& out) {
  open(t.paren, out);
  print_punctuated(t.elems, out);
  close(t.paren, out);
}

static void print_type_verbatim(const TypeVerbatim& n, TokenSink& out) { out.append(n.tokens); }

void print(const Type& ty, TokenSink& out) {
  // The list file expands CM_TYPE_KIND into one case per type kind, and `hook` selects the printer
  // by name pasting. A kind added to the list therefore needs a matching `print_<hook>` function
  // declared above this point. The cast relies on `kind` agreeing with the struct the node really
  // is. The other dispatchers below work the same way.
  switch (ty.kind) {
#define CM_TYPE_KIND(Kind, Struct, hook) \
  case TypeKind::Kind:                   \
    return print_##hook(cast<Struct>(ty), out);
#include "src/syntax/node_kind.def"
  }
}

// The parentheses enclose the whole bound, modifiers included, as in `(?Sized)`. The `for<'a>`
// binder is printed ahead of the modifiers.
static void print_trait_bound(const TraitBound& b, TokenSink& out) {
  if (b.paren) open(*b.paren, out);
  print_opt(b.lifetimes, out);
  print_opt(b.tilde, out);
  print_opt(b.const_token, out);
  print_opt(b.async_token, out);
  print_opt(b.question, out);
  print_opt(b.bang, out);
  print(b.path, out);
  if (b.paren) close(*b.paren, out);
}

static void print_lifetime_bound(const LifetimeBound& n, TokenSink& out) { print(n.lifetime, out); }

static void print_precise_capture(const PreciseCapture& b, TokenSink& out) {
  print(b.use_token, out);
  print(b.lt, out);
  print_punctuated(b.params, out, [](const CapturedParam& p, TokenSink& o) { print(p, o); });
  print(b.gt, out);
}

static void print_bound_verbatim(const BoundVerbatim& n, TokenSink& out) { out.append(n.tokens); }

void print(const TypeParamBound& bound, TokenSink& out) {
  switch (bound.kind) {
#define CM_TYPE_PARAM_BOUND_KIND(Kind, Struct, hook) \
  case TypeParamBoundKind::Kind:                     \
    return print_##hook(cast<Struct>(bound), out);
#include "src/syntax/node_kind.def"
  }
}

// Bounds are separated by the `+` tokens stored in the list. An empty list prints nothing, so
// callers can pass the bounds of a parameter or trait that has none.
void print(const Punctuated<Box<TypeParamBound>>& bounds, TokenSink& out) {
  print_punctuated(bounds, out);
}

static void print_generic_argument_lifetime(const GenericArgumentLifetime& n, TokenSink& out) {
  print(n.lifetime, out);
}

static void print_generic_argument_type(const GenericArgumentType& n, TokenSink& out) {
  print(*n.ty, out);
}

static void print_generic_argument_const(const GenericArgumentConst& n, TokenSink& out) {
  print(*n.expr, out);
}

// Prints `Item = T` or, with generics, `Item<'a> = T`. It differs from a constraint, which has a
// colon and bounds where this has `=` and a type.
static void print_assoc_type(const AssocType& a, TokenSink& out) {
  print(a.ident, out);
  print_box(a.generics, out);
  print(a.eq, out);
  print(*a.ty, out);
}

static void print_assoc_const(const AssocConst& a, TokenSink& out) {
  print(a.ident, out);
  print_box(a.generics, out);
  print(a.eq, out);
  print(*a.value, out);
}

static void print_constraint(const Constraint& c, TokenSink& out) {
  print(c.ident, out);
  print_box(c.generics, out);
  print(c.colon, out);
  print(c.bounds, out);
}

void print(const GenericArgument& arg, TokenSink& out) {
  switch (arg.kind) {
#define CM_GENERIC_ARGUMENT_KIND(Kind, Struct, hook) \
  case GenericArgumentKind::Kind:                    \
    return print_##hook(cast<Struct>(arg), out);
#include "src/syntax/node_kind.def"
  }
}

// No arrow means the return type was left out, and `ty` is not touched in that case. When the
// arrow is set, `ty` must not be null.
void print(const ReturnType& ret, TokenSink& out) {
  if (!ret.arrow) return;
  print(*ret.arrow, out);
  print(*ret.ty, out);
}

static void print_lifetime_param(const LifetimeParam& p, TokenSink& out) {
  print(p.lifetime, out);
  print_opt(p.colon, out);
  print_punctuated(p.bounds, out, [](const Lifetime& l, TokenSink& o) { print(l, o); });
}

// Colon and bounds are independent, so `T:` with an empty bound list keeps its colon.
static void print_type_param(const TypeParam& p, TokenSink& out) {
  print(p.ident, out);
  print_opt(p.colon, out);
  print(p.bounds, out);
  print_opt(p.eq, out);
  print_box(p.default_type, out);
}

static void print_const_param(const ConstParam& p, TokenSink& out) {
  print(p.const_token, out);
  print(p.ident, out);
  print(p.colon, out);
  print(*p.ty, out);
  print_opt(p.eq, out);
  print_box(p.default_value, out);
}

void print(const GenericParam& param, TokenSink& out) {
  // Attributes are common to the three parameter forms and are written here, ahead of the
  // dispatch, so the hook printers leave them out.
  print_attributes(param.attrs, out);
  switch (param.kind) {
#define CM_GENERIC_PARAM_KIND(Kind, Struct, hook) \
  case GenericParamKind::Kind:                    \
    return print_##hook(cast<Struct>(param), out);
#include "src/syntax/node_kind.def"
  }
}

// Prints the `<...>` part alone. The where clause lives in the same Generics object but its
// position differs between items, so callers print it themselves. With no `<` stored nothing is
// written, whatever `params` holds.
void print_generic_params(const Generics& generics, TokenSink& out) {
  if (!generics.lt) return;
  print(*generics.lt, out);
  // Lifetimes first, then type and const parameters, each group in list
  // order. The separators are the list's own, in list order, so a list that
  // is already in that order prints exactly as parsed.
  const auto& pairs = generics.params.pairs();
  size_t next_separator = 0;
  size_t printed = 0;
  // Writes a separator before each parameter except the first, taking separators by position and
  // not from the parameter's own pair. With `T, 'a` the first pass emits `'a` with no separator,
  // then the second emits `T` after the comma of pairs[0], giving `'a, T`. Using each pair's own
  // separator would give `'a T,`.
  auto emit = [&](const Box<GenericParam>& param) {
    if (printed > 0) {
      const Optional<Punct>& sep = pairs[next_separator++].punct;
      if (sep) {
        print(*sep, out);
      } else {
        // A list assembled in code may lack a separator between two elements. A comma is made up
        // here, because the parameters would otherwise run together.
        out.push_punct(',', Spacing::Alone, Span::call_site());
      }
    }
    print(*param, out);
    ++printed;
  };
  // Two passes over the same list keep the relative order within each group. Rust expects
  // lifetimes ahead of the other parameters.
  for (const auto& pair : pairs) {
    if (pair.value->kind == GenericParamKind::Lifetime) emit(pair.value);
  }
  for (const auto& pair : pairs) {
    if (pair.value->kind != GenericParamKind::Lifetime) emit(pair.value);
  }
  // For n parameters emit uses separators 0 to n-2, so the one stored on the last pair is still
  // unprinted and goes out here as the trailing comma.
  if (generics.params.trailing_punct()) print(*pairs.back().punct, out);
  if (generics.gt) {
    print(*generics.gt, out);
  } else {
    // The `<` has already been written, so a missing `>` must be supplied to keep the angle
    // brackets balanced.
    out.push_punct('>', Spacing::Alone, Span::call_site());
  }
}

// A clause without predicates is dropped along with its `where` keyword, so `struct S where {}`
// comes out as `struct S {}`.
void print_where_clause(const Optional<WhereClause>& clause, TokenSink& out) {
  if (!clause || clause->predicates.empty()) return;
  print(clause->where_token, out);
  print_punctuated(clause->predicates, out);
}

static void print_predicate_lifetime(const PredicateLifetime& p, TokenSink& out) {
  print(p.lifetime, out);
  print(p.colon, out);
  print_punctuated(p.bounds, out, [](const Lifetime& l, TokenSink& o) { print(l, o); });
}

static void print_predicate_type(const PredicateType& p, TokenSink& out) {
  print_opt(p.lifetimes, out);
  print(*p.bounded_ty, out);
  print(p.colon, out);
  print(p.bounds, out);
}

void print(const WherePredicate& pred, TokenSink& out) {
  switch (pred.kind) {
#define CM_WHERE_PREDICATE_KIND(Kind, Struct, hook) \
  case WherePredicateKind::Kind:                    \
    return print_##hook(cast<Struct>(pred), out);
#include "src/syntax/node_kind.def"
  }
}

// ---------------------------------------------------------------------------
// Expressions, blocks, statements

void print(const Block& block, TokenSink& out) {
  open(block.brace, out);
  print_attributes(block.inner_attrs, out);
  // Statements need no separator between them, since a semicolon is stored in the statement it
  // ends.
  for (const Box<Stmt>& s : block.stmts) print(*s, out);
  close(block.brace, out);
}

static void print_expr_array(const ExprArray& e, TokenSink& out) {
  open(e.bracket, out);
  print_punctuated(e.elems, out);
  close(e.bracket, out);
}

static void print_expr_assign(const ExprAssign& e, TokenSink& out) {
  print(*e.left, out);
  print(e.eq, out);
  print(*e.right, out);
}

static void print_expr_async(const ExprAsync& e, TokenSink& out) {
  print(e.async_token, out);
  print_opt(e.move_token, out);
  print(e.block, out);
}

static void print_expr_await(const ExprAwait& e, TokenSink& out) {
  print(*e.base, out);
  // When the base ends in an index token such as `0.`, its dot has already been written. Printing
  // `e.dot` as well would give `s.0..await`, which reads as a range.
  if (!ends_with_index_dot(*e.base)) print(e.dot, out);
  print(e.await_token, out);
}

// No parentheses are added for precedence. `(a + b) * c` keeps its meaning because the left
// operand is an ExprParen that prints its own pair; code that builds or rewrites trees has to
// insert such nodes itself.
static void print_expr_binary(const ExprBinary& e, TokenSink& out) {
  print(*e.left, out);
  print(e.op_token, out);
  print(*e.right, out);
}

static void print_expr_block(const ExprBlock& e, TokenSink& out) {
  print_opt(e.label, out);
  print(e.block, out);
}

static void print_expr_break(const ExprBreak& e, TokenSink& out) {
  print(e.break_token, out);
  print_opt(e.label, out);
  print_box(e.expr, out);
}

static void print_expr_call(const ExprCall& e, TokenSink& out) {
  print(*e.func, out);
  open(e.paren, out);
  print_punctuated(e.args, out);
  close(e.paren, out);
}

static void print_expr_cast(const ExprCast& e, TokenSink& out) {
  print(*e.expr, out);
  print(e.as_token, out);
  print(*e.ty, out);
}

// The two bars are separate tokens, so a closure without parameters still prints `||`. Qualifiers
// come in the order the grammar fixes: `for<'a>`, `const`, `static`, `async`, `move`.
static void print_expr_closure(const ExprClosure& e, TokenSink& out) {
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
}

static void print_expr_const(const ExprConst& e, TokenSink& out) {
  print(e.const_token, out);
  print(e.block, out);
}

static void print_expr_continue(const ExprContinue& e, TokenSink& out) {
  print(e.continue_token, out);
  print_opt(e.label, out);
}

static void print_expr_field(const ExprField& e, TokenSink& out) {
  print(*e.base, out);
  if (!ends_with_index_dot(*e.base)) print(e.dot, out);
  print(e.member, out);
}

static void print_expr_for_loop(const ExprForLoop& e, TokenSink& out) {
  print_opt(e.label, out);
  print(e.for_token, out);
  print(*e.pat, out);
  print(e.in_token, out);
  print(*e.expr, out);
  print(e.body, out);
}

static void print_expr_group(const ExprGroup& e, TokenSink& out) {
  open(e.group, out);
  print(*e.expr, out);
  close(e.group, out);
}

static void print_expr_if(const ExprIf& e, TokenSink& out) {
  print(e.if_token, out);
  print(*e.cond, out);
  print(e.then_branch, out);
  // The `else` token and its branch are tested separately, so they must be set or absent together,
  // or the output would hold one without the other.
  print_opt(e.else_token, out);
  print_box(e.else_branch, out);
}

static void print_expr_index(const ExprIndex& e, TokenSink& out) {
  print(*e.expr, out);
  open(e.bracket, out);
  print(*e.index, out);
  close(e.bracket, out);
}

static void print_expr_infer(const ExprInfer& n, TokenSink& out) { print(n.underscore, out); }

static void print_expr_let(const ExprLet& e, TokenSink& out) {
  print(e.let_token, out);
  print(*e.pat, out);
  print(e.eq, out);
  print(*e.expr, out);
}

static void print_expr_lit(const ExprLit& n, TokenSink& out) { print(n.lit, out); }

static void print_expr_loop(const ExprLoop& e, TokenSink& out) {
  print_opt(e.label, out);
  print(e.loop_token, out);
  print(e.body, out);
}

static void print_expr_macro(const ExprMacro& n, TokenSink& out) { print(n.mac, out); }

static void print_expr_match(const ExprMatch& e, TokenSink& out) {
  print(e.match_token, out);
  print(*e.expr, out);
  open(e.brace, out);
  print_attributes(e.inner_attrs, out);
  // Arms are printed with nothing in between, because the comma after an arm is part of the arm.
  for (const Arm& a : e.arms) print(a, out);
  close(e.brace, out);
}

static void print_expr_method_call(const ExprMethodCall& e, TokenSink& out) {
  print(*e.receiver, out);
  if (!ends_with_index_dot(*e.receiver)) print(e.dot, out);
  print(e.method, out);
  print_box(e.turbofish, out);
  open(e.paren, out);
  print_punctuated(e.args, out);
  close(e.paren, out);
}

static void print_expr_paren(const ExprParen& e, TokenSink& out) {
  open(e.paren, out);
  print(*e.expr, out);
  close(e.paren, out);
}

static void print_expr_path(const ExprPath& e, TokenSink& out) {
  print_qpath(e.qself, e.path, out);
}

// Either end may be null, which covers `a..b`, `a..`, `..b` and `..` with one printer.
static void print_expr_range(const ExprRange& e, TokenSink& out) {
  print_box(e.start, out);
  print(e.limits, out);
  print_box(e.end, out);
}

static void print_expr_raw_addr(const ExprRawAddr& e, TokenSink& out) {
  print(e.and_token, out);
  print(e.raw_token, out);
  // Unlike `&x`, where a missing `mut` is meaningful, the raw form spells out its mutability as
  // `&raw const x` or `&raw mut x`, so this token is not optional.
  print(e.mutability, out);
  print(*e.expr, out);
}

static void print_expr_reference(const ExprReference& e, TokenSink& out) {
  print(e.and_token, out);
  print_opt(e.mut_token, out);
  print(*e.expr, out);
}

static void print_expr_repeat(const ExprRepeat& e, TokenSink& out) {
  open(e.bracket, out);
  print(*e.expr, out);
  print(e.semi, out);
  print(*e.len, out);
  close(e.bracket, out);
}

static void print_expr_return(const ExprReturn& e, TokenSink& out) {
  print(e.return_token, out);
  print_box(e.expr, out);
}

static void print_expr_struct(const ExprStruct& e, TokenSink& out) {
  print_qpath(e.qself, e.path, out);
  open(e.brace, out);
  print_punctuated(e.fields, out, [](const FieldValue& f, TokenSink& o) { print(f, o); });
  // In `S { a: 1, ..base }` the comma ahead of `..` is the trailing separator of `fields`. `rest`
  // may be null while `dot2` is set, which prints a bare `..`.
  print_opt(e.dot2, out);
  print_box(e.rest, out);
  close(e.brace, out);
}

static void print_expr_try(const ExprTry& e, TokenSink& out) {
  print(*e.expr, out);
  print(e.question, out);
}

static void print_expr_try_block(const ExprTryBlock& e, TokenSink& out) {
  print(e.try_token, out);
  print(e.block, out);
}

// A one-element tuple `(a,)` keeps its comma because the list stores it as a trailing separator.
// Without that comma the output would read as a parenthesized expression.
static void print_expr_tuple(const ExprTuple& e, TokenSink& out) {
  open(e.paren, out);
  print_punctuated(e.elems, out);
  close(e.paren, out);
}

static void print_expr_unary(const ExprUnary& e, TokenSink& out) {
  print(e.op_token, out);
  print(*e.expr, out);
}

static void print_expr_unsafe(const ExprUnsafe& e, TokenSink& out) {
  print(e.unsafe_token, out);
  print(e.block, out);
}

static void print_expr_while(const ExprWhile& e, TokenSink& out) {
  print_opt(e.label, out);
  print(e.while_token, out);
  print(*e.cond, out);
  print(e.body, out);
}

static void print_expr_yield(const ExprYield& e, TokenSink& out) {
  print(e.yield_token, out);
  print_box(e.expr, out);
}

static void print_expr_verbatim(const ExprVerbatim& n, TokenSink& out) { out.append(n.tokens); }

void print(const Expr& expr, TokenSink& out) {
  // Attributes of an expression are written before the dispatch, so for `a + b` those on the
  // binary node precede the left operand. The expression printers must not repeat them.
  print_attributes(expr.attrs, out);
  switch (expr.kind) {
#define CM_EXPR_KIND(Kind, Struct, hook) \
  case ExprKind::Kind:                   \
    return print_##hook(cast<Struct>(expr), out);
#include "src/syntax/node_kind.def"
  }
}

// Handles everything from `let x;` to `let Some(x): T = e else { return };`. Type, initializer and
// else branch are each a token plus a child, and both halves of a pair have to be present or
// absent together. The closing semicolon is mandatory.
static void print_local(const Local& s, TokenSink& out) {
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
}

static void print_stmt_item(const StmtItem& n, TokenSink& out) { print(*n.item, out); }

// The optional semicolon matters: without it a final expression becomes the value of the block.
// Attributes are not printed here, since the expression prints its own.
static void print_stmt_expr(const StmtExpr& s, TokenSink& out) {
  print(*s.expr, out);
  print_opt(s.semi, out);
}

static void print_stmt_macro(const StmtMacro& s, TokenSink& out) {
  print_attributes(s.attrs, out);
  print(s.mac, out);
  print_opt(s.semi, out);
}

static void print_stmt_empty(const StmtEmpty& n, TokenSink& out) { print(n.semi, out); }

void print(const Stmt& stmt, TokenSink& out) {
  switch (stmt.kind) {
#define CM_STMT_KIND(Kind, Struct, hook) \
  case StmtKind::Kind:                   \
    return print_##hook(cast<Struct>(stmt), out);
#include "src/syntax/node_kind.def"
  }
}

// ---------------------------------------------------------------------------
// Patterns

static void print_pat_const(const PatConst& p, TokenSink& out) {
  print(p.const_token, out);
  print(p.block, out);
}

static void print_pat_group(const PatGroup& p, TokenSink& out) {
  open(p.group, out);
  print(*p.pat, out);
  close(p.group, out);
}

// The full form is `ref mut x @ subpattern`, and a plain binding prints the name alone.
static void print_pat_ident(const PatIdent& p, TokenSink& out) {
  print_opt(p.ref_token, out);
  print_opt(p.mut_token, out);
  print(p.ident, out);
  print_opt(p.at, out);
  print_box(p.subpat, out);
}

static void print_pat_lit(const PatLit& n, TokenSink& out) { print(*n.expr, out); }

static void print_pat_macro(const PatMacro& n, TokenSink& out) { print(n.mac, out); }

// The `|` tokens between cases are the list's separators; an optional one before the first case is
// kept separately because it follows no element.
static void print_pat_or(const PatOr& p, TokenSink& out) {
  print_opt(p.leading_vert, out);
  print_punctuated(p.cases, out);
}

static void print_pat_paren(const PatParen& p, TokenSink& out) {
  open(p.paren, out);
  print(*p.pat, out);
  close(p.paren, out);
}

static void print_pat_path(const PatPath& p, TokenSink& out) { print_qpath(p.qself, p.path, out); }

static void print_pat_range(const PatRange& p, TokenSink& out) {
  print_box(p.start, out);
  print(p.limits, out);
  print_box(p.end, out);
}

static void print_pat_reference(const PatReference& p, TokenSink& out) {
  print(p.and_token, out);
  print_opt(p.mut_token, out);
  print(*p.pat, out);
}

// This is the `..` found as an element in tuple and slice patterns. In a struct pattern it is a
// field of the node and is written by print_pat_struct.
static void print_pat_rest(const PatRest& n, TokenSink& out) { print(n.dot2, out); }

static void print_pat_slice(const PatSlice& p, TokenSink& out) {
  open(p.bracket, out);
  print_punctuated(p.elems, out);
  close(p.bracket, out);
}

static void print_pat_struct(const PatStruct& p, TokenSink& out) {
  print_qpath(p.qself, p.path, out);
  open(p.brace, out);
  print_punctuated(p.fields, out, [](const FieldPat& f, TokenSink& o) { print(f, o); });
  // These attributes apply to the `..` and not to a field, so they go after the field list and
  // directly before the rest token.
  print_attributes(p.rest_attrs, out);
  print_opt(p.rest, out);
  close(p.brace, out);
}

static void print_pat_tuple(const PatTuple& p, TokenSink& out) {
  open(p.paren, out);
  print_punctuated(p.elems, out);
  close(p.paren, out);
}

static void print_pat_tuple_struct(const PatTupleStruct& p, TokenSink& out) {
  print_qpath(p.qself, p.path, out);
  open(p.paren, out);
  print_punctuated(p.elems, out);
  close(p.paren, out);
}

static void print_pat_verbatim(const PatVerbatim& n, TokenSink& out) { out.append(n.tokens); }

static void print_pat_wild(const PatWild& n, TokenSink& out) { print(n.underscore, out); }

void print(const Pat& pat, TokenSink& out) {
  switch (pat.kind) {
#define CM_PAT_KIND(Kind, Struct, hook) \
  case PatKind::Kind:                   \
    return print_##hook(cast<Struct>(pat), out);
#include "src/syntax/node_kind.def"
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
  // No separator is written ahead of the variadic part, so the last input must carry its comma.
  print_opt(sig.variadic, out);
  close(sig.paren, out);
  print(sig.output, out);
  // The where clause is stored with the generics but belongs after the return type, hence the two
  // separate calls.
  print_where_clause(sig.generics.where_clause, out);
}

static void print_item_const(const ItemConst& i, TokenSink& out) {
  print_opt(i.default_token, out);
  print(i.const_token, out);
  print(i.ident, out);
  print_generic_params(i.generics, out);
  print(i.colon, out);
  print(*i.ty, out);
  print_opt(i.eq, out);
  print_box(i.expr, out);
  // For constants the where clause follows the value and stands right before the semicolon.
  print_where_clause(i.generics.where_clause, out);
  print(i.semi, out);
}

static void print_item_enum(const ItemEnum& i, TokenSink& out) {
  print(i.enum_token, out);
  print(i.ident, out);
  print_generic_params(i.generics, out);
  print_where_clause(i.generics.where_clause, out);
  open(i.brace, out);
  print_punctuated(i.variants, out, [](const Variant& v, TokenSink& o) { print(v, o); });
  close(i.brace, out);
}

static void print_item_extern_crate(const ItemExternCrate& i, TokenSink& out) {
  print(i.extern_token, out);
  print(i.crate_token, out);
  print(i.ident, out);
  print_opt(i.as_token, out);
  print_opt(i.rename, out);
  print(i.semi, out);
}

// A function without a body, as in a trait or extern block, has a null `block` and a semicolon in
// its place.
static void print_item_fn(const ItemFn& i, TokenSink& out) {
  print_opt(i.default_token, out);
  print(i.sig, out);
  if (i.block_group) open(*i.block_group, out);
  print_box(i.block, out);
  if (i.block_group) close(*i.block_group, out);
  print_opt(i.semi, out);
}

static void print_item_foreign_mod(const ItemForeignMod& i, TokenSink& out) {
  print_opt(i.unsafe_token, out);
  print(i.abi, out);
  print_items_body(i.brace, i.inner_attrs, i.items, out);
}

static void print_item_impl(const ItemImpl& i, TokenSink& out) {
  print_opt(i.default_token, out);
  print_opt(i.unsafe_token, out);
  print(i.impl_token, out);
  print_generic_params(i.generics, out);
  print_opt(i.const_token, out);
  print_opt(i.negative, out);
  if (i.trait_group) open(*i.trait_group, out);
  // An inherent impl has neither trait path nor `for`, so `impl<T> S<T> {}` goes from the generics
  // straight to the self type. A trait impl prints `impl<T> Trait for S<T> {}`, with `!` before
  // the trait when it is negative.
  if (i.trait_path) print(*i.trait_path, out);
  if (i.trait_group) close(*i.trait_group, out);
  print_opt(i.for_token, out);
  print(*i.self_ty, out);
  print_where_clause(i.generics.where_clause, out);
  print_items_body(i.brace, i.inner_attrs, i.items, out);
}

// Writes the macro piece by piece, since `macro_rules! name { ... }` has an identifier between the
// bang and the delimiter. A change to the Macro overload has to be repeated here.
static void print_item_macro(const ItemMacro& i, TokenSink& out) {
  print(i.mac.path, out);
  print(i.mac.bang, out);
  print_opt(i.ident, out);
  open(i.mac.delimiter, out);
  out.append(i.mac.tokens);
  close(i.mac.delimiter, out);
  print_opt(i.semi, out);
}

static void print_item_mod(const ItemMod& i, TokenSink& out) {
  print_opt(i.unsafe_token, out);
  print(i.mod_token, out);
  print(i.ident, out);
  // `mod a;` has no brace, and then inner attributes and items are not printed at all.
  if (i.brace) print_items_body(*i.brace, i.inner_attrs, i.items, out);
  print_opt(i.semi, out);
}

static void print_item_static(const ItemStatic& i, TokenSink& out) {
  print_opt(i.safety, out);
  print(i.static_token, out);
  print_opt(i.mut_token, out);
  print(i.ident, out);
  print(i.colon, out);
  print(*i.ty, out);
  print_opt(i.eq, out);
  print_box(i.expr, out);
  print(i.semi, out);
}

static void print_item_struct(const ItemStruct& i, TokenSink& out) {
  print(i.struct_token, out);
  print(i.ident, out);
  print_generic_params(i.generics, out);
  // The where clause goes before a braced body but after a tuple body: `struct S<T> where T: X {
  // a: T }` against `struct S<T>(T) where T: X;`. A unit struct takes the else branch, where the
  // empty body makes the order irrelevant.
  if (i.fields.kind == Fields::Kind::Named) {
    print_where_clause(i.generics.where_clause, out);
    print_fields_body(i.fields, out);
  } else {
    print_fields_body(i.fields, out);
    print_where_clause(i.generics.where_clause, out);
  }
  print_opt(i.semi, out);
}

static void print_item_trait(const ItemTrait& i, TokenSink& out) {
  print_opt(i.unsafe_token, out);
  print_opt(i.auto_token, out);
  print(i.trait_token, out);
  print(i.ident, out);
  print_generic_params(i.generics, out);
  print_opt(i.colon, out);
  print(i.supertraits, out);
  print_where_clause(i.generics.where_clause, out);
  print_items_body(i.brace, i.inner_attrs, i.items, out);
}

static void print_item_trait_alias(const ItemTraitAlias& i, TokenSink& out) {
  print(i.trait_token, out);
  print(i.ident, out);
  print_generic_params(i.generics, out);
  print(i.eq, out);
  print(i.bounds, out);
  print_where_clause(i.generics.where_clause, out);
  print(i.semi, out);
}

static void print_item_type(const ItemType& i, TokenSink& out) {
  print_opt(i.default_token, out);
  print(i.type_token, out);
  print(i.ident, out);
  print_generic_params(i.generics, out);
  print_opt(i.colon, out);
  print(i.bounds, out);
  // A type alias has room for two where clauses, one before the `=` and one after the type. They
  // are stored separately, so each comes out on the side it is held for.
  print_where_clause(i.generics.where_clause, out);
  print_opt(i.eq, out);
  print_box(i.ty, out);
  print_where_clause(i.where_after, out);
  print(i.semi, out);
}

static void print_item_union(const ItemUnion& i, TokenSink& out) {
  print(i.union_token, out);
  print(i.ident, out);
  print_generic_params(i.generics, out);
  print_where_clause(i.generics.where_clause, out);
  print_fields_body(i.fields, out);
}

static void print_item_use(const ItemUse& i, TokenSink& out) {
  print(i.use_token, out);
  // Both the item and its tree have a place for a leading `::`, and both are printed, so it must
  // be set in just one of them.
  print_opt(i.leading_colon, out);
  print(i.tree, out);
  print(i.semi, out);
}

// Needed so that the case generated for this kind has a function to call. It stays empty because
// print for items deals with verbatim items before it reaches the switch.
static void print_item_verbatim(const ItemVerbatim&, TokenSink&) {}

void print(const Item& item, TokenSink& out) {
  // Verbatim items must be caught before the head is written: their attributes and visibility
  // fields are not printed, and the stored tokens are the entire output.
  if (item.kind == ItemKind::Verbatim) {
    out.append(cast<ItemVerbatim>(item).tokens);
    return;
  }
  print_item_head(item, out);
  switch (item.kind) {
#define CM_ITEM_KIND(Kind, Struct, hook) \
  case ItemKind::Kind:                   \
    return print_##hook(cast<Struct>(item), out);
#include "src/syntax/node_kind.def"
  }
}

// Inner attributes of the file come first, as Rust requires them ahead of the first item.
void print(const File& file, TokenSink& out) {
  print_attributes(file.inner_attrs, out);
  for (const Box<Item>& item : file.items) print(*item, out);
}

}  // namespace cm::syntax
