#include "run/environment_variable.h"

#include <gtest/gtest.h>

#include "environment.h"

namespace fm {
namespace {

TEST(EnvironmentVariable, IsTheValueAsItStandsOrNothingWhenUnset) {
  // Put back afterwards, so that the test's own environment stays as it was.
  const testing::EnvironmentVariable value("FASTMOVE_TEST_VALUE");
  const testing::EnvironmentVariable unset("FASTMOVE_TEST_UNSET");
  value.set(" 3 ");
  unset.unset();
  EXPECT_EQ(environment_variable("FASTMOVE_TEST_VALUE"), " 3 ");
  EXPECT_EQ(environment_variable("FASTMOVE_TEST_UNSET"), std::nullopt);
}

}  // namespace
}  // namespace fm
