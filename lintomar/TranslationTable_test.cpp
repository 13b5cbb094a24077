#include "lintomar/TranslationTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <random>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/dbcs.h"
#include "platform/locale_compare.h"
#include "platform/text_file.h"

namespace {

using namespace std::string_literals;

std::vector<std::string> Identifiers(TTranslationTable& table) {
  std::vector<std::string> ids;
  for (int i = 0; i < table.Count(); ++i) ids.emplace_back(table.IdentifierAt(i));
  return ids;
}

// Runs check on each case of identifiers a and b under its code page, after
// testing that the case agrees with AnsiCompareText. On Windows the
// comparison follows the system's code page (the override changes the
// lead-byte test only), so there only the cases of that code page run.
template <class Cases, class Check>
void ForEachCaseInItsCodePage(const Cases& cases, Check check) {
  rtl::SetAnsiCodePageOverride(0);
  const int system_code_page = rtl::AnsiCodePage();
  for (const auto& c : cases) {
#ifdef _WIN32
    if (c.code_page != system_code_page) continue;
#endif
    (void)system_code_page;
    rtl::SetAnsiCodePageOverride(c.code_page);
    SCOPED_TRACE(std::to_string(c.code_page) + " " + testing::PrintToString(c.a) + " " + testing::PrintToString(c.b));
    ASSERT_EQ(rtl::AnsiCompareText(c.a, c.b) == 0, c.equal) << "the case disagrees with AnsiCompareText";
    check(c);
  }
  rtl::SetAnsiCodePageOverride(0);
}

TEST(TranslationTable, OrderIgnoresLetterCase) {
  TTranslationTable table;
  table.Add("Unit1_SHello", "Hallo");
  table.Add("unit1_sBye", "Tschuess");
  EXPECT_EQ(Identifiers(table), (std::vector<std::string>{"unit1_sBye", "Unit1_SHello"}));
  EXPECT_EQ(table.TextAt(1), "Hallo");
}

TEST(TranslationTable, DuplicateUnderOtherCaseIsRefusedAndTableKept) {
  TTranslationTable table;
  table.Add("Form1_Caption", "Hallo");
  EXPECT_FALSE(table.TryAdd("FORM1_CAPTION", "Other"));
  try {
    table.Add("form1_caption", "Other");
    FAIL() << "duplicate accepted";
  } catch (const ETranslationDuplicate& e) {
    EXPECT_EQ(e.Identifier(), "form1_caption");
    EXPECT_EQ(e.Message(), "Duplicate identifier 'form1_caption'");
  }
  ASSERT_EQ(table.Count(), 1);
  EXPECT_EQ(table.IndexOf("form1_caption"), 0);
  EXPECT_EQ(table.IdentifierAt(0), "Form1_Caption");
  EXPECT_EQ(table.TextAt(0), "Hallo");
}

TEST(TranslationTable, IdentifiersKeepTheirBlanks) {
  TTranslationTable table;
  table.Add("Form1_Caption ", "with blank");
  EXPECT_EQ(table.IndexOf("Form1_Caption"), -1);
  table.Add("Form1_Caption", "without");
  EXPECT_EQ(table.Count(), 2);
  EXPECT_EQ(table.TextAt(table.IndexOf("Form1_Caption")), "without");
  EXPECT_EQ(table.TextAt(table.IndexOf("form1_caption ")), "with blank");
  EXPECT_EQ(table.IndexOf("Form1"), -1);
}

TEST(TranslationTable, OwnsACopyOfTheText) {
  TTranslationTable table;
  std::string text = "Hallo";
  table.Add("A", text);
  text.assign("changed");
  EXPECT_EQ(table.TextAt(0), "Hallo");
}

// Additions in random order, lookups between them and additions after
// lookups: the table must look sorted, find everything and refuse every
// duplicate whenever it is asked.
TEST(TranslationTable, SortedAndFindableAcrossAddsAndLookups) {
  std::vector<std::string> ids;
  for (int i = 0; i < 3000; ++i) ids.push_back((i % 3 == 0 ? "Unit" : "form") + std::to_string(i * 7919 % 3001) + "_S");
  std::mt19937 rng(42);
  std::shuffle(ids.begin(), ids.end(), rng);

  TTranslationTable table;
  for (size_t i = 0; i < ids.size(); ++i) {
    ASSERT_TRUE(table.TryAdd(ids[i], "t" + ids[i]));
    if (i % 1000 == 999) {
      // Observe midway, then go on adding.
      EXPECT_EQ(table.Count(), static_cast<int>(i + 1));
      EXPECT_EQ(table.TextAt(table.IndexOf(ids[i / 2])), ("t" + ids[i / 2]).c_str());
      EXPECT_FALSE(table.TryAdd(ids[0], "again"));
    }
  }
  std::string upper = ids[5];
  std::transform(upper.begin(), upper.end(), upper.begin(), [](char c) { return static_cast<char>(std::toupper(c)); });
  EXPECT_FALSE(table.TryAdd(upper, "again"));

  ASSERT_EQ(table.Count(), static_cast<int>(ids.size()));
  for (int i = 1; i < table.Count(); ++i)
    ASSERT_LT(rtl::AnsiCompareText(table.IdentifierAt(i - 1), table.IdentifierAt(i)), 0) << i;
  for (const auto& id : ids) {
    const int index = table.IndexOf(id);
    ASSERT_GE(index, 0) << id;
    EXPECT_EQ(table.IdentifierAt(index), id);
    EXPECT_EQ(table.TextAt(index), ("t" + id).c_str());
  }
  EXPECT_EQ(table.IndexOf("missing"), -1);
}

TEST(TranslationTable, FreeEmptiesTheTable) {
  TTranslationTable table;
  table.Add("A", "a");
  table.Add("B", "b");
  table.Free();
  EXPECT_EQ(table.Count(), 0);
  EXPECT_EQ(table.IndexOf("A"), -1);
  table.Add("A", "again");
  EXPECT_EQ(table.TextAt(0), "again");
}

// Adds identifier by its hash, as the threaded CSV load does.
bool TryAddFolded(TTranslationTable& table, const std::string& identifier, const std::string& text) {
  return table.TryAddHashed(identifier, TTranslationTable::HashOf(identifier), text);
}

std::string Upper(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](char c) { return static_cast<char>(std::toupper(c)); });
  return s;
}

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// Two identifiers are one entry exactly when AnsiCompareText finds them
// equal: for the lookup of the merge, both ways of adding and the index.
TEST(TranslationTable, OneEntryExactlyForTextsEqualIgnoringCase) {
  const struct {
    int code_page;
    std::string a, b;
    bool equal;
  } cases[] = {
      {1252, "Unit1_SHello", "UNIT1_SHELLO", true},
      {1252, "Unit1_SHello", "unit1_shello", true},
      {1252, "Unit1_SHello", "Unit1_SHellp", false},
      {1252, "\xC4rger", "\xE4rger", true},                          // A and a with diaeresis
      {1252, "\xC4rger", "\xE4RGER", true},
      {1252, "\xC0\xC9\xD6\xD8\xDE", "\xE0\xE9\xF6\xF8\xFE", true},  // Latin-1 capitals
      {1252, "\x8A\x8C\x8E\x9F", "\x9A\x9C\x9E\xFF", true},          // S/OE/Z caron, Y diaeresis
      {1252, "\xC4rger", "Arger", false},
      {1252, "\xD7", "\xF7", false},  // multiplication and division signs
      {1252, "\xDF", "SS", false},
      {1252, "a b", "ab", false},
      {1252, "a\0b"s, "A\0B"s, true},
      {1252, "a\0b"s, "a\0c"s, false},
      // Eight and more bytes, folded eight at a time: the bytes beside the
      // letters ('@', '[', '`', '{') are no letters.
      {1252, "@[`{@[`{AZaz_0", "@[`{@[`{azAZ_0", true},
      {1252, "@@@@@@@@", "````````", false},
      {1252, "[[[[[[[[x", "{{{{{{{{x", false},
      {1252, "\xC4rgerABCxyzQ", "\xE4RGERabcXYZq", true},
      {1252, "ABCDEFGHIJKLMNOPQRSTUVWXYZ", "abcdefghijklmnopqrstuvwxyz", true},
      {1252, "ZYZZYZZYZ", "zyzzyzzyz", true},  // the last letter within the eight bytes
      {1252, "AZBYCXDW", "azbycxdw", true},
      {932, "ABC_x", "abc_X", true},
      {932, "\xC4", "\xE4", false},            // half-width katakana, not Latin-1
      {932, "\x83\x41", "\x83\x61", false},    // second bytes are no letters
      {932, "x\x83" "A", "X\x83" "A", true},  // a letter outside the pair folds
      {932, "ABCDEFGH_\x83\x41xyzXYZW", "abcdefgh_\x83\x41XYZxyzw", true},
      {932, "ABCDEFGH_\x83\x41", "abcdefgh_\x83\x61", false},
  };
  ForEachCaseInItsCodePage(cases, [](const auto& c) {
    for (const bool folded_add : {false, true}) {
      TTranslationTable table;
      ASSERT_TRUE(folded_add ? TryAddFolded(table, c.a, "first") : table.TryAdd(c.a, "first"));
      const std::optional<std::string_view> found = table.Find(c.b);
      EXPECT_EQ(found.has_value(), c.equal);
      if (found) {
        EXPECT_EQ(*found, "first");
      }
      EXPECT_EQ(table.IndexOf(c.b) == 0, c.equal);
      EXPECT_EQ(table.TryAdd(c.b, "second"), !c.equal);
      EXPECT_EQ(TryAddFolded(table, c.b, "third"), false);  // present now in any case
      EXPECT_EQ(table.Count(), c.equal ? 1 : 2);
      EXPECT_EQ(table.Find(c.a), "first");
    }
  });
}

TEST(TranslationTable, FindOfAbsentIdentifiers) {
  TTranslationTable table;
  EXPECT_EQ(table.Find("A"), std::nullopt);
  EXPECT_EQ(table.Find(""), std::nullopt);
  table.Add("Unit1_SHello", "Hallo");
  table.Add("B", "b");
  table.Add("E", "");  // an empty text is still a text
  for (const std::string& absent : {"Unit1_SHell"s, "Unit1_SHello "s, "Unit1_SHelloX"s, " B"s, "C"s, ""s,
                                    std::string(1 << 20, 'B'), "Unit1_SHello"s + std::string(5000, 'x')}) {
    EXPECT_EQ(table.Find(absent), std::nullopt) << absent.substr(0, 40);
    EXPECT_EQ(table.IndexOf(absent), -1) << absent.substr(0, 40);
  }
  EXPECT_EQ(table.Find("unit1_shello"), "Hallo");
  EXPECT_EQ(table.Find("b"), "b");
  ASSERT_NE(table.Find("e"), std::nullopt);
  EXPECT_EQ(table.Find("e"), "");

  // Refilled after a Free: found whether longer or shorter than the entries before.
  table.Free();
  EXPECT_EQ(table.Find("Unit1_SHello"), std::nullopt);
  table.Add("A", "a");
  EXPECT_EQ(table.Find("Unit1_SHello"), std::nullopt);
  table.Add("Unit1_SHello_Longer", "longer");
  EXPECT_EQ(table.Find("UNIT1_SHELLO_LONGER"), "longer");
  EXPECT_EQ(table.IndexOf("unit1_shello_longer"), 1);
}

// Identifiers whose hashes collide (here: are given the same hash) are told
// apart by their folded bytes alone, a double-byte character's second byte
// unfolded and its first byte as it is.
TEST(TranslationTable, IdentifiersOfOneHashAreToldApart) {
  const struct {
    int code_page;
    std::string a, b;
    bool equal;
  } cases[] = {
      {1252, "abc", "abd", false},
      {1252, "abc", "ABC", true},
      {1252, "\xC4x", "\xE4X", true},
      {932, "\x83\x41", "\x83\x61", false},  // second bytes are no letters
      {932, "\x83\x41", "\x84\x41", false},  // first bytes differ
      {932, "x\x83\x41", "X\x83\x41", true},
  };
  ForEachCaseInItsCodePage(cases, [](const auto& c) {
    TTranslationTable table;
    constexpr uint64_t kOneHash = 0x5EED;
    ASSERT_TRUE(table.TryAddHashed(c.a, kOneHash, "first"));
    EXPECT_EQ(table.TryAddHashed(c.b, kOneHash, "second"), !c.equal);
    EXPECT_EQ(table.Count(), c.equal ? 1 : 2);
  });
}

// The hash takes every byte: at every length up to three words, each byte
// changed (to another letter, to a byte above 0x7F) gives another hash,
// and letters in the other case the same one.
TEST(TranslationTable, HashesTakeEveryByteAndNotTheLetterCase) {
  for (size_t length = 1; length <= 24; ++length) {
    std::string id;
    for (size_t k = 0; k < length; ++k) id.push_back("aZ_3qK"[k % 6]);
    std::string other_case = id;
    for (char& c : other_case) {
      const auto u = static_cast<unsigned char>(c);
      c = static_cast<char>(std::isupper(u) ? std::tolower(u) : std::toupper(u));
    }
    EXPECT_EQ(TTranslationTable::HashOf(other_case), TTranslationTable::HashOf(id)) << id;
    std::vector<uint64_t> hashes = {TTranslationTable::HashOf(id)};
    for (size_t at = 0; at < length; ++at) {
      for (const char changed : {'x', '\xE4'}) {
        std::string variant = id;
        variant[at] = changed;
        hashes.push_back(TTranslationTable::HashOf(variant));
      }
    }
    std::sort(hashes.begin(), hashes.end());
    EXPECT_EQ(std::adjacent_find(hashes.begin(), hashes.end()), hashes.end()) << "length " << length;
  }
}

// Identifiers equal once folded have one hash, whatever the place of the
// letter, in the words and in the last bytes, also where the fold is not the
// ASCII one (a capital I that folds to a dotless small i, 0xFD, as in
// Turkish) and where a byte above 0x7F folds to an ASCII letter (0xC5 to k):
// eight bytes folded as ASCII at once give what they give byte by byte.
TEST(TranslationTable, HashesFollowTheFoldOfEveryByte) {
  const struct {
    uint8_t byte, folded;
    rtl::AnsiFoldBytes::AsciiFold ascii;
    char letter;  // the ASCII letter that folds as byte does
  } cases[] = {
      {'I', 0xFD, rtl::AnsiFoldBytes::kAsciiOther, '\xFD'},
      {0xC5, 'k', rtl::AnsiFoldBytes::kAsciiToLower, 'K'},
  };
  for (const auto& c : cases) {
    rtl::AnsiFoldBytes fold;
    for (size_t b = 0; b < fold.fold.size(); ++b)
      fold.fold[b] = static_cast<uint16_t>(b >= 'A' && b <= 'Z' ? b + 0x20 : b);
    fold.fold[c.byte] = c.folded;
    fold.SetAscii();
    ASSERT_EQ(fold.ascii, c.ascii);
    for (size_t length = 1; length <= 20; ++length) {
      for (size_t at = 0; at < length; ++at) {
        std::string with_byte(length, 'k'), with_letter(length, 'K');
        with_byte[at] = static_cast<char>(c.byte);
        with_letter[at] = c.letter;
        EXPECT_EQ(TTranslationTable::HashOf(with_byte, fold), TTranslationTable::HashOf(with_letter, fold))
            << int{c.byte} << ": length " << length << " at " << at;
      }
    }
  }
}

// Sizes on both sides of what the short record header holds (below 4095
// bytes each), also both at 4095, whose packed sizes would be all ones.
TEST(TranslationTable, SizesAroundTheShortHeadersLimit) {
  const size_t sizes[] = {4094, 4095, 4096};
  TTranslationTable table;
  std::vector<std::pair<std::string, std::string>> entries;
  char first = 'A';
  for (const size_t id_size : sizes) {
    for (const size_t text_size : sizes) {
      std::string id(id_size, 'i'), text(text_size, 't');
      id[0] = first++;
      text.back() = 'e';
      ASSERT_TRUE(table.TryAdd(id, text)) << id_size << " " << text_size;
      entries.emplace_back(id, text);
    }
  }
  ASSERT_EQ(table.Count(), static_cast<int>(entries.size()));
  for (size_t i = 0; i < entries.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(table.Find(entries[i].first) == entries[i].second);
    EXPECT_TRUE(table.IdentifierAt(static_cast<int>(i)) == entries[i].first);
    EXPECT_TRUE(table.TextAt(static_cast<int>(i)) == entries[i].second);
  }
}

// The entry a lookup finds, for MarkUsed.
TTranslationTable::EntryRef EntryOf(const TTranslationTable& table, const std::string& identifier) {
  TTranslationTable::Lookup lookup{identifier, nullptr, 0, 0, 0, 0};
  table.FindBatch(&lookup, 1);
  EXPECT_NE(lookup.text, nullptr) << identifier;
  return lookup.entry;
}

std::vector<std::string> UsedIdentifiers(const TTranslationTable& table) {
  std::vector<std::string> used;
  table.ForEachEntry([&](std::string_view id, std::string_view, bool is_used) {
    if (is_used) used.emplace_back(id);
  });
  return used;
}

// Marks set before entries are added stay, entries added after the first
// marks (past the arena the marks were made for) are marked too, an entry
// marked twice counts once, and Free forgets every mark.
TEST(TranslationTable, UsedMarksAcrossAdditionsAndFree) {
  TTranslationTable table;
  table.Add("First", "f");
  const TTranslationTable::EntryRef first = EntryOf(table, "First");
  table.MarkUsed(&first, 1);
  // More than the first arena chunk of 256 KiB.
  for (int i = 0; i < 4000; ++i) table.Add("Entry" + std::to_string(i), std::string(100, 'x'));
  table.Add("Last", "l");
  const TTranslationTable::EntryRef marks[] = {EntryOf(table, "Last"), EntryOf(table, "first")};
  table.MarkUsed(marks, 2);
  EXPECT_EQ(UsedIdentifiers(table), (std::vector<std::string>{"First", "Last"}));
  EXPECT_EQ(table.UsedCount(), 2u);

  table.Free();
  EXPECT_EQ(table.UsedCount(), 0u);
  table.Add("Again", "a");
  EXPECT_EQ(UsedIdentifiers(table), std::vector<std::string>{});
  const TTranslationTable::EntryRef again = EntryOf(table, "Again");
  table.MarkUsed(&again, 1);
  EXPECT_EQ(UsedIdentifiers(table), std::vector<std::string>{"Again"});
  EXPECT_EQ(table.UsedCount(), 1u);
}

// Decodes lines "identifier,text\n" left where they lie (AdoptLines).
bool DecodeTestLine(const char* at, const char* end, TTranslationTable::Fields& fields, const char** next) {
  const std::string_view rest(at, static_cast<size_t>(end - at));
  const std::string_view line = rest.substr(0, rest.find('\n'));
  if (next != nullptr) *next = line.size() < rest.size() ? at + line.size() + 1 : end;
  const size_t comma = line.find(',');
  if (comma == std::string_view::npos) return false;
  fields.identifier = line.substr(0, comma);
  fields.text = line.substr(comma + 1);
  return true;
}

// Entries left in their lines get references of any byte offset. The first
// lines make the slots hold references of 18 bits; an entry of the lines
// adopted next lies at the largest reference of 18 bits, 2^18 - 1, whose
// slot value (the reference plus one) needs a bit more, and the one after
// it past that: both must be found.
TEST(TranslationTable, AdoptedEntriesAtTheLimitOfTheSlotsBits) {
  auto first = std::make_shared<std::string>(std::string(70000, '#') + "\nA,a\n");
  auto second = std::make_shared<std::string>(std::string(131070, '#') + "\nX,x\nY,y\n");
  TTranslationTable table;
  const uint32_t first_ref = table.AdoptLines(first, *first, DecodeTestLine);
  ASSERT_EQ(first_ref, 0u);
  ASSERT_TRUE(table.TryAddPlaced(first_ref + 70001, TTranslationTable::HashOf("A"), "A"));
  const uint32_t second_ref = table.AdoptLines(second, *second, DecodeTestLine);
  ASSERT_EQ(second_ref, 1u << 17) << "the first lines take two map units";
  const uint32_t x_ref = second_ref + 131071;
  ASSERT_EQ(x_ref, (1u << 18) - 1);
  ASSERT_TRUE(table.TryAddPlaced(x_ref, TTranslationTable::HashOf("X"), "X"));
  EXPECT_EQ(table.Find("x"), "x");
  ASSERT_TRUE(table.TryAddPlaced(x_ref + 4, TTranslationTable::HashOf("Y"), "Y"));
  EXPECT_EQ(table.Find("a"), "a");
  EXPECT_EQ(table.Find("x"), "x");
  EXPECT_EQ(table.Find("y"), "y");
  EXPECT_EQ(Identifiers(table), (std::vector<std::string>{"A", "X", "Y"}));
}

// Index reads between the additions: the order made for them must be made
// again after each addition, and a refused duplicate changes nothing.
TEST(TranslationTable, IndexOrderAfterEveryAddition) {
  std::vector<std::string> ids;
  for (int i = 0; i < 250; ++i) {
    const std::string id = "Unit" + std::to_string(i * 7919 % 251) + (i % 2 == 0 ? "_SCaption" : "_sname");
    ids.push_back(i % 3 == 0 ? Upper(id) : id);
  }
  TTranslationTable table;
  for (size_t n = 0; n < ids.size(); ++n) {
    ASSERT_TRUE(table.TryAdd(ids[n], "t" + ids[n]));
    const int index = table.IndexOf(ids[n]);
    ASSERT_GE(index, 0) << ids[n];
    EXPECT_EQ(table.IdentifierAt(index), ids[n]);
    EXPECT_EQ(table.TextAt(index), ("t" + ids[n]).c_str());
    EXPECT_FALSE(table.TryAdd(ids[n / 2], "again"));
    ASSERT_EQ(table.Count(), static_cast<int>(n + 1));
    for (int i = 1; i < table.Count(); ++i)
      ASSERT_LT(rtl::AnsiCompareText(table.IdentifierAt(i - 1), table.IdentifierAt(i)), 0)
          << "after " << n << " at " << i;
  }
}

// Many entries: the hash table grows many times and the arena takes many
// chunks; every entry stays findable, in any letter case. After Free the
// table takes entries again.
TEST(TranslationTable, GrowsAndIsRefilledAfterFree) {
  constexpr int kCount = 80000;
  auto id_of = [](int i) { return (i % 2 == 0 ? "Form" : "UNIT") + std::to_string(i) + "_SCaption"; };
  auto text_of = [](int i) {
    return std::string(static_cast<size_t>(i % 97), static_cast<char>('a' + i % 26)) + std::to_string(i);
  };
  TTranslationTable table;
  for (int i = 0; i < kCount; ++i) {
    const bool added = i % 2 == 0 ? table.TryAdd(id_of(i), text_of(i)) : TryAddFolded(table, id_of(i), text_of(i));
    ASSERT_TRUE(added) << i;
  }
  ASSERT_EQ(table.Count(), kCount);
  for (int i = 0; i < kCount; ++i) {
    const std::optional<std::string_view> text = table.Find(Lower(id_of(i)));
    ASSERT_NE(text, std::nullopt) << i;
    ASSERT_EQ(*text, text_of(i)) << i;
  }
  EXPECT_FALSE(table.TryAdd(Lower(id_of(kCount - 1)), "again"));
  EXPECT_EQ(table.Find("Form" + std::to_string(kCount) + "_SCaption"), std::nullopt);

  table.Free();
  EXPECT_EQ(table.Count(), 0);
  EXPECT_EQ(table.Find(id_of(0)), std::nullopt);
  EXPECT_EQ(table.Find(id_of(kCount - 1)), std::nullopt);
  for (int i = 0; i < 3000; ++i) ASSERT_TRUE(table.TryAdd(id_of(i), "new" + std::to_string(i))) << i;
  EXPECT_EQ(table.Count(), 3000);
  for (int i = 0; i < 3000; ++i) ASSERT_EQ(table.Find(id_of(i)), ("new" + std::to_string(i)).c_str()) << i;
  EXPECT_EQ(table.Find(id_of(3000)), std::nullopt);
  EXPECT_EQ(table.IndexOf(id_of(3000)), -1);
}

// Records of about, exactly and more than an arena chunk (4 MiB), among
// small ones: each is kept whole, and the index walks over all of them.
TEST(TranslationTable, RecordsLongerThanAChunk) {
  constexpr size_t kChunk = size_t{4} << 20;
  constexpr size_t kHeader = 12;  // the mark and the two sizes in front of a long record
  auto text_of = [](size_t size, char c) {
    std::string text(size, c);
    for (size_t i = 0; i < size; i += 4099) text[i] = static_cast<char>('0' + i % 10);
    return text;
  };
  const std::vector<std::pair<std::string, std::string>> entries = {
      {"A_small", "a"},
      {"B_nine_mib", text_of(9 * (size_t{1} << 20) + 5, 'b')},
      {"C_small", "c"},
      {"D", text_of(kChunk - kHeader - 1 - 1, 'd')},  // a record of exactly one chunk
      {"E_small", "e"},
      {"F", text_of(kChunk - kHeader - 1 - 1 + 4, 'f')},  // one unit of four bytes more
      {"G_small", "g"},
      {std::string(300000, 'H'), "long identifier"},
      {"I_small", "i"},
  };
  TTranslationTable table;
  for (const auto& [id, text] : entries) ASSERT_TRUE(table.TryAdd(id, text)) << id.substr(0, 20);
  ASSERT_EQ(table.Count(), static_cast<int>(entries.size()));
  for (int i = 0; i < table.Count(); ++i) {
    SCOPED_TRACE(entries[static_cast<size_t>(i)].first.substr(0, 20));
    // Listed in the order added: the identifiers are ascending already.
    EXPECT_TRUE(table.IdentifierAt(i) == entries[static_cast<size_t>(i)].first);
    EXPECT_TRUE(table.TextAt(i) == entries[static_cast<size_t>(i)].second);
    const std::optional<std::string_view> found = table.Find(entries[static_cast<size_t>(i)].first);
    ASSERT_NE(found, std::nullopt);
    EXPECT_TRUE(*found == entries[static_cast<size_t>(i)].second);
  }
  EXPECT_EQ(table.Find(std::string(300000, 'h')), "long identifier");
}

// Runs work on a thread of its own and returns its result. A run that has
// not ended after seconds ends the test program as failed: a lookup that
// loops for ever must fail the suite, not hang it.
template <class Work>
auto WithinSeconds(int seconds, const char* what, Work work) -> decltype(work()) {
  std::promise<decltype(work())> promise;
  auto result = promise.get_future();
  std::thread thread([&] {
    try {
      promise.set_value(work());
    } catch (...) {
      promise.set_exception(std::current_exception());
    }
  });
  if (result.wait_for(std::chrono::seconds(seconds)) != std::future_status::ready) {
    std::fprintf(stderr, "FAILED: %s did not end within %d s\n", what, seconds);
    std::fflush(stderr);
    std::_Exit(1);
  }
  thread.join();
  return result.get();
}

// The table at every fill level from empty to 20,000 entries, so at every
// point where it is just full enough to grow and just not: after each
// addition an absent identifier of the same length as the present ones is
// not found (the search must end without an empty place to end at), and
// around every power of two all entries are still found.
TEST(TranslationTable, AbsentIdentifierIsNotFoundAtEveryFillLevel) {
  auto numbered = [](const char* stem, int i) {
    char text[32];
    std::snprintf(text, sizeof text, "%s%05d_SCaption", stem, i);
    return std::string(text);
  };
  auto at = [](const char* what, int n) { return std::string(what) + ' ' + std::to_string(n); };
  const std::string failure = WithinSeconds(30, "the lookups", [&] {
    TTranslationTable table;
    for (int n = 1; n <= 20000; ++n) {
      if (!table.TryAdd(numbered("Unit", n), numbered("t", n))) return at("addition refused:", n);
      if (table.Find(numbered("Miss", n)).has_value()) return at("absent identifier found at", n);
      if (table.Find(numbered("UNIT", n + 1)).has_value()) return at("next identifier found at", n);
      if (table.TryAdd(numbered("unit", n), "again")) return at("duplicate accepted at", n);
      if ((n & (n - 1)) == 0 || ((n + 1) & n) == 0 || ((n - 1) & (n - 2)) == 0) {
        for (int i = 1; i <= n; ++i) {
          const std::optional<std::string_view> text = table.Find(numbered("unit", i));
          if (!text || *text != numbered("t", i)) return at("entry lost at", n);
        }
      }
    }
    return table.Count() == 20000 ? std::string() : at("count", table.Count());
  });
  EXPECT_EQ(failure, "");
}

// The longest identifier present is found, one a byte longer is not, at
// either side of that length.
TEST(TranslationTable, LookupAtTheLengthOfTheLongestIdentifier) {
  TTranslationTable table;
  table.Add("ab", "short");
  table.Add("abcdef", "longest");
  EXPECT_EQ(table.Find("ABCDEF"), "longest");
  EXPECT_EQ(table.Find("abcdefg"), std::nullopt);
  EXPECT_EQ(table.IndexOf("abcdefg"), -1);
  EXPECT_EQ(table.IndexOf("abcdef"), 1);
  EXPECT_EQ(table.Find("AB"), "short");
  EXPECT_EQ(table.Find("abcde"), std::nullopt);
}

// Entries placed by several threads at once (in blocks, as the CSV load
// does) and added in block order: the table holds them in the order of the
// additions, whatever order the placing took, beside entries of TryAdd;
// a placed duplicate is refused and left out.
TEST(TranslationTable, PlacedFromThreadsAddedInOrder) {
  constexpr int kBlocks = 64, kPerBlock = 300;
  TTranslationTable table;
  ASSERT_TRUE(table.TryAdd("first", "by TryAdd"));
  struct Placed {
    std::vector<uint32_t> refs;
    std::vector<uint64_t> hashes;
  };
  std::vector<Placed> blocks(kBlocks);
  auto identifier_of = [](int b, int i) {
    std::string id = "B";
    id += std::to_string(b);
    id += '_';
    id += std::to_string(i);
    return id;
  };
  auto text_of = [](int b, int i) { return std::string(static_cast<size_t>((b * 7 + i) % 1100), 't') + "!"; };
  {
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
      threads.emplace_back([&, t] {
        for (int b = t; b < kBlocks; b += 4) {
          size_t bytes = 0;
          for (int i = 0; i < kPerBlock; ++i)
            bytes += TTranslationTable::RecordBytes(identifier_of(b, i).size(), text_of(b, i).size());
          const TTranslationTable::Placement at = table.Place(bytes);
          size_t offset = 0;
          for (int i = 0; i < kPerBlock; ++i) {
            const std::string id = identifier_of(b, i);
            blocks[b].refs.push_back(at.first + static_cast<uint32_t>(offset));
            blocks[b].hashes.push_back(TTranslationTable::HashOf(id));
            offset += TTranslationTable::WriteRecord(at.bytes + offset, id, text_of(b, i));
          }
        }
      });
    }
    for (auto& thread : threads) thread.join();
  }
  std::vector<std::string> expected = {"first"};
  for (int b = 0; b < kBlocks; ++b) {
    for (int i = 0; i < kPerBlock; ++i) {
      ASSERT_TRUE(table.TryAddPlaced(blocks[b].refs[i], blocks[b].hashes[i], identifier_of(b, i)));
      expected.push_back(identifier_of(b, i));
    }
  }
  // A duplicate in another letter case, placed and refused.
  const TTranslationTable::Placement at = table.Place(TTranslationTable::RecordBytes(6, 1));
  TTranslationTable::WriteRecord(at.bytes, "b0_299", "x");
  EXPECT_FALSE(table.TryAddPlaced(at.first, TTranslationTable::HashOf("b0_299"), "b0_299"));
  ASSERT_TRUE(table.TryAdd("last", "by TryAdd"));
  expected.push_back("last");

  std::vector<std::string> seen;
  table.ForEachEntry([&](std::string_view identifier, std::string_view, bool) { seen.emplace_back(identifier); });
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(table.Count(), static_cast<int>(expected.size()));
  for (int b = 0; b < kBlocks; b += 9) {
    for (int i = 0; i < kPerBlock; i += 37) EXPECT_EQ(table.Find(identifier_of(b, i)), text_of(b, i)) << b << " " << i;
  }
  EXPECT_EQ(table.Find("B0_299"), text_of(0, 299).c_str());
}

TEST(ListTranslations, WritesHeadingAndEntriesUnescaped) {
  TTranslationTable table;
  table.Add("Unit1_SHello", "Sag \"Hallo\" \\n");
  table.Add("unit1_sBye", "Tschuess");
  rtl::StringLineWriter out;
  ListTranslations(table, out);
  EXPECT_EQ(out.Content(),
            "TRANSLATION LIST\n----------------\r\n"
            "unit1_sBye, \"Tschuess\"\r\n"
            "Unit1_SHello, \"Sag \"Hallo\" \\n\"\r\n");
}

TEST(ListTranslations, EmptyTableListsTheHeadingOnly) {
  TTranslationTable table;
  rtl::StringLineWriter out;
  ListTranslations(table, out);
  EXPECT_EQ(out.Content(), "TRANSLATION LIST\n----------------\r\n");
}

}  // namespace
