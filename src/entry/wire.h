/* The C half of the boundary between the Rust adapter and the C++ engine.
 *
 * The adapter flattens each proc_macro::TokenStream into a pre-order array of
 * fixed-size records and calls engine_expand once per macro invocation; the
 * engine answers with an array in the same format, which the adapter turns
 * back into a proc_macro::TokenStream. The engine never calls back into Rust.
 * src/entry/wire.rs mirrors every declaration here with #[repr(C)].
 *
 * This header is plain C so that both sides read the same declarations; it
 * knows nothing of syntax.
 */
#ifndef CORVELMANTA_ENTRY_WIRE_H_
#define CORVELMANTA_ENTRY_WIRE_H_

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Bumped whenever a record's layout or meaning changes. Both sides check it. */
#define CM_WIRE_VERSION 3u

/* Record kinds. */
enum {
  CM_TOK_IDENT = 0,   /* text: the identifier, without any r# prefix */
  CM_TOK_PUNCT = 1,   /* text: one ASCII punctuation character */
  CM_TOK_LITERAL = 2, /* text: the literal exactly as written, suffix included */
  CM_TOK_OPEN = 3,    /* opens a group; flags: delimiter; span: the whole group */
  CM_TOK_CLOSE = 4,   /* closes the innermost open group; flags: delimiter */
  /* Output only: the input token tree with span id `span`, handed back as it
   * came in (a leaf, or a whole group with everything inside it). */
  CM_TOK_INPUT_TREE = 5,
  /* Output only: a copy of the group built earlier in this output whose
   * CM_TOK_OPEN record has CM_FLAG_KEEP and slot `span`. */
  CM_TOK_OUTPUT_TREE = 6
};

/* Flags. */
enum {
  CM_FLAG_RAW = 1u,   /* CM_TOK_IDENT: written r#ident */
  CM_FLAG_JOINT = 1u, /* CM_TOK_PUNCT: joined to the following punctuation */
  /* Output only, CM_TOK_OPEN: keep the group this record opens, once built,
   * in slot `text_offset` for the CM_TOK_OUTPUT_TREE records that copy it
   * (slots are numbered from 0 in the order of the records that open them). */
  CM_FLAG_KEEP = 4u
};

/* Delimiters, in the flags of CM_TOK_OPEN and CM_TOK_CLOSE (the low two
 * bits, CM_DELIM_MASK). */
#define CM_DELIM_MASK 3u
enum {
  CM_DELIM_PARENTHESIS = 0,
  CM_DELIM_BRACKET = 1,
  CM_DELIM_BRACE = 2,
  CM_DELIM_NONE = 3 /* the invisible group of a macro_rules! capture */
};

/* Span ids. The adapter numbers the token trees it reads, the argument
 * stream's first and then the item stream's, in pre-order: every leaf and
 * every group gets the next index, and that index is the span id of the leaf
 * or of the group's opening record. The engine treats ids as opaque apart
 * from these bits:
 *   CM_SPAN_CALL_SITE       the span of the attribute invocation;
 *   CM_SPAN_CLOSE_BIT       the closing delimiter of the group with this index
 *                           (the span id of every CM_TOK_CLOSE record);
 *   CM_SPAN_MIXED_SITE_BIT  Span::mixed_site() located at the span the rest
 *                           of the id names. */
#define CM_SPAN_INDEX_MASK 0x3fffffffu
#define CM_SPAN_CALL_SITE 0x3fffffffu
#define CM_SPAN_CLOSE_BIT 0x40000000u
#define CM_SPAN_MIXED_SITE_BIT 0x80000000u

typedef struct CmWireToken {
  uint8_t kind;  /* CM_TOK_* */
  uint8_t flags; /* CM_FLAG_* or CM_DELIM_* */
  uint16_t reserved;
  uint32_t span;        /* span id, see above */
  uint32_t text_offset; /* ident, punct, literal: into the stream's text */
  uint32_t text_len;
} CmWireToken;

/* One token stream. `text` is UTF-8 and is not NUL-terminated. */
typedef struct CmWireStream {
  const CmWireToken* tokens;
  size_t len;
  const char* text;
  size_t text_len;
} CmWireStream;

/* Statuses, in CmWireOut.status. */
enum {
  CM_STATUS_OK = 0,
  /* The macro failed: the adapter panics with `message`. */
  CM_STATUS_PANIC = 1,
  /* Only with CM_RUN_STACK_BUDGET: the input is too deep for the budget;
   * nothing else is set. The adapter runs the call again without the flag,
   * on a thread with a stack of its own. */
  CM_STATUS_NEEDS_STACK = 2
};

/* Flags of engine_expand. */
enum {
  /* The call runs on a thread whose stack the engine does not own (the
   * compiler's): it may use only a small, fixed part of it. */
  CM_RUN_STACK_BUDGET = 1u,
  /* For the adapter's tests only: the engine fails as it does on an internal
   * error (a bug), with CM_STATUS_PANIC and a fixed message, so that a test
   * can follow an engine failure through the compiler. The adapter sets it
   * only in a debug build and only while the environment variable
   * CORVELMANTA_INTERNAL_ERROR_FOR_TEST is set; no input can ask for it. */
  CM_RUN_FAIL_FOR_TEST = 2u
};

/* Filled by engine_expand. On CM_STATUS_OK `stream` holds the output; on
 * CM_STATUS_PANIC `message` (UTF-8, message_len bytes) says why. Everything
 * here stays valid until engine_free is called on this struct. */
typedef struct CmWireOut {
  uint32_t version; /* CM_WIRE_VERSION of the engine that filled it */
  uint32_t status;  /* CM_STATUS_* */
  CmWireStream stream;
  const char* message;
  size_t message_len;
  void* owner; /* the engine's allocation; only engine_free reads it */
} CmWireOut;

/* Runs one macro invocation. `version` must be CM_WIRE_VERSION; `flags`
 * is a set of CM_RUN_* bits. Never throws and never aborts: every failure is
 * reported in `out`. */
void engine_expand(uint32_t version, uint32_t flags, const CmWireStream* args,
                   const CmWireStream* item, CmWireOut* out)
#ifdef __cplusplus
    noexcept
#endif
    ;

/* Releases what engine_expand put in `out`. Safe on a zeroed struct. */
void engine_free(CmWireOut* out)
#ifdef __cplusplus
    noexcept
#endif
    ;

#ifdef __cplusplus
}
#endif

#endif /* CORVELMANTA_ENTRY_WIRE_H_ */
