// The editions of Rust. The lexer reads text in one of them; the parser
// refuses what an edition's syntax refuses when its caller knows the
// edition (the command-line tool reading a file does, the macro reading
// its caller's tokens does not).
#ifndef CORVELMANTA_TOKEN_EDITION_H_
#define CORVELMANTA_TOKEN_EDITION_H_

#include <cstdint>

namespace cm::token {

enum class Edition : uint8_t { E2015, E2018, E2021, E2024 };

// "2015", "2018", "2021" or "2024", as the compiler's `--edition` takes it.
inline const char* edition_name(Edition edition) {
  switch (edition) {
    case Edition::E2015:
      return "2015";
    case Edition::E2018:
      return "2018";
    case Edition::E2021:
      return "2021";
    case Edition::E2024:
      return "2024";
  }
  return "2021";
}

}  // namespace cm::token

#endif  // CORVELMANTA_TOKEN_EDITION_H_
