#include "tools/parse_diff/verdict.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <sstream>
#include <utility>

#include "src/syntax/parse.h"
#include "src/token/text/lexer.h"
#include "src/token/text/source_map.h"

extern char** environ;

namespace cm::parse_diff {

namespace {

Verdict rejected(const Error& error, const token::SourceMap& map) {
  Verdict v;
  v.accepted = false;
  v.message = error.message;
  if (!error.first.is_call_site()) {
    token::LineColumn at = map.start(error.first);
    v.line = at.line;
    v.column = at.column;
  }
  return v;
}

}  // namespace

Verdict ours_verdict(std::string_view text, Edition edition) {
  token::SourceMap map;
  Result<token::TokenStream> tokens = token::lex_text(map, "case.rs", text, edition);
  if (!tokens.ok()) return rejected(tokens.error(), map);
  Result<syntax::File> file = syntax::parse_all<syntax::File>(*tokens, syntax::parse_file,
                                                              token::Span::call_site(), 0, edition);
  if (!file.ok()) return rejected(file.error(), map);
  return Verdict();
}

// One run of the compiler: a file of one case, or of a batch of cases of one
// edition, each in a module whose lines are [first_line, last_line].
struct Reference::Job {
  Edition edition = Edition::E2021;
  bool batch = false;
  std::vector<size_t> cases;
  std::vector<uint32_t> first_line;  // the `mod` line; the text starts on the next
  std::vector<uint32_t> last_line;   // the closing `}`
  std::string path;
  std::string err_path;
  pid_t pid = -1;
};

Reference::Reference(std::vector<std::string> command, std::string work_dir, int jobs)
    : command_(std::move(command)),
      work_dir_(std::move(work_dir)),
      jobs_(std::max(jobs, 1)),
      free_slots_(jobs_) {}

namespace {

// Runs `argv` with standard output to /dev/null and standard error to
// `err_path`; the child's pid, or -1.
pid_t spawn(const std::vector<std::string>& argv, const std::string& err_path) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  pid_t pid = -1;
  int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

// The exit status of child `pid`, which is killed when it runs longer than
// a parse ever takes (a compiler that hangs on a mutant): it then counts as
// a compiler that failed.
int wait_bounded(pid_t pid) {
  constexpr int kSeconds = 120;
  int status = 1;
  for (int waited_ms = 0;; ++waited_ms) {
    pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid || done < 0) return status;
    if (waited_ms > kSeconds * 1000) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return status;
    }
    usleep(1000);
  }
}

std::string read_all(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

uint32_t count_newlines(const std::string& text) {
  return static_cast<uint32_t>(std::count(text.begin(), text.end(), '\n'));
}

struct Located {
  uint32_t line;
  uint32_t column;
  std::string message;
};

// The errors of a report about `path` in the compiler's human-readable
// format: a line `error: MESSAGE` (or `error[E0000]: MESSAGE`) and after it
// ` --> PATH:LINE:COLUMN` (a message may take several lines: it quotes a
// multi-line literal). Warnings and notes are left out, and so are the
// labels of the snippet, which change with the context.
std::vector<Located> parse_errors(const std::string& report, const std::string& path) {
  std::vector<Located> out;
  std::istringstream lines(report);
  std::string line;
  std::string message;
  bool pending = false;
  std::string arrow = "--> " + path + ":";
  while (std::getline(lines, line)) {
    if (pending) {
      size_t at = line.find(arrow);
      bool header = line.compare(0, 5, "error") == 0 || line.compare(0, 7, "warning") == 0;
      if (at == std::string::npos && !header) continue;
      pending = false;
      if (at != std::string::npos && line.find_first_not_of(' ') == at) {
        const char* p = line.c_str() + at + arrow.size();
        char* after = nullptr;
        Located e;
        e.line = static_cast<uint32_t>(std::strtoul(p, &after, 10));
        if (after != nullptr && *after == ':') {
          e.column = static_cast<uint32_t>(std::strtoul(after + 1, nullptr, 10));
          e.message = message;
          out.push_back(std::move(e));
        }
        continue;
      }
    }
    std::string rest;
    if (line.compare(0, 7, "error: ") == 0) {
      rest = line.substr(7);
    } else if (line.compare(0, 6, "error[") == 0) {
      size_t close = line.find("]: ");
      if (close == std::string::npos) continue;
      rest = line.substr(close + 3);
    } else {
      continue;
    }
    if (rest.compare(0, 15, "aborting due to") == 0) continue;
    message = std::move(rest);
    pending = true;
  }
  return out;
}

}  // namespace

std::string Reference::probe() {
  std::string path = work_dir_ + "/probe.rs";
  {
    std::ofstream out(path);
    out << "fn f() {}\n";
  }
  std::string version;
  std::string err = work_dir_ + "/probe.err";
  std::vector<std::string> argv = command_;
  argv.push_back("--version");
  std::string out_path = work_dir_ + "/probe.out";
  {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    int status = 1;
    if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) == 0) {
      waitpid(pid, &status, 0);
    }
    posix_spawn_file_actions_destroy(&actions);
    if (pid < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return "";
    version = read_all(out_path);
    while (!version.empty() && (version.back() == '\n' || version.back() == '\r')) {
      version.pop_back();
    }
  }
  argv = command_;
  for (const char* a : {"-Z", "parse-crate-root-only", "--edition", "2021", "--crate-type", "lib",
                        "--crate-name", "probe"}) {
    argv.push_back(a);
  }
  argv.push_back(path);
  pid_t pid = spawn(argv, err);
  int status = 1;
  if (pid > 0) waitpid(pid, &status, 0);
  std::remove(path.c_str());
  std::remove(err.c_str());
  std::remove(out_path.c_str());
  if (pid < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return "";
  return version;
}

void Reference::write_job(Job& job, const std::vector<Case>& cases) {
  uint64_t n = next_file_++;
  job.path = work_dir_ + "/case_" + std::to_string(n) + ".rs";
  job.err_path = work_dir_ + "/case_" + std::to_string(n) + ".err";
  std::ofstream out(job.path, std::ios::binary);
  if (!job.batch) {
    out << *cases[job.cases[0]].text;
    return;
  }
  uint32_t line = 1;
  job.first_line.clear();
  job.last_line.clear();
  for (size_t k = 0; k < job.cases.size(); ++k) {
    const std::string& text = *cases[job.cases[k]].text;
    out << "mod m" << k << " {\n" << text << "\n}\n";
    job.first_line.push_back(line);
    line += 1 + count_newlines(text) + 1;
    job.last_line.push_back(line);
    ++line;
  }
}

void Reference::read_job(Job& job, int status, std::vector<Verdict>* verdicts,
                         std::vector<Job>* more) {
  std::string report = read_all(job.err_path);
  std::remove(job.path.c_str());
  std::remove(job.err_path.c_str());
  std::vector<Located> errors = parse_errors(report, job.path);
  bool clean_exit = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  if (!job.batch) {
    Verdict& v = (*verdicts)[job.cases[0]];
    if (errors.empty()) {
      v.failed = !clean_exit;
      if (v.failed) v.message = "the compiler failed without an error: " + report.substr(0, 200);
      return;
    }
    v.accepted = false;
    v.message = errors[0].message;
    v.line = errors[0].line;
    v.column = errors[0].column;
    return;
  }
  auto each_alone = [&](size_t from) {
    for (size_t k = from; k < job.cases.size(); ++k) {
      Job single;
      single.edition = job.edition;
      single.cases = {job.cases[k]};
      more->push_back(std::move(single));
    }
  };
  if (errors.empty()) {
    if (!clean_exit) return each_alone(0);
    for (size_t c : job.cases) (*verdicts)[c] = Verdict();
    return;
  }
  // Only the first error counts: rustc's recovery from it may run past the
  // module's closing brace and make up or hide errors after it.
  const Located* first = &errors[0];
  for (const Located& e : errors) {
    if (e.line < first->line || (e.line == first->line && e.column < first->column)) first = &e;
  }
  size_t k = 0;
  while (k < job.cases.size() && job.last_line[k] < first->line) {
    (*verdicts)[job.cases[k]] = Verdict();
    ++k;
  }
  if (k == job.cases.size() || job.first_line[k] > first->line) return each_alone(k);
  Verdict& v = (*verdicts)[job.cases[k]];
  v = Verdict();
  v.accepted = false;
  v.message = first->message;
  v.line = first->line - job.first_line[k];
  v.column = first->column;
  Job rest;
  rest.edition = job.edition;
  rest.batch = true;
  rest.cases.assign(job.cases.begin() + static_cast<std::ptrdiff_t>(k) + 1, job.cases.end());
  if (!rest.cases.empty()) more->push_back(std::move(rest));
}

bool Reference::take_slot(bool wait) {
  std::unique_lock<std::mutex> lock(slots_mutex_);
  if (!wait && free_slots_ == 0) return false;
  slots_free_.wait(lock, [&] { return free_slots_ > 0; });
  --free_slots_;
  return true;
}

void Reference::give_slot() {
  {
    std::lock_guard<std::mutex> lock(slots_mutex_);
    ++free_slots_;
  }
  slots_free_.notify_one();
}

std::vector<Verdict> Reference::run_jobs(std::vector<Job> queue, const std::vector<Case>& cases) {
  std::vector<Verdict> verdicts(cases.size());
  std::vector<Job> running;
  size_t next = 0;
  while (next < queue.size() || !running.empty()) {
    // A process slot is waited for only by a call with no process of its
    // own running, which then frees none: calls on several threads cannot
    // wait for each other in a circle.
    while (next < queue.size() && take_slot(running.empty())) {
      Job job = std::move(queue[next++]);
      write_job(job, cases);
      std::vector<std::string> argv = command_;
      for (const char* a : {"-Z", "parse-crate-root-only", "--color", "never", "--crate-type",
                            "lib", "--crate-name", "case", "--edition"}) {
        argv.push_back(a);
      }
      argv.push_back(edition_name(job.edition));
      argv.push_back(job.path);
      job.pid = spawn(argv, job.err_path);
      ++runs_;
      running.push_back(std::move(job));
    }
    // The oldest first: each call waits for its own children only, so that
    // calls from several threads do not take each other's.
    Job job = std::move(running.front());
    running.erase(running.begin());
    int status = job.pid > 0 ? wait_bounded(job.pid) : 1;
    give_slot();
    std::vector<Job> more;
    read_job(job, status, &verdicts, &more);
    for (Job& m : more) queue.push_back(std::move(m));
  }
  return verdicts;
}

std::vector<Verdict> Reference::verdicts(const std::vector<Case>& cases, bool batch) {
  std::vector<Job> jobs;
  std::vector<size_t> batched[4];
  size_t batched_count = 0;
  for (size_t i = 0; i < cases.size(); ++i) {
    if (batch && !cases[i].alone) {
      batched[static_cast<size_t>(cases[i].edition)].push_back(i);
      ++batched_count;
      continue;
    }
    Job job;
    job.edition = cases[i].edition;
    job.cases = {i};
    jobs.push_back(std::move(job));
  }
  // Batches small enough that every process has one and a batch that stops
  // early costs little, in the order of the cases.
  constexpr size_t kBatchCases = 48;
  constexpr size_t kBatchBytes = 256 * 1024;
  size_t per_batch = std::min(kBatchCases, batched_count / static_cast<size_t>(jobs_) + 1);
  for (size_t e = 0; e < 4; ++e) {
    Job job;
    size_t bytes = 0;
    for (size_t i : batched[e]) {
      if (!job.cases.empty() && (job.cases.size() >= per_batch || bytes >= kBatchBytes)) {
        jobs.push_back(std::move(job));
        job = Job();
        bytes = 0;
      }
      job.edition = static_cast<Edition>(e);
      job.batch = true;
      job.cases.push_back(i);
      bytes += cases[i].text->size();
    }
    if (!job.cases.empty()) jobs.push_back(std::move(job));
  }
  return run_jobs(std::move(jobs), cases);
}

}  // namespace cm::parse_diff
