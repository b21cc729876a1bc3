// What a parser says of a Rust file, ours and the reference, rustc's own
// parser run as `rustc +nightly -Z parse-crate-root-only`.
//
// The reference runs as child processes, several at once. Cases expected
// to pass can share a file, each in a module of its own, told apart by the
// lines of rustc's errors. Only the first error of such a batch counts:
// rustc recovers from an error and reads on, and its recovery may run past
// the module's closing brace, skipping modules or finding errors in them
// that they do not have. So a batch gives the verdicts of its cases up to
// the first that has an error, and the rest run again as a new batch.
#ifndef CORVELMANTA_TOOLS_PARSE_DIFF_VERDICT_H_
#define CORVELMANTA_TOOLS_PARSE_DIFF_VERDICT_H_

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "src/token/edition.h"

namespace cm::parse_diff {

using token::Edition;
using token::edition_name;

// A parser's answer on one file: accepted, or the first error.
struct Verdict {
  bool accepted = true;
  // The reference did not give an answer (it crashed, or printed no error
  // and failed): the case is left out.
  bool failed = false;
  std::string message;
  uint32_t line = 0;    // of the first error, 1-based, in the case's text
  uint32_t column = 0;  // likewise
};

// A text read as a whole file in an edition.
struct Case {
  const std::string* text;
  Edition edition;
  // Run in a file of its own even in a batch: a case the reference is
  // expected to refuse (a batch is worth it only for cases that pass), or a
  // text that does not lex and could swallow the modules after it.
  bool alone = false;
};

// Our lexer and parser on `text`, read as a whole file in `edition` (the
// round trip's reading).
Verdict ours_verdict(std::string_view text, Edition edition);

class Reference {
 public:
  // `command` is the compiler and its first arguments (`rustc +nightly`);
  // temporary files go to `work_dir`; at most `jobs` processes run at once.
  Reference(std::vector<std::string> command, std::string work_dir, int jobs);

  // The compiler's `--version` line, or "" when it cannot be run or does
  // not take `-Z parse-crate-root-only`.
  std::string probe();

  // The reference's verdict on each case. With `batch`, cases of one
  // edition not marked `alone` share files; without it each case is a file
  // of its own, which is the reading that counts (a case may read
  // differently inside a module: a shebang line, say). Safe to call from
  // several threads; `jobs` bounds the processes of all calls together.
  std::vector<Verdict> verdicts(const std::vector<Case>& cases, bool batch);

  // Compiler runs so far.
  uint64_t runs() const { return runs_; }

 private:
  struct Job;
  std::vector<Verdict> run_jobs(std::vector<Job> jobs, const std::vector<Case>& cases);
  void write_job(Job& job, const std::vector<Case>& cases);
  void read_job(Job& job, int status, std::vector<Verdict>* verdicts, std::vector<Job>* more);

  // A slot for one more process of the `jobs` allowed; without `wait`,
  // false when none is free.
  bool take_slot(bool wait);
  void give_slot();

  std::vector<std::string> command_;
  std::string work_dir_;
  int jobs_;
  std::mutex slots_mutex_;
  std::condition_variable slots_free_;
  int free_slots_;
  std::atomic_uint64_t runs_{0};
  std::atomic_uint64_t next_file_{0};
};

}  // namespace cm::parse_diff

#endif  // CORVELMANTA_TOOLS_PARSE_DIFF_VERDICT_H_
