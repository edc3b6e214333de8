#pragma once
// Runs a check in a child process that cannot override file permissions:
// when the tests run as root, the child becomes "nobody" and is given dir.
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "in_child.hpp"

// The check's complaint, or "" when it held.
inline std::string run_unprivileged(const std::filesystem::path& dir, const std::function<std::string()>& check) {
  return run_in_child([&]() -> std::string {
    if (geteuid() == 0) {
      constexpr uid_t NOBODY = 65534;
      for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
        if (lchown(e.path().c_str(), NOBODY, NOBODY) != 0) return "chown failed";
      if (lchown(dir.c_str(), NOBODY, NOBODY) != 0 || setgid(NOBODY) != 0 || setuid(NOBODY) != 0)
        return "could not drop privileges";
    }
    return check();
  });
}
