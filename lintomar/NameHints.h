// Warnings about names that sit where the command line's order makes them
// something their ending says they are not: the DRC file comes last, after
// the CSV files. The run goes on as named.
#pragma once

#include <string>

#include "platform/text_file.h"

// Warns on out when the DRC file's name ends in ".csv" (in any letter case).
void WarnAboutDrcFileName(const std::string& drc_file, rtl::LineWriter& out);
// Warns on out when a CSV file's name ends in ".drc" (in any letter case).
void WarnAboutCsvFileName(const std::string& csv_file, rtl::LineWriter& out);
