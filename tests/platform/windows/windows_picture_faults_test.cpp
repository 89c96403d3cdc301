// Pictures that other programs hold or change while the program's own decoder
// reads them through the Windows backend: the picture comes whole, or the
// error the show reports names it.

#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/decode/picture_decoder.h"
#include "platform/base/errors.h"
#include "platform/files/file_system.h"
#include "platform/pictures/picture_file.h"
#include "platform/pictures/pixel_pool.h"
#include "platform/windows/windows_paths.h"
#include "platform/windows/windows_system.h"
#include "tests/support/picture_writer_fixture.h"
#include "tests/support/windows_folder_fixture.h"

namespace lumivel::windows {
namespace {

// The whole picture has this one colour, so any pixel can be checked against it.
constexpr std::uint32_t kColour = 0x804020;
constexpr int kWidth = 64, kHeight = 48;

// The real opener, whose readers let another program act once the decoder
// has read the first bytes.
class InterruptingOpener final : public FileOpener {
 public:
  explicit InterruptingOpener(std::function<bool()> act) : act_(std::move(act)) {}
  // Each reader keeps a reference to this opener, which therefore has to outlive it. The file is
  // opened before anything else happens, so the other program acts on a picture that is already
  // open.
  std::unique_ptr<ByteReader> Open(const std::string& host_path,
                                   const std::string& shown_name) const override {
    return std::make_unique<Reader>(Opener().Open(host_path, shown_name), *this);
  }
  // Shared by all readers of this opener, so the change happens once even if the decoder opens the
  // file again. Mutable because Open is const and the readers see the opener through a const
  // reference.
  mutable bool acted = false;

 private:
  class Reader final : public ByteReader {
   public:
    Reader(std::unique_ptr<ByteReader> real, const InterruptingOpener& opener)
        : real_(std::move(real)), opener_(opener) {}
    std::size_t Read(void* into, std::size_t max_bytes) override {
      // A few bytes first, so that most of the file is still to be read.
      const std::size_t n = real_->Read(into, std::min<std::size_t>(max_bytes, 16));
      // Runs after the real read, so the first bytes are in the decoder's hands before the file
      // changes. If the act fails, the flag stays false and the next Read tries again; the test
      // checks the flag at the end.
      if (!opener_.acted) opener_.acted = opener_.act_();
      return n;
    }

   private:
    std::unique_ptr<ByteReader> real_;
    const InterruptingOpener& opener_;
  };
  std::function<bool()> act_;
};

// The mask leaves the top byte out and compares the colour alone. The two corners lie in the first
// and the last row, so a picture that lost either end of its data would show it. A null picture
// ends this helper only, not the test that called it.
void ExpectThePicture(const PicturePtr& picture, const std::string& what) {
  ASSERT_TRUE(picture) << what;
  EXPECT_EQ(picture->WidthPixels(), kWidth) << what;
  EXPECT_EQ(picture->HeightPixels(), kHeight) << what;
  EXPECT_EQ(picture->Pixel(0, 0) & 0xFFFFFF, kColour) << what;
  EXPECT_EQ(picture->Pixel(kWidth - 1, kHeight - 1) & 0xFFFFFF, kColour) << what;
}

TEST(WindowsPictureFaults, APictureChangedWhileItIsReadStillComesWhole) {
  const struct {
    const char* what;
    bool (*act)(const std::string& path);
  } cases[] = {
      {"deleted",
       [](const std::string& path) { return DeleteFileW(Win32Path(path).c_str()) != 0; }},
      {"renamed",
       [](const std::string& path) {
         return MoveFileExW(Win32Path(path).c_str(), Win32Path(path + ".old").c_str(), 0) != 0;
       }},
      {"replaced", [](const std::string& path) { return System().replacer.Replace(path, "BM"); }},
  };
  for (const auto& c : cases) {
    test::WindowsTempFolder temp;
    const std::string path = temp.Write("a.bmp", test::BmpBytes(kWidth, kHeight, kColour));
    // Captures c and path by reference; both live as long as the opener within this turn of the
    // loop.
    const InterruptingOpener opener([&] { return c.act(path); });
    const FileSystem files(Drives(), System());
    const std::unique_ptr<PictureDecoder> decoder = MakePictureDecoder(opener);
    const PicturePtr picture =
        LoadPictureFile(files, *decoder, files.ToWindowsPath(path).value_or("?"));
    // Without this check, a change that failed would leave the file untouched and the picture
    // would prove nothing.
    EXPECT_TRUE(opener.acted) << c.what << ": error " << GetLastError();
    ExpectThePicture(picture, c.what);
  }
}

// Two opens of one file must each allow what the other does. The holder's share mode has to
// include reading for the decoder, which fails where it is 0. In the second case the decoder's own
// open must in turn share writing, as the holder has write access.
TEST(WindowsPictureFaults, APictureOthersHoldIsReadWhereTheirSharingAllowsIt) {
  const struct {
    const char* what;
    DWORD access, share;  // the other program's handle; no handle where access is 0
    bool missing;
    const char* error;  // before the name; "" where the picture comes
  } cases[] = {
      {"held by a viewer", GENERIC_READ, FILE_SHARE_READ, false, ""},
      {"being written, reading shared", GENERIC_WRITE, FILE_SHARE_READ, false, ""},
      {"held without sharing", GENERIC_READ, 0, false, "Fichier illisible : "},
      {"written without sharing", GENERIC_WRITE, 0, false, "Fichier illisible : "},
      {"missing", 0, 0, true, "Fichier introuvable : "},
  };
  for (const auto& c : cases) {
    test::WindowsTempFolder temp;
    const std::string path = c.missing
                                 ? temp.File("a.bmp")
                                 : temp.Write("a.bmp", test::BmpBytes(kWidth, kHeight, kColour));
    // Opened before the load and kept through it. With access 0 there is nothing to hold, and
    // INVALID_HANDLE_VALUE marks that for the closing below.
    const HANDLE held = c.access ? CreateFileW(Win32Path(path).c_str(), c.access, c.share, nullptr,
                                               OPEN_EXISTING, 0, nullptr)
                                 : INVALID_HANDLE_VALUE;
    if (c.access) {
      ASSERT_NE(held, INVALID_HANDLE_VALUE) << c.what;
    }
    const FileSystem files(Drives(), System());
    const std::string shown = files.ToWindowsPath(path).value_or("?");
    const std::unique_ptr<PictureDecoder> decoder = MakePictureDecoder(Opener());
    // Stays empty when nothing is thrown, so one comparison covers both outcomes.
    std::string error;
    PicturePtr picture;
    try {
      picture = LoadPictureFile(files, *decoder, shown);
    } catch (const RuntimeError& e) {
      error = e.what();
    }
    // Closed before the checks, so that none of them can leave the loop with the file still held.
    if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
    if (*c.error) {
      // The error must be the phrase followed by the Windows path given to LoadPictureFile, not
      // the host path.
      EXPECT_EQ(error, c.error + shown) << c.what;
    } else {
      EXPECT_EQ(error, "") << c.what;
      ExpectThePicture(picture, c.what);
    }
  }
}

// A large BMP decodes in bands, each thread reading its rows at their offset
// through the same handle at the same time: every row lands where it belongs.
TEST(WindowsPictureReads, BandsReadAtTheSameTimeGiveEveryRowItsPlace) {
  test::RgbImage image(1500, 1000);
  // No two rows are alike: the first value repeats every 251 rows, but by then the third has moved
  // on by 12, and both repeat together only after 251 * 239 = 59989 rows. A row put in another's
  // place therefore always shows.
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x)
      image.At(x, y) = test::Rgb(y % 251, x % 241, (x + y) % 239);
  test::WindowsTempFolder temp;
  const std::string path = temp.Write("large.bmp", test::BmpBytes(image));
  const FileSystem files(Drives(), System());
  const std::unique_ptr<PictureDecoder> decoder =
      MakePictureDecoder(Opener(), std::make_shared<PixelPool>(), BandSplit{8, 64 * 1024});
  const PicturePtr picture =
      LoadPictureFile(files, *decoder, files.ToWindowsPath(path).value_or("?"));
  ASSERT_TRUE(picture);
  // Asks for the full rectangle before any pixel is compared.
  picture->DecodeParts({PixelRect{0, 0, image.width, image.height}});
  int wrong_rows = 0;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      // Sets the top byte before comparing, so only a difference in colour counts. The break
      // counts a row once, however many of its pixels are wrong, and the single total at the end
      // replaces up to 1.5 million failure messages.
      if ((picture->Pixel(x, y) | 0xFF000000u) != image.Pixel(x, y)) {
        ++wrong_rows;
        break;
      }
    }
  }
  EXPECT_EQ(wrong_rows, 0);
}

}  // namespace
}  // namespace lumivel::windows
