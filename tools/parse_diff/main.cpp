// cm-parse-diff: our parser against rustc's, on mutations of real code.
//
//   cm-parse-diff --list FILE [--seed N] [--mutations N] [--first N] [--jobs N]
//                 [--rustc CMD] [--known FILE] [--no-shrink] [--show-known]
//                 [--if-available]
//   cm-parse-diff --check FILE [--edition E] [--rustc CMD]
//
// FILE lists the corpus as `files.sh --with-edition` prints it (`EDITION
// PATH` lines). Mutants (mutate.h) are read by our parser and by rustc's
// (`CMD -Z parse-crate-root-only`, CMD `rustc +nightly` by default), each
// in its edition. Where one accepts and the other refuses, the mutant is
// read again by the reference alone in a file, then looked up in the known
// differences (known.h); a disagreement that is not there is minimised
// (shrink.h) and reported, and makes the exit status 1. --if-available
// turns a reference that cannot be run into a note and status 0. --check
// prints both parsers' verdicts on one file.
#include <pthread.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "src/token/text/lexer.h"
#include "tools/parse_diff/known.h"
#include "tools/parse_diff/mutate.h"
#include "tools/parse_diff/shrink.h"
#include "tools/parse_diff/verdict.h"

namespace cm::parse_diff {
namespace {

// Goes to standard output for --help and to standard error after a usage error. The defaults it
// quotes repeat the initial values in Options, so the two have to be changed together.
constexpr char kUsageText[] =
    "usage: cm-parse-diff --list FILE [--seed N] [--mutations N] [--first N] [--jobs N]\n"
    "                     [--rustc CMD] [--known FILE] [--no-shrink] [--show-known]\n"
    "                     [--if-available]\n"
    "       cm-parse-diff --check FILE [--edition E] [--rustc CMD]\n"
    "  --list          the corpus: `EDITION PATH` lines (files.sh --with-edition)\n"
    "  --seed          the seed of the mutations (default 1)\n"
    "  --mutations     how many mutants (default 2000)\n"
    "  --first         the number of the first mutant (default 0)\n"
    "  --jobs          compiler processes at once (default 4)\n"
    "  --rustc         the reference compiler (default `rustc +nightly`)\n"
    "  --known         the known differences (default known_differences.txt here)\n"
    "  --no-shrink     report disagreements as they are, not minimised\n"
    "  --show-known    report the known disagreements too\n"
    "  --if-available  without a reference, say so and succeed\n"
    "  --check         both parsers' verdicts on FILE, read in edition E (default 2021)\n";

struct Options {
  std::string list;
  std::string check;
  Edition edition = Edition::E2021;
  uint64_t seed = 1;
  uint64_t mutations = 2000;
  uint64_t first = 0;
  int jobs = 4;
  std::vector<std::string> rustc = {"rustc", "+nightly"};
  // The macro expands to a string literal that is joined with the rest of the path when compiling,
  // so the default does not depend on the directory the tool is started in.
  std::string known = CM_SOURCE_DIR "/tools/parse_diff/known_differences.txt";
  bool shrink = true;
  bool show_known = false;
  bool if_available = false;
};

// Returns the exit status for bad usage, so that a caller can report the problem and pass the
// status on in one step.
int usage_error(const std::string& why) {
  std::fprintf(stderr, "cm-parse-diff: %s\n%s", why.c_str(), kUsageText);
  return 2;
}

// Splits at white space with no quoting, so a word of the --rustc command cannot itself contain a
// space.
std::vector<std::string> words(const std::string& s) {
  std::vector<std::string> out;
  std::istringstream in(s);
  std::string w;
  while (in >> w) out.push_back(w);
  return out;
}

// Parses the command line; nothing (with `status` set) to stop.
std::optional<Options> parse_args(int argc, char** argv, int* status) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    // Takes the next argument as the value and moves `i` past it, whatever it looks like: `--list
    // --check` makes `--check` the list's path. False when the command line ends here.
    auto value = [&](std::string* out) {
      if (i + 1 >= argc) return false;
      *out = argv[++i];
      return true;
    };
    // The digits are checked first because strtoull itself would take a sign, leading blanks or
    // trailing text: `-1` would come out as the largest number instead of an error.
    auto number = [&](uint64_t* out) {
      std::string v;
      if (!value(&v) || v.empty() || v.find_first_not_of("0123456789") != std::string::npos) {
        return false;
      }
      *out = std::strtoull(v.c_str(), nullptr, 10);
      return true;
    };
    std::string v;
    uint64_t n = 0;
    bool ok = true;
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsageText, stdout);
      *status = 0;
      return std::nullopt;
    } else if (arg == "--list") {
      ok = value(&o.list);
    } else if (arg == "--check") {
      ok = value(&o.check);
    } else if (arg == "--edition") {
      std::optional<Edition> e;
      ok = value(&v) && (e = token::parse_edition(v)).has_value();
      if (ok) o.edition = *e;
    } else if (arg == "--seed") {
      ok = number(&o.seed);
    } else if (arg == "--mutations") {
      ok = number(&o.mutations);
    } else if (arg == "--first") {
      ok = number(&o.first);
    } else if (arg == "--jobs") {
      // The upper bound also keeps the cast to int below exact. An `n` out of range may be stored,
      // but the `ok` test after the chain then drops the options.
      ok = number(&n) && n > 0 && n < 1000;
      o.jobs = static_cast<int>(n);
    } else if (arg == "--rustc") {
      ok = value(&v) && !(o.rustc = words(v)).empty();
    } else if (arg == "--known") {
      ok = value(&o.known);
    } else if (arg == "--no-shrink") {
      o.shrink = false;
    } else if (arg == "--show-known") {
      o.show_known = true;
    } else if (arg == "--if-available") {
      o.if_available = true;
    } else {
      *status = usage_error("unknown argument `" + std::string(arg) + "`");
      return std::nullopt;
    }
    if (!ok) {
      *status = usage_error("bad or missing value for " + std::string(arg));
      return std::nullopt;
    }
  }
  // Equal emptiness means that both modes were given or neither was; exactly one is needed.
  if (o.list.empty() == o.check.empty()) {
    *status = usage_error("give --list or --check");
    return std::nullopt;
  }
  return o;
}

// Runs fn(i) for i in [0, n) on `threads` threads, each with a stack large
// enough for the deepest input the parser takes.
template <class Fn>
void parallel_for(size_t n, int threads, Fn fn) {
  std::atomic_size_t next{0};
  // A pthread body gets a single pointer, so the loop's state travels in this struct. It lives in
  // this stack frame, which the joins at the end keep alive until the last thread is done.
  struct Shared {
    std::atomic_size_t* next;
    size_t n;
    Fn* fn;
  } shared{&next, n, &fn};
  auto body = [](void* p) -> void* {
    Shared* s = static_cast<Shared*>(p);
    // The atomic increment hands each index to one thread, so a slow item holds up only the thread
    // that has it. Indexes are taken in order but may finish in another order, which is why
    // callers store results by index.
    for (size_t i; (i = (*s->next)++) < s->n;) (*s->fn)(i);
    return nullptr;
  };
  std::vector<pthread_t> started;
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  // 512 MiB for each thread.
  pthread_attr_setstacksize(&attr, size_t{512} << 20);
  for (int t = 0; t < threads; ++t) {
    pthread_t thread;
    // A thread that cannot be started only lowers the parallelism, since the others take the
    // remaining indexes. With none started, the calling thread does all the work itself.
    if (pthread_create(&thread, &attr, body, &shared) == 0) started.push_back(thread);
  }
  pthread_attr_destroy(&attr);
  if (started.empty()) body(&shared);
  for (pthread_t thread : started) pthread_join(thread, nullptr);
}

// `failed` comes first because such a verdict says nothing about the text: the parser gave no
// answer.
std::string describe(const Verdict& v) {
  if (v.failed) return "failed: " + v.message;
  if (v.accepted) return "accepts";
  return std::to_string(v.line) + ":" + std::to_string(v.column) + ": " + v.message;
}

std::string quoted_text(const std::string& text) {
  std::string out;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) out += "    | " + line + "\n";
  return out;
}

// A temporary directory for the reference's files, removed at exit.
std::string make_work_dir() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern =
      std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/cm-parse-diff-XXXXXX";
  // mkdtemp writes the final name over the X's, so it needs a writable copy that ends in a NUL. An
  // empty result tells the caller that no directory was made.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (mkdtemp(buffer.data()) == nullptr) return "";
  return buffer.data();
}

// Prints both verdicts and returns 0 when the two parsers agree, 1 when they do not. The known
// differences are not consulted here.
int run_check(const Options& o, Reference& reference) {
  std::ifstream in(o.check, std::ios::binary);
  if (!in) return usage_error("cannot read `" + o.check + "`");
  std::stringstream buffer;
  buffer << in.rdbuf();
  std::string text = buffer.str();
  Verdict ours = ours_verdict(text, o.edition);
  std::vector<Case> cases = {Case{&text, o.edition, true}};
  Verdict theirs = reference.verdicts(cases, false)[0];
  std::printf("ours:  %s\nrustc: %s\n", describe(ours).c_str(), describe(theirs).c_str());
  return ours.accepted == theirs.accepted ? 0 : 1;
}

// Owns a copy of the mutant because the chunk it came from is freed before the report. `shrunk`
// stays empty for a disagreement that is not minimised, and `known` points into the vector that
// run_mutations reads at its start.
struct Disagreement {
  Mutant mutant;
  Outcome outcome;
  std::string shrunk;
  Outcome shrunk_outcome;
  const KnownDifference* known = nullptr;
};

// Works in two stages. The first makes mutants chunk by chunk, gets both verdicts and collects the
// disagreements; the second looks these up, minimises the ones to be shown and prints the report.
// Each distinct mutant ends up in exactly one of `agree`, `unread` and `found`, so the three add
// up to `distinct`; `batch_only` counts a part of `agree`.
int run_mutations(const Options& o, Reference& reference, const std::string& version) {
  std::vector<SourceFile> files;
  std::string error;
  if (!read_file_list(o.list, &files, &error)) {
    std::fprintf(stderr, "cm-parse-diff: %s\n", error.c_str());
    return 2;
  }
  std::vector<KnownDifference> known;
  // Read before any mutant is made, so that a malformed entry stops the run at once instead of
  // after the compiler runs.
  if (!read_known_differences(o.known, &known, &error)) {
    std::fprintf(stderr, "cm-parse-diff: %s: %s\n", o.known.c_str(), error.c_str());
    return 2;
  }
  std::printf("cm-parse-diff: seed %llu, mutants %llu to %llu, %zu files; reference %s\n",
              static_cast<unsigned long long>(o.seed), static_cast<unsigned long long>(o.first),
              static_cast<unsigned long long>(o.first + o.mutations - 1), files.size(),
              version.c_str());
  std::fflush(stdout);

  uint64_t made = 0;
  uint64_t distinct = 0;
  uint64_t agree = 0;
  uint64_t unread = 0;
  uint64_t batch_only = 0;
  std::vector<Disagreement> found;
  // Outlives the chunks, so a text made again in a later chunk is still recognised as a repeat.
  std::unordered_set<std::string> seen;
  std::vector<std::string> unread_cases;
  // In chunks, so that a long run holds a chunk of mutants at a time.
  constexpr uint64_t kChunk = 10000;
  for (uint64_t start = o.first; start < o.first + o.mutations; start += kChunk) {
    // The last chunk may be short: with --first 5 --mutations 25000 the chunks start at 5, 10005
    // and 20005 and hold 10000, 10000 and 5000 mutants.
    uint64_t count = std::min(kChunk, o.first + o.mutations - start);
    std::vector<Mutant> mutants = make_mutants(files, o.seed, start, count);
    // Pointers into `mutants`, which must not change size while they, and the cases made from
    // them, are in use.
    std::vector<const Mutant*> fresh;
    for (const Mutant& m : mutants) {
      // make_mutants leaves the text empty when it finds no usable file; such a mutant is not
      // counted.
      if (m.text.empty()) continue;
      ++made;
      // The edition is part of the key, since the same text may be accepted in one edition and
      // refused in another.
      if (!seen.insert(std::string(edition_name(m.edition)) + m.text).second) continue;
      fresh.push_back(&m);
    }
    distinct += fresh.size();
    std::vector<Verdict> ours(fresh.size());
    std::vector<bool> lexes(fresh.size());
    parallel_for(fresh.size(), o.jobs, [&](size_t i) {
      ours[i] = ours_verdict(fresh[i]->text, fresh[i]->edition);
      lexes[i] = pieces_of(fresh[i]->text, fresh[i]->edition).has_value();
    });
    // `fresh`, `ours`, `cases` and `theirs` share the index `i`; leaving an element out of one of
    // them would pair verdicts with the wrong mutants.
    std::vector<Case> cases;
    for (size_t i = 0; i < fresh.size(); ++i) {
      cases.push_back(Case{&fresh[i]->text, fresh[i]->edition, !lexes[i] || !ours[i].accepted});
    }
    std::vector<Verdict> theirs = reference.verdicts(cases, true);
    // A disagreement in a batch is read again by the reference alone.
    std::vector<size_t> again;
    std::vector<Case> again_cases;
    for (size_t i = 0; i < fresh.size(); ++i) {
      if (theirs[i].failed) {
        ++unread;
        unread_cases.push_back(fresh[i]->origin + ": " + theirs[i].message);
      } else if (ours[i].accepted == theirs[i].accepted) {
        ++agree;
      } else {
        // Keeps the index into `fresh`, because the second round has its own shorter numbering:
        // `alone[k]` belongs to `fresh[again[k]]`.
        again.push_back(i);
        again_cases.push_back(Case{cases[i].text, cases[i].edition, true});
      }
    }
    std::vector<Verdict> alone = reference.verdicts(again_cases, false);
    for (size_t k = 0; k < again.size(); ++k) {
      size_t i = again[k];
      if (alone[k].failed) {
        ++unread;
        unread_cases.push_back(fresh[i]->origin + ": " + alone[k].message);
        continue;
      }
      // The reference changed its verdict once it read the text alone, so the disagreement came
      // from the batch. It counts as an agreement and is tallied separately.
      if (alone[k].accepted == ours[i].accepted) {
        ++agree;
        ++batch_only;
        continue;
      }
      Disagreement d;
      // `fresh` points into this chunk's mutants, which are gone in the next round, so the mutant
      // is copied.
      d.mutant = *fresh[i];
      d.outcome = Outcome{ours[i], alone[k]};
      found.push_back(std::move(d));
    }
    std::printf("cm-parse-diff: %llu mutants read, %zu disagreements so far\n",
                static_cast<unsigned long long>(start + count - o.first), found.size());
    // Makes progress show up at once when standard output is a pipe or a file, where it would
    // otherwise sit in the buffer.
    std::fflush(stdout);
  }

  auto message_of = [](const Disagreement& d) {
    return d.outcome.ours.accepted ? d.outcome.reference.message : d.outcome.ours.message;
  };
  // Known differences are looked up with the message and the line of the
  // parser that rejects.
  auto known_of = [&](const Disagreement& d, const std::string& text, const Outcome& outcome) {
    // Exactly one parser accepted, so if ours did, the reference is the one with an error message
    // and a line.
    const Verdict& rejecting = outcome.ours.accepted ? outcome.reference : outcome.ours;
    return find_known(known, outcome.ours.accepted, rejecting.message, rejecting.line, text,
                      d.mutant.edition);
  };
  // Looked up before shrinking, so that a known difference costs no minimising unless --show-known
  // asks for it.
  for (Disagreement& d : found) d.known = known_of(d, d.mutant.text, d.outcome);
  std::vector<Disagreement*> to_shrink;
  for (Disagreement& d : found) {
    // `found` does not grow from here on, which keeps these pointers valid.
    if (o.shrink && (d.known == nullptr || o.show_known)) to_shrink.push_back(&d);
  }
  parallel_for(to_shrink.size(), o.jobs, [&](size_t i) {
    Disagreement& d = *to_shrink[i];
    // Each call writes only to its own Disagreement, while `reference` is shared by all the
    // threads.
    d.shrunk = shrink(d.mutant.text, d.mutant.edition, d.outcome, reference, &d.shrunk_outcome);
  });
  for (Disagreement* d : to_shrink) {
    // A second lookup with the minimised text and its own outcome: the message, the line or the
    // whole text may now match an entry that the full mutant did not. The report still prints the
    // verdicts on the full mutant.
    if (d->known == nullptr) d->known = known_of(*d, d->shrunk, d->shrunk_outcome);
  }

  uint64_t ours_accepts = 0;
  uint64_t unknown = 0;
  std::map<std::string, uint64_t> by_cause;
  for (const Disagreement& d : found) {
    if (d.outcome.ours.accepted) ++ours_accepts;
    // Known disagreements are grouped by their entry, unknown ones by direction and message, so
    // many mutants that hit one cause become one row with a count.
    std::string cause =
        d.known != nullptr
            ? "known (line " + std::to_string(d.known->line) + "): " + d.known->reason
            : std::string("unknown: ours ") + (d.outcome.ours.accepted ? "accepts" : "rejects") +
                  ": " + message_of(d);
    ++by_cause[cause];
    if (d.known == nullptr) ++unknown;
    // Skipped only after counting, so known disagreements still appear in the table and the
    // totals.
    if (d.known != nullptr && !o.show_known) continue;
    std::printf(
        "\n%s: ours %s, rustc's parser %s (edition %s)\n  mutant %llu: %s\n  ours:  %s\n"
        "  rustc: %s\n%s%s",
        d.known != nullptr ? "known" : "UNKNOWN", d.outcome.ours.accepted ? "accepts" : "rejects",
        d.outcome.reference.accepted ? "accepts" : "rejects", edition_name(d.mutant.edition),
        static_cast<unsigned long long>(d.mutant.number), d.mutant.origin.c_str(),
        describe(d.outcome.ours).c_str(), describe(d.outcome.reference).c_str(),
        d.shrunk.empty() ? "  mutant:\n" : "  minimised:\n",
        quoted_text(d.shrunk.empty() ? d.mutant.text : d.shrunk).c_str());
  }
  for (const std::string& u : unread_cases) {
    std::printf("\nthe reference could not read: %s\n", u.c_str());
  }
  std::printf("\ncm-parse-diff: by cause:\n");
  for (const auto& [cause, n] : by_cause) {
    std::printf("  %6llu  %s\n", static_cast<unsigned long long>(n), cause.c_str());
  }
  std::printf(
      "cm-parse-diff: %llu mutants, %llu distinct: %llu agree, %zu disagree (ours accepts %llu, "
      "ours rejects %llu), %llu the reference could not read; %llu batch-only differences "
      "read again; %zu known, %llu unknown; %llu compiler runs\n",
      static_cast<unsigned long long>(made), static_cast<unsigned long long>(distinct),
      static_cast<unsigned long long>(agree), found.size(),
      static_cast<unsigned long long>(ours_accepts),
      static_cast<unsigned long long>(found.size() - ours_accepts),
      static_cast<unsigned long long>(unread), static_cast<unsigned long long>(batch_only),
      found.size() - unknown, static_cast<unsigned long long>(unknown),
      static_cast<unsigned long long>(reference.runs()));
  // Only unknown disagreements make the run fail. Mutants that the reference could not read are
  // listed but do not change the status.
  return unknown == 0 ? 0 : 1;
}

// Carries the command line into the thread and the exit status back, as a pthread body takes a
// single pointer.
struct MainCall {
  int argc;
  char** argv;
  int status;
};

void real_main(MainCall* call) {
  std::optional<Options> o = parse_args(call->argc, call->argv, &call->status);
  if (!o) return;
  std::string work = make_work_dir();
  if (work.empty()) {
    std::fprintf(stderr, "cm-parse-diff: cannot make a temporary directory\n");
    call->status = 2;
    return;
  }
  Reference reference(o->rustc, work, o->jobs);
  std::string version = reference.probe();
  // An empty version means that the reference cannot be run. The directory is removed on this path
  // too, before either return.
  if (version.empty()) {
    std::string command;
    for (const std::string& w : o->rustc) command += (command.empty() ? "" : " ") + w;
    rmdir(work.c_str());
    if (o->if_available) {
      std::printf("cm-parse-diff: skipped: `%s -Z parse-crate-root-only` cannot be run\n",
                  command.c_str());
      call->status = 0;
      return;
    }
    std::fprintf(stderr, "cm-parse-diff: `%s -Z parse-crate-root-only` cannot be run\n",
                 command.c_str());
    call->status = 2;
    return;
  }
  call->status =
      o->check.empty() ? run_mutations(*o, reference, version) : run_check(*o, reference);
  // rmdir removes only an empty directory, so it works only if the reference's files are gone by
  // now.
  rmdir(work.c_str());
}

}  // namespace
}  // namespace cm::parse_diff

int main(int argc, char** argv) {
  // Everything runs on a thread with a large stack, like the macro's engine
  // thread: mutants may nest as deep as the parser allows.
  cm::parse_diff::MainCall call{argc, argv, 2};
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, size_t{512} << 20);
  pthread_t thread;
  auto body = [](void* p) -> void* {
    cm::parse_diff::real_main(static_cast<cm::parse_diff::MainCall*>(p));
    return nullptr;
  };
  // If the thread cannot be made, the work runs on the main thread with its ordinary stack.
  // Otherwise the join has to come before `call` is read, because the thread writes the status
  // into it.
  if (pthread_create(&thread, &attr, body, &call) != 0) {
    body(&call);
  } else {
    pthread_join(thread, nullptr);
  }
  pthread_attr_destroy(&attr);
  return call.status;
}
