// The structure of a parsed tree in one short line, for the parser's tests:
// every node of a family (a type, expression, pattern, statement, item,
// generic argument or parameter, bound, where predicate) as the name of its
// struct, with what it holds in parentheses, and the names and literals it
// holds as they are written. `&'a mut T` is `TypeReference('a TypePath(T))`,
// `!` is `TypeNever`, and a type kept as tokens is `TypeVerbatim`: a
// construct parsed as the wrong node shows. Nodes without alternatives
// (paths, generics, blocks, ...) show only through what they hold; tokens
// inside macro invocations and attribute arguments are not shown.
//
// The names come from node_kind.def, so a new kind is outlined as soon as it
// is listed there.
#ifndef CORVELMANTA_TESTING_SYNTAX_OUTLINE_H_
#define CORVELMANTA_TESTING_SYNTAX_OUTLINE_H_

#include <string>
#include <vector>

#include "src/syntax/ast.h"

namespace cm::testing {

std::string outline(const syntax::Type& node);
std::string outline(const syntax::Expr& node);
std::string outline(const syntax::Pat& node);
std::string outline(const syntax::Stmt& node);
std::string outline(const syntax::Item& node);
std::string outline(const syntax::TypeParamBound& node);
std::string outline(const syntax::Path& node);
std::string outline(const syntax::Generics& node);
std::string outline(const syntax::ReturnType& node);
std::string outline(const syntax::Visibility& node);
std::string outline(const syntax::Block& node);
std::string outline(const syntax::File& node);
std::string outline(const syntax::Optional<syntax::WhereClause>& node);
std::string outline(const syntax::List<syntax::Attribute>& nodes);
std::string outline(const syntax::List<syntax::Box<syntax::Stmt>>& nodes);
std::string outline(const syntax::Punctuated<syntax::Box<syntax::TypeParamBound>>& nodes);
template <class T>
std::string outline(const syntax::Box<T>& node) {
  return outline(*node);
}

// The outlines of one table of parser tests, kept in a file beside the
// tests (src/syntax/testdata/NAME.outline, one `SOURCE => OUTLINE` line a
// row), as rust-analyzer keeps a .rast file beside each parser test: `add`
// each row's source and outline, and the file is compared when the object
// goes; UPDATE_EXPECT=1 rewrites it (review the diff like code).
class OutlineFile {
 public:
  explicit OutlineFile(std::string name);
  ~OutlineFile();
  OutlineFile(const OutlineFile&) = delete;
  OutlineFile& operator=(const OutlineFile&) = delete;

  void add(const std::string& source, const std::string& outline);
  template <class T>
  void add_node(const std::string& source, const T& node) {
    add(source, outline(node));
  }

 private:
  std::string path_;
  std::string lines_;
};

}  // namespace cm::testing

#endif  // CORVELMANTA_TESTING_SYNTAX_OUTLINE_H_
