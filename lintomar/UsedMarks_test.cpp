#include "lintomar/UsedMarks.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

// Lists added from several threads, as a merge's finishes add them, with an
// entry in more than one list: each entry of some list is marked once, and
// no other, whether the marks are set on a thread of their own or as the
// lists come; also when the marks are left to the destructor.
TEST(UsedMarks, MarksEveryListedEntryOnce) {
  for (const bool own_thread : {false, true}) {
    for (const bool finish : {false, true}) {
      SCOPED_TRACE(std::string(own_thread ? "own thread" : "as they come") + (finish ? ", Finish" : ", destructor"));
      TTranslationTable table;
      std::vector<std::string> ids;
      for (int i = 0; i < 300; ++i) {
        ids.push_back("Unit_S" + std::to_string(i));
        table.Add(ids.back(), "text " + std::to_string(i));
      }
      // Entries 0, 3, 6, ... in lists of 10, each list given twice.
      std::vector<TUsedMarks::List> lists(1);
      for (size_t i = 0; i < ids.size(); i += 3) {
        TTranslationTable::Lookup lookup{ids[i], nullptr, 0, 0, 0, 0};
        table.FindBatch(&lookup, 1);
        ASSERT_NE(lookup.text, nullptr);
        if (lists.back().size() == 10) lists.emplace_back();
        lists.back().push_back(lookup.entry);
      }
      {
        TUsedMarks marks(table, own_thread);
        std::vector<std::thread> adders;
        for (int t = 0; t < 2; ++t)
          adders.emplace_back([&] {
            for (const auto& list : lists) marks.Add(list);
          });
        for (auto& a : adders) a.join();
        marks.Add({});
        if (finish) {
          marks.Finish();
          EXPECT_EQ(table.UsedCount(), 100u);
        }
      }
      EXPECT_EQ(table.UsedCount(), 100u);
      size_t index = 0;
      table.ForEachEntry([&](std::string_view id, std::string_view, bool used) {
        EXPECT_EQ(used, index % 3 == 0) << id;
        ++index;
      });
      EXPECT_EQ(index, ids.size());
    }
  }
}

}  // namespace
