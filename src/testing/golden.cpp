/*
 * Compares test output with files on disk, or rewrites those files when the environment asks for
 * it, and renders token streams as indented text fit for such files. The formatter makes one pass:
 * token() sorts entries by kind, a handler decides whether a space goes before the token, write()
 * appends it to line_, and newline() moves the finished line to out_ with its indentation. Spacing
 * depends on state left by the token before (prev_, joint_, after_brace_), so a handler must read
 * that state before it overwrites it.
 */
#include "src/testing/golden.h"

#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "src/testing/testing.h"

namespace cm::testing {

using token::TokenEntry;
using token::TokenKind;

std::vector<std::string> files_with_suffix(const std::string& dir, const std::string& suffix) {
  std::vector<std::string> files;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* entry = readdir(d)) {
      std::string name = entry->d_name;
      // The strict comparison skips a file named exactly like the suffix and keeps the offset
      // below from wrapping around for names that are shorter.
      if (name.size() > suffix.size() &&
          name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
        files.push_back(dir + "/" + name);
      }
    }
    closedir(d);
  }
  // readdir promises no order, so sorting makes the result repeatable. A directory that cannot be
  // opened gives an empty list.
  std::sort(files.begin(), files.end());
  return files;
}

void expect_file(const std::string& path, const std::string& actual) {
  const char* update = std::getenv("UPDATE_EXPECT");
  // An unset or empty variable, or `0`, means compare; another value rewrites the file and returns
  // without comparing.
  if (update != nullptr && *update != '\0' && std::string(update) != "0") {
    std::ofstream(path, std::ios::binary) << actual;
    return;
  }
  std::string expected = read_file(path);
  if (expected == actual) return;
  std::istringstream want(expected);
  std::istringstream got(actual);
  std::string want_line;
  std::string got_line;
  for (int line = 1;; ++line) {
    bool more_want = static_cast<bool>(std::getline(want, want_line));
    bool more_got = static_cast<bool>(std::getline(got, got_line));
    if (!more_want && !more_got) break;
    if (more_want != more_got || want_line != got_line) {
      ADD_FAILURE() << path << ":" << line << " differs (UPDATE_EXPECT=1 rewrites it)\n"
                    << "expected: " << (more_want ? want_line : "<end of file>") << "\n"
                    << "  actual: " << (more_got ? got_line : "<end of file>");
      return;
    }
  }
  // getline drops line ends, so texts that differ only in the last newline get through the whole
  // loop without a mismatch and are reported here, with no line number.
  ADD_FAILURE() << path << " differs (UPDATE_EXPECT=1 rewrites it)";
}

namespace {

// Keywords after which `::` starts a path and `(` is not a call.
bool is_keyword(std::string_view word) {
  // `self`, `Self`, `super` and `crate` are not in the list, so they count as operands and
  // `self::a` keeps its `::` tight.
  static constexpr std::string_view kKeywords[] = {
      "as",    "async", "await", "box",  "const", "dyn",   "else",   "fn",     "for",
      "if",    "impl",  "in",    "let",  "loop",  "match", "move",   "mut",    "pub",
      "ref",   "return", "static", "unsafe", "use", "where", "while", "yield", "break"};
  for (std::string_view k : kKeywords) {
    if (word == k) return true;
  }
  return false;
}

// Spacing as people write it, near enough: `x: u8`, `a, b`, `&self`,
// `f::<T>()`, `Vec<u8>`, `#[a]`, `m!(..)`, `x?`, `a.b`; a line for every
// statement and attribute, blocks indented by two spaces.
class Formatter {
 public:
  explicit Formatter(const token::TokenStream& tokens) : buffer_(tokens.buffer()) {
    begin_ = tokens.begin_index();
    end_ = tokens.end_index();
  }

  std::string run() {
    for (uint32_t i = begin_; i < end_; ++i) token(i);
    // The last line may still be in line_, as it is after a closing `}`, and would be lost without
    // this call.
    newline();
    return out_;
  }

 private:
  // What the last token written was, for the space before the next.
  enum class Prev { Start, Operand, Keyword, PathSep, Open, Prefix, Other };

  void token(uint32_t i) {
    const TokenEntry& e = buffer_.entries[i];
    switch (e.kind) {
      case TokenKind::Open:
        return open(i, static_cast<token::Delimiter>(e.flags));
      case TokenKind::Close:
        return close(static_cast<token::Delimiter>(e.flags));
      case TokenKind::Punct:
        return punct(e.ch, e.flags != 0);
      case TokenKind::Ident: {
        std::string text = std::string(buffer_.text_of(e));
        write(text, tight_after_prev());
        // Nonzero flags mark a raw identifier, so `r#match` counts as a name and not as a keyword.
        prev_ = is_keyword(text) && e.flags == 0 ? Prev::Keyword : Prev::Operand;
        joint_ = false;
        return;
      }
      case TokenKind::Literal:
        write(std::string(buffer_.text_of(e)), tight_after_prev());
        prev_ = Prev::Operand;
        joint_ = false;
        return;
    }
  }

  bool tight_after_prev() const {
    return prev_ == Prev::PathSep || prev_ == Prev::Open || prev_ == Prev::Prefix || joint_;
  }

  void punct(char ch, bool joint) {
    // write() can end the line and reset the state, so what came before is saved first. In `a::b`
    // the first `:` is joint and follows an operand, so it is tight; the second is glued by joint_
    // and sets PathSep, which keeps `b` tight as well.
    bool second_of_joint = joint_;
    bool after_operand = prev_ == Prev::Operand;
    bool tight = tight_after_prev();
    if (!second_of_joint) {
      tight = tight || ch == ',' || ch == ';' || ch == '.' || ch == '?' ||
              (ch == ':' && !joint) || (ch == ':' && joint && after_operand) ||
              (ch == '<' && after_operand) || (ch == '>' && !joint_pending_gt() && generics_ > 0) ||
              (ch == '!' && !joint && after_operand);
    }
    write(std::string(1, ch), tight);
    joint_ = joint;
    if (second_of_joint && ch == ':') {
      prev_ = Prev::PathSep;
    } else if (ch == '<' && !second_of_joint && (after_operand || prev_ == Prev::PathSep)) {
      ++generics_;
      prev_ = Prev::Open;
    } else if (ch == '>' && generics_ > 0 && !second_of_joint_arrow(second_of_joint)) {
      --generics_;
      prev_ = Prev::Operand;
    } else if ((ch == '&' || ch == '*' || ch == '-' || ch == '!' || ch == '#' || ch == '\'') &&
               !after_operand) {
      // With no operand before it the sign is a prefix: `= -1` keeps the minus on the number,
      // while `a - 1` has a space on both sides.
      prev_ = Prev::Prefix;
    } else if (ch == '.') {
      prev_ = Prev::PathSep;
    } else {
      prev_ = Prev::Other;
    }
    // A `;` inside parentheses or brackets, as in `[u8; 4]`, does not end the line.
    if (ch == ';' && depth_.back() == 0) newline();
  }

  // `>` of `->` and `=>` closes no generic list.
  bool second_of_joint_arrow(bool second_of_joint) const {
    return second_of_joint && (last_char_ == '-' || last_char_ == '=');
  }
  bool joint_pending_gt() const { return joint_ && (last_char_ == '-' || last_char_ == '='); }

  void open(uint32_t i, token::Delimiter delimiter) {
    bool after_operand = prev_ == Prev::Operand;
    switch (delimiter) {
      case token::Delimiter::Brace:
        write("{", false);
        // The line ends before the indent grows, so `{` stays at the outer level. The new 0 in
        // depth_ lets `;` end lines again in a block that stands inside a call's parentheses.
        newline();
        ++indent_;
        depth_.push_back(0);
        break;
      case token::Delimiter::Parenthesis:
        write("(", tight_after_prev() || after_operand);
        ++depth_.back();
        break;
      case token::Delimiter::Bracket: {
        auto is_punct = [&](uint32_t k, char ch) {
          return k >= begin_ && buffer_.entries[k].kind == TokenKind::Punct && buffer_.entries[k].ch == ch;
        };
        // Looks back for `#[` or `#![`. The checks on i come first because the indexes are
        // unsigned and must not go below begin_.
        bool attribute = i > begin_ && (is_punct(i - 1, '#') || (i > begin_ + 1 && is_punct(i - 1, '!') &&
                                                                  is_punct(i - 2, '#')));
        // Saved before the bracket raises the depth, and compared in close() after it is lowered.
        // In `#[a([b])]` at depth 0 the inner `]` leaves 2, which does not match; the outer one
        // leaves 0, which does.
        if (attribute) attributes_.push_back(depth_.back());
        write("[", tight_after_prev() || after_operand || attribute);
        ++depth_.back();
        break;
      }
      case token::Delimiter::None:
        write("\xc2\xab", tight_after_prev());
        break;
    }
    prev_ = Prev::Open;
    joint_ = false;
  }

  void close(token::Delimiter delimiter) {
    joint_ = false;
    switch (delimiter) {
      case token::Delimiter::Brace:
        newline();
        --indent_;
        depth_.pop_back();
        write("}", false);
        // The line stays open, because the next token decides in write() whether it belongs after
        // the `}`.
        after_brace_ = true;
        break;
      case token::Delimiter::Parenthesis:
      case token::Delimiter::Bracket:
        --depth_.back();
        write(delimiter == token::Delimiter::Parenthesis ? ")" : "]", true);
        if (delimiter == token::Delimiter::Bracket && !attributes_.empty() &&
            attributes_.back() == depth_.back()) {
          attributes_.pop_back();
          // An attribute on a parameter sits at a depth above 0 and stays on its line.
          if (depth_.back() == 0) newline();
        }
        break;
      case token::Delimiter::None:
        write("\xc2\xbb", true);
        break;
    }
    prev_ = Prev::Operand;
  }

  void write(const std::string& text, bool tight) {
    if (after_brace_) {
      // `}` ends its line unless what follows belongs to it: `};`, `},`,
      // `})`, `} else`.
      after_brace_ = false;
      bool belongs = text == ";" || text == "," || text == ")" || text == "]" || text == "else";
      if (!belongs) newline();
      tight = text != "else";
    }
    if (!line_.empty() && !tight) line_ += ' ';
    line_ += text;
    // The text must not be empty: back() is undefined on an empty string.
    last_char_ = text.back();
  }

  void newline() {
    after_brace_ = false;
    // An empty line writes nothing, so a second call in a row has no further effect.
    if (line_.empty()) return;
    out_.append(static_cast<size_t>(indent_) * 2, ' ');
    out_ += line_;
    out_ += '\n';
    line_.clear();
    prev_ = Prev::Start;
    joint_ = false;
  }

  // Held by reference, so the buffer must outlive the formatter.
  const token::TokenBuffer& buffer_;
  uint32_t begin_ = 0;
  uint32_t end_ = 0;
  std::string out_;
  std::string line_;
  Prev prev_ = Prev::Start;
  bool joint_ = false;
  bool after_brace_ = false;
  char last_char_ = 0;
  int indent_ = 0;
  int generics_ = 0;
  // Open parentheses and brackets inside each open brace.
  std::vector<int> depth_ = {0};
  std::vector<int> attributes_;
};

}  // namespace

std::string format_tokens(const token::TokenStream& tokens) { return Formatter(tokens).run(); }

}  // namespace cm::testing
