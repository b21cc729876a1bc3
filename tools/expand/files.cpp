/*
 * Reads a file or standard input whole, in binary.
 */
#include "tools/expand/files.h"

#include <cstdio>

namespace cm::expand_tool {

bool read_file(const std::string& path, std::string* out) {
  std::FILE* f = path == "-" ? stdin : std::fopen(path.c_str(), "rb");
  if (f == nullptr) return false;
  char chunk[1 << 16];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) out->append(chunk, n);
  // fread gives 0 at the end and on failure alike; ferror separates them before fclose.
  bool ok = std::ferror(f) == 0;
  if (f != stdin) std::fclose(f);
  return ok;
}

}  // namespace cm::expand_tool
