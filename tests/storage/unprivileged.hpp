#pragma once
// Runs a check in a child process that cannot override file permissions:
// when the tests run as root, the child becomes "nobody" and is given dir.
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

// The check's complaint, or "" when it held.
inline std::string run_unprivileged(const std::filesystem::path& dir, const std::function<std::string()>& check) {
  int fds[2];
  if (pipe(fds) != 0) return "pipe failed";
  const pid_t pid = fork();
  if (pid < 0) return "fork failed";
  if (pid == 0) {
    close(fds[0]);
    std::string result;
    if (geteuid() == 0) {
      constexpr uid_t NOBODY = 65534;
      for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
        if (lchown(e.path().c_str(), NOBODY, NOBODY) != 0) result = "chown failed";
      if (lchown(dir.c_str(), NOBODY, NOBODY) != 0 || setgid(NOBODY) != 0 || setuid(NOBODY) != 0)
        result = "could not drop privileges";
    }
    if (result.empty()) result = check();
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
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "the check's process failed: " + out;
  return out;
}
