// The pictures folder and the file manager on Windows.
#if defined(_WIN32)
#include "sharecard/windows_shell.hpp"

#include <shlobj.h>
#include <windows.h>

#include <string>

namespace vextaris::sharecard::windows_shell {

namespace {

// FOLDERID_Pictures, written out so no GUID library has to be linked.
constexpr GUID PICTURES{0x33e28130, 0x4e1e, 0x4676, {0x83, 0x5a, 0x98, 0x39, 0x5c, 0x3b, 0xc3, 0xbb}};

}  // namespace

std::optional<std::filesystem::path> pictures_folder() {
  PWSTR text = nullptr;
  const HRESULT hr = SHGetKnownFolderPath(PICTURES, 0, nullptr, &text);
  std::optional<std::filesystem::path> out;
  if (SUCCEEDED(hr) && text && *text) out = std::filesystem::path(std::wstring(text));
  // Freed even when the call failed, as the shell asks.
  CoTaskMemFree(text);
  return out;
}

bool select_in_explorer(const std::filesystem::path& path) {
  // Windows hands a program one command line; explorer reads "/select,<path>"
  // from it as one quoted argument. A path cannot hold a double quote.
  // The program by its full path: a bare name would be looked for in the
  // current folder first.
  wchar_t windows[MAX_PATH];
  const UINT n = GetWindowsDirectoryW(windows, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return false;
  const std::wstring program = std::wstring(windows, n) + L"\\explorer.exe";
  std::wstring line = L"explorer.exe \"/select," + path.wstring() + L"\"";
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

}  // namespace vextaris::sharecard::windows_shell
#endif
