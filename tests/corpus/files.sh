#!/usr/bin/env bash
# The corpus of real Rust code the parser is checked against: code nobody on
# this project wrote, from Debian 12's packages (tests/corpus/install puts
# them in place; nothing of it is in the repository). Prints its .rs files,
# sorted, one absolute path a line.
#
#   tests/corpus/files.sh                 the paths
#   tests/corpus/files.sh --with-edition  "EDITION PATH" a line
#   tests/corpus/files.sh --stats         counts of files, lines and bytes
#
# The selection is the data beside this script: editions.txt names every
# package directory read and its edition (a file takes the deepest listed
# directory above it; edition 2015 is left out, as is a file under no listed
# directory), exclude.txt the files left out and why. One rule besides:
# directories of test fixtures meant not to compile (ui, ui-*, *-ui, fail,
# *-fail, *_fail, compile-fail, compile_fail, failures) and build output
# (target) are skipped. In the data, "rust-src/" stands for
# $CORPUS_RUST_SRC (default /usr/lib/rustlib/src/rust/library) and
# "registry/" for $CORPUS_REGISTRY (default /usr/share/cargo/registry).
# A listed directory that is not there is an error that names the install.
set -euo pipefail
export LC_ALL=C

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
rust_src=${CORPUS_RUST_SRC:-/usr/lib/rustlib/src/rust/library}
registry=${CORPUS_REGISTRY:-/usr/share/cargo/registry}

mode=paths
case "${1:-}" in
  "") ;;
  --with-edition) mode=edition ;;
  --stats) mode=stats ;;
  -h | --help) sed -n '2,21p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//'; exit 0 ;;
  *) echo "files.sh: unknown option $1" >&2; exit 2 ;;
esac

# The data's paths made absolute: "EDITION DIR" and excluded paths.
absolute() {
  sed -e '/^[[:space:]]*#/d' -e '/^[[:space:]]*$/d' -e 's/[[:space:]]*#.*$//' \
    -e "s|rust-src/|$rust_src/|" -e "s|registry/|$registry/|" "$1"
}

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
absolute "$here/editions.txt" >"$tmp/editions"
absolute "$here/exclude.txt" >"$tmp/exclude"

missing=0
roots=()
while read -r _ dir; do
  if [ -d "$dir" ]; then roots+=("$dir"); else missing=$((missing + 1)); fi
done <"$tmp/editions"
if [ "$missing" -gt 0 ]; then
  echo "files.sh: $missing of $(wc -l <"$tmp/editions") corpus directories are missing:" \
    "install the corpus with tests/corpus/install (Debian 12, as root)" >&2
  exit 1
fi

find "${roots[@]}" \( -type d \( -name ui -o -name 'ui-*' -o -name '*-ui' -o -name fail \
  -o -name '*-fail' -o -name '*_fail' -o -name compile-fail -o -name compile_fail \
  -o -name failures -o -name target \) -prune \) -o \( -type f -name '*.rs' -print \) |
  sort -u >"$tmp/found"

# Each file with the edition of the deepest listed directory above it.
awk -v mode="$mode" '
  FILENAME == ARGV[1] { edition[$2] = $1; next }
  FILENAME == ARGV[2] { excluded[$1] = 1; next }
  {
    if ($0 in excluded) next
    dir = $0
    e = ""
    while (sub(/\/[^\/]*$/, "", dir) && dir != "") {
      if (dir in edition) { e = edition[dir]; break }
    }
    if (e == "" || e + 0 < 2018) next
    print (mode == "edition" ? e " " : "") $0
  }' "$tmp/editions" "$tmp/exclude" "$tmp/found" >"$tmp/list"

if [ "$mode" = stats ]; then
  files=$(wc -l <"$tmp/list")
  read -r lines bytes < <(tr '\n' '\0' <"$tmp/list" | xargs -0 -r cat -- | wc -lc)
  std=$(grep -c "^$rust_src/" "$tmp/list" || true)
  echo "files: $files (standard library: $std, crates: $((files - std)))"
  echo "lines: $lines"
  echo "bytes: $bytes"
else
  cat "$tmp/list"
fi
