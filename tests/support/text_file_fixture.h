#pragma once
// The folder of the text file tests, shared by their portable and their Linux file.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/file_fixture.h"

namespace lumivel::test {

class TextFileTest : public ::testing::Test {
 protected:
  // The names of the folder's entries, to see that no temporary file is left.
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(FsPath(temp_.path())))
      names.push_back(HostPathText(e.path().filename()));
    std::sort(names.begin(), names.end());
    return names;
  }
  TempDir temp_;
};

}  // namespace lumivel::test
