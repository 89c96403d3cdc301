// Pictures as the decoder reads them on Windows: shared with the programs that
// change them meanwhile, readable at offsets from several threads, and each
// failure named as the decoder reports it.

#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/errors.h"
#include "platform/windows/windows_paths.h"
#include "platform/windows/windows_system.h"
#include "tests/support/windows_folder_fixture.h"

namespace lumivel::windows {
namespace {

using test::WindowsTempFolder;

// Gives each offset a predictable byte, so that a read from the wrong place shows. As 131 is odd,
// i * 131 runs through all 256 byte values before it repeats; i / 4093 then shifts the sequence by
// one every 4093 bytes. Byte 0 is 0, and byte 4096, which would otherwise be 0 again, is 1. A
// block taken from 4096 bytes too far on therefore compares unequal.
std::string Pattern(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 131 + i / 4093);
  return bytes;
}

// Reads on from wherever the reader stands, not from the start; a Read of 0 bytes is the end.
// Short reads are fine, as each one appends just the n bytes it gave.
std::string ReadRest(ByteReader& reader) {
  std::string bytes;
  char buffer[4096];
  while (const std::size_t n = reader.Read(buffer, sizeof buffer)) bytes.append(buffer, n);
  return bytes;
}

// The message of the RuntimeError that opening the path gives, "" for none.
std::string OpenError(const std::string& path) {
  try {
    // The shown name is the same whatever path is opened, so the messages expected below also
    // prove that an error quotes the second argument and not the path on the disk.
    Opener().Open(path, "D:\\Photos\\a.jpg");
  } catch (const RuntimeError& e) {
    return e.what();
  }
  return "";
}

TEST(WindowsOpenerTest, EachFailureIsNamedAsTheDecoderReportsIt) {
  WindowsTempFolder temp;
  temp.Write("a.jpg", "x");
  temp.Write("locked.jpg", "x");
  temp.MakeFolder("Albums");
  // Share mode 0 refuses every other open of the file for as long as this handle lives, so it has
  // to stay open until the cases have run.
  const HANDLE held = CreateFileW(Win32Path(temp.File("locked.jpg")).c_str(), GENERIC_READ, 0,
                                  nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  const char missing_drive[] = {test::FreeDriveLetter(), ':', '/', 'a', '\0'};
  const struct {
    std::string path;
    const char* error;
  } cases[] = {
      {temp.File("a.jpg"), ""},
      {temp.File("missing.jpg"), "Fichier introuvable : D:\\Photos\\a.jpg"},
      {temp.File("missing/a.jpg"), "Fichier introuvable : D:\\Photos\\a.jpg"},
      {missing_drive, "Fichier introuvable : D:\\Photos\\a.jpg"},
      {temp.File("Albums"), "Fichier illisible : D:\\Photos\\a.jpg"},
      {temp.File("locked.jpg"), "Fichier illisible : D:\\Photos\\a.jpg"},
  };
  for (const auto& c : cases) EXPECT_EQ(OpenError(c.path), c.error) << c.path;
  // Closed before temp goes out of scope: a handle opened without FILE_SHARE_DELETE also keeps its
  // file from being deleted.
  CloseHandle(held);
}

// What another program does to the picture while it is read: it succeeds, and
// the read still gives the bytes the file held when it was opened.
TEST(WindowsOpenerTest, APictureBeingReadCanBeDeletedRenamedAndReplaced) {
  const struct {
    const char* what;
    // Lambdas without captures convert to this plain function pointer; a case that needs more than
    // the folder would have to change the type.
    bool (*change)(const WindowsTempFolder& temp);
  } cases[] = {
      {"deleted",
       [](const WindowsTempFolder& temp) {
         return DeleteFileW(Win32Path(temp.File("a.jpg")).c_str()) != 0;
       }},
      {"renamed",
       [](const WindowsTempFolder& temp) {
         return MoveFileExW(Win32Path(temp.File("a.jpg")).c_str(),
                            Win32Path(temp.File("b.jpg")).c_str(), 0) != 0;
       }},
      {"replaced by the atomic write",
       [](const WindowsTempFolder& temp) {
         return System().replacer.Replace(temp.File("a.jpg"), "other bytes");
       }},
      {"written to by another handle",
       [](const WindowsTempFolder& temp) {
         // The sharing given here must admit the access the reader's handle already has, or
         // CreateFileW fails with a sharing violation.
         const HANDLE writer = CreateFileW(Win32Path(temp.File("a.jpg")).c_str(), GENERIC_WRITE,
                                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                           nullptr, OPEN_EXISTING, 0, nullptr);
         if (writer == INVALID_HANDLE_VALUE) return false;
         // Over the bytes already read, so that the read goes on unchanged.
         DWORD wrote = 0;
         // A new handle writes from offset 0, so only byte 0 changes, and it is among the 1000
         // bytes read before the change.
         const bool ok = WriteFile(writer, "z", 1, &wrote, nullptr) && wrote == 1;
         CloseHandle(writer);
         return ok;
       }},
  };
  // Much longer than the 1000 bytes read first, so 199000 are still to come from the open handle
  // when the change happens.
  const std::string bytes = Pattern(200000);
  for (const auto& c : cases) {
    WindowsTempFolder temp;
    temp.Write("a.jpg", bytes);
    // Declared after temp and so destroyed before it: the handle is closed by the time the folder
    // goes.
    const std::unique_ptr<ByteReader> reader = Opener().Open(temp.File("a.jpg"), "a.jpg");
    std::string read(1000, '\0');
    ASSERT_EQ(reader->Read(read.data(), read.size()), read.size());
    ASSERT_TRUE(c.change(temp)) << c.what << ": error " << GetLastError();
    read += ReadRest(*reader);
    EXPECT_EQ(read, bytes) << c.what;
  }
}

// Eight threads call ReadAt while this one reads from start to end through the same reader. If
// ReadAt moved the place Read goes on from, the sequential bytes would skip or repeat.
TEST(WindowsOpenerTest, ReadsAtOffsetsFromSeveralThreadsLeaveReadsPlaceAlone) {
  WindowsTempFolder temp;
  const std::string bytes = Pattern(1 << 20);
  temp.Write("a.jpg", bytes);
  const std::unique_ptr<ByteReader> reader = Opener().Open(temp.File("a.jpg"), "a.jpg");
  ASSERT_TRUE(reader->ReadsAt());
  std::vector<std::thread> threads;
  // One counter per thread, each written by its own thread alone, so no lock is needed; they are
  // read only after the joins.
  std::vector<int> wrong(8, 0);
  for (std::size_t t = 0; t < wrong.size(); ++t) {
    // t is captured by value because the loop goes on changing it; everything else is captured by
    // reference and outlives the threads, which are joined below.
    threads.emplace_back([&, t] {
      std::string got(5000, '\0');
      // Thread 1 reads at 977, 38865, 76753 and so on. The different starts keep the threads on
      // overlapping but unequal ranges.
      for (std::uint64_t offset = t * 977; offset < bytes.size(); offset += 37 * 1024) {
        try {
          const std::size_t n = reader->ReadAt(offset, got.data(), got.size());
          const std::size_t want = std::min<std::size_t>(got.size(), bytes.size() - offset);
          if (n != want || got.compare(0, n, bytes, offset, n) != 0) ++wrong[t];
        } catch (const RuntimeError&) {
          // An exception that left the thread's function would end the whole test program, so it
          // is counted as a wrong read.
          ++wrong[t];
        }
      }
    });
  }
  const std::string sequential = ReadRest(*reader);
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(sequential, bytes);
  EXPECT_EQ(wrong, std::vector<int>(8, 0));
  char byte;
  EXPECT_EQ(reader->ReadAt(bytes.size(), &byte, 1), 0u);
  // The low 32 bits of this offset are all zero: an offset cut to 32 bits would read byte 0 and
  // return 1.
  EXPECT_EQ(reader->ReadAt(std::uint64_t(1) << 40, &byte, 1), 0u);
}

TEST(WindowsReaderTest, ReadsUpToTheCapAndNothingWhereNoFileOpens) {
  WindowsTempFolder temp;
  const std::string bytes = Pattern(100000);
  temp.Write("Lumivel.par", bytes);
  const FileReader& reader = System().reader;
  EXPECT_EQ(reader.ReadBytes(temp.File("Lumivel.par"), 10), bytes.substr(0, 10));
  // The largest cap there is stands for no cap at all: the result is as long as the file.
  EXPECT_EQ(reader.ReadBytes(temp.File("Lumivel.par"), SIZE_MAX), bytes);
  EXPECT_EQ(reader.ReadBytes(temp.File("missing.par"), 10), std::nullopt);
  EXPECT_EQ(reader.ReadBytes(temp.path(), 10), std::nullopt) << "a folder";
}

TEST(WindowsIdentityTest, WholeContentsAndWhetherTheFileStillHoldsThem) {
  WindowsTempFolder temp;
  const std::string path = temp.Write("a.jpg", "the bytes");
  const FileIdentity& identity = System().identity;
  EXPECT_EQ(identity.WholeContents(path, 100), "the bytes");
  // The file holds 9 bytes. Where ReadBytes would cut the contents at the cap, WholeContents gives
  // nothing, so a caller never takes a part for the whole.
  EXPECT_EQ(identity.WholeContents(path, 5), std::nullopt) << "more than asked for";
  EXPECT_EQ(identity.WholeContents(temp.File("missing.jpg"), 100), std::nullopt);
  EXPECT_TRUE(identity.StillHolds(path, "the bytes"));
  // Same length, last byte different; the next check has the file's 9 bytes as a mere beginning of
  // the expected text.
  EXPECT_FALSE(identity.StillHolds(path, "the bytez"));
  EXPECT_FALSE(identity.StillHolds(path, "the bytes and more"));
  // The new contents are 9 bytes long as well, so comparing sizes alone would not notice the
  // replacement.
  ASSERT_TRUE(System().replacer.Replace(path, "new bytes"));
  EXPECT_FALSE(identity.StillHolds(path, "the bytes"));
  EXPECT_FALSE(identity.StillHolds(temp.path(), "")) << "a folder";
}

}  // namespace
}  // namespace lumivel::windows
