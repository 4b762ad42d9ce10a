#include "log_positions.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

namespace fm {
namespace {

TEST(LogPositions, TheFileReadsBackAsWrittenAndAForeignTextIsNone) {
  // An offset beyond 32 bits, an offset of zero, and a name with spaces inside and at its end.
  const LogPositions positions = {{"ACTIVITY.003", {123456789012, 0x0123456789abcdefULL}},
                                  {"Activity.001", {0, 0xcbf29ce484222325ULL}},
                                  {"Activity. 2 ", {7, 1}}};
  const std::string text = positions_text(positions);
  EXPECT_EQ(text.substr(0, 14), "FMWATCH.POS 1\n");
  EXPECT_EQ(parse_positions(text), positions);
  EXPECT_EQ(parse_positions("FMWATCH.POS 1\n"), LogPositions());

  // Each text breaks one rule: the first line missing or of another number, no digest, no final
  // line end, a letter in the offset, a digit that is not hex, an empty name.
  for (const char* foreign : {"", "FMWATCH.POS 2\n", "FMWATCH.POS 1\n12 Activity.001\n",
                              "FMWATCH.POS 1\n12 0123456789abcdef Activity.001",
                              "FMWATCH.POS 1\nx 0123456789abcdef Activity.001\n",
                              "FMWATCH.POS 1\n12 0123456789abcdeg Activity.001\n",
                              "FMWATCH.POS 1\n12 0123456789abcdef \n"}) {
    EXPECT_EQ(parse_positions(foreign), std::nullopt) << foreign;
  }
  // A name a line cannot hold is left out rather than breaking the file.
  EXPECT_EQ(parse_positions(positions_text({{"Activity.\n01", {1, 2}}})), LogPositions());
}

// The bytes just before a position tell whether the log is still the one taken.
TEST(LogPositions, ALogIsStillTheOneTakenWhileTheBytesBeforeThePositionStand) {
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() /
      ("log_positions_test_" + std::to_string(std::random_device()()));
  const auto write = [&](const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  };
  const std::string log(10000, 'a');
  write(log);
  const Result<LogPosition> taken = position_in(path.string(), 6000);
  ASSERT_TRUE(taken);
  // The size is passed apart from the file, so 5999 fails by the size alone while the file still
  // has its 10000 bytes.
  const auto holds = [&](std::uint64_t size) {
    return still_holds(path.string(), size, taken.value()).value();
  };
  EXPECT_TRUE(holds(10000));
  EXPECT_FALSE(holds(5999)) << "shorter than the position";

  std::string changed = log;
  // Byte 5999 is the last the digest covers; 6000 below is the first it does not.
  changed[5999] = 'b';
  write(changed);
  EXPECT_FALSE(holds(10000)) << "the byte before it changed";
  changed = log;
  changed[6000] = 'b';
  changed[1000] = 'b';  // beyond the digest's reach, a change a rotation never makes alone
  write(changed);
  EXPECT_TRUE(holds(10000));
  std::filesystem::remove(path);
}

// A size that the reads do not reach (a network client's stamp ahead of its
// reads) is not taken as read.
TEST(LogPositions, ALogIsReadableOnlyUpToItsBytes) {
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() /
      ("log_positions_readable_" + std::to_string(std::random_device()()));
  std::ofstream(path, std::ios::binary) << std::string(100, 'a');
  for (const auto& [size, readable] :
       {std::pair<std::uint64_t, bool>{0, true}, {100, true}, {50, true}, {101, false}}) {
    EXPECT_EQ(readable_to(path.string(), size).value(), readable) << size;
  }
  std::filesystem::remove(path);
}

}  // namespace
}  // namespace fm
