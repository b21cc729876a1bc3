#!/usr/bin/env python3
"""Writes tests/precedence.rs from src/syntax/testdata/precedence.txt.

Each row `EXPRESSION @@ READING` becomes `assert_eq!(EXPRESSION, READING);`,
so the compiler evaluates the parser's reading against its own. The C++
test ParseExpr.PrecedenceRustTestIsGenerated renders the same text and fails
when the checked-in file differs: run this script after editing the table.
"""
import os
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", ".."))
TABLE = os.path.join(ROOT, "src", "syntax", "testdata", "precedence.txt")
OUTPUT = os.path.join(ROOT, "tests", "precedence.rs")

HEADER = """\
// Generated from src/syntax/testdata/precedence.txt by
// src/syntax/testdata/gen_precedence.py; do not edit.
//
// Every row is an expression and the fully parenthesized reading that the
// engine's parser gives it. The compiler evaluates both: a reading that
// groups differently from rustc's gives another value or does not compile.
#![allow(unused_parens, unused_braces, unused_unsafe, unused_assignments, unused_labels)]
#![allow(unused_must_use)]
#![allow(clippy::all)]

#[test]
fn parenthesized_readings_evaluate_like_the_expressions() {
"""
FOOTER = "}\n"


def rows(text):
    for line in text.splitlines():
        line = line.strip()
        if not line or line.startswith("//"):
            continue
        expression, sep, reading = line.partition(" @@ ")
        if not sep:
            sys.exit("precedence.txt: a row without ` @@ `: " + line)
        yield expression.strip(), reading.strip()


def render(text):
    out = HEADER
    for expression, reading in rows(text):
        out += "    assert_eq!(" + expression + ", " + reading + ");\n"
    return out + FOOTER


def main():
    with open(TABLE, encoding="utf-8") as f:
        text = f.read()
    with open(OUTPUT, "w", encoding="utf-8") as f:
        f.write(render(text))


if __name__ == "__main__":
    main()
