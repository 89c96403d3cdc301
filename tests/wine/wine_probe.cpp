// A small Windows program whose behaviour the Wine harness knows in advance:
// it shows what the harness must be able to see, and ends in ways it must be
// able to tell apart.
//   wine_probe exit CODE [WORDS...]   prints WORDS on stdout and stderr, ends with CODE
//   wine_probe window RRGGBB X Y WIDTH HEIGHT [MUTEX]
//       a topmost popup of one colour, its HWND printed as "hwnd:DECIMAL"; a
//       key released ends it with the key's
//       virtual-key code, a left click with 250, a right click with 251; with
//       MUTEX, ends at once with 3 when another copy holds that mutex
//   wine_probe message TITLE TEXT     an error message box; ends with its answer
//   wine_probe env NAME               prints the environment variable NAME
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int kLeftClick = 250;
constexpr int kRightClick = 251;
constexpr int kMutexHeld = 3;
constexpr int kUsage = 2;

std::string Utf8(const std::wstring& wide) {
  const int n =
      WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), int(wide.size()), nullptr, 0, nullptr, nullptr);
  std::string text(std::size_t(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), int(wide.size()), text.data(), n, nullptr, nullptr);
  return text;
}

std::vector<std::wstring> Arguments() {
  int count = 0;
  wchar_t** list = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::wstring> arguments(list + 1, list + count);
  LocalFree(list);
  return arguments;
}

int Exit(const std::vector<std::wstring>& arguments) {
  std::string words;
  for (std::size_t i = 1; i < arguments.size(); ++i) words += " " + Utf8(arguments[i]);
  std::printf("out:%s\n", words.c_str());
  std::fprintf(stderr, "err:%s\n", words.c_str());
  std::fflush(nullptr);
  return std::wcstol(arguments[0].c_str(), nullptr, 10);
}

LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM w, LPARAM l) {
  switch (message) {
    case WM_KEYUP:
      PostQuitMessage(int(w));
      return 0;
    case WM_LBUTTONUP:
      PostQuitMessage(kLeftClick);
      return 0;
    case WM_RBUTTONUP:
      PostQuitMessage(kRightClick);
      return 0;
    default:
      return DefWindowProcW(window, message, w, l);
  }
}

int Window(const std::vector<std::wstring>& arguments) {
  if (arguments.size() > 5) {
    CreateMutexW(nullptr, TRUE, (L"Local\\" + arguments[5]).c_str());
    if (GetLastError() == ERROR_ALREADY_EXISTS) return kMutexHeld;
  }
  const unsigned long rgb = std::wcstoul(arguments[0].c_str(), nullptr, 16);
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSW type{};
  type.lpfnWndProc = WindowProcedure;
  type.hInstance = instance;
  type.hbrBackground = CreateSolidBrush(RGB(rgb >> 16 & 0xFF, rgb >> 8 & 0xFF, rgb & 0xFF));
  type.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
  type.lpszClassName = L"LumivelProbe";
  RegisterClassW(&type);
  auto number = [&](std::size_t i) { return int(std::wcstol(arguments[i].c_str(), nullptr, 10)); };
  const HWND window = CreateWindowExW(WS_EX_TOPMOST, type.lpszClassName, L"Lumivel probe",
                                      WS_POPUP | WS_VISIBLE, number(1), number(2), number(3),
                                      number(4), nullptr, nullptr, instance, nullptr);
  if (!window) return kUsage;
  std::printf("hwnd:%llu\n", static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(window)));
  std::fflush(stdout);
  SetForegroundWindow(window);
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return int(message.wParam);
}

}  // namespace

int main() {
  const std::vector<std::wstring> arguments = Arguments();
  const std::wstring mode = arguments.empty() ? L"" : arguments[0];
  const std::vector<std::wstring> rest(arguments.begin() + (arguments.empty() ? 0 : 1),
                                       arguments.end());
  if (mode == L"exit" && !rest.empty()) return Exit(rest);
  if (mode == L"window" && rest.size() >= 5) return Window(rest);
  if (mode == L"env" && rest.size() == 1) {
    const wchar_t* value = _wgetenv(rest[0].c_str());
    std::printf("%s\n", value ? Utf8(value).c_str() : "");
    return value ? 0 : 1;
  }
  if (mode == L"message" && rest.size() == 2)
    return MessageBoxW(nullptr, rest[1].c_str(), rest[0].c_str(), MB_OK | MB_ICONERROR);
  std::fprintf(stderr,
               "wine_probe: usage: exit CODE | window RRGGBB X Y W H [MUTEX] | "
               "message TITLE TEXT | env NAME\n");
  return kUsage;
}
