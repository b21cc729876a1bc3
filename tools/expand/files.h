// Reading the tool's input.
#ifndef CORVELMANTA_TOOLS_EXPAND_FILES_H_
#define CORVELMANTA_TOOLS_EXPAND_FILES_H_

#include <string>

namespace cm::expand_tool {

// Appends the bytes of `path` (standard input for "-") to `out`; false when
// the file cannot be opened or read, with errno telling why.
bool read_file(const std::string& path, std::string* out);

}  // namespace cm::expand_tool

#endif  // CORVELMANTA_TOOLS_EXPAND_FILES_H_
