/*
 * Makes the mutants: takes one item out of a real source file, changes one spot in it and puts it
 * back into the bare shells of its containers. A file is lexed and parsed once to find its items
 * as byte ranges; the chosen item is then lexed again into pieces, and the change is a splice on
 * the item's text, so comments and spacing elsewhere survive. All choices come from a generator
 * started from the seed and the mutant's number. The order of the draws is therefore part of the
 * result: adding or moving one changes what a given number stands for.
 */
#include "tools/parse_diff/mutate.h"

#include <algorithm>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "src/syntax/parse.h"
#include "src/token/text/lexer.h"
#include "src/token/text/source_map.h"
#include "tools/parse_diff/verdict.h"

namespace cm::parse_diff {
namespace {

using token::Delimiter;
using token::TokenEntry;
using token::TokenKind;

// splitmix64: small, fast and the same everywhere (the standard library's
// distributions are not).
class Rng {
 public:
  // The mutant's number is the stream, so a mutant does not depend on the ones made before it:
  // with the same list and files, `--seed S --first N --mutations 1` makes mutant N again.
  Rng(uint64_t seed, uint64_t stream) : state_(seed * 0x9E3779B97F4A7C15ull + stream) {
    next();
    next();
  }
  uint64_t next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Uniform in [0, n); n > 0.
  uint64_t below(uint64_t n) { return next() % n; }

 private:
  uint64_t state_;
};

// The tokens a mutation may put in: keywords of every edition, the words
// that are keywords only in some places, punctuation alone and joined,
// literals with and without suffixes, lifetimes, raw identifiers.
constexpr std::string_view kTokens[] = {
    "as",      "async",   "await",      "break",    "const",      "continue", "crate",
    "dyn",     "else",    "enum",       "extern",   "false",      "fn",       "for",
    "gen",     "if",      "impl",       "in",       "let",        "loop",     "match",
    "mod",     "move",    "mut",        "pub",      "ref",        "return",   "self",
    "Self",    "static",  "struct",     "super",    "trait",      "true",     "try",
    "type",    "unsafe",  "use",        "where",    "while",      "abstract", "become",
    "box",     "do",      "final",      "macro",    "override",   "priv",     "typeof",
    "unsized", "virtual", "yield",      "union",    "auto",       "default",  "macro_rules",
    "raw",     "safe",    "_",          "x",        "r#x",        "r#fn",     "u8",
    "Vec",     "'a",      "'_",         "'static",  "+",          "-",        "*",
    "/",       "%",       "^",          "!",        "&",          "|",        "&&",
    "||",      "<<",      ">>",         "+=",       "-=",         "=",        "==",
    "!=",      "<",       ">",          "<=",       ">=",         "@",        ".",
    "..",      "...",     "..=",        ",",        ";",          ":",        "::",
    "->",      "<-",      "=>",         "#",        "$",          "?",        "~",
    "'",       "0",       "1u8",        "0.0",      "1.",         "1e3",      "0x1f",
    "2f32",    "\"s\"",   "b\"s\"",     "r\"s\"",   "c\"s\"",     "'c'",      "b'c'",
    "\"s\"x",  "()",      "[]",         "{}",       "(x)",        "<T>",      "::<>",
    "#[a]",    "#![a]",   "pub(crate)", "&mut",     "&raw const", "'a:",      "x!()",
    "||",      "|x|",     "async move", "const {}", "unsafe {}",  "dyn Fn()",
};

}  // namespace

// Cuts a text into pieces with byte offsets into it, or gives nothing when it does not lex. For
// `f(a)` the pieces are `f`, `(`, `a` and `)`; piece 1 is a group whose `close` is 3, and piece 3
// is marked `is_close`.
std::optional<std::vector<Piece>> pieces_of(const std::string& text, Edition edition) {
  token::SourceMap map;
  Result<token::TokenStream> lexed = token::lex_text(map, "unit.rs", text, edition);
  if (!lexed.ok()) return std::nullopt;
  const token::TokenBuffer& buffer = lexed->buffer();
  std::vector<Piece> out;
  // Indexes in `out` of the openers still waiting for their closer, innermost last.
  std::vector<size_t> open;
  // Stands for no previous span, so the first token always starts a piece.
  uint32_t last_span = UINT32_MAX;
  for (uint32_t i = lexed->begin_index(); i < lexed->end_index(); ++i) {
    const TokenEntry& e = buffer.entries[i];
    std::optional<token::SourceMap::Range> r = map.range(e.span);
    if (!r) return std::nullopt;
    // The tokens of a doc comment (`#`, `[`, `doc`, `=`, the string, `]`)
    // all have the comment's span, as the `'` and name of a lifetime share
    // one: they are one piece.
    if (e.span.id() == last_span) continue;
    // A delimiter clears the remembered span, so whatever follows it starts a new piece. The
    // brackets of a doc comment do not get here: they share the span of the `#` before them and
    // are skipped above.
    last_span = e.kind == TokenKind::Open || e.kind == TokenKind::Close ? UINT32_MAX : e.span.id();
    Piece p;
    p.begin = r->begin;
    p.end = r->end;
    if (e.kind == TokenKind::Open) {
      p.group = true;
      open.push_back(out.size());
    } else if (e.kind == TokenKind::Close) {
      p.is_close = true;
      if (open.empty()) return std::nullopt;
      // The closer is pushed just after this, so the current size is its index.
      out[open.back()].close = static_cast<uint32_t>(out.size());
      open.pop_back();
    }
    out.push_back(p);
  }
  return out;
}

namespace {

// A unit: the bytes of an item, and the heads of the containers it stands
// in (from the container's start to just past its `{`).
struct Unit {
  uint32_t begin;
  uint32_t end;
  std::vector<std::pair<uint32_t, uint32_t>> heads;
};

// A file, lexed and cut into units.
struct LoadedFile {
  std::string text;
  std::vector<Unit> units;
};

// The largest unit mutated, in token entries: bigger items are reached
// through their members.
constexpr uint32_t kMaxUnitEntries = 3000;

// Records every item of a stream as a unit and goes into the bodies of containers for their
// members. Parsing stops at the first error, but the units found before it are kept, so a file
// that is only partly readable still contributes.
void collect_units(const token::TokenStream& stream, const token::SourceMap& map,
                   std::vector<std::pair<uint32_t, uint32_t>> heads, int level,
                   std::vector<Unit>* out) {
  // Bounds the recursion: a unit stands in at most eight containers.
  if (level > 8) return;
  syntax::Cursor in(stream);
  syntax::Depth depth;
  // Inner attributes such as `#![a]` belong to the enclosing file or body and would stand in the
  // way of parsing the first item.
  if (!syntax::parse_inner_attributes(in, depth).ok()) return;
  const token::TokenBuffer& buffer = stream.buffer();
  while (!in.at_end()) {
    uint32_t start = in.position();
    Result<syntax::Box<syntax::Item>> item = syntax::parse_item(in, depth);
    if (!item.ok()) return;
    uint32_t stop = in.position();
    std::optional<token::SourceMap::Range> first = map.range(buffer.entries[start].span);
    std::optional<token::SourceMap::Range> last = map.range(buffer.entries[stop - 1].span);
    if (!first || !last) return;
    // An item that is too large is left out, but the code below still looks inside it, so its
    // members can be chosen.
    if (stop - start <= kMaxUnitEntries) out->push_back(Unit{first->begin, last->end, heads});
    syntax::ItemKind kind = (*item)->kind;
    const TokenEntry& end = buffer.entries[stop - 1];
    bool container = kind == syntax::ItemKind::Impl || kind == syntax::ItemKind::Trait ||
                     kind == syntax::ItemKind::Mod || kind == syntax::ItemKind::ForeignMod;
    // A container without a body, such as `mod a;`, does not end in a closing brace and has no
    // members to visit.
    if (container && end.kind == TokenKind::Close &&
        static_cast<Delimiter>(end.flags) == Delimiter::Brace) {
      // For a closing entry, `a` is the index of its opening entry.
      uint32_t open = end.a;
      std::optional<token::SourceMap::Range> brace = map.range(buffer.entries[open].span);
      if (!brace) continue;
      std::vector<std::pair<uint32_t, uint32_t>> inner = heads;
      // In `impl T { fn f() {} }` the brace is at byte 7, so the head is [0, 8), the text `impl T
      // {`, and the member is recorded with that head.
      inner.emplace_back(first->begin, brace->begin + 1);
      // The body without its two braces. It shares the buffer, so its spans still resolve through
      // the same map to offsets in the whole file.
      token::TokenStream body(stream.shared_buffer(), open + 1, stop - 1);
      collect_units(body, map, std::move(inner), level + 1, out);
    }
  }
}

// Null when the file cannot be read, does not lex or yields no unit; the caller then tries another
// file.
std::unique_ptr<LoadedFile> load(const SourceFile& file) {
  auto loaded = std::make_unique<LoadedFile>();
  std::ifstream in(file.path, std::ios::binary);
  if (!in) return nullptr;
  std::stringstream buffer;
  buffer << in.rdbuf();
  loaded->text = buffer.str();
  token::SourceMap map;
  Result<token::TokenStream> tokens = token::lex_text(map, file.path, loaded->text, file.edition);
  if (!tokens.ok()) return nullptr;
  collect_units(*tokens, map, {}, 0, &loaded->units);
  if (loaded->units.empty()) return nullptr;
  return loaded;
}

uint32_t line_of(const std::string& text, uint32_t offset) {
  return 1 + static_cast<uint32_t>(std::count(text.begin(), text.begin() + offset, '\n'));
}

// Cuts a text to 40 bytes and turns line breaks into spaces, so that a mutant's origin stays on
// one line.
std::string shown(std::string_view text) {
  std::string out(text.substr(0, 40));
  std::replace(out.begin(), out.end(), '\n', ' ');
  if (text.size() > 40) out += "...";
  return "`" + out + "`";
}

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// One change to `item`, described in `what`; the text unchanged when the
// chosen change does not apply.
std::string mutate_once(const std::string& item, const std::vector<Piece>& pieces, Rng& rng,
                        std::string* what) {
  // Closers are not targets of their own: a group is chosen through its opener and then stands for
  // everything up to its closer.
  std::vector<uint32_t> targets;
  for (uint32_t i = 0; i < pieces.size(); ++i) {
    if (!pieces[i].is_close) targets.push_back(i);
  }
  if (targets.empty()) return item;
  uint32_t t = targets[rng.below(targets.size())];
  const Piece& p = pieces[t];
  // With `f(a)` and the target `(`, the tree is `(a)`, bytes [1, 4), and `after` is 4, just past
  // the closer. For a single token the tree is the token and `after` the next piece.
  uint32_t tree_end = p.group ? pieces[p.close].end : p.end;
  std::string_view tree(item.data() + p.begin, tree_end - p.begin);
  uint32_t after = p.group ? p.close + 1 : t + 1;
  std::string_view token = kTokens[rng.below(std::size(kTokens))];
  auto splice = [&](uint32_t from, uint32_t to, std::string_view with) {
    return item.substr(0, from) + std::string(with) + item.substr(to);
  };
  // Percentages by range: drop 20, duplicate 10, swap 10, replace 25, insert 15, change delimiters
  // 5, unwrap 3, wrap 3, add white space 5, join 4.
  uint64_t kind = rng.below(100);
  if (kind < 20) {
    *what = "drop " + shown(tree);
    // Without white space on either side, a space takes the place of the dropped text so that its
    // neighbours do not fuse: `a+b` becomes `a b`, not `ab`.
    bool spaced = (p.begin > 0 && is_space(item[p.begin - 1])) ||
                  (tree_end < item.size() && is_space(item[tree_end]));
    return splice(p.begin, tree_end, spaced ? "" : " ");
  }
  if (kind < 30) {
    *what = "duplicate " + shown(tree);
    return splice(tree_end, tree_end, " " + std::string(tree));
  }
  if (kind < 40) {
    // The last piece of a group or of the item has no sibling to swap with, so the text stays as
    // it is and the caller draws again.
    if (after >= pieces.size() || pieces[after].is_close) return item;
    const Piece& q = pieces[after];
    uint32_t q_end = q.group ? pieces[q.close].end : q.end;
    std::string_view next(item.data() + q.begin, q_end - q.begin);
    // Whatever lies between the two trees keeps its place: swapping `x` and `+` in `x + y` gives
    // `+ x y`.
    std::string_view between(item.data() + tree_end, q.begin - tree_end);
    *what = "swap " + shown(tree) + " and " + shown(next);
    return splice(p.begin, q_end, std::string(next) + std::string(between) + std::string(tree));
  }
  if (kind < 65) {
    *what = "replace " + shown(tree) + " with " + shown(token);
    return splice(p.begin, tree_end, token);
  }
  if (kind < 80) {
    *what = "insert " + shown(token) + " before " + shown(tree);
    return splice(p.begin, p.begin, std::string(token) + " ");
  }
  if (kind < 85) {
    if (!p.group) return item;
    static constexpr const char* kPairs[] = {"()", "[]", "{}"};
    const char* pair = kPairs[rng.below(3)];
    if (item[p.begin] == pair[0]) return item;
    *what = "change the delimiters of " + shown(tree) + " to " + pair;
    std::string out = item;
    // Delimiters are one byte each, so both can be overwritten in place without moving any offset.
    out[p.begin] = pair[0];
    out[tree_end - 1] = pair[1];
    return out;
  }
  if (kind < 88) {
    if (!p.group) return item;
    *what = "unwrap " + shown(tree);
    std::string out = item;
    out[p.begin] = ' ';
    out[tree_end - 1] = ' ';
    return out;
  }
  if (kind < 91) {
    *what = "wrap " + shown(tree) + " in parentheses";
    return splice(p.begin, tree_end, "(" + std::string(tree) + ")");
  }
  // For a group only the opener counts here, so the white space is added or removed just inside
  // it.
  uint32_t end = p.group ? p.begin + 1 : p.end;
  if (kind < 96) {
    bool newline = rng.below(2) == 0;
    *what = std::string("put ") + (newline ? "a line break" : "a space") + " after " +
            shown(std::string_view(item.data() + p.begin, end - p.begin));
    return splice(end, end, newline ? "\n" : " ");
  }
  // Removes the white space after the token: with `a` chosen, `a + b` becomes `a+ b`. Without any
  // there is nothing to join, and the text is returned unchanged.
  uint32_t gap = end;
  while (gap < item.size() && (item[gap] == ' ' || item[gap] == '\t' || item[gap] == '\n')) ++gap;
  if (gap == end) return item;
  *what =
      "join " + shown(std::string_view(item.data() + p.begin, end - p.begin)) + " to what follows";
  return splice(end, gap, "");
}

Edition other_edition(Edition edition, Rng& rng) {
  constexpr Edition kAll[] = {Edition::E2015, Edition::E2018, Edition::E2021, Edition::E2024};
  // Draws from the first three editions and turns a hit on the current one into 2024. From 2021
  // the draws give 2015, 2018 and 2024; from 2024 they give the first three. The result is never
  // the edition passed in.
  Edition picked = kAll[rng.below(3)];
  return picked == edition ? Edition::E2024 : picked;
}

}  // namespace

bool read_file_list(const std::string& list_path, std::vector<SourceFile>* files,
                    std::string* error) {
  std::ifstream in(list_path);
  if (!in) {
    *error = "cannot read the file list `" + list_path + "`";
    return false;
  }
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    // Only the first space separates, so a path may contain spaces.
    size_t space = line.find(' ');
    std::optional<Edition> edition =
        space == std::string::npos ? std::nullopt : token::parse_edition(line.substr(0, space));
    if (!edition) {
      *error = "not `EDITION PATH`: " + line;
      return false;
    }
    files->push_back(SourceFile{*edition, line.substr(space + 1)});
  }
  // Files are picked by index, so sorting by path makes the picks independent of the order of the
  // list.
  std::sort(files->begin(), files->end(),
            [](const SourceFile& a, const SourceFile& b) { return a.path < b.path; });
  return true;
}

// Returns `count` mutants, with number `n` at index `n - first`, although they are made in the
// order of their files.
std::vector<Mutant> make_mutants(const std::vector<SourceFile>& files, uint64_t seed,
                                 uint64_t first, uint64_t count) {
  std::vector<Mutant> out;
  if (files.empty()) return out;
  // Mutants are made in the order of their files, each file loaded once.
  std::vector<std::pair<uint64_t, uint64_t>> picks;  // file, mutant number
  for (uint64_t n = first; n < first + count; ++n) {
    Rng rng(seed, n);
    picks.emplace_back(rng.below(files.size()), n);
  }
  std::sort(picks.begin(), picks.end());
  std::unordered_map<uint64_t, std::unique_ptr<LoadedFile>> cache;
  std::unordered_map<uint64_t, bool> unusable;
  out.resize(count);
  for (const auto& [picked, n] : picks) {
    // Restarts the mutant's generator and repeats the draw that picked the file, so that the later
    // draws follow on from it.
    Rng rng(seed, n);
    rng.below(files.size());
    // A file that cannot be used gives way to the next one.
    uint64_t f = picked;
    LoadedFile* file = nullptr;
    for (size_t tries = 0; tries < files.size() && file == nullptr;
         ++tries, f = (f + 1) % files.size()) {
      // `continue` still runs the loop's step, so `f` moves to the next file and wraps at the end.
      // The `break` below skips that step, which leaves `f` at the file in use.
      if (unusable.count(f) != 0) continue;
      auto found = cache.find(f);
      if (found == cache.end()) {
        std::unique_ptr<LoadedFile> loaded = load(files[f]);
        if (!loaded) {
          unusable[f] = true;
          continue;
        }
        // Only the files of nearby picks stay loaded.
        if (cache.size() > 64) cache.clear();
        found = cache.emplace(f, std::move(loaded)).first;
      }
      file = found->second.get();
      break;
    }
    Mutant& m = out[n - first];
    m.number = n;
    // No file was usable: the text stays empty, which the caller takes as no mutant.
    if (file == nullptr) continue;
    const SourceFile& source = files[f];
    const Unit& unit = file->units[rng.below(file->units.size())];
    std::string item = file->text.substr(unit.begin, unit.end - unit.begin);
    // One mutant in eight is read in an edition other than its file's.
    m.edition = rng.below(8) == 0 ? other_edition(source.edition, rng) : source.edition;
    // Lexed in the file's own edition even if the mutant will be read in another, since that is
    // the one the file is known to lex in.
    std::optional<std::vector<Piece>> pieces = pieces_of(item, source.edition);
    std::string what = "no change";
    std::string changed = item;
    if (pieces) {
      for (int attempt = 0; attempt < 8 && changed == item; ++attempt) {
        // Each attempt starts again from the unchanged item, so a mutant has at most one change.
        // Several attempts are allowed because the chosen kind may not apply to the chosen piece.
        changed = mutate_once(item, *pieces, rng, &what);
      }
    }
    std::string text;
    // Rebuilds the surroundings without the sibling items: every head, the changed item, then one
    // `}` for each head. `fn f() {}` in `impl T {` becomes `impl T {`, `fn f() {}` and `}` on
    // lines of their own.
    for (const auto& [b, e] : unit.heads) text += file->text.substr(b, e - b) + "\n";
    text += changed;
    for (size_t i = 0; i < unit.heads.size(); ++i) text += "\n}";
    text += "\n";
    m.text = std::move(text);
    m.origin = source.path + ":" + std::to_string(line_of(file->text, unit.begin)) + ": " + what;
    if (m.edition != source.edition) {
      m.origin += std::string(", read as edition ") + edition_name(m.edition);
    }
  }
  return out;
}

}  // namespace cm::parse_diff
