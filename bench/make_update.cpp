// Writes a generated update into a folder: release N of a program and the
// release N+1 that follows it, for timing the dictionary with suggestions
// against msgmerge on the same update.
//
//   old.drc   release N: N define lines and N string entries
//   old.csv   its translations, every entry: identifier, translation, and
//             in column 2 the original the translation was made from
//   new.drc   release N+1: of N's entries, 5% have their text changed by a
//             word, 5% are renamed (the unit prefix of the identifier
//             changes, the text stays), 5% are removed; 5% of N are new
//             entries, spread among the others
//   old.po    N's translations as a PO file (msgctxt the identifier, msgid
//             the original, msgstr the translation)
//   new.pot   N+1's entries as a PO template
//
// Texts are short messages (--short, the default: about 50 bytes, as those of
// bench/make_workload) or sentences of 3 to 12 words from a vocabulary of
// 3,000 words (--sentences). The files are the same for the same N and style.
//
//   make_update [--short | --sentences] N folder
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <iostream>
#include <random>
#include <string>
#include <vector>

namespace {

std::string Identifier(unsigned i) {
  return "Unit" + std::to_string(i * 2654435761u % 977u) + "_SString" + std::to_string(i);
}

// The same entry after its unit was renamed.
std::string Renamed(unsigned i) { return "Rtl" + Identifier(i); }

// 3,000 made-up words of 2 to 10 small letters, the letters as frequent as
// in English text, the same each run.
std::vector<std::string> Vocabulary() {
  std::mt19937 random(3000);
  // Letters a to z, in hundredths of a percent of English text.
  static const unsigned kFrequency[26] = {817, 149, 278, 425, 1270, 223, 202, 609, 697, 15,  77,  403, 241,
                                          675, 751, 193, 10,  599, 633, 906, 276, 98,  236, 15,  197, 7};
  std::discrete_distribution<int> letter(std::begin(kFrequency), std::end(kFrequency));
  std::vector<std::string> words;
  while (words.size() < 3000) {
    const unsigned size = 2 + random() % 9;
    std::string word;
    for (unsigned k = 0; k < size; ++k) word += static_cast<char>('a' + letter(random));
    words.push_back(word);
  }
  return words;
}

// A short message of entry i, as bench/make_workload writes them.
std::vector<std::string> ShortText(unsigned i) {
  static const char* const kStarts[][4] = {{"Cannot", "open", "the", "file"},    {"Save", "changes", "to", "the document"},
                                           {"The", "printer", "is", "not ready"}, {"Delete", "the", "selected", "entries"},
                                           {"Value", "out", "of", "range"},       {"Connection", "to", "the", "server lost"}};
  std::vector<std::string> words(kStarts[i % 6], kStarts[i % 6] + 4);
  words.push_back("(code " + std::to_string(i) + ")");
  words.push_back("and");
  words.push_back("try");
  words.push_back("again");
  return words;
}

std::string Joined(const std::vector<std::string>& words, bool sentence) {
  std::string text;
  for (const auto& w : words) text += (text.empty() ? "" : " ") + w;
  if (sentence) {
    if (!text.empty()) text[0] = static_cast<char>(text[0] - 'a' + 'A');
    text += '.';
  }
  return text;
}

// A field of a CSV record, quoted, its quotes doubled.
std::string Csv(const std::string& field) {
  std::string out = "\"";
  for (const char c : field) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + '"';
}

// A PO string.
std::string Po(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '"': out += "\\\""; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default: out += c;
    }
  }
  return out + '"';
}

struct Entry {
  std::string id, text;
};

void WriteDrc(const std::string& path, const std::vector<Entry>& entries) {
  std::ofstream drc(path, std::ios::binary);
  for (size_t k = 0; k < entries.size(); ++k) drc << "#define " << entries[k].id << ' ' << (65535 - k % 65536) << "\r\n";
  drc << "STRINGTABLE\r\nBEGIN\r\n";
  for (const auto& e : entries) drc << '\t' << e.id << ",\t\"" << e.text << "\"\r\n";
  drc << "END\r\n";
}

const char kPoHeader[] =
    "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=ASCII\\n\"\n\"Content-Transfer-Encoding: 8bit\\n\"\n\n";

}  // namespace

int main(int argc, char** argv) {
  bool sentences = false;
  int arg = 1;
  if (arg < argc && std::string(argv[arg]) == "--sentences") {
    sentences = true;
    ++arg;
  } else if (arg < argc && std::string(argv[arg]) == "--short") {
    ++arg;
  }
  if (argc - arg != 2) {
    std::cerr << "usage: make_update [--short | --sentences] N folder\n";
    return 2;
  }
  const unsigned n = static_cast<unsigned>(std::strtoul(argv[arg], nullptr, 10));
  const std::string folder = argv[arg + 1];
  std::mt19937 random(sentences ? 20270101 : 20270102);
  const std::vector<std::string> vocabulary = Vocabulary();
  const auto word = [&] { return vocabulary[random() % vocabulary.size()]; };
  const auto words_of = [&](unsigned i) {
    if (!sentences) return ShortText(i);
    std::vector<std::string> words(3 + random() % 10);
    for (auto& w : words) w = word();
    return words;
  };

  // The new entries' places: each after an entry of N, as a release adds
  // texts to the units they belong to (and the merge works on blocks of
  // the DRC file side by side).
  std::vector<unsigned> places(n / 20);
  for (auto& p : places) p = static_cast<unsigned>(random() % n);
  std::sort(places.begin(), places.end());
  size_t next_new = 0;

  std::vector<Entry> old_entries, new_entries;
  std::vector<std::string> translations;
  for (unsigned i = 0; i < n; ++i) {
    std::vector<std::string> words = words_of(i);
    const std::string text = Joined(words, sentences);
    old_entries.push_back({Identifier(i), text});
    translations.push_back("(de) " + text);
    switch (random() % 20) {
      case 0: {  // a word changed
        // Not the code of a short message, which tells the entries apart.
        size_t k = random() % words.size();
        if (!sentences && k == 4) k = 3;
        words[k] = word();
        new_entries.push_back({Identifier(i), Joined(words, sentences)});
        break;
      }
      case 1:  // renamed
        new_entries.push_back({Renamed(i), text});
        break;
      case 2:  // removed
        break;
      default:
        new_entries.push_back({Identifier(i), text});
    }
    for (; next_new < places.size() && places[next_new] == i; ++next_new) {
      const unsigned k = n + static_cast<unsigned>(next_new);
      new_entries.push_back({Identifier(k), Joined(words_of(k), sentences)});
    }
  }

  WriteDrc(folder + "/old.drc", old_entries);
  WriteDrc(folder + "/new.drc", new_entries);
  std::ofstream csv(folder + "/old.csv", std::ios::binary);
  csv << "; Translations of release N with their originals\r\n";
  std::ofstream po(folder + "/old.po", std::ios::binary);
  po << kPoHeader;
  for (size_t k = 0; k < old_entries.size(); ++k) {
    const Entry& e = old_entries[k];
    csv << e.id << ',' << Csv(translations[k]) << ',' << Csv(e.text) << "\r\n";
    po << "msgctxt " << Po(e.id) << "\nmsgid " << Po(e.text) << "\nmsgstr " << Po(translations[k]) << "\n\n";
  }
  std::ofstream pot(folder + "/new.pot", std::ios::binary);
  pot << kPoHeader;
  for (const Entry& e : new_entries) pot << "msgctxt " << Po(e.id) << "\nmsgid " << Po(e.text) << "\nmsgstr \"\"\n\n";
  if (!csv || !po || !pot) {
    std::cerr << "make_update: cannot write to " << folder << "\n";
    return 1;
  }
  return 0;
}
