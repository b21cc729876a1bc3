// Benchmarks of the engine alone, stage by stage, on the items that
// bench/gen_consumer.py writes (items.rs: every annotated item without its
// attribute, separated by lines `//~ item`).
//
//   cm_engine_bench ITEMS_FILE [--benchmark_...]
//
// Each iteration runs one stage over every item of the file, so the figures
// add up to what one consumer crate costs the engine:
//   Lex     source text to tokens (the compiler does this for the macro; the
//           engine lexes only in its tool and templates, shown for scale)
//   Stages  the steps of expand_invocation timed one by one, as counters:
//           parse (syntax::parse_all with annotated::parse_annotated_item), expand
//           (expand::expand), groups (expand::parenthesize_invisible_groups,
//           where the engine has it), print (annotated::print into a
//           TokenSink), free (destroying the expanded tree)
//   Whole   entry::expand_invocation: arguments, parse, expand, print, free
//   Boundary  engine_expand and engine_free, the extern "C" call the adapter
//           makes (with the stack budget it asks for): Whole plus decoding
//           and encoding the wire records, on records numbered the way the
//           adapter numbers them
// The rustc side (the adapter's conversions through proc_macro) is not here:
// bench/run's profile covers it.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "src/entry/entry.h"
#include "src/entry/wire.h"
#include "src/expand/expand.h"
#if __has_include("src/expand/groups.h")
#include "src/expand/groups.h"
#define CM_BENCH_HAS_GROUPS 1
#endif
#include "src/annotated/item.h"
#include "src/syntax/cursor.h"
// The lexer and the source map live in src/token/text/, and in src/token/
// in older revisions, which the benchmark runs on as well.
#if __has_include("src/token/text/lexer.h")
#include "src/token/text/lexer.h"
#include "src/token/text/source_map.h"
#else
#include "src/token/lexer.h"
#include "src/token/source_map.h"
#endif
#include "src/token/token.h"

namespace {

using cm::Result;
using cm::annotated::Item;
using cm::token::TokenStream;

// One item as the adapter hands it to the engine: records in pre-order, the
// span id of a leaf or group its pre-order number, a Close the id of its
// group with the close bit.
struct WireItem {
  std::vector<CmWireToken> records;
  std::string text;
};

struct Corpus {
  std::vector<std::string> texts;
  std::vector<TokenStream> tokens;
  std::vector<WireItem> wire;
  cm::token::SourceMap map;
  size_t bytes = 0;
};

Corpus& corpus() {
  static Corpus c;
  return c;
}

[[noreturn]] void die(const std::string& message) {
  std::fprintf(stderr, "cm_engine_bench: %s\n", message.c_str());
  std::exit(1);
}

WireItem to_wire(const TokenStream& stream) {
  WireItem out;
  const cm::token::TokenBuffer& b = stream.buffer();
  std::vector<uint32_t> id_of(stream.end_index() - stream.begin_index());
  uint32_t next_id = 0;
  for (uint32_t i = stream.begin_index(); i < stream.end_index(); ++i) {
    const cm::token::TokenEntry& e = b.entries[i];
    CmWireToken r{};
    const uint32_t offset = static_cast<uint32_t>(out.text.size());
    switch (e.kind) {
      case cm::token::TokenKind::Ident:
        r.kind = CM_TOK_IDENT;
        r.flags = e.flags;
        out.text += b.text_of(e);
        break;
      case cm::token::TokenKind::Punct:
        r.kind = CM_TOK_PUNCT;
        r.flags = e.flags;
        out.text += e.ch;
        break;
      case cm::token::TokenKind::Literal:
        r.kind = CM_TOK_LITERAL;
        out.text += b.text_of(e);
        break;
      case cm::token::TokenKind::Open:
        r.kind = CM_TOK_OPEN;
        r.flags = e.flags;
        break;
      case cm::token::TokenKind::Close:
        r.kind = CM_TOK_CLOSE;
        r.flags = e.flags;
        break;
    }
    if (e.kind == cm::token::TokenKind::Close) {
      r.span = id_of[e.a - stream.begin_index()] | CM_SPAN_CLOSE_BIT;
    } else {
      id_of[i - stream.begin_index()] = next_id;
      r.span = next_id++;
    }
    r.text_offset = offset;
    r.text_len = static_cast<uint32_t>(out.text.size()) - offset;
    out.records.push_back(r);
  }
  return out;
}

CmWireStream view(const WireItem& item) {
  return CmWireStream{item.records.data(), item.records.size(), item.text.data(),
                      item.text.size()};
}

// One call through the extern "C" boundary; the status it returned.
uint32_t call_engine(const WireItem& item) {
  const CmWireStream no_args{nullptr, 0, nullptr, 0};
  const CmWireStream wire_item = view(item);
  CmWireOut out;
  engine_expand(CM_WIRE_VERSION, CM_RUN_STACK_BUDGET, &no_args, &wire_item, &out);
  const uint32_t status = out.status;
  benchmark::DoNotOptimize(out.stream.len);
  engine_free(&out);
  return status;
}

void load(const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) die(std::string("cannot read ") + path);
  std::stringstream buffer;
  buffer << in.rdbuf();
  const std::string text = buffer.str();
  const std::string_view separator = "\n//~ item\n";
  Corpus& c = corpus();
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(separator, start);
    if (end == std::string::npos) end = text.size();
    if (end > start) c.texts.push_back(text.substr(start, end - start));
    start = end + separator.size();
  }
  if (c.texts.empty()) die(std::string("no items in ") + path);
  for (const std::string& item : c.texts) {
    Result<TokenStream> lexed = cm::token::lex_text(c.map, "item.rs", item);
    if (!lexed.ok()) die("an item does not lex: " + lexed.error().message);
    c.tokens.push_back(*std::move(lexed));
    c.bytes += item.size();
  }
  // Every stage must work on every item, or its figure means nothing.
  cm::token::NoJoinHost host;
  const TokenStream no_args = cm::token::TokenSink().finish();
  for (const TokenStream& item : c.tokens) {
    Result<Item> parsed = cm::syntax::parse_all(item, &cm::annotated::parse_annotated_item);
    if (!parsed.ok()) die("an item does not parse: " + parsed.error().message);
    cm::Status expanded = cm::expand::expand(*parsed, cm::args::Args{}, host);
    if (!expanded.ok()) die("an item does not expand: " + expanded.error().message);
    Result<TokenStream> whole = cm::entry::expand_invocation(no_args, item, host);
    if (!whole.ok()) die("an invocation fails: " + whole.error().message);
    c.wire.push_back(to_wire(item));
    if (call_engine(c.wire.back()) != CM_STATUS_OK) die("engine_expand fails on an item");
  }
}

void count(benchmark::State& state) {
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(corpus().tokens.size()));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(corpus().bytes));
}

// The stages of one invocation, item by item as the compiler calls the
// macro, each timed on its own within one run, so that the split is of one
// and the same run (measuring one stage over every item at once would walk
// trees long gone from the cache). The iteration time is their sum; each
// stage is a counter, in milliseconds per iteration.
void Stages(benchmark::State& state) {
  cm::token::NoJoinHost host;
  using Clock = std::chrono::steady_clock;
  constexpr int kStages = 5;
  static constexpr const char* kNames[kStages] = {"parse_ms", "expand_ms", "groups_ms",
                                                  "print_ms", "free_ms"};
  Clock::duration spent[kStages] = {};
  for (auto _ : state) {
    Clock::duration iteration{};
    for (const TokenStream& tokens : corpus().tokens) {
      Clock::time_point t[kStages + 1];
      t[0] = Clock::now();
      auto parsed = std::make_unique<Result<Item>>(
          cm::syntax::parse_all(tokens, &cm::annotated::parse_annotated_item));
      t[1] = Clock::now();
      cm::Status status = cm::expand::expand(**parsed, cm::args::Args{}, host);
      benchmark::DoNotOptimize(status);
      t[2] = Clock::now();
#ifdef CM_BENCH_HAS_GROUPS
      cm::expand::parenthesize_invisible_groups(**parsed);
#endif
      t[3] = Clock::now();
      cm::token::TokenSink sink;
      cm::annotated::print(**parsed, sink);
      TokenStream out = sink.finish();
      benchmark::DoNotOptimize(out);
      t[4] = Clock::now();
      parsed.reset();
      t[5] = Clock::now();
      for (int i = 0; i < kStages; ++i) spent[i] += t[i + 1] - t[i];
      iteration += t[kStages] - t[0];
    }
    state.SetIterationTime(std::chrono::duration<double>(iteration).count());
  }
  for (int i = 0; i < kStages; ++i) {
    state.counters[kNames[i]] = benchmark::Counter(
        std::chrono::duration<double, std::milli>(spent[i]).count() /
        static_cast<double>(state.iterations()));
  }
  count(state);
}

void Lex(benchmark::State& state) {
  for (auto _ : state) {
    cm::token::SourceMap map;
    for (const std::string& text : corpus().texts) {
      Result<TokenStream> lexed = cm::token::lex_text(map, "item.rs", text);
      benchmark::DoNotOptimize(lexed);
    }
  }
  count(state);
}

void Whole(benchmark::State& state) {
  cm::token::NoJoinHost host;
  const TokenStream no_args = cm::token::TokenSink().finish();
  for (auto _ : state) {
    for (const TokenStream& tokens : corpus().tokens) {
      Result<TokenStream> out = cm::entry::expand_invocation(no_args, tokens, host);
      benchmark::DoNotOptimize(out);
    }
  }
  count(state);
}

void Boundary(benchmark::State& state) {
  for (auto _ : state) {
    for (const WireItem& item : corpus().wire) {
      benchmark::DoNotOptimize(call_engine(item));
    }
  }
  count(state);
}

}  // namespace

BENCHMARK(Lex)->Unit(benchmark::kMillisecond);
BENCHMARK(Stages)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(Whole)->Unit(benchmark::kMillisecond);
BENCHMARK(Boundary)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (argc != 2) die("usage: cm_engine_bench ITEMS_FILE [--benchmark_...]");
  load(argv[1]);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
