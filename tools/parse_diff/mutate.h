// Mutants: real Rust files with one small change to the tokens of one item.
//
// A file of the corpus is cut into units: each item of the file, and each
// item of the bodies of its modules, traits, impl blocks and extern blocks,
// with the heads of those containers around it (`impl<T> A for B<T> {`, the
// item, `}`), so that an item is read where it stood. A mutant is one unit
// with one change made to its text: a token tree dropped, duplicated, swapped
// with the next one or replaced by a token of a list of tokens that parsers
// get wrong, a token inserted, a group's delimiters changed or removed, a
// tree wrapped in parentheses, a space put between two tokens or the space
// between them taken out. One mutant in eight is read in another edition.
//
// Everything follows from the seed and the mutant's number: the same seed
// gives the same mutants, however many are asked for.
#ifndef CORVELMANTA_TOOLS_PARSE_DIFF_MUTATE_H_
#define CORVELMANTA_TOOLS_PARSE_DIFF_MUTATE_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "src/token/edition.h"

namespace cm::parse_diff {

using token::Edition;

// A file of the corpus and the edition its crate is written in.
struct SourceFile {
  Edition edition;
  std::string path;
};

// The lines `EDITION PATH` of `files.sh --with-edition`, sorted by path;
// false (and `error` set) when the list cannot be read or a line is not of
// that form.
bool read_file_list(const std::string& list_path, std::vector<SourceFile>* files,
                    std::string* error);

struct Mutant {
  uint64_t number = 0;
  Edition edition = Edition::E2021;
  std::string text;
  // `PATH:LINE: what was changed`, for people.
  std::string origin;
};

// A token or a group of a text, as byte offsets into it. The entries of
// one lexed token (the `'` and name of a lifetime, the tokens of a doc
// comment) share a span and make one Piece; a group is its opening piece,
// which spans the whole group, and a closing piece.
struct Piece {
  uint32_t begin = 0;
  uint32_t end = 0;
  bool group = false;
  uint32_t close = 0;  // a group: the index of its closing piece
  bool is_close = false;
};

// The pieces of `text` in order, or nothing when it does not lex.
std::optional<std::vector<Piece>> pieces_of(const std::string& text, Edition edition);

// Mutants `first` .. `first + count - 1` of the seed. Files that cannot be
// read, lexed or parsed are passed over for another.
std::vector<Mutant> make_mutants(const std::vector<SourceFile>& files, uint64_t seed,
                                 uint64_t first, uint64_t count);

}  // namespace cm::parse_diff

#endif  // CORVELMANTA_TOOLS_PARSE_DIFF_MUTATE_H_
