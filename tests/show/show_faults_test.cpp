// The next picture or the picture folder changed by another program while the
// show runs: the show tells what happened and ends, or shows what the file now
// holds, never a picture decoded ahead from what it held before.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tests/show/show_program_fixture.h"
#include "tests/support/process_fixture.h"

namespace lumivel {
namespace {

namespace fs = std::filesystem;
using test::ShowHarness;

constexpr std::uint32_t kFirst = 0x804020, kSecond = 0x204080, kThird = 0x30C060;
constexpr int kPictureW = 64, kPictureH = 48;

std::string Folder(ShowHarness& h) { return h.root.path() + "/d/Photos"; }
// The picture the second cycle brings in.
std::string Second(ShowHarness& h) { return Folder(h) + "/b.bmp"; }

// Writes into the file itself (same inode) and gives it back its times, as a
// tool that edits in place and keeps the dates does, or two writes within one
// tick of the file system's clock.
void OverwriteKeepingTimes(const std::string& path, const std::string& bytes) {
  struct stat before;
  ASSERT_EQ(stat(path.c_str(), &before), 0);
  const int fd = open(path.c_str(), O_WRONLY | O_TRUNC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, bytes.data(), bytes.size()), ssize_t(bytes.size()));
  close(fd);
  const timespec times[2] = {before.st_atim, before.st_mtim};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

std::string PictureBytes(std::uint32_t rgb) { return test::BmpBytes(kPictureW, kPictureH, rgb); }

enum class Expect { Vanished, RunTimeError, Shows };

struct Fault {
  const char* name;
  void (*apply)(ShowHarness&);
  Expect expect;
  std::uint32_t colour = 0;  // what the screen shows at the end
  void (*prepare)(ShowHarness&) = nullptr;
  // Permission bits must stop the program: under root the case runs as another user.
  bool needs_permissions = false;
};

void PrintTo(const Fault& f, std::ostream* os) { *os << f.name; }

const Fault kFaults[] = {
    {"deleted", [](ShowHarness& h) { fs::remove(Second(h)); }, Expect::Vanished, kFirst},
    {"renamed", [](ShowHarness& h) { fs::rename(Second(h), Folder(h) + "/b2.bmp"); },
     Expect::Vanished, kFirst},
    {"made hidden", [](ShowHarness& h) { fs::rename(Second(h), Folder(h) + "/.b.bmp"); },
     Expect::Vanished, kFirst},
    {"replaced by a folder",
     [](ShowHarness& h) {
       fs::remove(Second(h));
       fs::create_directory(Second(h));
     },
     Expect::Vanished, kFirst},
    {"replaced by a text file",
     [](ShowHarness& h) { h.root.Write("d/Photos/b.bmp", "pas une image\n"); },
     Expect::RunTimeError, kFirst},
    {"overwritten in place by text of the same size, times kept",
     [](ShowHarness& h) {
       OverwriteKeepingTimes(Second(h), std::string(PictureBytes(0).size(), 'x'));
     },
     Expect::RunTimeError, kFirst},
    {"replaced by another picture",
     [](ShowHarness& h) {
       h.root.Write("d/new.bmp", PictureBytes(kThird));
       fs::rename(h.root.path() + "/d/new.bmp", Second(h));
     },
     Expect::Shows, kThird},
    {"overwritten in place by another picture, same size and times",
     [](ShowHarness& h) { OverwriteKeepingTimes(Second(h), PictureBytes(kThird)); }, Expect::Shows,
     kThird},
    {"a damaged file mended in place, same size and times",
     [](ShowHarness& h) { OverwriteKeepingTimes(Second(h), PictureBytes(kThird)); }, Expect::Shows,
     kThird,
     [](ShowHarness& h) {
       h.root.Write("d/Photos/b.bmp", std::string(PictureBytes(0).size(), 'x'));
     }},
    {"only the letter case of its name changed",
     [](ShowHarness& h) { fs::rename(Second(h), Folder(h) + "/B.BMP"); }, Expect::Shows, kSecond},
    {"made unreadable", [](ShowHarness& h) { chmod(Second(h).c_str(), 0); }, Expect::RunTimeError,
     kFirst, nullptr, true},
    {"folder deleted", [](ShowHarness& h) { fs::remove_all(Folder(h)); }, Expect::Vanished, kFirst},
    {"folder renamed", [](ShowHarness& h) { fs::rename(Folder(h), Folder(h) + "-old"); },
     Expect::Vanished, kFirst},
    {"folder made unreadable", [](ShowHarness& h) { chmod(Folder(h).c_str(), 0); },
     Expect::Vanished, kFirst, nullptr, true},
};

struct Outcome {
  std::optional<int> exit_code;
  std::vector<std::string> titles, texts;
  std::uint32_t centre = 0;

  std::string Text() const {
    test::Record r;
    r.Add(exit_code ? *exit_code : -1).Add(centre).Add(static_cast<long long>(titles.size()));
    for (std::size_t i = 0; i < titles.size(); ++i) r.Add(titles[i]).Add(texts[i]);
    return r.Text();
  }
  static Outcome From(const std::string& text) {
    const std::vector<std::string> f = test::Record::Fields(text);
    Outcome o;
    if (f.size() < 3) return o;
    const int code = std::stoi(f[0]);
    if (code >= 0) o.exit_code = code;
    o.centre = std::uint32_t(std::stoul(f[1]));
    for (std::size_t i = 3; i + 1 < f.size(); i += 2) {
      o.titles.push_back(f[i]);
      o.texts.push_back(f[i + 1]);
    }
    return o;
  }
};

// When the fault strikes: after the next picture was decoded ahead, or while
// it is being decoded ahead, between the decoder's reading and its result.
enum class Moment { AfterDecodeAhead, DuringDecodeAhead };

// The real decoder, with the fault struck inside the first decode of b.bmp.
class FaultingDecoder final : public PictureDecoder {
 public:
  FaultingDecoder(PictureDecoder& real, std::function<void()> fault)
      : real_(real), fault_(std::move(fault)) {}
  PicturePtr Decode(const std::string& host_path, const std::string& shown_name) override {
    const bool strike = fault_ && shown_name.ends_with("b.bmp");
    if (!strike) return real_.Decode(host_path, shown_name);
    auto fault = std::exchange(fault_, nullptr);
    try {
      PicturePtr picture = real_.Decode(host_path, shown_name);
      fault();
      return picture;
    } catch (const RuntimeError&) {
      fault();
      throw;
    }
  }

 private:
  PictureDecoder& real_;
  std::function<void()> fault_;
};

// Two pictures, a.jpg first; the first cycle shows it and decodes b.bmp ahead;
// the fault, then the second cycle, and no third.
Outcome RunShow(const Fault& f, Moment moment) {
  Outcome o;
  ShowHarness h("/s", 320, 240);
  h.WriteSettings(1000, "D:\\Photos\\", 1, 10000);
  h.Picture("Photos/a.jpg", kPictureW, kPictureH, kFirst);
  h.Picture("Photos/b.bmp", kPictureW, kPictureH, kSecond);
  if (f.prepare) f.prepare(h);
  FaultingDecoder decoder(*h.program->decoder, moment == Moment::DuringDecodeAhead
                                                   ? std::function<void()>([&] { f.apply(h); })
                                                   : nullptr);
  Platform platform = h.program->platform();
  Platform faulting{platform.command_line, platform.screen, platform.clock,   platform.timer,
                    platform.messages,     platform.files,  platform.folders, platform.random,
                    platform.lock,         decoder,         platform.events};
  ShowWindow form(faulting);
  h.program->StopAt(10'000);
  if (RunProgram(faulting, form).exit_code ||
      form.picture_names != std::vector<std::string>{"a.jpg", "b.bmp"}) {
    o.titles.push_back("the first cycle did not run");
    o.texts.push_back("");
    form.pictures.WaitForDecodeAhead();  // it uses the decoder above
    return o;
  }
  form.pictures.WaitForDecodeAhead();
  if (moment == Moment::AfterDecodeAhead) f.apply(h);
  o.exit_code = h.program->RunUntil(form, 2'000'000);
  for (const auto& m : h.program->messages.shown) {
    o.titles.push_back(m.title);
    o.texts.push_back(m.text);
  }
  o.centre = form.stage.canvas.Pixel(160, 120) & 0xFFFFFF;
  form.pictures.WaitForDecodeAhead();
  return o;
}

class ShowFault : public ::testing::TestWithParam<std::tuple<Fault, Moment>> {};

TEST_P(ShowFault, EndsWithTheRightMessageOrShowsWhatTheFileNowHolds) {
  const auto& [f, moment] = GetParam();
  Outcome o;
  if (f.needs_permissions && geteuid() == 0) {
    const std::optional<std::string> text = test::InChild([&] {
      if (!test::BecomeUnprivileged()) return std::string("no user");
      return RunShow(f, moment).Text();
    });
    ASSERT_TRUE(text.has_value()) << "the show crashed";
    if (*text == "no user") GTEST_SKIP() << "cannot become another user";
    o = Outcome::From(*text);
  } else {
    o = RunShow(f, moment);
  }

  switch (f.expect) {
    case Expect::Vanished:
      EXPECT_EQ(o.exit_code, kExitReportedProblem);
      ASSERT_EQ(o.titles.size(), 1u);
      EXPECT_EQ(o.titles[0], "Affichage");
      EXPECT_EQ(o.texts[0], "L'image D:\\Photos\\b.bmp\n\rn'existe plus ou a été déplacée.");
      break;
    case Expect::RunTimeError:
      EXPECT_EQ(o.exit_code, kExitRuntimeError);
      ASSERT_EQ(o.titles.size(), 1u);
      EXPECT_EQ(o.titles[0], "Lumivel");
      EXPECT_EQ(o.texts[0].rfind("Erreur d'exécution : ", 0), 0u) << o.texts[0];
      EXPECT_NE(o.texts[0].find("D:\\Photos\\b.bmp"), std::string::npos) << o.texts[0];
      break;
    case Expect::Shows:
      EXPECT_EQ(o.exit_code, std::nullopt);
      EXPECT_TRUE(o.titles.empty()) << (o.texts.empty() ? "" : o.texts[0]);
      break;
  }
  // The screen keeps the first picture where the show ends, and shows the
  // second as the file now holds it where it goes on.
  EXPECT_EQ(o.centre, f.colour) << std::hex << o.centre;
}

INSTANTIATE_TEST_SUITE_P(
    Reliability, ShowFault,
    ::testing::Combine(::testing::ValuesIn(kFaults),
                       ::testing::Values(Moment::AfterDecodeAhead, Moment::DuringDecodeAhead)),
    [](const auto& info) {
      std::string n = std::get<1>(info.param) == Moment::AfterDecodeAhead ? "after_" : "during_";
      for (const char c : std::string(std::get<0>(info.param).name))
        n += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return n;
    });

// Names that differ only in letter case are two files here: each is shown as
// itself, not as the first of them that the folder lists.
TEST(ShowFaultFree, NamesDifferingOnlyInCaseAreShownEachAsItself) {
  ShowHarness h("/s", 320, 240);
  h.WriteSettings(1000, "D:\\Photos\\", 1, 10000);
  h.Picture("Photos/x.bmp", kPictureW, kPictureH, kFirst);
  h.Picture("Photos/X.BMP", kPictureW, kPictureH, kSecond);
  std::vector<std::uint32_t> shown;
  h.program->after_timer = [&](Micros) {
    shown.push_back(h.stage().canvas.Pixel(160, 120) & 0xFFFFFF);
  };
  ASSERT_EQ(h.Run(5'000'000), std::nullopt);
  ASSERT_GE(shown.size(), 3u);
  const std::vector<std::string>& names = h.form->picture_names;
  ASSERT_EQ(names.size(), 2u);
  for (std::size_t i = 0; i < shown.size(); ++i) {
    EXPECT_EQ(shown[i], names[i % 2] == "x.bmp" ? kFirst : kSecond) << i;
  }
}

// Where no thread can be started (a process limit), the pictures are decoded
// where the show needs them: the show goes on as it would without the
// decode ahead.
TEST(ShowFaultFree, NoThreadForTheDecodeAheadStillShows) {
  const std::optional<std::string> text = test::InChild([] {
    // Root is not held to the limit.
    if (geteuid() == 0 && !test::BecomeUnprivileged()) return std::string("no user");
    const rlimit none = {0, 0};
    if (setrlimit(RLIMIT_NPROC, &none) != 0) return std::string("no limit");
    ShowHarness h("/s", 320, 240);
    h.WriteSettings(1000, "D:\\Photos\\", 1, 10000);
    h.Picture("Photos/a.jpg", kPictureW, kPictureH, kFirst);
    h.Picture("Photos/b.bmp", kPictureW, kPictureH, kSecond);
    std::string shown;
    h.program->after_timer = [&](Micros) {
      shown += std::to_string(h.stage().canvas.Pixel(160, 120) & 0xFFFFFF) + " ";
    };
    const std::optional<int> code = h.Run(3'000'000);
    test::Record r;
    r.Add(code ? *code : -1).Add(shown);
    for (const auto& m : h.program->messages.shown) r.Add(m.text);
    return r.Text();
  });
  ASSERT_TRUE(text.has_value()) << "the show crashed";
  if (*text == "no user" || *text == "no limit") GTEST_SKIP() << *text;
  const std::vector<std::string> fields = test::Record::Fields(*text);
  ASSERT_GE(fields.size(), 2u);
  EXPECT_EQ(fields[0], "-1") << (fields.size() > 2 ? fields[2] : "");
  EXPECT_EQ(fields[1], std::to_string(kFirst) + " " + std::to_string(kSecond) + " " +
                           std::to_string(kFirst) + " ");
}

}  // namespace
}  // namespace lumivel
