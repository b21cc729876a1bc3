/*
 * Runs records through decode and encode and compares the result, mostly as text in the wire
 * notation, where records parses a string into a Wire and dump prints a stream back. Most tests
 * decode an output stream and the inputs it is measured against, then encode that output through
 * InputTrees. What they check is which trees come back as input trees, which repeated groups
 * become copies, and which records decode refuses with which message. The rest cover very deep
 * nesting and the ownership of a CmWireOut, whose arrays and message live until release.
 */
#include "src/entry/wire_codec.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/testing/wire_notation.h"

namespace cm::entry {
namespace {

using token::LitKind;
using token::TokenStream;
using testing::wire_notation::dump;
using testing::wire_notation::records;
using testing::wire_notation::Wire;

// Owns what encode allocated.
struct Encoded {
  // Zeroed from the start, because encode calls release on it before filling it and the destructor
  // does so again: both delete whatever owner holds, and null is fine there.
  CmWireOut out{};
  ~Encoded() { release(&out); }
  // The qualified name is needed: inside the struct, this member hides the dump brought in by the
  // using declaration.
  std::string dump() const { return testing::wire_notation::dump(out.stream); }
};

// The Wire may be a temporary, as in decode_ok(records(...)): decode assigns the text to the
// stream's own buffer, and entries refer to it by offset. On an error the test is marked failed
// and goes on with an empty stream, since an ASSERT macro cannot return from a function that has a
// result.
TokenStream decode_ok(const Wire& wire) {
  Result<TokenStream> stream = decode(wire.view());
  EXPECT_TRUE(stream.ok()) << stream.error().message;
  return stream.ok() ? *stream : TokenStream();
}

// The stream as the engine makes output when it prints tokens one by one:
// nothing in it is marked as copied from the input, so that only the
// comparison with the input can hand a tree back.
TokenStream printed(const TokenStream& stream) {
  token::TokenSink sink;
  const token::TokenBuffer& b = stream.buffer();
  for (uint32_t i = stream.begin_index(); i < stream.end_index(); ++i) {
    sink.push_entry(b, b.entries[i]);
  }
  return sink.finish();
}

// Encodes `output` against the inputs `args` and `item`.
std::string encode_dump(const TokenStream& output, const TokenStream& args,
                        const TokenStream& item) {
  Encoded encoded;
  // The InputTrees temporary lives until encode has returned, which is long enough: it refers to
  // args and item, while the records in out are arrays of their own.
  Status status = encode(output, InputTrees(args, item), &encoded.out);
  EXPECT_TRUE(status.ok());
  EXPECT_EQ(encoded.out.status, CM_STATUS_OK);
  EXPECT_EQ(encoded.out.version, CM_WIRE_VERSION);
  // The string is built before encoded is destroyed, so the records are still there while they are
  // printed.
  return encoded.dump();
}

// Decoding then encoding with nothing to hand back gives the same records.
TEST(WireCodec, RoundTripsEveryTokenKind) {
  constexpr const char* kCases[] = {
      "",
      "fn r#match ( x : u8 ) -> u8 { x >>= 1 ; x }",
      "'a 'static : ..= ... :: => != == && || ~ @ $ # ? ^= %=",
      "\"s\" r#\"raw\"# r##\"a\"#b\"## b\"bytes\" br\"raw\" c\"c\" cr#\"c\"# 'c' '\\'' b'b'",
      "1 1u8 0x1f 0o7 0b1_0i64 -1 1.5 1e3 1.5e-3f64 2f32 \"s\"suffix 'é'",
      "( [ { « x » } ] ) ( ) « »",
  };
  // With two empty inputs the id tables have size 0, so locate finds no span and every entry is
  // written as a record of its own. Group sharing leaves these cases alone too: in the last one,
  // the parenthesis and bracket groups are long enough to be candidates, but their Open records
  // differ.
  TokenStream empty;
  for (const char* notation : kCases) {
    SCOPED_TRACE(notation);
    Wire wire = records(notation);
    TokenStream stream = decode_ok(wire);
    EXPECT_EQ(encode_dump(stream, empty, empty), dump(wire.view()));
  }
}

// The parser asks an identifier's entry for its keyword (token.h).
TEST(WireCodec, DecodeNamesKeywords) {
  TokenStream stream = decode_ok(records("fn r#fn gen foo Self _ 'static"));
  std::vector<token::Keyword> keywords;
  for (uint32_t i = stream.begin_index(); i < stream.end_index(); ++i) {
    const token::TokenEntry& e = stream.buffer().entries[i];
    // The kind is tested first because decode keeps a keyword in the entry's ch for identifiers,
    // but the character itself for punctuation. The raw r#fn yields None, as its raw flag is
    // passed along when the keyword is looked up.
    if (e.kind == token::TokenKind::Ident) keywords.push_back(token::entry_keyword(e));
  }
  using token::Keyword;
  // The parentheses around the vector keep the macro from splitting its arguments at the commas
  // inside the braces.
  EXPECT_EQ(keywords, (std::vector<Keyword>{Keyword::Fn, Keyword::None, Keyword::Gen, Keyword::None,
                                            Keyword::Self_, Keyword::Underscore, Keyword::Static}));
}

TEST(WireCodec, DecodeGivesLiteralKinds) {
  struct Case {
    const char* text;
    LitKind kind;
  };
  // Near misses sit side by side: 1e3 is a float, but in 0x1e3 the e is a hex digit; 1f32 is a
  // float by its suffix alone; the minus of -7i8 belongs to the literal.
  constexpr Case kCases[] = {
      {"\"a\"", LitKind::Str},      {"\"a\"_x", LitKind::Str},
      {"r\"a\"", LitKind::RawStr},  {"r##\"a\"#\"##", LitKind::RawStr},
      {"b\"a\"", LitKind::ByteStr}, {"br#\"a\"#", LitKind::RawByteStr},
      {"c\"a\"", LitKind::CStr},    {"cr\"a\"", LitKind::RawCStr},
      {"'a'", LitKind::Char},       {"'\\u{1F980}'", LitKind::Char},
      {"b'a'", LitKind::Byte},      {"1", LitKind::Integer},
      {"0x1e3", LitKind::Integer},  {"1_000u64", LitKind::Integer},
      {"-7i8", LitKind::Integer},   {"1.0", LitKind::Float},
      {"1e3", LitKind::Float},      {"1f32", LitKind::Float},
      {"2.", LitKind::Float},       {"1.5E+3_f64", LitKind::Float},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    Wire wire;
    // The record says no more than that it is a literal. Its flags must be 0, and decode works out
    // the kind from the text and stores it in the entry's flags.
    wire.push(CM_TOK_LITERAL, 0, 0, c.text);
    TokenStream stream = decode_ok(wire);
    // Must stop the test on a mismatch: decode_ok returns an empty stream after an error, and the
    // next line dereferences begin().
    ASSERT_EQ(stream.entry_count(), 1u);
    EXPECT_EQ((*stream.begin()).literal().kind, c.kind);
  }
}

TEST(WireCodec, DecodeRejectsMalformedRecords) {
  struct Case {
    const char* name;
    Wire wire;
    const char* message;
  };
  Wire text_out_of_range = records("x");
  // The record now claims two bytes from offset 0, more than the text table holds.
  text_out_of_range.tokens[0].text_len = 2;
  Wire long_punct;
  long_punct.push(CM_TOK_PUNCT, 0, 0, "::");
  Wire letter_punct;
  letter_punct.push(CM_TOK_PUNCT, 0, 0, "a");
  Wire bad_kind = records("x");
  bad_kind.tokens[0].kind = 9;
  Wire input_tree = records("x");
  // This kind travels from encode to the adapter only, so decode has no case for it and reports it
  // as unknown.
  input_tree.tokens[0].kind = CM_TOK_INPUT_TREE;
  Wire empty_ident = records("x");
  empty_ident.tokens[0].text_len = 0;
  Wire bad_delimiter = records("( )");
  // One past the largest delimiter value. The Open record is refused at once, so the unchanged
  // Close is never reached.
  bad_delimiter.tokens[0].flags = 4;
  // Flags other than the kind's own: the adapter sets none of them.
  Wire ident_flag = records("x");
  // The raw flag alone would be accepted; the extra bit is what fails.
  ident_flag.tokens[0].flags = CM_FLAG_RAW | 2;
  Wire punct_flag = records(";");
  punct_flag.tokens[0].flags = 2;
  Wire literal_flag = records("1");
  literal_flag.tokens[0].flags = 1;
  // The number in a message is the index of the record being decoded, except for an unclosed
  // group: that shows only after the loop, so the stream's length is reported, 3 for "( ( )".
  const Case kCases[] = {
      {"text out of range", text_out_of_range, "text out of range at record 0"},
      {"two-character punct", long_punct, "bad punctuation at record 0"},
      {"letter as punct", letter_punct, "bad punctuation at record 0"},
      {"unknown kind", bad_kind, "bad record kind 9 at record 0"},
      {"input tree in input", input_tree, "bad record kind 5 at record 0"},
      {"empty identifier", empty_ident, "bad identifier at record 0"},
      {"unterminated string", records("x \"abc"), "bad literal `\"abc` at record 1"},
      {"C char", records("c'a'"), "bad literal `c'a'` at record 0"},
      {"unopened close", records("x )"), "unbalanced delimiter at record 1"},
      {"mismatched close", records("( ]"), "unbalanced delimiter at record 1"},
      {"unclosed group", records("( ( )"), "unclosed group at record 3"},
      {"bad delimiter", bad_delimiter, "bad delimiter at record 0"},
      {"unknown identifier flag", ident_flag, "bad identifier at record 0"},
      {"unknown punctuation flag", punct_flag, "bad punctuation at record 0"},
      {"flag on a literal", literal_flag, "bad literal `1` at record 0"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Result<TokenStream> stream = decode(c.wire.view());
    ASSERT_FALSE(stream.ok());
    EXPECT_TRUE(stream.error().is_internal());
    EXPECT_EQ(stream.error().message, std::string("malformed wire input: ") + c.message);
  }
}

// Output trees identical to the input tree their span names come back as
// `#N`; the rest are rebuilt, with their own unchanged children handed back.
TEST(WireCodec, HandsBackUnchangedTrees) {
  struct Case {
    const char* name;
    const char* args;
    const char* item;
    const char* output;  // explicit spans
    const char* expected;
  };
  // Item ids: fn 0, f 1, ( 2, x 3, : 4, u8 5, { 6, y 7, ; 8.
  constexpr const char* kItem = "fn f ( x : u8 ) { y ; }";
  // Positions count Close entries and ids do not, so in kItem the brace with id 6 sits at position
  // 7. With the colon dropped, the group's entries have positions 2, 3, 5, 6: the step from 3 to 5
  // is a break, so the group is rebuilt and its leaves come back as #3 and #5.
  const Case kCases[] = {
      {"unchanged", "", kItem, "fn@0 f@1 (@2 x@3 :@4 u8@5 )@2c {@6 y@7 ;@8 }@6c", "#0 #1 #2 #6"},
      {"leaf text changed", "", kItem, "fn@0 g@1 (@2 x@3 :@4 u8@5 )@2c {@6 y@7 ;@8 }@6c",
       "#0 g@1 #2 #6"},
      {"changed child, unchanged siblings", "", kItem,
       "fn@0 f@1 (@2 z@3 :@4 u8@5 )@2c {@6 y@7 ;@8 }@6c", "#0 #1 (@2 z@3 #4 #5 )@2c #6"},
      {"token added inside a group", "", kItem,
       "fn@0 f@1 (@2 x@3 :@4 u8@5 ,@cs )@2c {@6 y@7 ;@8 }@6c", "#0 #1 (@2 #3 #4 #5 ,@cs )@2c #6"},
      {"token dropped inside a group", "", kItem, "fn@0 f@1 (@2 x@3 u8@5 )@2c {@6 y@7 ;@8 }@6c",
       "#0 #1 (@2 #3 #5 )@2c #6"},
      {"close span changed", "", kItem, "fn@0 f@1 (@2 x@3 :@4 u8@5 )@2 {@6 y@7 ;@8 }@6c",
       "#0 #1 (@2 #3 #4 #5 )@2 #6"},
      {"delimiter changed", "", kItem, "fn@0 f@1 [@2 x@3 :@4 u8@5 ]@2c {@6 y@7 ;@8 }@6c",
       "#0 #1 [@2 #3 #4 #5 ]@2c #6"},
      {"mixed site and call site", "", kItem,
       "fn@0 f@1 (@2 x@3m :@4 u8@5 )@2c {@6 y@7 ;@8 }@6c unsafe@cs",
       "#0 #1 (@2 x@3m #4 #5 )@2c #6 unsafe@cs"},
      {"spacing changed", "", "a + b", "a@0 +@1j b@2", "#0 +@1j #2"},
      {"raw flag changed", "", "r#type", "type@0", "type@0"},
      {"reordered and repeated", "", kItem, "{@6 y@7 ;@8 }@6c fn@0 {@6 y@7 ;@8 }@6c", "#6 #0 #6"},
      {"same tokens under another span", "", kItem, "fn@0 f@1 (@6 x@3 :@4 u8@5 )@6c",
       "#0 #1 (@6 #3 #4 #5 )@6c"},
      {"a group made of input leaves", "", kItem, "{@cs y@7 ;@8 }@cs", "{@cs #7 #8 }@cs"},
      {"ids continue from the arguments", "? Send", "trait T { }",
       "?@0 Send@1 trait@2 T@3 {@4 }@4c", "#0 #1 #2 #3 #4"},
      {"an invisible group", "", "« Vec < u8 > » :: new",
       "«@0 Vec@1 <@2 u8@3 >@4 »@0c :@5j :@6 new@7", "#0 #5 #6 #7"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Wire args_wire = records(c.args);
    TokenStream args = decode_ok(args_wire);
    // Item ids go on where the arguments stopped: "? Send" takes 0 and 1, so trait becomes 2.
    TokenStream item = decode_ok(records(c.item, args_wire.next_id));
    // Without printed, the entries would carry decode's kFromInput mark, and encode would accept a
    // whole group once its Open matched: the changed z@3 would be lost in a #2.
    TokenStream output = printed(decode_ok(records(c.output)));
    EXPECT_EQ(encode_dump(output, args, item), c.expected);
  }
}

// Decoded entries are marked as the adapter's own, and keep the mark when
// they are copied: a copied group is handed back whole, compared at its
// first entry only, beside trees that are printed anew.
TEST(WireCodec, HandsBackCopiedGroupsWhole) {
  TokenStream item = decode_ok(records("fn f ( x : u8 ) { y ; }"));
  for (uint32_t i = item.begin_index(); i < item.end_index(); ++i) {
    EXPECT_EQ(item.buffer().entries[i].origin, token::kFromInput);
  }
  token::TokenSink sink;
  sink.push_ident("async", token::Span::call_site());
  // For the parenthesis group, encode looks up the Open alone and numbers the four entries after
  // it in sequence from there.
  for (token::TokenTreeRef tree : item) sink.append_tree(tree);
  EXPECT_EQ(encode_dump(sink.finish(), TokenStream(), item), "async@cs #0 #1 #2 #6");
}

// A group that repeats an earlier one of the output, record for record,
// is a copy of it (`*N`), the earlier one kept in slot N (`=N`), slots
// numbered as copies first need them; small groups are built again.
TEST(WireCodec, RepeatedOutputGroupsAreCopies) {
  struct Case {
    const char* name;
    const char* output;
    const char* expected;
  };
  // Four records inside is the least that is shared. In "copies inside a copy", the second bracket
  // group is met first and takes slot 0. The second brace group then matches the first, takes slot
  // 1, and the walk jumps past the groups inside it.
  const Case kCases[] = {
      {"twice", "[@cs a@cs b@cs c@cs d@cs ]@cs x@cs [@cs a@cs b@cs c@cs d@cs ]@cs",
       "[@cs=0 a@cs b@cs c@cs d@cs ]@cs x@cs *0"},
      {"three times",
       "(@cs a@cs b@cs c@cs d@cs )@cs (@cs a@cs b@cs c@cs d@cs )@cs "
       "(@cs a@cs b@cs c@cs d@cs )@cs",
       "(@cs=0 a@cs b@cs c@cs d@cs )@cs *0 *0"},
      {"too small to copy", "(@cs a@cs b@cs c@cs )@cs (@cs a@cs b@cs c@cs )@cs",
       "(@cs a@cs b@cs c@cs )@cs (@cs a@cs b@cs c@cs )@cs"},
      {"another span inside", "(@cs a@cs b@cs c@cs d@cs )@cs (@cs a@cs b@1 c@cs d@cs )@cs",
       "(@cs a@cs b@cs c@cs d@cs )@cs (@cs a@cs b@1 c@cs d@cs )@cs"},
      {"another text", "(@cs a@cs b@cs c@cs d@cs )@cs (@cs a@cs b@cs c@cs e@cs )@cs",
       "(@cs a@cs b@cs c@cs d@cs )@cs (@cs a@cs b@cs c@cs e@cs )@cs"},
      {"another spacing", "(@cs a@cs :@csj :@cs d@cs )@cs (@cs a@cs :@cs :@cs d@cs )@cs",
       "(@cs a@cs :@csj :@cs d@cs )@cs (@cs a@cs :@cs :@cs d@cs )@cs"},
      {"another delimiter", "(@cs a@cs b@cs c@cs d@cs )@cs [@cs a@cs b@cs c@cs d@cs ]@cs",
       "(@cs a@cs b@cs c@cs d@cs )@cs [@cs a@cs b@cs c@cs d@cs ]@cs"},
      {"another close span", "(@cs a@cs b@cs c@cs d@cs )@cs (@cs a@cs b@cs c@cs d@cs )@1c",
       "(@cs a@cs b@cs c@cs d@cs )@cs (@cs a@cs b@cs c@cs d@cs )@1c"},
      {"copies inside a copy",
       "{@cs [@cs a@cs b@cs c@cs d@cs ]@cs [@cs a@cs b@cs c@cs d@cs ]@cs }@cs "
       "{@cs [@cs a@cs b@cs c@cs d@cs ]@cs [@cs a@cs b@cs c@cs d@cs ]@cs }@cs",
       "{@cs=1 [@cs=0 a@cs b@cs c@cs d@cs ]@cs *0 }@cs *1"},
      {"slots in the order of the first copies",
       "(@cs a@cs b@cs c@cs d@cs )@cs (@cs e@cs f@cs g@cs h@cs )@cs "
       "(@cs e@cs f@cs g@cs h@cs )@cs (@cs a@cs b@cs c@cs d@cs )@cs",
       "(@cs=1 a@cs b@cs c@cs d@cs )@cs (@cs=0 e@cs f@cs g@cs h@cs )@cs *0 *1"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    TokenStream output = printed(decode_ok(records(c.output)));
    EXPECT_EQ(encode_dump(output, TokenStream(), TokenStream()), c.expected);
  }
}

// An input that repeats a span id cannot say which tree the id names.
TEST(WireCodec, RepeatedInputIdsAreNotHandedBack) {
  // The second use of id 0 turns its table entry into the ambiguous marker, which locate reports
  // as not found. Even the a with the right text is therefore written out, while id 1 stays
  // usable.
  TokenStream item = decode_ok(records("a@0 b@0 c@1"));
  TokenStream output = decode_ok(records("a@0 c@1"));
  EXPECT_EQ(encode_dump(output, TokenStream(), item), "a@0 #1");
}

// Decoding and encoding use no call stack per level: 100,000 nested groups
// pass, unchanged (one record) and with the innermost leaf changed (every
// group rebuilt).
TEST(WireCodec, DeepNestingNeedsNoRecursion) {
  constexpr uint32_t kDepth = 100000;
  Wire input;
  Wire changed;
  for (uint32_t i = 0; i < kDepth; ++i) {
    input.push(CM_TOK_OPEN, CM_DELIM_PARENTHESIS, i, "");
    changed.push(CM_TOK_OPEN, CM_DELIM_PARENTHESIS, i, "");
  }
  input.push(CM_TOK_IDENT, 0, kDepth, "x");
  changed.push(CM_TOK_IDENT, 0, kDepth, "y");
  // Closes run from the innermost id down to 0; testing before the decrement lets the unsigned
  // counter end after 0.
  for (uint32_t i = kDepth; i-- > 0;) {
    input.push(CM_TOK_CLOSE, CM_DELIM_PARENTHESIS, i | CM_SPAN_CLOSE_BIT, "");
    changed.push(CM_TOK_CLOSE, CM_DELIM_PARENTHESIS, i | CM_SPAN_CLOSE_BIT, "");
  }
  TokenStream item = decode_ok(input);
  ASSERT_EQ(item.entry_count(), 2 * kDepth + 1);

  {
    Encoded same;
    ASSERT_TRUE(encode(item, InputTrees(TokenStream(), item), &same.out).ok());
    EXPECT_EQ(same.dump(), "#0");
  }
  Encoded rebuilt;
  ASSERT_TRUE(
      encode(printed(decode_ok(changed)), InputTrees(TokenStream(), item), &rebuilt.out).ok());
  // Each group contains the changed leaf, so none is handed back, and their differing spans rule
  // out copies. The count must hold before the records are indexed below.
  ASSERT_EQ(rebuilt.out.stream.len, 2 * kDepth + 1);
  EXPECT_EQ(rebuilt.out.stream.tokens[kDepth].kind, CM_TOK_IDENT);
  // The last record closes the outermost group, whose id is 0, which leaves just the close bit.
  EXPECT_EQ(rebuilt.out.stream.tokens[2 * kDepth].span, CM_SPAN_CLOSE_BIT);
}

TEST(WireCodec, PanicCarriesItsMessageUntilReleased) {
  CmWireOut out{};
  encode_panic("broken \"invariant\"", &out);
  EXPECT_EQ(out.status, CM_STATUS_PANIC);
  EXPECT_EQ(std::string(out.message, out.message_len), "broken \"invariant\"");
  // Encoding over a filled struct releases what it held first.
  Result<TokenStream> empty = decode(CmWireStream{nullptr, 0, nullptr, 0});
  // Null buffers are accepted here because both lengths are 0; decode refuses a null pointer only
  // with a nonzero length.
  ASSERT_TRUE(empty.ok());
  // From here on the panic message is gone, as its owner is deleted before the new one is stored.
  ASSERT_TRUE(encode(*empty, InputTrees(*empty, *empty), &out).ok());
  EXPECT_EQ(out.status, CM_STATUS_OK);
  EXPECT_EQ(out.stream.len, 0u);
  release(&out);
  EXPECT_EQ(out.owner, nullptr);
  // A second release does nothing, since the first one reset the struct and left a null owner.
  release(&out);
}

}  // namespace
}  // namespace cm::entry
