// The extern "C" entry as the adapter calls it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "src/entry/wire.h"
#include "src/testing/wire_notation.h"

namespace cm::entry {
namespace {

using testing::wire_notation::dump;
using testing::wire_notation::records;
using testing::wire_notation::Wire;

struct Call {
  CmWireOut out;
  Call(uint32_t version, const Wire& args, const Wire& item, uint32_t flags = 0) {
    // Garbage, as an adapter's uninitialised struct would hold.
    std::memset(&out, 0xa5, sizeof out);
    CmWireStream a = args.view();
    CmWireStream i = item.view();
    engine_expand(version, flags, &a, &i, &out);
  }
  ~Call() { engine_free(&out); }
  std::string message() const { return std::string(out.message, out.message_len); }
};

TEST(Engine, FailuresBecomePanicMessages) {
  struct Case {
    const char* name;
    uint32_t version;
    uint32_t flags;
    Wire item;
    const char* message;
  };
  const Case kCases[] = {
      {"other version", CM_WIRE_VERSION + 1, 0, records("x"),
       "corvelmanta: the adapter speaks wire version 4, the engine version 3"},
      {"malformed item", CM_WIRE_VERSION, 0, records("x ]"),
       "malformed wire input: unbalanced delimiter at record 1"},
      // The failure a broken invariant (CM_CHECK) throws, caught at the entry.
      {"internal failure", CM_WIRE_VERSION, CM_RUN_FAIL_FOR_TEST, records("trait T {}"),
       "corvelmanta: internal error: failure asked for by CORVELMANTA_INTERNAL_ERROR_FOR_TEST"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Call call(c.version, Wire(), c.item, c.flags);
    EXPECT_EQ(call.out.version, CM_WIRE_VERSION);
    ASSERT_EQ(call.out.status, CM_STATUS_PANIC);
    EXPECT_EQ(call.message(), c.message);
  }
}

// A user error is output, not a failure: compile_error! tokens at the
// error's spans, and nothing of the item.
TEST(Engine, UserErrorsBecomeCompileErrorTokens) {
  Call call(CM_WIRE_VERSION, records("Send"), records("trait T { }", 1));
  ASSERT_EQ(call.out.status, CM_STATUS_OK);
  EXPECT_EQ(dump(call.out.stream),
            ":@csj :@cs core@cs :@csj :@cs compile_error@cs !@cs {@cs "
            "\"expected #[corvelmanta] or #[corvelmanta(?Send)]\"@cs }@cs");
}

TEST(Engine, NullStreamsAndRepeatedFreeAreSafe) {
  CmWireOut out;
  engine_expand(CM_WIRE_VERSION, 0, nullptr, nullptr, &out);
  EXPECT_EQ(out.status, CM_STATUS_PANIC);
  EXPECT_EQ(std::string(out.message, out.message_len),
            "corvelmanta: internal error: null input stream");
  engine_free(&out);
  engine_free(&out);
  engine_expand(CM_WIRE_VERSION, 0, nullptr, nullptr, nullptr);
  engine_free(nullptr);
}

}  // namespace
}  // namespace cm::entry
