// Runs a command that starts a screen saver (xscreensaver-command -activate,
// or the hack itself, which is ended with SIGTERM once seen) and watches the heads of the X server
// until each shows a picture pixel (a colour well away from black and from the show's background
// RGB(5, 0, 0)): the middle row and the middle column of every head, read in one round trip.
//
//   hack_probe --head X,Y,W,H [--head ...] [--timeout S] -- command args...
//
// Times are milliseconds from just before the command's exec, dated at the
// middle of the round trip that saw them.

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using Steady = std::chrono::steady_clock;

struct Head {
  int x, y, w, h;
};

bool PicturePixel(std::uint32_t pixel) {
  const std::uint32_t rgb = pixel & 0xFFFFFF;
  const int sum = int(rgb >> 16) + int((rgb >> 8) & 0xFF) + int(rgb & 0xFF);
  return rgb != 0x050000 && sum > 60;
}

// Whether each head shows a picture pixel in its middle row or column.
std::vector<bool> Read(xcb_connection_t* c, xcb_window_t root, const std::vector<Head>& heads) {
  std::vector<xcb_get_image_cookie_t> cookies;
  for (const Head& h : heads) {
    cookies.push_back(xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, root, std::int16_t(h.x),
                                    std::int16_t(h.y + h.h / 2), std::uint16_t(h.w), 1, ~0u));
    cookies.push_back(xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, root, std::int16_t(h.x + h.w / 2),
                                    std::int16_t(h.y), 1, std::uint16_t(h.h), ~0u));
  }
  std::vector<bool> seen(heads.size(), false);
  for (std::size_t i = 0; i < cookies.size(); ++i) {
    xcb_get_image_reply_t* reply = xcb_get_image_reply(c, cookies[i], nullptr);
    if (!reply) continue;
    const auto* px = reinterpret_cast<const std::uint32_t*>(xcb_get_image_data(reply));
    const int n = xcb_get_image_data_length(reply) / 4;
    if (std::any_of(px, px + n, PicturePixel)) seen[i / 2] = true;
    std::free(reply);
  }
  return seen;
}

double Ms(Steady::time_point a, Steady::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<Head> heads;
  double timeout_s = 30;
  int first = argc;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--") {
      first = i + 1;
      break;
    }
    if (i + 1 >= argc) break;
    if (a == "--timeout") {
      timeout_s = std::atof(argv[++i]);
    } else if (a == "--head") {
      Head h{};
      if (std::sscanf(argv[++i], "%d,%d,%d,%d", &h.x, &h.y, &h.w, &h.h) == 4) heads.push_back(h);
    }
  }
  if (first >= argc || heads.empty()) {
    std::fprintf(stderr, "usage: hack_probe --head X,Y,W,H [...] [--timeout S] -- command...\n");
    return 2;
  }
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(c)) {
    std::fprintf(stderr, "hack_probe: no X server at DISPLAY\n");
    return 2;
  }
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  // The screen of the run before may take a moment to go.
  const Steady::time_point wait_until = Steady::now() + std::chrono::seconds(5);
  auto clear = [&] {
    const std::vector<bool> seen = Read(c, root, heads);
    return std::none_of(seen.begin(), seen.end(), [](bool b) { return b; });
  };
  while (!clear()) {
    if (Steady::now() > wait_until) {
      std::fprintf(stderr, "hack_probe: the screen already shows a picture\n");
      return 2;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  pid_t pid = -1;
  const Steady::time_point start = Steady::now();
  if (posix_spawnp(&pid, argv[first], nullptr, nullptr, argv + first, environ) != 0) {
    std::perror(argv[first]);
    return 2;
  }
  std::vector<std::optional<double>> at(heads.size());
  const Steady::time_point deadline = start + std::chrono::microseconds(long(timeout_s * 1e6));
  while (Steady::now() < deadline &&
         std::any_of(at.begin(), at.end(), [](const auto& t) { return !t; })) {
    const Steady::time_point sent = Steady::now();
    const std::vector<bool> seen = Read(c, root, heads);
    const Steady::time_point back = Steady::now();
    for (std::size_t i = 0; i < heads.size(); ++i)
      if (seen[i] && !at[i]) at[i] = Ms(start, sent + (back - sent) / 2);
  }
  // A command that is the program itself is ended once it has been seen.
  if (waitpid(pid, nullptr, WNOHANG) == 0) {
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
  }
  double first_ms = -1, all_ms = 0;
  bool all_seen = true;
  std::string each;
  for (std::size_t i = 0; i < at.size(); ++i) {
    char part[48];
    std::snprintf(part, sizeof part, " head%zu_ms=%.1f", i, at[i].value_or(-1));
    each += part;
    if (!at[i]) {
      all_seen = false;
      continue;
    }
    first_ms = first_ms < 0 ? *at[i] : std::min(first_ms, *at[i]);
    all_ms = std::max(all_ms, *at[i]);
  }
  std::printf("RESULT hack_probe heads=%zu first_ms=%.1f all_ms=%.1f%s\n", heads.size(), first_ms,
              all_seen ? all_ms : -1, each.c_str());
  xcb_disconnect(c);
  return all_seen ? 0 : 1;
}
