/*
 * Supplies what the unit tests share: an arena around each test, lexing that reports its own
 * failures, and access to files on disk. The arena is set up by a listener that a static
 * initializer registers, so a test gets it without asking for it.
 */
#include "src/testing/testing.h"

#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <fstream>
#include <sstream>

#include "src/token/arena.h"
#include "src/token/text/dump.h"

namespace cm::testing {
namespace {

// Every test runs with an arena of its own, opened before it starts and
// freed when it ends, as the engine's entry opens one per invocation: what
// a test parses lives as long as the test.
class ArenaPerTest final : public ::testing::EmptyTestEventListener {
 public:
  void OnTestStart(const ::testing::TestInfo&) override {
    arena_ = std::make_unique<token::Arena>();
    scope_ = std::make_unique<token::ArenaScope>(*arena_);
  }
  void OnTestEnd(const ::testing::TestInfo&) override {
    // The scope was built on the arena, so it has to end first.
    scope_.reset();
    arena_.reset();
  }

 private:
  std::unique_ptr<token::Arena> arena_;
  std::unique_ptr<token::ArenaScope> scope_;
};

// Only the side effect of the initializer matters: it runs before the tests start. The listener
// list takes ownership of the object.
const bool kArenaPerTest = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new ArenaPerTest);
  return true;
}();

}  // namespace

Lexed lex_for_test(std::string_view text, token::Edition edition) {
  Lexed out;
  Result<token::TokenStream> tokens = token::lex_text(out.map, "test.rs", text, edition);
  if (!tokens.ok()) {
    // ADD_FAILURE does not stop the test, so the caller goes on with the returned map and no
    // tokens.
    ADD_FAILURE() << "lex error: " << describe_error(tokens.error(), out.map) << "\nin: " << text;
    return out;
  }
  out.tokens = std::move(*tokens);
  return out;
}

std::string dump_tokens(const token::TokenStream& tokens, const token::SourceMap& map) {
  // The token:: qualifier selects the engine's function over this one of the same name.
  return token::dump_tokens(tokens, map);
}

std::string describe_error(const Error& error, const token::SourceMap& map) {
  token::LineColumn at = map.start(error.first);
  return error.message + " @ " + std::to_string(at.line) + ":" + std::to_string(at.column);
}

std::string read_file(const std::string& path) {
  // Binary mode keeps the bytes as they are, with no line-ending conversion.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> typical_item_files() {
  const std::string dir = CM_SOURCE_DIR "/fuzz/corpus/expand";
  std::vector<std::string> files;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* entry = readdir(d)) {
      std::string name = entry->d_name;
      // The size test comes first because `size() - 3` would wrap around for an entry such as `.`.
      // A file named just `.rs` is left out; `a.rs` is taken.
      if (name.size() > 3 && name.compare(name.size() - 3, 3, ".rs") == 0) {
        files.push_back(dir + "/" + name);
      }
    }
    closedir(d);
  }
  // readdir gives entries in no particular order. A directory that cannot be opened leaves the
  // list empty.
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace cm::testing
