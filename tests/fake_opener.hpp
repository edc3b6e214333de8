#pragma once
// Environment variables set for one test, and a stand-in file manager put
// first on PATH, so a share never opens a real window.
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "temp_dir.hpp"

// Sets (or with no value, removes) a variable and puts the old value back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name) {
    if (const char* old = getenv(name)) old_ = old;
    if (value)
      setenv(name, value->c_str(), 1);
    else
      unsetenv(name);
  }
  ~ScopedEnv() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// PATH holds only a folder with an xdg-open that writes its arguments, one a
// line, and then where its standard output went, into log().
class FakeOpener {
 public:
  FakeOpener() {
    const std::filesystem::path fake = bin_.path() / "xdg-open";
    const std::string log = log_.string();
    put_file(fake,
             "#!/bin/sh\n"
             "PATH=/usr/bin:/bin\n"
             "echo noise\n"
             "out=$(readlink /proc/$$/fd/1)\n"
             "{ for a in \"$@\"; do printf '%s\\n' \"$a\"; done; echo \"$out\"; } > \"" +
                 log +
                 ".part\"\n"
                 "mv \"" +
                 log + ".part\" \"" + log + "\"\n");
    std::filesystem::permissions(fake, std::filesystem::perms::owner_all);
  }
  const std::filesystem::path& bin() const { return bin_.path(); }
  const std::filesystem::path& log() const { return log_; }
  // Waits for the log of a started opener; the wait only bounds a hang, it
  // decides nothing.
  bool wrote() const {
    for (int i = 0; i < 1000 && !std::filesystem::exists(log_); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return std::filesystem::exists(log_);
  }

 private:
  TempDir bin_;
  TempDir out_;
  std::filesystem::path log_ = out_.path() / "args.txt";
  ScopedEnv path_{"PATH", bin_.path().string()};
};
