// corvelmanta-expand: the engine on Rust files, from the command line.
//
//   corvelmanta-expand [--no-fmt] [--edition 2015|2018|2021|2024] FILE
//   corvelmanta-expand --tokens [--edition 2015|2018|2021|2024] FILE
//   corvelmanta-expand --roundtrip [--edition 2015|2018|2021|2024] FILE...
//   corvelmanta-expand --version | --help
//
// Without a mode it prints FILE with every item that carries the attribute,
// wherever it stands, replaced by the macro's expansion (see expand_mode.h).
// --tokens lists the lexer's tokens, one a line: kind, text, line:column.
// The edition (default 2021) decides how the file is lexed. Exit status: 0
// when the mode succeeded, 1 when the file has an error or an item gave one
// (printed on standard error as `error: MESSAGE` and, for an error in the
// text, ` --> FILE:LINE:COLUMN`), 2 on bad usage or a file that cannot be
// read.
#include <pthread.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "src/token/result.h"
#include "src/token/text/dump.h"
#include "src/token/text/lexer.h"
#include "src/token/text/source_map.h"
#include "tools/expand/expand_mode.h"
#include "tools/expand/files.h"
#include "tools/expand/roundtrip.h"

namespace {

using cm::expand_tool::kFailed;
using cm::expand_tool::kOk;
using cm::expand_tool::kUnreadable;
using cm::expand_tool::kUsage;
using cm::token::Edition;

enum class Mode { Expand, Tokens };

struct Options {
  Mode mode = Mode::Expand;
  bool has_mode = false;
  bool no_fmt = false;
  Edition edition = Edition::E2021;
  std::string file;
};

// Set by build.rs and CMakeLists.txt from the package's version.
#ifndef CORVELMANTA_VERSION
#error "CORVELMANTA_VERSION must be defined as the package's version"
#endif

constexpr char kUsageText[] =
    "usage: corvelmanta-expand [--no-fmt] [--edition 2015|2018|2021|2024] FILE\n"
    "       corvelmanta-expand --tokens [--edition E] FILE\n"
    "       corvelmanta-expand --roundtrip [--edition E] FILE...\n"
    "       corvelmanta-expand --version\n"
    "  (no mode)    print FILE with every #[corvelmanta] item expanded, wherever\n"
    "               it stands (in modules, blocks, function bodies, impls)\n"
    "  --no-fmt     print the expansion as tokens, without rustfmt\n"
    "  --tokens     list the tokens of FILE: kind, text, line:column\n"
    "  --roundtrip  check that FILE parses and prints back to its tokens\n"
    "  --edition    the edition FILE is lexed in (default 2021)\n"
    "FILE may be - for standard input.\n";

int usage_error(const std::string& why) {
  std::fprintf(stderr, "corvelmanta-expand: %s\n%s", why.c_str(), kUsageText);
  return kUsage;
}

// Parses the command line; nothing on bad usage (already reported).
std::optional<Options> parse_args(int argc, char** argv, int* status) {
  Options options;
  bool has_file = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsageText, stdout);
      *status = kOk;
      return std::nullopt;
    }
    if (arg == "--version" || arg == "-V") {
      std::fputs("corvelmanta-expand " CORVELMANTA_VERSION "\n", stdout);
      *status = kOk;
      return std::nullopt;
    }
    if (arg == "--tokens") {
      if (options.has_mode) {
        *status = usage_error("only one mode may be given");
        return std::nullopt;
      }
      options.mode = Mode::Tokens;
      options.has_mode = true;
    } else if (arg == "--no-fmt") {
      options.no_fmt = true;
    } else if (arg == "--edition" || arg.substr(0, 10) == "--edition=") {
      std::string_view value;
      if (arg == "--edition") {
        if (i + 1 >= argc) {
          *status = usage_error("--edition needs a value");
          return std::nullopt;
        }
        value = argv[++i];
      } else {
        value = arg.substr(10);
      }
      std::optional<Edition> edition = cm::token::parse_edition(value);
      if (!edition) {
        *status = usage_error("unknown edition `" + std::string(value) + "`");
        return std::nullopt;
      }
      options.edition = *edition;
    } else if (arg.size() > 1 && arg[0] == '-' && arg != "-") {
      *status = usage_error("unknown option `" + std::string(arg) + "`");
      return std::nullopt;
    } else {
      if (has_file) {
        *status = usage_error("only one FILE may be given");
        return std::nullopt;
      }
      options.file = std::string(arg);
      has_file = true;
    }
  }
  if (!has_file) {
    *status = usage_error("no FILE given");
    return std::nullopt;
  }
  return options;
}

void print_error(const cm::Error& error, const cm::token::SourceMap& map) {
  std::fprintf(stderr, "error: %s\n --> %s\n", error.message.c_str(),
               map.location(error.first).c_str());
}

void write_stdout(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

// The file, added to `map`; its index, or nothing when it cannot be read.
std::optional<uint32_t> load(const Options& options, cm::token::SourceMap& map) {
  std::string text;
  if (!cm::expand_tool::read_file(options.file, &text)) {
    std::fprintf(stderr, "error: couldn't read `%s`: %s\n", options.file.c_str(),
                 std::strerror(errno));
    return std::nullopt;
  }
  return map.add_file(options.file, std::move(text));
}

int run_tokens(const Options& options) {
  cm::token::SourceMap map;
  std::optional<uint32_t> file = load(options, map);
  if (!file) return kUnreadable;
  cm::Result<cm::token::TokenStream> tokens = cm::token::lex(map, *file, options.edition);
  if (!tokens.ok()) {
    print_error(tokens.error(), map);
    return kFailed;
  }
  write_stdout(cm::token::dump_tokens(*tokens, map));
  return kOk;
}

}  // namespace

namespace {

int tool_main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::string_view(argv[i]) == "--roundtrip")
      return cm::expand_tool::run_roundtrip(argc, argv);
  }
  int status = kUsage;
  std::optional<Options> options = parse_args(argc, argv, &status);
  if (!options) return status;
  switch (options->mode) {
    case Mode::Expand:
      return cm::expand_tool::run_expand(options->file, options->edition, options->no_fmt);
    case Mode::Tokens:
      return run_tokens(*options);
  }
  return kUsage;
}

struct MainCall {
  int argc;
  char** argv;
  int status;
};

// A failure of the engine's own that reaches here (an exception) is
// reported, not left to abort the process.
int guarded_main(int argc, char** argv) {
  try {
    return tool_main(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "error: corvelmanta-expand: internal error: %s\n", e.what());
    return kFailed;
  }
}

void* run_main(void* arg) {
  MainCall* call = static_cast<MainCall*>(arg);
  call->status = guarded_main(call->argc, call->argv);
  return nullptr;
}

}  // namespace

// The tool reads text no compiler has checked, so the engine's recursion
// gets a stack far larger than any nesting it accepts needs.
int main(int argc, char** argv) {
  constexpr size_t kStackBytes = size_t{1} << 30;
  MainCall call{argc, argv, kUsage};
  pthread_attr_t attr;
  pthread_t thread;
  if (pthread_attr_init(&attr) == 0 && pthread_attr_setstacksize(&attr, kStackBytes) == 0 &&
      pthread_create(&thread, &attr, &run_main, &call) == 0) {
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
    return call.status;
  }
  return guarded_main(argc, argv);
}
