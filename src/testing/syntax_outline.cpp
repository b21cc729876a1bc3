/*
 * Turns a syntax tree into one line of text: a visitor writes a node's struct name on entering it,
 * then the names and literals it meets on the way down. The outline overloads here pick the hook
 * where the walk starts and go through run, which builds a new Outliner for the call, so no text
 * carries over from one tree to the next. OutlineFile gathers such lines in memory and hands them
 * to expect_file when it is destroyed, so a table is compared as a whole, in the order its rows
 * were added.
 */
#include "src/testing/syntax_outline.h"

#include <string_view>

#include "src/syntax/visit.h"
#include "src/testing/golden.h"

namespace cm::testing {
namespace {

using namespace syntax;  // NOLINT: the outliner names every node kind

// What a node holds that the visitor does not visit: a literal's text.
std::string_view held_text(const ExprLit& node) { return node.lit.text; }
// For an ExprLit the plain overload above wins over this template; an empty result means the node
// has no text of its own to write.
template <class T>
std::string_view held_text(const T&) {
  return std::string_view();
}

class Outliner final : public VisitorMut {
 public:
  std::string out;

  void visit_ident(Ident& ident) override { word(ident.is_raw ? "r#" : "", ident.text); }
  void visit_lifetime_token(Lifetime& lifetime) override { word("'", lifetime.ident.text); }

// The walk call is what reaches the children. It sits between open and close so that what they
// write falls inside this node's parentheses, after the node's own text.
#define CM_KIND(Base, Kind, Struct, hook)    \
  void visit_##hook(Struct& node) override { \
    open(#Struct);                           \
    std::string_view text = held_text(node); \
    if (!text.empty()) word("", text);       \
    walk_##hook(*this, node);                \
    close();                                 \
  }
#include "src/syntax/node_kind.def"

 private:
  // Each open node: whether it has written its `(` yet.
  std::vector<bool> has_children_;

  // The `(` waits until a node's first content arrives, so a node without any stays a bare name.
  // In `&'a T`, TypeReference is pushed as false, `'a` writes `(` and flips it to true, and
  // TypePath then gets a space instead: `TypeReference('a TypePath(T))`.
  void separate() {
    if (!has_children_.empty() && !has_children_.back()) {
      out += '(';
      has_children_.back() = true;
    } else if (!out.empty() && out.back() != '(') {
      out += ' ';
    }
  }
  void word(std::string_view prefix, std::string_view text) {
    separate();
    out.append(prefix);
    out.append(text);
  }
  void open(const char* name) {
    // This must come before the push below: it acts on the parent's entry, not on the new node's.
    separate();
    out += name;
    has_children_.push_back(false);
  }
  void close() {
    if (has_children_.back()) out += ')';
    has_children_.pop_back();
  }
};

template <class T, class Visit>
std::string run(const T& node, Visit visit) {
  Outliner o;
  // The outliner changes nothing; the visitor's hooks take nodes mutable.
  visit(o, const_cast<T&>(node));
  return o.out;
}

}  // namespace

std::string outline(const Type& node) {
  return run(node, [](Outliner& o, Type& n) { o.visit_type(n); });
}
std::string outline(const Expr& node) {
  return run(node, [](Outliner& o, Expr& n) { o.visit_expr(n); });
}
std::string outline(const Pat& node) {
  return run(node, [](Outliner& o, Pat& n) { o.visit_pat(n); });
}
std::string outline(const Stmt& node) {
  return run(node, [](Outliner& o, Stmt& n) { o.visit_stmt(n); });
}
std::string outline(const Item& node) {
  return run(node, [](Outliner& o, Item& n) { o.visit_item(n); });
}
std::string outline(const TypeParamBound& node) {
  return run(node, [](Outliner& o, TypeParamBound& n) { o.visit_type_param_bound(n); });
}
std::string outline(const Path& node) {
  return run(node, [](Outliner& o, Path& n) { o.visit_path(n); });
}
std::string outline(const Generics& node) {
  return run(node, [](Outliner& o, Generics& n) { o.visit_generics(n); });
}
std::string outline(const ReturnType& node) {
  return run(node, [](Outliner& o, ReturnType& n) { o.visit_return_type(n); });
}
std::string outline(const Visibility& node) {
  return run(node, [](Outliner& o, Visibility& n) { o.visit_visibility(n); });
}
std::string outline(const Block& node) {
  return run(node, [](Outliner& o, Block& n) { o.visit_block(n); });
}
std::string outline(const File& node) {
  return run(node, [](Outliner& o, File& n) { o.visit_file(n); });
}
std::string outline(const Optional<WhereClause>& node) {
  return run(node, [](Outliner& o, Optional<WhereClause>& n) {
    if (n) o.visit_where_clause(*n);
  });
}
// No node is open around the elements of a list, so they are joined by a space without enclosing
// parentheses; an empty list gives an empty string.
std::string outline(const List<Attribute>& nodes) {
  return run(nodes, [](Outliner& o, List<Attribute>& n) {
    for (Attribute& a : n) o.visit_attribute(a);
  });
}
std::string outline(const List<Box<Stmt>>& nodes) {
  return run(nodes, [](Outliner& o, List<Box<Stmt>>& n) {
    for (Box<Stmt>& s : n) o.visit_stmt(*s);
  });
}
std::string outline(const Punctuated<Box<TypeParamBound>>& nodes) {
  return run(nodes, [](Outliner& o, Punctuated<Box<TypeParamBound>>& n) {
    for (Box<TypeParamBound>& b : n) o.visit_type_param_bound(*b);
  });
}

OutlineFile::OutlineFile(std::string name)
    : path_(std::string(CM_SOURCE_DIR) + "/src/syntax/testdata/" + name + ".outline") {}

OutlineFile::~OutlineFile() { expect_file(path_, lines_); }

void OutlineFile::add(const std::string& source, const std::string& outline) {
  for (char c : source) {
    // A line break becomes the two characters `\n`, which keeps the source part of a row on one
    // line.
    if (c == '\n') {
      lines_ += "\\n";
    } else {
      lines_ += c;
    }
  }
  lines_ += " => ";
  lines_ += outline;
  lines_ += '\n';
}

}  // namespace cm::testing
