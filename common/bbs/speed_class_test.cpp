#include "bbs/speed_class.h"

#include <gtest/gtest.h>

#include <string>

namespace fm {
namespace {

TEST(SpeedClass, ForSpeedTextMatchesTheExactText) {
  const std::pair<std::string, int> cases[] = {
      {"16800", 1}, {"14400", 2}, {"9600", 3},   {"2400", 4},  {"1200", 5},
      {"0", 6},     {"300", 6},   {"4800", 6},   {"19200", 6}, {"", 6},
      {"09600", 6}, {"9600 ", 6}, {"2400.0", 6},
  };
  for (const auto& [text, number] : cases) {
    EXPECT_EQ(SpeedClass::for_speed_text(text).number(), number) << "'" << text << "'";
  }
}

TEST(SpeedClass, NamedByComparesTheNumberExactly) {
  const std::pair<double, std::optional<int>> cases[] = {
      {16800, 1}, {14400, 2}, {9600, 3},  {2400, 4},         {1200, 5},
      {300, 6},   {0, {}},    {4800, {}}, {9600.000001, {}}, {-9600, {}},
  };
  for (const auto& [speed, number] : cases) {
    std::optional<SpeedClass> named = SpeedClass::named_by(speed);
    ASSERT_EQ(named.has_value(), number.has_value()) << speed;
    if (named) {
      EXPECT_EQ(named->number(), *number);
    }
  }
}

TEST(ClassSelection, HoldsOneFlagPerClass) {
  ClassSelection selection = ClassSelection::none();
  selection.select(SpeedClass(1));
  selection.select(SpeedClass(6));
  for (int number = 1; number <= kSpeedClassCount; ++number) {
    EXPECT_EQ(selection.contains(SpeedClass(number)), number == 1 || number == 6) << number;
    EXPECT_TRUE(ClassSelection::all().contains(SpeedClass(number)));
    EXPECT_FALSE(ClassSelection::none().contains(SpeedClass(number)));
  }
  EXPECT_FALSE(selection == ClassSelection::all());
}

}  // namespace
}  // namespace fm
