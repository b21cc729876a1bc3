// Reading the tool's input; its exit statuses.
#ifndef CORVELMANTA_TOOLS_EXPAND_FILES_H_
#define CORVELMANTA_TOOLS_EXPAND_FILES_H_

#include <string>

namespace cm::expand_tool {

// Exit statuses of every mode: success; an item or file that gave an error;
// bad usage or unreadable input.
constexpr int kOk = 0;
constexpr int kFailed = 1;
constexpr int kUsage = 2;
constexpr int kUnreadable = 2;

// Appends the bytes of `path` (standard input for "-") to `out`; false when
// the file cannot be opened or read, with errno telling why.
bool read_file(const std::string& path, std::string* out);

}  // namespace cm::expand_tool

#endif  // CORVELMANTA_TOOLS_EXPAND_FILES_H_
