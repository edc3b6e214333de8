#pragma once
// Another copy of the game, as far as the data folder's lock goes: a process
// that holds folder/.lock until it is released or the object goes.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

class HeldLock {
 public:
  explicit HeldLock(const std::filesystem::path& folder) {
    int ready[2];
    if (pipe(ready) != 0) return;
    const pid_t pid = fork();
    if (pid == 0) {
      close(ready[0]);
      const int fd = open((folder / ".lock").c_str(), O_RDWR | O_CREAT, 0600);
      const char ok = fd >= 0 && flock(fd, LOCK_EX) == 0 ? '+' : '-';
      if (write(ready[1], &ok, 1) != 1) _exit(1);
      for (;;) pause();
    }
    close(ready[1]);
    char ok = 0;
    if (pid > 0 && read(ready[0], &ok, 1) == 1 && ok == '+') pid_ = pid;
    close(ready[0]);
    if (pid > 0 && pid_ < 0) reap(pid);
  }
  ~HeldLock() { release(); }
  HeldLock(const HeldLock&) = delete;
  HeldLock& operator=(const HeldLock&) = delete;

  bool held() const { return pid_ > 0; }
  // Kills the holder and waits for it: once this returns the lock is free.
  void release() {
    if (pid_ > 0) reap(pid_);
    pid_ = -1;
  }

 private:
  static void reap(pid_t pid) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  pid_t pid_ = -1;
};
