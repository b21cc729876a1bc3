// The mutable visitor: a walk over a syntax tree with one hook per node
// kind.
//
// Every hook's default calls the matching walk_ function, which visits the
// node's children in source order (attributes first) by calling their
// hooks. A visitor overrides the hooks it cares about; an override that does
// not call the walk_ function stops the walk at that node, one that calls it
// goes on into the children. The dispatching hooks (visit_type, visit_expr,
// visit_pat, visit_item, visit_stmt, visit_generic_argument,
// visit_generic_param, visit_where_predicate, visit_type_param_bound) call
// the hook of the node's kind; overriding one of them intercepts every kind.
//
// Every node kind of node_kind.def has a hook; the families' kinds are
// reached through their family's hook, so that a pass that overrides
// visit_type sees every type, and one that overrides visit_type_path sees
// only paths. Tokens kept verbatim (the *Verbatim kinds) are not walked.
//
// visit_ident is called for every identifier that names something (binding
// names, field and method names, item names, path segments) and for the
// identifier of every lifetime; not for keywords. visit_lifetime_token is
// called for every lifetime, wherever it stands. Token trees inside macro
// invocations and attribute arguments are not walked: the visitor sees the
// Macro node and its path, and leaves the tokens to the hook.
#ifndef CORVELMANTA_SYNTAX_VISIT_H_
#define CORVELMANTA_SYNTAX_VISIT_H_

#include "src/syntax/ast.h"

namespace cm::syntax {

class VisitorMut;

// The walk of every node kind: its children's hooks, in source order.
void walk_lifetime(VisitorMut& v, Lifetime& node);
#define CM_FAMILY(Base, hook) void walk_##hook(VisitorMut& v, Base& node);
#define CM_KIND(Base, Kind, Struct, hook) void walk_##hook(VisitorMut& v, Struct& node);
#define CM_NODE(Struct, hook) void walk_##hook(VisitorMut& v, Struct& node);
#include "src/syntax/node_kind.def"

// The hooks' defaults are defined in visit.cpp, beside the vtable: were
// they written here, every translation unit with a visitor of its own
// would compile all of them again for its vtable.
class VisitorMut {
 public:
  virtual ~VisitorMut();

  // Leaves. visit_ident does nothing; visit_lifetime_token walks.
  virtual void visit_ident(Ident& n);
  virtual void visit_lifetime_token(Lifetime& n);

  // One hook for every node kind of node_kind.def, in its order.
#define CM_FAMILY(Base, hook) virtual void visit_##hook(Base& n);
#define CM_KIND(Base, Kind, Struct, hook) virtual void visit_##hook(Struct& n);
#define CM_NODE(Struct, hook) virtual void visit_##hook(Struct& n);
#include "src/syntax/node_kind.def"
};

}  // namespace cm::syntax

#endif  // CORVELMANTA_SYNTAX_VISIT_H_
