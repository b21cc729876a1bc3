// Token streams as the adapter hands them to engine_expand: wire records
// numbered the way src/entry/lib.rs numbers them (every leaf and group of
// the argument stream and then of the item stream gets the next span id, in
// pre-order; a group's Close carries its id with the close bit). For each
// id, the token it came from, so that an answer can be mapped back.
//
// Shared by the unit tests and the fuzz targets.
#ifndef CORVELMANTA_TESTING_WIRE_INPUT_H_
#define CORVELMANTA_TESTING_WIRE_INPUT_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "src/entry/wire.h"
#include "src/token/token.h"

namespace cm::testing {

// The most stack one engine_expand call with CM_RUN_STACK_BUDGET uses, all
// of it: decoding, parsing within the budget's 96 KiB, rewriting, printing,
// encoding and freeing (src/entry/limits_test.cpp measures 100 KiB with gcc
// as build.rs compiles, and at -O2). Sanitizers make frames several times bigger, and the budget counts
// only the parser's part.
#if defined(__SANITIZE_ADDRESS__)
#define CM_TESTING_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CM_TESTING_ASAN 1
#endif
#endif
#ifdef CM_TESTING_ASAN
constexpr size_t kInlineStackBound = size_t{512} << 10;
#else
constexpr size_t kInlineStackBound = size_t{128} << 10;
#endif

struct WireInput {
  std::vector<CmWireToken> args_records;
  std::string args_text;
  std::vector<CmWireToken> item_records;
  std::string item_text;
  struct Tree {
    const token::TokenStream* stream;
    uint32_t index;  // of the leaf or of the group's Open
  };
  // By span id. The streams must outlive this object.
  std::vector<Tree> trees;

  WireInput(const token::TokenStream& args, const token::TokenStream& item) {
    add(args, args_records, args_text);
    add(item, item_records, item_text);
  }
  CmWireStream args_view() const {
    return CmWireStream{args_records.data(), args_records.size(), args_text.data(),
                        args_text.size()};
  }
  CmWireStream item_view() const {
    return CmWireStream{item_records.data(), item_records.size(), item_text.data(),
                        item_text.size()};
  }

 private:
  void add(const token::TokenStream& stream, std::vector<CmWireToken>& records, std::string& text) {
    const token::TokenBuffer& b = stream.buffer();
    std::vector<uint32_t> open;
    for (uint32_t i = stream.begin_index(); i < stream.end_index(); ++i) {
      const token::TokenEntry& e = b.entries[i];
      CmWireToken r{};
      r.flags = e.flags;
      if (e.kind == token::TokenKind::Close) {
        r.kind = CM_TOK_CLOSE;
        r.span = open.back() | CM_SPAN_CLOSE_BIT;
        open.pop_back();
        records.push_back(r);
        continue;
      }
      r.span = static_cast<uint32_t>(trees.size());
      trees.push_back(Tree{&stream, i});
      r.text_offset = static_cast<uint32_t>(text.size());
      switch (e.kind) {
        case token::TokenKind::Ident:
          r.kind = CM_TOK_IDENT;
          text.append(b.text_of(e));
          break;
        case token::TokenKind::Punct:
          r.kind = CM_TOK_PUNCT;
          text.push_back(e.ch);
          break;
        case token::TokenKind::Literal:
          r.kind = CM_TOK_LITERAL;
          r.flags = 0;
          text.append(b.text_of(e));
          break;
        case token::TokenKind::Open:
          r.kind = CM_TOK_OPEN;
          open.push_back(r.span);
          break;
        case token::TokenKind::Close:
          break;
      }
      r.text_len = static_cast<uint32_t>(text.size()) - r.text_offset;
      records.push_back(r);
    }
  }
};

// Owns an engine answer.
struct EngineCall {
  CmWireOut out{};
  EngineCall() = default;
  EngineCall(const EngineCall&) = delete;
  EngineCall& operator=(const EngineCall&) = delete;
  ~EngineCall() { engine_free(&out); }
};

}  // namespace cm::testing

#endif  // CORVELMANTA_TESTING_WIRE_INPUT_H_
