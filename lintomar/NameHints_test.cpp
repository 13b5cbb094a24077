/*
 * Runs each warning function over a table of names and compares everything it wrote with the exact
 * expected line, or with nothing where no warning is due.
 */
#include "lintomar/NameHints.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/text_file.h"

namespace {

struct NameCase {
  const char* name;
  bool warned;
};

// The name ".csv" is exactly as long as the ending and still warns, while "csv" is one character
// too short; "de.csv.drc" stays silent because only the tail counts.
TEST(NameHints, DrcFileNameEndingInCsv) {
  const std::vector<NameCase> cases = {
      {"de-2.csv", true}, {"DE.CSV", true},  {"x.Csv", true},      {".csv", true},    {"sub/de.csv", true},
      {"app.drc", false}, {"csv", false},    {"de.csv.drc", false}, {"de.csvx", false}, {"de_csv", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new writer for each case keeps earlier warnings out of the comparison, which covers the
    // whole content.
    rtl::StringLineWriter out;
    WarnAboutDrcFileName(c.name, out);
    if (c.warned) {
      EXPECT_EQ(out.Content(), std::string("WARNING: '") + c.name +
                                   "' is taken as the DRC file (the last name after a CSV file), but its name ends "
                                   "in .csv; with one CSV file named, the DRC text is read from standard input\r\n");
    } else {
      EXPECT_EQ(out.Content(), "");
    }
  }
}

// The folder part must come through in the message unchanged, with its single backslash.
TEST(NameHints, CsvFileNameEndingInDrc) {
  const std::vector<NameCase> cases = {
      {"app.drc", true},  {"APP.DRC", true},  {"a.dRc", true},   {"dir\\app.drc", true},
      {"de.csv", false},  {"drc", false},     {"app.drc.csv", false}, {"app.drcs", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    rtl::StringLineWriter out;
    WarnAboutCsvFileName(c.name, out);
    if (c.warned) {
      EXPECT_EQ(out.Content(), std::string("WARNING: '") + c.name +
                                   "' is read as a CSV file, but its name ends in .drc; the DRC file is the last "
                                   "name, after the CSV files\r\n");
    } else {
      EXPECT_EQ(out.Content(), "");
    }
  }
}

}  // namespace
