// What the engine asks of the compiler beyond C++17: inlining where it is
// measured to matter.
//
// The engine is built with -Og (build.rs), at which gcc inlines little on
// its own. CM_INLINE marks the few tiny functions that every token or node
// goes through (pushing an entry, peeking at the next token, a list's
// push), whose calls were the largest share of the engine's own time.
#ifndef CORVELMANTA_TOKEN_COMPILER_H_
#define CORVELMANTA_TOKEN_COMPILER_H_

#if defined(__GNUC__) || defined(__clang__)
#define CM_INLINE inline __attribute__((always_inline))
#else
#define CM_INLINE inline
#endif

#endif  // CORVELMANTA_TOKEN_COMPILER_H_
