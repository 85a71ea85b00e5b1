#include "core/string_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "core/file_system.h"
#include "support/temp_dir.h"

namespace lyran {
namespace {

using Lines = std::vector<std::string>;

TEST(SplitTextLines, FollowsTheReadingRules) {
  struct Case {
    std::string text;
    Lines lines;
  } cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\rb\nc", {"a", "b", "c"}},
      {"a\r\n\r\n", {"a", ""}},
      {"a\n\nb", {"a", "", "b"}},
      {"a\r\nb\x1A" "c\r\nd", {"a", "b"}},
      {"\x1A" "a", {}},
      {std::string(300, 'x') + "\r\ny", {std::string(255, 'x'), "y"}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitTextLines(c.text), c.lines) << c.text;
}

TEST(StringList, SortedOrderFoldsOnlyAsciiLetters) {
  StringList list;
  for (const char* s : {"beta", "Alpha", "alpha2", "_under", "\x82\xa0", "ALPHA"}) list.Add(s);
  list.SetSorted(true);
  // '_' (0x5F) sorts after the folded capitals; double-byte text after ASCII.
  EXPECT_EQ(list.Lines(), (Lines{"Alpha", "ALPHA", "alpha2", "beta", "_under", "\x82\xa0"}));
  EXPECT_EQ(list.Add("BETA"), 4);  // after the equal line
  EXPECT_EQ(list[4], "BETA");
}

TEST(StringList, AddLinesPlacesThemAsAddOneByOneWould) {
  const Lines old = {"Alpha", "beta", "Gamma"};
  const Lines added = {"BETA", "alpha", "zeta", "Beta", std::string(300, 'q'), "ALPHA"};
  for (bool sorted : {true, false}) {
    for (bool outOfOrder : {false, true}) {
      StringList one, many;
      for (StringList* list : {&one, &many}) {
        list->Assign(old);
        list->SetSorted(sorted);
        if (outOfOrder) list->Put(0, "zzz");   // replaced in place: out of order now
      }
      for (const auto& line : added) one.Add(line);
      many.AddLines(added);
      if (outOfOrder && sorted) {   // a sorted list out of order is put in order again
        one.SetSorted(false);
        one.SetSorted(true);
      }
      EXPECT_EQ(many.Lines(), one.Lines()) << sorted << outOfOrder;
    }
  }
}

// A reader's copy of the list keeps the lines as they were, whatever the list does next;
// a copy of the list changes only itself.
TEST(StringList, SharedLinesStayAsTheyWereWhileTheListChanges) {
  StringList list;
  EXPECT_FALSE(list.SharesLinesWith(StringList(list)));   // no lines to share
  list.Assign(Lines{"b", "a"});
  const StringList shown = list;
  StringList copy;
  copy.Assign(list);
  EXPECT_TRUE(copy.SharesLinesWith(shown));   // one set of lines for both

  using Change = void (*)(StringList&);
  const Change changes[] = {
      [](StringList& l) { l.Add("c"); },          [](StringList& l) { l.Put(0, "x"); },
      [](StringList& l) { l.Delete(0); },         [](StringList& l) { l.Insert(0, "y"); },
      [](StringList& l) { l.SetSorted(true); },   [](StringList& l) { l.AddLines({"z"}); },
      [](StringList& l) { l.Clear(); },           [](StringList& l) { (void)l.TakeLines(); },
      [](StringList& l) { l.AddLines(l); },
  };
  for (Change change : changes) {
    StringList changed;
    changed.Assign(list);
    change(changed);
    EXPECT_FALSE(changed.SharesLinesWith(list));
    EXPECT_EQ(shown.Lines(), (Lines{"b", "a"}));
    EXPECT_EQ(list.Lines(), (Lines{"b", "a"}));
  }
  copy.Put(1, "q");
  EXPECT_EQ(copy.Lines(), (Lines{"b", "q"}));
  EXPECT_EQ(list.Lines(), (Lines{"b", "a"}));

  EXPECT_EQ(list.TakeLines(), (Lines{"b", "a"}));
  EXPECT_TRUE(list.Empty());
  EXPECT_EQ(shown.Lines(), (Lines{"b", "a"}));
}

// Lines replaced and deleted leave bytes behind, which the list drops once they are most
// of its buffer; the lines read the same all along.
TEST(StringList, ManyChangesKeepEveryLine) {
  StringList list;
  Lines want;
  for (int i = 0; i < 2000; ++i) {
    const std::string line = "line " + std::to_string(i) + std::string(static_cast<std::size_t>(i % 40), 'x');
    list.Add(line);
    want.push_back(line);
  }
  for (int round = 0; round < 3; ++round) {
    for (int i = 0; i < list.Count(); i += 2) {
      want[static_cast<std::size_t>(i)] += "!";
      list.Put(i, std::string(list[i]) + "!");
    }
    list.Put(1, list[3]);   // a line of the list itself
    want[1] = want[3];
    for (int i = list.Count() - 1; i >= 0; i -= 3) {
      want.erase(want.begin() + i);
      list.Delete(i);
    }
    ASSERT_EQ(list.Lines(), want) << round;
  }
  // A copy sorted on its own orders its own lines, laid out without the unused bytes.
  StringList sorted = list;
  sorted.SetSorted(true);
  Lines order = want;
  std::stable_sort(order.begin(), order.end(), [](const std::string& a, const std::string& b) {
    return CompareListText(a, b) < 0;
  });
  EXPECT_EQ(sorted.Lines(), order);
  EXPECT_EQ(list.Lines(), want);

  list.Add(list[0]);
  want.push_back(want[0]);
  EXPECT_EQ(list.Lines(), want);
  EXPECT_EQ(list.IndexOf(want[5]), 5);
  EXPECT_EQ(list.IndexOf("none"), -1);
  EXPECT_THROW((void)list[list.Count()], std::out_of_range);
}

// A list made of parts of its own lines reads them in the order given; a copy that
// shared the lines keeps them.
TEST(StringList, KeepsPartsOfItsOwnLines) {
  StringList list;
  list.Assign(Lines{"!1 one", "two", "three"});
  const StringList shown = list;
  list.KeepParts({list[2], list[0].substr(3), list[1].substr(1, 1), list[2]});
  EXPECT_EQ(list.Lines(), (Lines{"three", "one", "w", "three"}));
  EXPECT_EQ(shown.Lines(), (Lines{"!1 one", "two", "three"}));
  const std::string other = "elsewhere";
  EXPECT_THROW(list.KeepParts({other}), std::invalid_argument);
  EXPECT_EQ(list.Lines(), (Lines{"three", "one", "w", "three"}));
  list.KeepParts({});
  EXPECT_TRUE(list.Empty());
}

TEST(StringList, SavesCrLfLinesAndReadsThemBack) {
  test::TempDir dir;
  std::string path = dir.file("list.txt");
  StringList list;
  list.Add("one");
  list.Add("\x95\x5c");  // a double-byte character whose second byte is '\'
  list.SaveToFile(path);
  EXPECT_EQ(ReadWholeFile(path), "one\r\n\x95\x5c\r\n");
  StringList back;
  back.LoadFromFile(path);
  EXPECT_EQ(back.Lines(), list.Lines());
  EXPECT_THROW(back.LoadFromFile(dir.file("missing")), std::runtime_error);
}

}  // namespace
}  // namespace lyran
