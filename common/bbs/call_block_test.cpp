#include "bbs/call_block.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bbs_files.h"
#include "temp_dir.h"

namespace fm {
namespace {

using testing::kSeparator;
using testing::log_lines;

const std::string kHeader = "18:02 JOHN SMITH [Node 3] at 14400";
const std::string kSecond = "18:02 Connect 14400/ARQ MNP: Y";

std::string download(int n) {
  return "18:05:00 [DL] FILE" + std::to_string(n) + ".ZIP via Zmodem (CPS = 1650)";
}

CallBlock build(const std::vector<std::string>& newest_first) {
  CallBlockBuilder builder;
  for (const std::string& line : newest_first) {
    builder.add(line);
  }
  return std::move(builder).finish();
}

TEST(LineShapes, SeparatorAndDownloadLines) {
  EXPECT_TRUE(is_separator_line("-----"));
  EXPECT_TRUE(is_separator_line(kSeparator));
  EXPECT_FALSE(is_separator_line("----"));
  EXPECT_FALSE(is_separator_line(" -----"));
  EXPECT_TRUE(is_download_line(download(1)));
  EXPECT_TRUE(is_download_line("[(CPS "));
  EXPECT_FALSE(is_download_line("18:05 FILE.ZIP (CPS = 1650) via Zmodem"));
  EXPECT_FALSE(is_download_line("18:05 [DL] FILE.ZIP (cps = 1650)"));
}

TEST(CallBlockBuilder, DropsTheLastLineGivenAndKeepsHeaderAndSecondLine) {
  const CallBlock block =
      build({"18:20 Logoff", download(2), download(1), kSecond, kHeader, kSeparator});
  EXPECT_EQ(block.line_count, 5u);
  EXPECT_EQ(block.header_line, kHeader);
  EXPECT_EQ(block.second_line, kSecond);
  EXPECT_EQ(block.downloads, (std::vector<std::string>{download(2), download(1)}));
}

// Lines given in place are read from the caller's storage until they are kept.
TEST(CallBlockBuilder, LinesGivenInPlaceSurviveTheirStorageOnceKept) {
  const std::vector<std::string> lines = {download(2), download(1), kSecond, kHeader, kSeparator};
  for (std::size_t keep_after = 0; keep_after < lines.size(); ++keep_after) {
    std::vector<std::string> storage = lines;
    CallBlockBuilder builder;
    for (std::size_t i = 0; i < storage.size(); ++i) {
      builder.add_in_place(storage[i]);
      if (i == keep_after) {
        builder.keep_lines_given();
        for (std::size_t j = 0; j <= i; ++j) {
          storage[j].assign(storage[j].size(), '?');
        }
      }
    }
    const CallBlock block = std::move(builder).finish();
    EXPECT_EQ(block.header_line, kHeader) << keep_after;
    EXPECT_EQ(block.second_line, kSecond) << keep_after;
    EXPECT_EQ(block.downloads, (std::vector<std::string>{download(2), download(1)})) << keep_after;
  }
}

TEST(CallBlockBuilder, ShortBlocksReadEmptySlots) {
  const CallBlock separator_only = build({kSeparator});
  EXPECT_EQ(separator_only.line_count, 0u);
  EXPECT_EQ(separator_only.header_line, "");
  EXPECT_EQ(separator_only.second_line, "");

  // A one-line block is its own header line, scanned for a download like any other.
  const std::string header_download = "18:00 A B [1] at 2400 (CPS = 200)";
  const CallBlock one_line = build({header_download, kSeparator});
  EXPECT_EQ(one_line.line_count, 1u);
  EXPECT_EQ(one_line.header_line, header_download);
  EXPECT_EQ(one_line.second_line, "");
  EXPECT_EQ(one_line.downloads, std::vector<std::string>{header_download});
}

TEST(CallBlockBuilder, DroppedLineIsNeverTakenForADownload) {
  const CallBlock block = build({kHeader, download(9)});
  EXPECT_EQ(block.line_count, 1u);
  EXPECT_TRUE(block.downloads.empty());
}

TEST(CallBlockBuilder, KeepsTheNewestDownloadsOfAnOversizedBlock) {
  std::vector<std::string> lines;
  for (int n = 250; n >= 1; --n) {
    lines.push_back(download(n));
    lines.push_back("18:05 Entered Files area " + std::to_string(n));
  }
  lines.push_back(kSecond);
  lines.push_back(kHeader);
  lines.push_back(kSeparator);
  const CallBlock block = build(lines);
  EXPECT_EQ(block.line_count, 502u);
  EXPECT_EQ(block.header_line, kHeader);
  EXPECT_EQ(block.second_line, kSecond);
  ASSERT_EQ(block.downloads.size(), kMaxDownloads);
  EXPECT_EQ(block.downloads.front(), download(250));
  EXPECT_EQ(block.downloads.back(), download(51));
}

// A builder used again gives each block exactly as a new builder would: nothing of
// a longer block before it stays behind.
TEST(CallBlockBuilder, ReusedForTheNextBlockKeepsNothingOfTheLast) {
  const std::vector<std::vector<std::string>> blocks = {
      {download(3), download(2), kSecond, download(1), kSeparator},
      {kHeader, kSeparator},
      {kSeparator},
      {download(5), kSecond, kHeader, kSeparator},
  };
  CallBlockBuilder reused;
  for (const std::vector<std::string>& lines : blocks) {
    reused.start_block();
    for (const std::string& line : lines) {
      reused.add(line);
    }
    const CallBlock& block = reused.finish_block();
    const CallBlock fresh = build(lines);
    EXPECT_EQ(block.line_count, fresh.line_count);
    EXPECT_EQ(block.header_line, fresh.header_line);
    EXPECT_EQ(block.second_line, fresh.second_line);
    EXPECT_EQ(block.downloads, fresh.downloads);
  }
}

std::vector<CallBlock> read_all_blocks(const std::string& bytes) {
  testing::TempDir home;
  home.write("Activity.003", bytes);
  Result<ReverseLineReader> log = ReverseLineReader::open(home.file("Activity.003"));
  EXPECT_TRUE(log.ok());
  std::vector<CallBlock> blocks;
  while (log.ok() && log->read_position() > 0) {
    Result<CallBlock> block = read_call_block(*log);
    EXPECT_TRUE(block.ok());
    blocks.push_back(block.ok() ? std::move(block).value() : CallBlock{});
  }
  return blocks;
}

TEST(ReadCallBlock, WalksTheLogBlockByBlockNewestFirst) {
  const std::vector<CallBlock> blocks = read_all_blocks(log_lines({
      kSeparator, "17:00 OLDEST CALLER [3] at 2400", "17:00 MNP: N",  //
      kSeparator, kHeader, kSecond, download(1),                      //
  }));
  ASSERT_EQ(blocks.size(), 2u);
  // The final CR LF leaves an empty newest line, which counts as a line.
  EXPECT_EQ(blocks[0].line_count, 4u);
  EXPECT_EQ(blocks[0].header_line, kHeader);
  EXPECT_EQ(blocks[0].downloads, std::vector<std::string>{download(1)});
  EXPECT_EQ(blocks[1].line_count, 2u);
  EXPECT_EQ(blocks[1].header_line, "17:00 OLDEST CALLER [3] at 2400");
}

TEST(ReadCallBlock, StartOfTheLogEndsABlockAndItsFirstLineIsDropped) {
  const std::vector<CallBlock> blocks =
      read_all_blocks("17:00 FIRST LINE [3] at 2400\r\n17:00 MNP: Y\r\n17:01 Logoff");
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_EQ(blocks[0].line_count, 2u);
  EXPECT_EQ(blocks[0].header_line, "17:00 MNP: Y");
  EXPECT_EQ(blocks[0].second_line, "17:01 Logoff");
}

TEST(ReadCallBlock, OversizedBlockStaysAlignedOnItsSeparator) {
  std::vector<std::string> lines = {kSeparator, "17:00 OLDER CALLER [3] at 9600", kSeparator,
                                    kHeader, kSecond};
  for (int n = 1; n <= 700; ++n) {
    lines.push_back(download(n));
  }
  const std::vector<CallBlock> blocks = read_all_blocks(log_lines(lines));
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_EQ(blocks[0].header_line, kHeader);
  EXPECT_EQ(blocks[0].second_line, kSecond);
  ASSERT_EQ(blocks[0].downloads.size(), kMaxDownloads);
  EXPECT_EQ(blocks[0].downloads.front(), download(700));
  EXPECT_EQ(blocks[1].header_line, "17:00 OLDER CALLER [3] at 9600");
}

}  // namespace
}  // namespace fm
