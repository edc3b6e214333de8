#pragma once
// Runs a check in a forked child, so a check that would hang (a FIFO opened
// for reading) or may not run in this process (dropped privileges, a file
// size limit) cannot take the test program with it.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

// The check's complaint, or "" when it held. A child still running after
// `seconds` is stopped by its alarm and reported as hung: generous, it only
// turns a hang into a failure.
inline std::string run_in_child(const std::function<std::string()>& check, unsigned seconds = 60) {
  int fds[2];
  if (pipe(fds) != 0) return "pipe failed";
  const pid_t pid = fork();
  if (pid < 0) return "fork failed";
  if (pid == 0) {
    close(fds[0]);
    alarm(seconds);
    const std::string result = check();
    if (write(fds[1], result.data(), result.size()) < 0) _exit(2);
    _exit(0);
  }
  close(fds[1]);
  std::string out;
  char buf[512];
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<std::size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM)
    return "hung: still running after " + std::to_string(seconds) + " s";
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "the check's process failed: " + out;
  return out;
}
