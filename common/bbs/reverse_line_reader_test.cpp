#include "bbs/reverse_line_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "temp_dir.h"
#include "text/text_ops.h"

namespace fm {
namespace {

struct LineRead {
  std::string text;
  std::uint64_t position_after;
  friend bool operator==(const LineRead&, const LineRead&) = default;
};

void PrintTo(const LineRead& read, std::ostream* out) {
  *out << "'" << read.text << "' @" << read.position_after;
}

// Every line of a log, newest first, with the read position after each.
std::vector<LineRead> read_all_lines(const std::string& bytes) {
  testing::TempDir home;
  home.write("Activity.001", bytes);
  Result<ReverseLineReader> reader = ReverseLineReader::open(home.file("Activity.001"));
  EXPECT_TRUE(reader.ok());
  std::vector<LineRead> lines;
  while (reader.ok() && reader->read_position() > 0) {
    Result<std::string_view> line = reader->read_previous_line();
    EXPECT_TRUE(line.ok());
    lines.push_back({line.ok() ? std::string(*line) : "<error>", reader->read_position()});
  }
  EXPECT_TRUE(reader.ok() && reader->close().ok());
  return lines;
}

struct ReaderCase {
  const char* name;
  std::string bytes;
  std::vector<LineRead> expected;
  friend void PrintTo(const ReaderCase& c, std::ostream* out) { *out << c.name; }
};

class ReverseLineReaderCases : public ::testing::TestWithParam<ReaderCase> {};

TEST_P(ReverseLineReaderCases, ReturnsTheLinesNewestFirst) {
  EXPECT_EQ(read_all_lines(GetParam().bytes), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    EdgeCases, ReverseLineReaderCases,
    ::testing::Values(
        ReaderCase{"FinalLineEnd", "A\r\nB\r\n", {{"", 4}, {"B", 1}, {"A", 0}}},
        ReaderCase{"NoFinalLineEnd", "A\r\nB", {{"B", 1}, {"A", 0}}},
        ReaderCase{"EndOfFileByteAfterLastLine", "A\r\n\x1a", {{"\x1a", 1}, {"A", 0}}},
        ReaderCase{"EmptyLineInTheMiddle", "A\r\n\r\nB", {{"B", 3}, {"", 1}, {"A", 0}}},
        ReaderCase{"CrWithoutLfCostsTheNextLineItsFirstCharacter",
                   "ONE\rTWO\r\n",
                   {{"", 7}, {"WO", 3}, {"ONE", 0}}},
        ReaderCase{"BareLfStaysInTheLine", "A\nB\r\nC", {{"C", 3}, {"A\nB", 0}}},
        ReaderCase{"LfOnlyFileIsOneLine", "A\nB\nC\n", {{"A\nB\nC\n", 0}}},
        ReaderCase{"SingleLineWithoutLineEnd", "HELLO", {{"HELLO", 0}}},
        ReaderCase{"OneByteCr", "\r", {{"", 0}}},
        ReaderCase{"LogStartingWithCrLf", "\r\nA", {{"A", 0}}}),
    [](const ::testing::TestParamInfo<ReaderCase>& info) { return info.param.name; });

TEST(ReverseLineReader, LineAcrossTheBlockBoundaryComesBackWhole) {
  // 655 newer lines of 100 bytes put the boundary of the last block inside the
  // straddling line.
  const std::string straddling = "START" + std::string(190, 'b') + "END";
  std::string log = "OLDER\r\n" + straddling + "\r\n";
  std::vector<LineRead> expected;
  for (int n = 0; n < 655; ++n) {
    std::string line = std::to_string(n);
    line.resize(98, '.');
    log += line + "\r\n";
    expected.insert(expected.begin(), LineRead{line, log.size() - 102});
  }
  expected.insert(expected.begin(), LineRead{"", log.size() - 2});
  expected.push_back({straddling, 5});
  expected.push_back({"OLDER", 0});
  const std::uint64_t boundary = log.size() - kLogBlockSize;
  ASSERT_GT(boundary, 7u);
  ASSERT_LT(boundary, 7 + straddling.size());
  EXPECT_EQ(read_all_lines(log), expected);
}

TEST(ReverseLineReader, CrLfSplitByTheBlockBoundaryStillDropsTheLf) {
  // The LF is the first byte of the last block, its CR the last byte of the block before.
  const std::string newer(kLogBlockSize - 1, 'n');
  const std::string log = "OLDER\r\n" + newer;
  ASSERT_EQ(log.size() - kLogBlockSize, 6u);
  const std::vector<LineRead> lines = read_all_lines(log);
  const std::vector<LineRead> expected = {{newer.substr(0, kMaxTextLength), 5}, {"OLDER", 0}};
  EXPECT_EQ(lines, expected);
}

TEST(ReverseLineReader, OverLongLinesKeepTheirFirstCharacters) {
  std::string huge;
  for (std::size_t i = 0; huge.size() < 3 * kLogBlockSize; ++i) {
    huge += std::to_string(i) + ' ';
  }
  const std::string log = "FIRST\r\n" + huge + "\r\nLAST";
  const std::vector<LineRead> lines = read_all_lines(log);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].text, "LAST");
  EXPECT_EQ(lines[1].text, huge.substr(0, kMaxTextLength));
  EXPECT_EQ(lines[1].position_after, 5u);
  EXPECT_EQ(lines[2].text, "FIRST");
}

// The lines as a plain model of the reader gives them: a CR ends a line and belongs
// to none, the byte after it is dropped, the first line of the log is taken whole.
std::vector<LineRead> model_lines(const std::string& log) {
  std::vector<LineRead> lines;
  std::size_t end = log.size();
  while (end > 0) {
    const std::size_t cr = log.rfind('\r', end - 1);
    std::size_t begin = 0;
    std::size_t after = 0;
    if (cr != std::string::npos) {
      begin = std::min(cr + 2, end);
      after = cr;
    }
    lines.push_back({log.substr(begin, std::min(end - begin, kMaxTextLength)), after});
    end = after;
  }
  return lines;
}

// A log of several megabytes: lines of every length, over-long ones among them,
// lines and CR LFs across block boundaries, and bare CRs.
TEST(ReverseLineReader, LongLogComesBackAsTheModelReadsIt) {
  std::string log;
  for (std::size_t n = 0; log.size() < 3 * (std::size_t{1} << 20) + 123; ++n) {
    const std::size_t length = n % 97 == 0 ? kMaxTextLength + n % 1000 : n * 7919 % 300;
    log += std::string(length, static_cast<char>('a' + n % 26));
    log += n % 11 == 0 ? "\r" : "\r\n";
  }
  EXPECT_EQ(read_all_lines(log), model_lines(log));
}

// A walk past the first block fetches twice as much each time, up to the largest
// block: a whole log costs few reads, and the leaderboard's hold, which ends before
// each read, few ends.
TEST(ReverseLineReader, AWalkThroughALongLogTakesGrowingBlocks) {
  std::string log;
  for (int n = 0; log.size() < 4 * kLargestLogBlockSize; ++n) {
    log += std::to_string(n) + " line\r\n";
  }
  testing::TempDir home;
  home.write("Activity.001", log);
  Result<ReverseLineReader> reader = ReverseLineReader::open(home.file("Activity.001"));
  ASSERT_TRUE(reader.ok());
  std::vector<std::uint64_t> fetched_at;
  reader->before_each_fetch([&]() -> Status {
    fetched_at.push_back(reader->read_position());
    return ok_status();
  });
  std::size_t lines = 0;
  while (reader->read_position() > 0) {
    ASSERT_TRUE(reader->read_previous_line().ok());
    ++lines;
  }
  EXPECT_EQ(lines, static_cast<std::size_t>(std::count(log.begin(), log.end(), '\r')) + 1);
  // 64 KiB, 128, 256, 512, then 1 MiB at a time: 960 KiB in four fetches, then four more.
  // 64 KiB, 128, 256, 512, then 1 MiB at a time, each block ending where the line
  // in hand ends: 960 KiB in four fetches, then four more and the few bytes the
  // overlaps leave.
  ASSERT_EQ(fetched_at.size(), 9u);
  for (std::size_t i = 0; i + 2 < fetched_at.size(); ++i) {
    const std::size_t block = std::min(kLogBlockSize << i, kLargestLogBlockSize);
    EXPECT_GT(fetched_at[i] - fetched_at[i + 1], block - 16) << "fetch " << i;
    EXPECT_LE(fetched_at[i] - fetched_at[i + 1], block) << "fetch " << i;
  }
}

TEST(ReverseLineReader, OverLongFirstLineOfTheLogIsCutToo) {
  const std::string huge(kMaxTextLength + 5, 'z');
  const std::vector<LineRead> lines = read_all_lines(huge + "\r\nX");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1].text, std::string(kMaxTextLength, 'z'));
}

// Lines taken in hand leave every earlier view of the block valid, and come out as the
// reads give them; across block boundaries, a long line and the start of the log.
TEST(ReverseLineReader, LinesTakenInHandKeepEarlierViewsValid) {
  std::string log = "FIRST\r\n" + std::string(kLogBlockSize + 9, 'w') + "\r\n";
  for (int n = 0; log.size() < 3 * kLogBlockSize; ++n) {
    log += std::to_string(n) + " line\r\n";
  }
  std::vector<LineRead> expected = read_all_lines(log);
  testing::TempDir home;
  home.write("Activity.001", log);
  Result<ReverseLineReader> reader = ReverseLineReader::open(home.file("Activity.001"));
  ASSERT_TRUE(reader.ok());
  std::vector<LineRead> lines;
  std::string_view previous;
  std::string previous_copy;
  int fetched = 0;
  while (reader->read_position() > 0) {
    std::optional<std::string_view> line = reader->take_line_in_hand();
    if (line) {
      ASSERT_EQ(previous, previous_copy) << reader->read_position();
    } else {
      const std::uint64_t before = reader->read_position();
      ASSERT_TRUE(reader->take_line_in_hand() == std::nullopt);
      ASSERT_EQ(reader->read_position(), before);
      Result<std::string_view> read = reader->read_previous_line();
      ASSERT_TRUE(read.ok());
      line = *read;
      ++fetched;
    }
    previous = *line;
    previous_copy = std::string(*line);
    lines.push_back({previous_copy, reader->read_position()});
  }
  EXPECT_EQ(lines, expected);
  EXPECT_GE(fetched, 3);
  EXPECT_EQ(reader->take_line_in_hand(), std::nullopt);
}

// The hook runs before every fetch from the file, so a caller can act during a long
// line; its failure ends the read.
TEST(ReverseLineReader, HookRunsBeforeEachFetchAndItsFailureEndsTheRead) {
  testing::TempDir home;
  home.write("Activity.001", std::string(3 * kLogBlockSize, 'x') + "\r\nLAST");
  Result<ReverseLineReader> reader = ReverseLineReader::open(home.file("Activity.001"));
  ASSERT_TRUE(reader.ok());
  int fetches = 0;
  reader->before_each_fetch([&fetches]() -> Status {
    ++fetches;
    if (fetches > 2) {
      return SysError{"hook", "stopped"};
    }
    return ok_status();
  });
  ASSERT_TRUE(reader->read_previous_line().ok());
  EXPECT_EQ(fetches, 1);
  Result<std::string_view> long_line = reader->read_previous_line();
  ASSERT_FALSE(long_line.ok());
  EXPECT_EQ(long_line.error().reason, "stopped");
  EXPECT_EQ(fetches, 3);
}

TEST(ReverseLineReader, MissingLogIsAnErrorNamingTheFile) {
  testing::TempDir home;
  Result<ReverseLineReader> reader = ReverseLineReader::open(home.file("Activity.009"));
  ASSERT_FALSE(reader.ok());
  EXPECT_EQ(reader.error().file, home.file("Activity.009"));
}

}  // namespace
}  // namespace fm
