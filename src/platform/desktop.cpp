#include "platform/desktop.hpp"

#include <algorithm>
#include <cerrno>

#include "platform/os.hpp"

#if defined(_WIN32)
#include "platform/windows_api.hpp"
// After <windows.h>, whose types it uses.
#include <shlobj.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace vextaris::platform {

#if defined(_WIN32)

namespace {

// FOLDERID_Pictures, written out so no GUID library has to be linked.
constexpr GUID PICTURES{0x33e28130, 0x4e1e, 0x4676, {0x83, 0x5a, 0x98, 0x39, 0x5c, 0x3b, 0xc3, 0xbb}};

std::wstring wide(std::string_view text) {
  if (text.empty()) return {};
  const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(std::max(n, 0)), L'\0');
  if (n > 0) MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
  return out;
}

// One argument as the C runtime splits a command line: quoted, with the
// backslashes before a quote (and before the closing one) doubled.
void append_quoted(std::wstring& line, const std::wstring& arg) {
  line += L'"';
  std::size_t slashes = 0;
  for (const wchar_t c : arg) {
    if (c == L'\\') {
      ++slashes;
      continue;
    }
    line.append(c == L'"' ? slashes * 2 + 1 : slashes, L'\\');
    slashes = 0;
    line += c;
  }
  line.append(slashes * 2, L'\\');
  line += L'"';
}

// Not waited for; the handles are ours to close at once.
bool create_detached(const std::wstring& program, std::wstring line) {
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, DETACHED_PROCESS, nullptr, nullptr, &si,
                      &pi))
    return false;
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return true;
}

}  // namespace

std::optional<std::filesystem::path> known_pictures_folder() {
  PWSTR text = nullptr;
  const HRESULT hr = SHGetKnownFolderPath(PICTURES, 0, nullptr, &text);
  std::optional<std::filesystem::path> out;
  if (SUCCEEDED(hr) && text && *text) out = std::filesystem::path(std::wstring(text));
  // Freed even when the call failed, as the shell asks.
  CoTaskMemFree(text);
  return out;
}

bool reveal_in_file_manager(const std::filesystem::path& file) {
  // Windows hands a program one command line; explorer reads "/select,<path>"
  // from it as one quoted argument. A path cannot hold a double quote.
  // The program by its full path: a bare name would be looked for in the
  // current folder first.
  wchar_t windows[MAX_PATH];
  const UINT n = GetWindowsDirectoryW(windows, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return false;
  const std::wstring program = std::wstring(windows, n) + L"\\explorer.exe";
  return create_detached(program,
                         L"explorer.exe \"/select," + std::filesystem::path(file).make_preferred().wstring() + L"\"");
}

bool start_detached(const std::vector<std::string>& args) {
  if (args.empty()) return false;
  std::wstring line;
  for (const std::string& a : args) {
    if (!line.empty()) line += L' ';
    append_quoted(line, wide(a));
  }
  return create_detached(wide(args[0]), line);
}

bool has_message_box() { return true; }

bool show_message_box(const std::u16string& title, const std::u16string& text, unsigned type) {
  return MessageBoxW(nullptr, reinterpret_cast<const wchar_t*>(text.c_str()),
                     reinterpret_cast<const wchar_t*>(title.c_str()), type) != 0;
}

#else

namespace {

// The program's file as a search of PATH finds it. Empty and relative entries
// are skipped: the folder the game was started from is no place to run
// programs from.
std::optional<std::string> find_program(std::string_view name) {
  if (name.find('/') != std::string_view::npos) return std::string(name);
  const std::string path = non_empty(process_env("PATH")).value_or("/usr/bin:/bin");
  std::size_t at = 0;
  while (at <= path.size()) {
    const std::size_t end = std::min(path.find(':', at), path.size());
    const std::string dir = path.substr(at, end - at);
    at = end + 1;
    if (dir.empty() || dir.front() != '/') continue;
    const std::string file = dir + "/" + std::string(name);
    struct stat st {};
    if (::stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(file.c_str(), X_OK) == 0) return file;
  }
  return std::nullopt;
}

bool write_raw(int fd, const void* data, std::size_t n) { return ::write(fd, data, n) == static_cast<ssize_t>(n); }

}  // namespace

// A short-lived middle process starts the program and exits at once, so the
// program is never our child and leaves no zombie behind. A pipe that closes
// on exec tells whether the program really started.
bool start_detached(const std::vector<std::string>& args) {
  if (args.empty()) return false;
  const std::optional<std::string> program = find_program(args[0]);
  if (!program) return false;
  // Everything the child needs is made before the fork: after it, only calls
  // that are safe in a copy of a threaded process.
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  int fds[2];
  if (::pipe(fds) != 0) return false;
  for (int fd : fds) ::fcntl(fd, F_SETFD, FD_CLOEXEC);

  const pid_t middle = ::fork();
  if (middle < 0) {
    ::close(fds[0]);
    ::close(fds[1]);
    return false;
  }
  if (middle == 0) {
    ::close(fds[0]);
    const pid_t grandchild = ::fork();
    if (grandchild != 0) {
      if (grandchild < 0) {
        const int e = errno;
        write_raw(fds[1], &e, sizeof e);
      }
      ::_exit(grandchild < 0 ? 1 : 0);
    }
    ::setsid();  // away from the game's terminal and its signals
    const int null = ::open("/dev/null", O_RDWR);
    if (null >= 0) {
      ::dup2(null, STDIN_FILENO);
      ::dup2(null, STDOUT_FILENO);
      ::dup2(null, STDERR_FILENO);
      if (null > STDERR_FILENO) ::close(null);
    }
    ::execv(program->c_str(), argv.data());
    const int e = errno;
    write_raw(fds[1], &e, sizeof e);
    ::_exit(127);
  }
  ::close(fds[1]);
  int status = 0;
  pid_t waited;
  do waited = ::waitpid(middle, &status, 0);
  while (waited < 0 && errno == EINTR);
  const int wait_error = waited < 0 ? errno : 0;
  // Only the exec's own failure writes here; a started program closes it.
  int failure = 0;
  ssize_t n;
  do n = ::read(fds[0], &failure, sizeof failure);
  while (n < 0 && errno == EINTR);
  ::close(fds[0]);
  // With SIGCHLD ignored the middle process is reaped by the system.
  const bool middle_ok = waited == middle ? WIFEXITED(status) && WEXITSTATUS(status) == 0 : wait_error == ECHILD;
  return middle_ok && n == 0;
}

std::optional<std::filesystem::path> known_pictures_folder() { return std::nullopt; }

bool reveal_in_file_manager(const std::filesystem::path& file) {
  if (current_os() == Os::macos) return start_detached({"open", "-R", file.string()});
  return start_detached({"xdg-open", file.parent_path().string()});
}

bool has_message_box() { return false; }

bool show_message_box(const std::u16string&, const std::u16string&, unsigned) { return false; }

#endif

}  // namespace vextaris::platform
