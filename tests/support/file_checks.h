// Checks that the end-to-end suites share: texts shown with their control
// characters visible, and a folder's files compared with the expected ones.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "tests/support/process.h"

namespace e2e {

// text with carriage returns and tabs written out, and a line break after
// each line feed, so that a failure shows where two texts differ.
inline std::string Printable(const std::string& text) {
  std::string s;
  for (const char c : text) {
    if (c == '\r') s += "\\r";
    else if (c == '\n') s += "\\n\n";
    else if (c == '\t') s += "\\t";
    else s += c;
  }
  return s;
}

// Every expected file is there with its content, and no other file is.
inline void ExpectFiles(const FileMap& expected, const FileMap& actual) {
  for (const auto& [name, content] : expected) {
    const auto it = actual.find(name);
    if (it == actual.end()) {
      ADD_FAILURE() << "missing file " << name;
    } else {
      EXPECT_EQ(Printable(it->second), Printable(content)) << "file " << name;
    }
  }
  for (const auto& [name, content] : actual)
    if (expected.count(name) == 0) ADD_FAILURE() << "unexpected file " << name << ":\n" << Printable(content);
}

}  // namespace e2e
