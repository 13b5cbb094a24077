// Writes a generated merge workload into a folder: big.drc, a DRC file of N
// define lines and N string entries, and de.csv, translating 90% of them.
// Identifiers look like UnitK_SStringI and come in mixed order; texts are
// about 60 bytes; translations are quoted fields holding commas and bytes of
// code page 1252 above 0x7F. One identifier in fifty is written in the CSV in
// another letter case. The output is the same for the same N.
//
// With --originals COL, each CSV record also holds, in column COL (counted
// from 0, at least 2; columns in between stay empty), the original text its
// translation was made from: the entry's text, quoted. With --outdated PCT
// as well, PCT records in a hundred (spread evenly) hold an older original
// instead, one that differs from the entry's text by its last words, so that
// their translations are outdated. Without these options the files are the
// same as before.
//
//   make_workload [--originals COL [--outdated PCT]] N folder
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace {

std::string Identifier(unsigned i) {
  return "Unit" + std::to_string(i * 2654435761u % 977u) + "_SString" + std::to_string(i);
}

std::string Upper(std::string s) {
  for (char& c : s) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return s;
}

// A text of about 60 bytes that differs from entry to entry.
std::string Original(unsigned i) {
  static const char* const kWords[] = {"Cannot open the file", "Save changes to the document",
                                       "The printer is not ready", "Delete the selected entries",
                                       "Value out of range",   "Connection to the server lost"};
  return std::string(kWords[i % 6]) + " (code " + std::to_string(i) + ") and try again";
}

// The original that an outdated translation was made from: the text of an
// earlier release, its last words other.
std::string OlderOriginal(unsigned i) {
  std::string text = Original(i);
  return text.replace(text.size() - 9, 9, "retry");
}

std::string Translation(unsigned i) {
  static const char* const kWords[] = {"Die Datei kann nicht ge\xF6" "ffnet werden",
                                       "\xC4nderungen am Dokument speichern",
                                       "Der Drucker ist nicht bereit",
                                       "Ausgew\xE4hlte Eintr\xE4ge l\xF6schen",
                                       "Wert au\xDF" "erhalb des Bereichs",
                                       "Verbindung zum Server unterbrochen"};
  return std::string(kWords[i % 6]) + ", Code " + std::to_string(i) + ", nochmal";
}

}  // namespace

int main(int argc, char** argv) {
  unsigned originals_column = 0;  // 0: no originals
  unsigned outdated_percent = 0;
  int arg = 1;
  for (; arg + 1 < argc && argv[arg][0] == '-'; arg += 2) {
    const std::string option = argv[arg];
    const unsigned value = static_cast<unsigned>(std::strtoul(argv[arg + 1], nullptr, 10));
    if (option == "--originals" && value >= 2 && value <= 255) {
      originals_column = value;
    } else if (option == "--outdated" && value <= 100) {
      outdated_percent = value;
    } else {
      arg = argc;  // usage
    }
  }
  if (argc - arg != 2 || (outdated_percent != 0 && originals_column == 0)) {
    std::cerr << "usage: make_workload [--originals COL [--outdated PCT]] N folder\n";
    return 2;
  }
  const unsigned n = static_cast<unsigned>(std::strtoul(argv[arg], nullptr, 10));
  const std::string folder = argv[arg + 1];
  std::mt19937 random(20261222);

  std::vector<unsigned> order(n);
  std::iota(order.begin(), order.end(), 0u);
  std::shuffle(order.begin(), order.end(), random);

  std::ofstream drc(folder + "/big.drc", std::ios::binary);
  for (unsigned k = 0; k < n; ++k) drc << "#define " << Identifier(order[k]) << ' ' << (65535 - k % 65536) << "\r\n";
  drc << "STRINGTABLE\r\nBEGIN\r\n";
  for (unsigned k = 0; k < n; ++k) drc << '\t' << Identifier(order[k]) << ",\t\"" << Original(order[k]) << "\"\r\n";
  drc << "END\r\n";

  // The CSV in an order of its own, so that loading does not meet the DRC's.
  std::shuffle(order.begin(), order.end(), random);
  std::ofstream csv(folder + "/de.csv", std::ios::binary);
  csv << "; German translations, generated\r\n";
  for (unsigned k = 0; k < n; ++k) {
    const unsigned i = order[k];
    if (i % 10 == 9) continue;  // untranslated
    const std::string id = i % 50 == 3 ? Upper(Identifier(i)) : Identifier(i);
    csv << id << ",\"" << Translation(i) << '"';
    if (originals_column != 0) {
      // Records i with i * PCT % 100 < PCT: PCT in every hundred consecutive i.
      const bool outdated = i % 100 * outdated_percent % 100 < outdated_percent;
      csv << std::string(originals_column - 1, ',') << '"' << (outdated ? OlderOriginal(i) : Original(i)) << '"';
    }
    csv << "\r\n";
  }
  if (!drc || !csv) {
    std::cerr << "make_workload: cannot write to " << folder << "\n";
    return 1;
  }
  return 0;
}
