#!/usr/bin/env python3
"""Generates the Unicode tables of the lexer from Python's own Unicode database.

    python3 src/token/text/gen_xid.py > src/token/text/xid_tables.inc

Tables, each a sorted array of inclusive code point ranges:
  kXidStart, kXidContinue   identifier characters (UAX #31), from
                            str.isidentifier(); `_` is left out of XID_Start
                            (the lexer allows it by hand)
  kNonPrintable             what char::escape_debug writes as \\u{...}:
                            categories Cc Cf Cs Co Cn Zl Zp Zs, except the space
  kGraphemeExtend           Grapheme_Extend: Mn, Me and Other_Grapheme_Extend,
                            also written as \\u{...} by char::escape_debug
  kEmoji                    non-ASCII code points of the Emoji property, for the
                            "identifiers cannot contain emoji" error

and, for the NFC normalization of identifiers (Hangul syllables are left to
the algorithm):
  kCombiningClass           {lo, hi, class} for every nonzero combining class
  kDecomposition            {code point, offset, length} into kDecompositionData:
                            the full canonical decomposition of a code point
  kComposition              {first, second, composite}, sorted by first and
                            second: the primary composites of NFC

The Unicode version is the one of the Python that runs this script.
"""
import sys
import unicodedata

MAX = 0x110000

# Other_Grapheme_Extend of PropList.txt; Python has no accessor for it.
OTHER_GRAPHEME_EXTEND = [
    (0x09BE, 0x09BE), (0x09D7, 0x09D7), (0x0B3E, 0x0B3E), (0x0B57, 0x0B57),
    (0x0BBE, 0x0BBE), (0x0BD7, 0x0BD7), (0x0CC2, 0x0CC2), (0x0CD5, 0x0CD6),
    (0x0D3E, 0x0D3E), (0x0D57, 0x0D57), (0x0DCF, 0x0DCF), (0x0DDF, 0x0DDF),
    (0x1B35, 0x1B35), (0x200C, 0x200C), (0x302E, 0x302F), (0xFF9E, 0xFF9F),
    (0x1133E, 0x1133E), (0x11357, 0x11357), (0x114B0, 0x114B0), (0x114BD, 0x114BD),
    (0x115AF, 0x115AF), (0x11930, 0x11930), (0x1D165, 0x1D165), (0x1D16E, 0x1D172),
    (0xE0020, 0xE007F),
]

# The Emoji property (emoji-data.txt) has no accessor either: its non-ASCII
# blocks, coarsely. Only the wording of an error depends on it.
EMOJI = [
    (0x00A9, 0x00A9), (0x00AE, 0x00AE), (0x203C, 0x203C), (0x2049, 0x2049),
    (0x2122, 0x2122), (0x2139, 0x2139), (0x2194, 0x2199), (0x21A9, 0x21AA),
    (0x231A, 0x231B), (0x2328, 0x2328), (0x23CF, 0x23CF), (0x23E9, 0x23F3),
    (0x23F8, 0x23FA), (0x24C2, 0x24C2), (0x25AA, 0x25AB), (0x25B6, 0x25B6),
    (0x25C0, 0x25C0), (0x25FB, 0x25FE), (0x2600, 0x27BF), (0x2934, 0x2935),
    (0x2B05, 0x2B07), (0x2B1B, 0x2B1C), (0x2B50, 0x2B50), (0x2B55, 0x2B55),
    (0x3030, 0x3030), (0x303D, 0x303D), (0x3297, 0x3297), (0x3299, 0x3299),
    (0x1F000, 0x1FAFF),
]


def ranges(pred):
    out = []
    start = None
    for c in range(MAX + 1):
        inside = c < MAX and pred(c)
        if inside and start is None:
            start = c
        elif not inside and start is not None:
            out.append((start, c - 1))
            start = None
    return out


def in_ranges(table):
    def pred(c):
        return any(lo <= c <= hi for lo, hi in table)
    return pred


def is_surrogate(c):
    return 0xD800 <= c <= 0xDFFF


def xid_start(c):
    return c != ord('_') and not is_surrogate(c) and chr(c).isidentifier()


def xid_continue(c):
    return not is_surrogate(c) and ('a' + chr(c)).isidentifier()


def non_printable(c):
    if c == ord(' '):
        return False
    return unicodedata.category(chr(c)) in ('Cc', 'Cf', 'Cs', 'Co', 'Cn', 'Zl', 'Zp', 'Zs')


other_extend = in_ranges(OTHER_GRAPHEME_EXTEND)


def grapheme_extend(c):
    return unicodedata.category(chr(c)) in ('Mn', 'Me') or other_extend(c)


def emit(name, table):
    print(f"// {len(table)} ranges")
    print(f"constexpr CodePointRange {name}[] = {{")
    line = "   "
    for lo, hi in table:
        item = f" {{0x{lo:X}, 0x{hi:X}}},"
        if len(line) + len(item) > 98:
            print(line)
            line = "   "
        line += item
    print(line)
    print("};")
    print()


def is_hangul_syllable(c):
    return 0xAC00 <= c <= 0xD7A3


def emit_nfc():
    classes = []
    for c in range(MAX):
        cls = unicodedata.combining(chr(c))
        if cls == 0:
            continue
        if classes and classes[-1][1] == c - 1 and classes[-1][2] == cls:
            classes[-1][1] = c
        else:
            classes.append([c, c, cls])
    print(f"// {len(classes)} ranges")
    print("constexpr CombiningClassRange kCombiningClass[] = {")
    emit_rows([f"{{0x{lo:X}, 0x{hi:X}, {cls}}}," for lo, hi, cls in classes])
    print("};")
    print()

    data = []
    index = []
    compositions = []
    for c in range(MAX):
        if is_surrogate(c) or is_hangul_syllable(c):
            continue
        ch = chr(c)
        nfd = unicodedata.normalize('NFD', ch)
        if nfd != ch:
            index.append((c, len(data), len(nfd)))
            data.extend(ord(x) for x in nfd)
        raw = unicodedata.decomposition(ch)
        if raw and not raw.startswith('<'):
            parts = [int(x, 16) for x in raw.split()]
            if len(parts) == 2 and unicodedata.normalize('NFC', ch) == ch:
                compositions.append((parts[0], parts[1], c))
    compositions.sort()
    print(f"// {len(index)} code points")
    print("constexpr Decomposition kDecomposition[] = {")
    emit_rows([f"{{0x{c:X}, {off}, {n}}}," for c, off, n in index])
    print("};")
    print()
    print("constexpr uint32_t kDecompositionData[] = {")
    emit_rows([f"0x{c:X}," for c in data])
    print("};")
    print()
    print(f"// {len(compositions)} pairs")
    print("constexpr Composition kComposition[] = {")
    emit_rows([f"{{0x{a:X}, 0x{b:X}, 0x{c:X}}}," for a, b, c in compositions])
    print("};")
    print()


def emit_rows(items):
    line = "   "
    for item in items:
        if len(line) + len(item) + 1 > 98:
            print(line)
            line = "   "
        line += " " + item
    print(line)


def main():
    print("// Generated by src/token/text/gen_xid.py from the Unicode "
          f"{unicodedata.unidata_version} database; do not edit.")
    print("// Sorted inclusive code point ranges, searched by binary search.")
    print()
    emit("kXidStart", ranges(xid_start))
    emit("kXidContinue", ranges(xid_continue))
    emit("kNonPrintable", ranges(non_printable))
    emit("kGraphemeExtend", ranges(grapheme_extend))
    emit("kEmoji", EMOJI)
    emit_nfc()
    return 0


if __name__ == "__main__":
    sys.exit(main())
