#include "bbs/speed_class.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bbs/conversions.h"

namespace fm {
namespace {

// The speed text a call at this speed has: its number without the sign position.
std::string speed_text_of(float speed) {
  return number_text(speed).substr(1);
}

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

TEST(SpeedClasses, TheOwnClassesAreNamedByTheirNumbersExactly) {
  const std::pair<double, std::optional<int>> cases[] = {
      {16800, 1}, {14400, 2}, {9600, 3},  {2400, 4},         {1200, 5},
      {300, 6},   {0, {}},    {4800, {}}, {9600.000001, {}}, {-9600, {}},
  };
  for (const auto& [speed, number] : cases) {
    std::optional<SpeedClass> named = SpeedClasses().named_by(speed);
    ASSERT_EQ(named.has_value(), number.has_value()) << speed;
    if (named) {
      EXPECT_EQ(named->number(), *number);
    }
  }
}

TEST(SpeedClasses, ListOfOneToFiveDistinctPositiveWholeSpeeds) {
  const struct {
    const char* list;
    std::vector<float> speeds;  // empty: the list is refused
  } cases[] = {
      {"115200,57600,38400,19200,9600", {115200, 57600, 38400, 19200, 9600}},
      {"38400", {38400}},
      {" 57600 , 115200 ", {57600, 115200}},
      {"0115200", {115200}},
      {"", {}},
      {"115200,", {}},
      {",115200", {}},
      {"115200,,57600", {}},
      {"115200,115200", {}},
      {"0,2400", {}},
      {"-2400", {}},
      {"2400.5", {}},
      {"2400 4800", {}},
      {"2400,4800,9600,14400,16800,19200", {}},  // six speeds
      {"1234567890", {}},                        // more digits than a speed has
      {"&H9600", {}},
  };
  for (const auto& c : cases) {
    const std::optional<SpeedClasses> classes = SpeedClasses::from_list(c.list);
    ASSERT_EQ(classes.has_value(), !c.speeds.empty()) << "'" << c.list << "'";
    if (classes) {
      EXPECT_EQ(std::vector<float>(classes->speeds().begin(), classes->speeds().end()), c.speeds)
          << c.list;
      EXPECT_TRUE(classes->configured());
    }
  }
  EXPECT_FALSE(SpeedClasses().configured());
}

TEST(SpeedClasses, ConfiguredSpeedsFileByTheLoggedSpeedAndNameTheirClasses) {
  const SpeedClasses own;
  const SpeedClasses today = *SpeedClasses::from_list("115200,57600,38400");
  const struct {
    float logged;
    int own_class;
    int today_class;
  } calls[] = {
      {115200, 6, 1}, {57600, 6, 2}, {38400, 6, 3}, {19200, 1, 6}, {16800, 1, 6},
      {14400, 2, 6},  {2400, 4, 6},  {0, 6, 6},     {300, 6, 6},
  };
  for (const auto& c : calls) {
    const float own_speed = own.filed_speed(c.logged);
    EXPECT_EQ(own.class_of(own_speed, speed_text_of(own_speed)).number(), c.own_class) << c.logged;
    EXPECT_EQ(today.filed_speed(c.logged), c.logged);
    EXPECT_EQ(today.class_of(c.logged, speed_text_of(c.logged)).number(), c.today_class)
        << c.logged;
  }
  const std::pair<int, std::optional<double>> names[] = {
      {1, 115200}, {2, 57600}, {3, 38400}, {4, std::nullopt}, {5, std::nullopt}, {6, 300}};
  for (const auto& [number, speed] : names) {
    EXPECT_EQ(today.speed_number(SpeedClass(number)), speed) << number;
    EXPECT_EQ(today.configured_speed(SpeedClass(number)).has_value(), number <= 3) << number;
    EXPECT_EQ(own.speed_number(SpeedClass(number)), SpeedClass(number).speed_number());
    EXPECT_FALSE(own.configured_speed(SpeedClass(number)).has_value());
  }
  EXPECT_EQ(today.named_by(57600), SpeedClass(2));
  EXPECT_EQ(today.named_by(300), SpeedClass(6));
  EXPECT_EQ(today.named_by(16800), std::nullopt);
  EXPECT_EQ(own.named_by(16800), SpeedClass(1));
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
