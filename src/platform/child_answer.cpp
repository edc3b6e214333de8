/*
 * Runs a question in a forked copy of the program and reads its answer through a pipe. Starting
 * keeps the child's pid and the pipe's read end in two file-wide variables; taking or dropping the
 * answer ends the child and resets both, so only one child can be out at a time.
 */
#include "platform/child_answer.hpp"

#if !defined(_WIN32)
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace vextaris::platform {

#if defined(_WIN32)

bool start_child_answer(const std::function<std::string()>&) { return false; }
std::optional<std::string> take_child_answer(int) { return std::nullopt; }
void drop_child_answer() {}

#else

namespace {

pid_t child = -1;
int child_out = -1;

}  // namespace

bool start_child_answer(const std::function<std::string()>& ask) {
  if (child > 0) return false;
  int fds[2];
  if (pipe(fds) != 0) return false;
  const pid_t pid = fork();
  if (pid < 0) {
    close(fds[0]);
    close(fds[1]);
    return false;
  }
  if (pid == 0) {
    // The child: one question, one line of answer, gone without running any
    // of the parent's exit handlers.
    close(fds[0]);
    const std::string line = ask() + "\n";
    const ssize_t n = write(fds[1], line.data(), line.size());
    (void)n;
    _exit(0);
  }
  // Without this, read would never see end of file when the child dies without answering.
  close(fds[1]);
  child = pid;
  child_out = fds[0];
  return true;
}

std::optional<std::string> take_child_answer(int wait_ms) {
  if (child <= 0) return std::nullopt;
  std::string text;
  char buf[512];
  pollfd pfd{child_out, POLLIN, 0};
  // Each poll counts as a full 100 ms however soon it returns: a wait_ms of 250 allows three
  // polls, 0 none.
  for (int waited = 0; waited < wait_ms;) {
    if (poll(&pfd, 1, 100) < 0) break;
    waited += 100;
    if (!(pfd.revents & (POLLIN | POLLHUP))) continue;
    const ssize_t n = read(child_out, buf, sizeof buf);
    if (n <= 0) break;
    text.append(buf, static_cast<std::size_t>(n));
    if (text.find('\n') != std::string::npos) break;
  }
  drop_child_answer();
  const auto nl = text.find('\n');
  if (nl == std::string::npos) return std::nullopt;
  return text.substr(0, nl);
}

void drop_child_answer() {
  if (child <= 0) return;
  close(child_out);
  // Killed first, since waitpid would otherwise block on a hung child.
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  child = -1;
  child_out = -1;
}

#endif

}  // namespace vextaris::platform
