// log_generator: writes a made-up activity log in the line shapes the recorder
// reads, for benchmarks and stress runs. The same options give the same bytes on
// every machine: the random numbers come from a fixed generator, not from the
// standard library's distributions.

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::string_view kUsage =
    "usage: log_generator [--calls N | --size BYTES] [--seed S] [--out PATH]\n"
    "                     [--last-call-downloads K]\n"
    "  --calls N    write N call blocks (default 100)\n"
    "  --size BYTES stop after the first call block that reaches BYTES\n"
    "               (suffix K, M or G for KiB, MiB, GiB)\n"
    "  --seed S     seed of the random choices (default 1)\n"
    "  --out PATH   the log to write (default standard output)\n"
    "  --last-call-downloads K\n"
    "               make the newest call block a known one: LAST CALLER at 14400\n"
    "               with MNP and exactly K downloads; download i (1 = oldest) uses\n"
    "               the protocol Zmodem, Ymodem-G, Xmodem-1K, Kermit, Ymodem,\n"
    "               SEAlink, Xmodem in turn and the rate 1000 + (37 * i) % 800 cps\n";

// The defaults of a run without arguments. A size, once set, replaces calls as the stopping rule,
// and "-" as out stands for standard output.
struct Options {
  std::uint64_t calls = 100;
  std::optional<std::uint64_t> size;
  std::uint64_t seed = 1;
  std::string out = "-";
  std::optional<std::uint64_t> last_call_downloads;
};

// SplitMix64: small, fast and the same everywhere.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  // The state moves on by a fixed odd step and wraps at 64 bits by intent; the mixing works on a
  // copy, so the sequence depends on the seed alone.
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  // A whole number from lo to hi, both included.
  std::uint32_t between(std::uint32_t lo, std::uint32_t hi) {
    // Needs lo <= hi. Each call takes exactly one value from next(), so an added or removed draw
    // anywhere shifts all later choices of the same seed.
    return lo + static_cast<std::uint32_t>(next() % (hi - lo + 1));
  }
  bool percent(std::uint32_t chance) { return between(1, 100) <= chance; }
  template <typename T, std::size_t N>
  const T& pick(const std::array<T, N>& items) {
    // Returns a reference into the table, not a copy, so callers may keep its address as long as
    // the table lives. The table must not be empty.
    return items[between(0, N - 1)];
  }

 private:
  std::uint64_t state_;
};

// --- the text pieces of a log ---------------------------------------------

constexpr std::array<std::string_view, 24> kFirstNames = {
    "JOHN", "MARY",  "PETER", "SUSAN", "DAVE", "KAREN", "BOB",   "LINDA",
    "MIKE", "PAUL",  "ANNA",  "RICK",  "TOM",  "GREG",  "JUDY",  "STEVE",
    "ERIC", "NANCY", "HANK",  "CHRIS", "OLGA", "IAN",   "DONNA", "KEVIN"};
constexpr std::array<std::string_view, 24> kLastNames = {
    "SMITH",    "JONES",    "VAN DER BERG", "O'NEILL",  "HARRIS",    "WHITE",
    "MARTINEZ", "CHEN",     "THOMPSON",     "NOWAK",    "LINDQVIST", "DE VRIES",
    "BAKER",    "WILLIAMS", "GARCIA",       "KOWALSKI", "LARSEN",    "DUBOIS",
    "MILLER",   "EVANS",    "PETROVA",      "MACLEOD",  "REED",      "FITZGERALD"};
constexpr std::array<std::string_view, 16> kFiles = {
    "PKZ204G.EXE",  "ARJ241A.EXE",  "LHA213.EXE",   "QEDIT30.ZIP",  "TELIX322.ZIP", "4DOS50.ZIP",
    "SCAN106.ZIP",  "TDRAW463.ZIP", "GIFLITE2.ZIP", "WOLFDEMO.ZIP", "COMMO65.ZIP",  "NODELIST.ZIP",
    "BLUEWAVE.ZIP", "VPIC60.ZIP",   "ALLFILES.ZIP", "DSZ0512.ZIP"};
constexpr std::array<std::string_view, 4> kTextFiles = {"NEWUSER.TXT", "BBSLIST.TXT", "RULES.TXT",
                                                        "FAQ.TXT"};
constexpr std::array<std::string_view, 6> kOtherLines = {
    "Read 23 messages in Conference 0: Main Board",
    "Entered Files area 3: Games",
    "Message left to Sysop",
    "Scanned new files since last call",
    "Changed terminal settings to ANSI",
    "Paged the Sysop, no answer"};

struct Protocol {
  std::string_view name;
  std::uint32_t permille;  // share of the line's characters per second it carries
};
// The order matters: known_call steps through it by index, the usage text promises it to the user,
// and random_download falls back on entry 0 as Zmodem.
constexpr std::array<Protocol, 7> kProtocols = {{{"Zmodem", 970},
                                                 {"Ymodem-G", 985},
                                                 {"Xmodem-1K", 880},
                                                 {"Kermit", 660},
                                                 {"Ymodem", 900},
                                                 {"SEAlink", 950},
                                                 {"Xmodem", 740}}};

struct Line {
  std::uint32_t speed;  // 0: a local call
  std::uint32_t weight;
  std::string_view connect;  // the second line's text after the time
};
// The weights add up to 100 and so read as percentages, but pick_line sums them itself, so a new
// row needs no rebalancing. Each connect text must end in its MNP flag, because has_mnp looks
// there.
constexpr std::array<Line, 11> kLines = {{
    {16800, 14, "Connect 16800/ARQ/HST MNP:Y"},
    {19200, 4, "Connect 19200/ARQ/V32terbo MNP:Y"},
    {14400, 18, "Connect 14400/ARQ/V32bis MNP:Y"},
    {14400, 6, "Connect 14400/V32bis MNP:N"},
    {9600, 12, "Connect 9600/ARQ/V32 MNP:Y"},
    {9600, 6, "Connect 9600/V32 MNP:N"},
    {2400, 12, "Connect 2400/ARQ/V42bis MNP:Y"},
    {2400, 12, "Connect 2400 MNP:N"},
    {1200, 7, "Connect 1200 MNP:N"},
    {300, 3, "Connect 300 MNP:N"},
    {0, 6, "Local logon MNP:N"},
}};

// Weighted choice: the roll is reduced by each weight it exceeds until it falls inside one. A roll
// of 20 becomes 6 after the first line (14) and 2 after the second (4), which is within 18 and
// gives 14400/ARQ/V32bis.
const Line& pick_line(Random& random) {
  std::uint32_t total = 0;
  for (const Line& line : kLines)
    total += line.weight;
  std::uint32_t roll = random.between(1, total);
  for (const Line& line : kLines) {
    if (roll <= line.weight)
      return line;
    roll -= line.weight;
  }
  // Not reached, since the roll is at most the sum of the weights; it gives the function a value
  // on this path too.
  return kLines.back();
}

// --- output -----------------------------------------------------------------

// Collects the log in a large buffer and hands it to the file in big writes.
class Output {
 public:
  explicit Output(std::FILE* file) : file_(file) { buffer_.reserve(kCapacity); }
  void append(std::string_view text) {
    // Flushing before the text is added keeps the buffer within its reserved size, unless a single
    // text is larger than the whole capacity.
    if (buffer_.size() + text.size() > kCapacity)
      flush();
    buffer_.append(text);
    // Counts what was handed in, not what reached the file, so a size limit also counts bytes
    // still in the buffer, and the run still ends when writes fail.
    written_ += text.size();
  }
  bool flush() {
    bool ok = std::fwrite(buffer_.data(), 1, buffer_.size(), file_) == buffer_.size();
    buffer_.clear();
    // A failure sticks: append ignores the result of its own flushes, so the last flush has to
    // report an earlier one.
    ok_ = ok_ && ok;
    return ok_;
  }
  std::uint64_t written() const { return written_; }

 private:
  static constexpr std::size_t kCapacity = std::size_t{16} << 20;
  std::FILE* file_;
  std::string buffer_;
  std::uint64_t written_ = 0;
  bool ok_ = true;
};

// One call block, built line by line before it goes to the output.
class Block {
 public:
  void clear() { text_.clear(); }
  // The view is valid only until the block changes; generate copies it to the output before the
  // next clear.
  std::string_view text() const { return text_; }
  Block& put(std::string_view piece) {
    text_.append(piece);
    return *this;
  }
  Block& number(std::uint64_t value) {
    // The largest 64-bit value has 20 digits, so 24 characters always suffice and the conversion
    // needs no error check.
    std::array<char, 24> digits{};
    char* end = std::to_chars(digits.data(), digits.data() + digits.size(), value).ptr;
    text_.append(digits.data(), end);
    return *this;
  }
  Block& two_digits(std::uint32_t value) {
    // Keeps the two lowest digits and pads with zero: 7 gives "07". The fixed width is what lets
    // generate measure a block before its real times are known.
    text_.push_back(static_cast<char>('0' + value / 10 % 10));
    text_.push_back(static_cast<char>('0' + value % 10));
    return *this;
  }
  void end_line() { text_.append("\r\n"); }

 private:
  std::string text_;
};

// The time of day in seconds, moving forward through the log.
class Clock {
 public:
  // Wraps at midnight without any date: 86390 plus 20 seconds gives 10, which prints as 00:00:10.
  void pass(std::uint32_t seconds) { seconds_ = (seconds_ + seconds) % 86400; }
  // "HH:MM " in front of a call header and most activity lines.
  void minutes(Block& block) const {
    block.two_digits(seconds_ / 3600).put(":").two_digits(seconds_ / 60 % 60).put(" ");
  }
  // "HH:MM:SS    " in front of a transfer line: twelve characters.
  void seconds(Block& block) const {
    block.two_digits(seconds_ / 3600).put(":").two_digits(seconds_ / 60 % 60).put(":");
    block.two_digits(seconds_ % 60).put("    ");
  }

 private:
  std::uint32_t seconds_ = 17 * 3600;
};

// --- call blocks ------------------------------------------------------------

void separator(Block& block) {
  block.put("-------------------------------------------------------------------------------");
  block.end_line();
}

// Gives, for instance, "17:00 JOHN SMITH [Node 1] at 14400". An empty last name also drops the
// space before it, and speed 0 prints the word Local, as in "SYSOP [Node 1] at Local".
void header(Block& block, const Clock& clock, std::string_view first, std::string_view last,
            std::uint32_t speed) {
  clock.minutes(block);
  block.put(first);
  if (!last.empty())
    block.put(" ").put(last);
  block.put(" [Node 1] at ");
  if (speed == 0) {
    block.put("Local");
  } else {
    block.number(speed);
  }
  block.end_line();
}

bool has_mnp(const Line& line) {
  // The flag is read from the text itself, so the rates chosen cannot disagree with what the
  // connect line says.
  return line.connect.ends_with("MNP:Y");
}

// A rate the connection plausibly carried; now and then one it cannot have.
std::uint32_t rate_for(Random& random, const Line& line, const Protocol& protocol, bool text) {
  if (line.speed == 0)
    return random.between(9000, 38000);  // disk to disk
  // Ten bits per character: 14400 gives 1440 characters per second.
  std::uint64_t base = line.speed / 10;
  // Text over an MNP line goes faster than the line's nominal rate: 1440 at 160 percent gives
  // 2304.
  if (text && has_mnp(line))
    return static_cast<std::uint32_t>(base * random.between(145, 175) / 100);
  // The gain is in thousandths, like permille, so one division by a million takes out both scales.
  // Zmodem at 14400 with a gain of 1100 gives 1440 * 970 * 1100 / 1000000 = 1536.
  std::uint32_t gain = has_mnp(line) ? random.between(1040, 1170) : random.between(930, 990);
  std::uint64_t rate = base * protocol.permille * gain / 1000000;
  if (random.percent(12))
    rate = rate * random.between(55, 85) / 100;  // a busy line
  // random_download divides by the rate, so it must not be 0. With the present tables the lowest
  // is 9: Kermit at 300 gives 18, and a busy line leaves 55 percent of that.
  return static_cast<std::uint32_t>(rate > 0 ? rate : 1);
}

// Writes the line of a completed transfer. It does not move the clock, so callers pass the
// transfer time first and the stamp shows the end of the transfer.
void download(Block& block, const Clock& clock, std::string_view file, std::uint32_t bytes,
              std::string_view protocol, std::uint32_t rate) {
  clock.seconds(block);
  block.put("[DL] ").put(file).put(" (").number(bytes).put(" bytes) via ").put(protocol);
  block.put(" (CPS = ").number(rate).put(")");
  block.end_line();
}

void random_download(Block& block, Clock& clock, Random& random, const Line& line) {
  bool text = random.percent(8);
  std::string_view file = text ? random.pick(kTextFiles) : random.pick(kFiles);
  const Protocol* protocol = &random.pick(kProtocols);
  // Ymodem-G does not repair errors itself and counts on an error-correcting link, so a line
  // without MNP gets Zmodem instead.
  if (protocol->name == "Ymodem-G" && !has_mnp(line))
    protocol = &kProtocols[0];
  std::uint32_t rate = rate_for(random, line, *protocol, text);
  // The size follows from the rate and a duration of 30 to 900 seconds, so the two figures fit
  // each other until the cap: 1536 for 60 seconds is 92160 bytes, while 38000 for 900 seconds is
  // cut to 1500000.
  std::uint32_t bytes = std::min<std::uint32_t>(rate * random.between(30, 900), 1500000);
  // An aborted attempt is an extra line with the same tag but no CPS figure. The completed
  // transfer of the same file still follows, so the number of finished downloads stays as drawn.
  if (random.percent(6)) {
    clock.pass(random.between(20, 90));
    clock.seconds(block);
    block.put("[DL] ").put(file).put(" aborted after ").number(random.between(2, 40) * 1024);
    block.put(" bytes via ").put(protocol->name);
    block.end_line();
  }
  // Whole seconds of transfer plus two, so even a very short file moves the clock.
  clock.pass(bytes / rate + 2);
  download(block, clock, file, bytes, protocol->name, rate);
}

// Expects a line with a speed; random_call leaves local calls out. Both lines name the same byte
// count, and the speed is 85 to 105 percent of nominal, for instance 1440 * 95 / 100 = 1368.
void upload(Block& block, Clock& clock, Random& random, const Line& line) {
  std::uint32_t bytes = random.between(20, 600) * 1024;
  clock.pass(random.between(60, 600));
  clock.seconds(block);
  block.put("[UL] NEWFILE.ZIP ").number(bytes).put(" bytes, ");
  block.number(line.speed / 10 * random.between(85, 105) / 100).put(" cps");
  block.end_line();
  clock.minutes(block);
  block.put("Upload credited: ").number(bytes).put(" bytes");
  block.end_line();
}

void other_line(Block& block, Clock& clock, Random& random) {
  clock.pass(random.between(30, 600));
  clock.minutes(block);
  block.put(random.pick(kOtherLines));
  block.end_line();
}

// The limits are cumulative: 20 percent of calls have no download, 35 percent one, 25 percent two,
// 15 percent three or four and 5 percent five to twelve. A roll of 70 gives two.
std::uint32_t download_count(Random& random) {
  std::uint32_t roll = random.between(1, 100);
  if (roll <= 20)
    return 0;
  if (roll <= 55)
    return 1;
  if (roll <= 80)
    return 2;
  if (roll <= 95)
    return random.between(3, 4);
  return random.between(5, 12);
}

// Writes the fixed frame of separator, header, connect line and Logoff, with optional activity
// between. The same line entry serves the header, the connect text and the rates, which keeps the
// block consistent.
void random_call(Block& block, Clock& clock, Random& random) {
  const Line& line = pick_line(random);
  separator(block);
  if (line.speed == 0) {
    header(block, clock, "SYSOP", "", 0);
  } else {
    header(block, clock, random.pick(kFirstNames), random.pick(kLastNames), line.speed);
  }
  clock.minutes(block);
  block.put(line.connect);
  block.end_line();
  if (random.percent(50))
    other_line(block, clock, random);
  std::uint32_t downloads = download_count(random);
  for (std::uint32_t i = 0; i < downloads; ++i)
    random_download(block, clock, random, line);
  // The totals line also contains "(CPS " but without the equals sign of a download line, and it
  // counts finished downloads only.
  if (downloads > 1 && random.percent(30)) {
    clock.minutes(block);
    block.put("Transfer totals: ").number(downloads).put(" files sent (CPS ");
    block.number(line.speed / 10).put(" nominal)");
    block.end_line();
  }
  if (line.speed > 0 && random.percent(15))
    upload(block, clock, random, line);
  if (random.percent(20))
    other_line(block, clock, random);
  clock.minutes(block);
  block.put("Logoff");
  block.end_line();
  // The gap before the next block, 2 to 50 minutes, is passed after Logoff so that it does not
  // show inside this call.
  clock.pass(random.between(120, 3000));
}

// A block with no header, connect line or Logoff, so a log holds more than callers' blocks. It
// leaves the clock where it is.
void event_block(Block& block, Clock& clock) {
  separator(block);
  clock.minutes(block);
  block.put("Scheduled event: message base packed");
  block.end_line();
}

// Draws no random numbers: the text depends only on the download count and the clock, and its
// length on the count alone.
void known_call(Block& block, Clock& clock, std::uint64_t downloads) {
  separator(block);
  header(block, clock, "LAST", "CALLER", 14400);
  clock.minutes(block);
  block.put("Connect 14400/ARQ/V32bis MNP:Y");
  block.end_line();
  for (std::uint64_t i = 1; i <= downloads; ++i) {
    // The number starts again at 0 after 9999, so the 10000th file is FILE0.ZIP.
    std::string file = "FILE" + std::to_string(i % 10000) + ".ZIP";
    const Protocol& protocol = kProtocols[(i - 1) % kProtocols.size()];
    // Stays within 1000 to 1799, always four digits: download 1 gets 1037, and download 22 gets
    // 1000 + 814 % 800 = 1014.
    auto rate = static_cast<std::uint32_t>(1000 + (37 * i) % 800);
    clock.pass(102400 / rate + 2);
    download(block, clock, file, 102400, protocol.name, rate);
  }
  clock.minutes(block);
  block.put("Logoff");
  block.end_line();
}

// --- the run ------------------------------------------------------------------

bool done(const Options& options, std::uint64_t blocks, std::uint64_t bytes) {
  // A size limit makes the block count irrelevant, even if --calls was given as well.
  if (options.size)
    return bytes >= *options.size;
  return blocks >= options.calls;
}

void generate(const Options& options, Output& output) {
  Random random(options.seed);
  Clock clock;
  Block block;
  // The known newest block is built once ahead only to learn its size: its time
  // fields have a fixed width, so the real one, built last, has the same length.
  Block last;
  if (options.last_call_downloads) {
    // A separate clock, so that measuring does not move the time of the real log.
    Clock ahead;
    known_call(last, ahead, *options.last_call_downloads);
  }
  // The known block counts towards --calls: 100 calls with a known one means 99 other blocks
  // before it. It is written even for --calls 0.
  std::uint64_t reserved_blocks = options.last_call_downloads ? 1 : 0;
  std::uint64_t blocks = 0;
  // The known block's length is added in advance, so a size limit is reached with it as the final
  // block: for a limit of 1024 and a known block of 500 bytes, the loop stops at 524 or more.
  while (!done(options, blocks + reserved_blocks, output.written() + last.text().size())) {
    block.clear();
    // Blocks count from 0, so the 97th is the first event and every 97th after it follows; events
    // count towards --calls too.
    if (blocks % 97 == 96) {
      event_block(block, clock);
    } else {
      random_call(block, clock, random);
    }
    output.append(block.text());
    ++blocks;
  }
  if (options.last_call_downloads) {
    last.clear();
    known_call(last, clock, *options.last_call_downloads);
    output.append(last.text());
  }
}

std::optional<std::uint64_t> parse_number(std::string_view text, bool allow_suffix) {
  std::uint64_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Unsigned parsing takes plain decimal digits, so a sign, a leading space, an empty text or a
  // number beyond 64 bits is refused.
  if (ec != std::errc() || end == text.data())
    return std::nullopt;
  std::string_view rest(end, static_cast<std::size_t>(text.data() + text.size() - end));
  if (rest.empty())
    return value;
  // At most one character may follow the digits: "32M" gives 32 << 20 = 33554432, while "32MB" is
  // refused.
  if (!allow_suffix || rest.size() != 1)
    return std::nullopt;
  switch (rest[0]) {
    case 'K':
    case 'k':
      return value << 10;
    case 'M':
    case 'm':
      return value << 20;
    case 'G':
    case 'g':
      return value << 30;
    default:
      return std::nullopt;
  }
}

// Sets one option from its name and value; false when either is wrong.
bool set_option(Options& options, std::string_view name, std::string_view value) {
  // Handled before the number parsing because a path is the one value that need not be a number.
  if (name == "--out") {
    options.out = std::string(value);
    return !value.empty();
  }
  auto number = parse_number(value, name == "--size");
  if (!number)
    return false;
  if (name == "--calls") {
    options.calls = *number;
  } else if (name == "--size") {
    options.size = *number;
  } else if (name == "--seed") {
    options.seed = *number;
  } else if (name == "--last-call-downloads") {
    options.last_call_downloads = *number;
  } else {
    return false;
  }
  return true;
}

std::optional<Options> parse_options(int argc, char** argv) {
  Options options;
  // Arguments go in pairs of name and value, so a name without a value fails. A repeated option
  // overwrites the earlier one.
  for (int i = 1; i < argc; i += 2) {
    if (i + 1 >= argc || !set_option(options, argv[i], argv[i + 1]))
      return std::nullopt;
  }
  return options;
}

int fail(std::string_view path, int error) {
  // The precision bounds the print, as a string_view need not end in a null character.
  std::fprintf(stderr, "log_generator: %.*s: %s\n", static_cast<int>(path.size()), path.data(),
               std::strerror(error));
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::optional<Options> options = parse_options(argc, argv);
  if (!options) {
    std::fwrite(kUsage.data(), 1, kUsage.size(), stderr);
    return 2;
  }
  bool to_stdout = options->out == "-";
  std::FILE* file = to_stdout ? stdout : std::fopen(options->out.c_str(), "wb");
  if (file == nullptr)
    return fail(options->out, errno);
  // Output already collects large pieces, so a second buffer in stdio would only add copying. This
  // has to come before the first write.
  std::setvbuf(file, nullptr, _IONBF, 0);
  Output output(file);
  generate(*options, output);
  // The last partial buffer is written only here; a log smaller than the capacity reaches the file
  // in this one call.
  bool ok = output.flush();
  // Saved at once, because fclose may change errno.
  int error = errno;
  // Closing can reveal a late write error. fclose stands before ok in the condition so that the
  // file is closed after a failed flush too, while the first error is kept.
  if (!to_stdout && std::fclose(file) != 0 && ok) {
    ok = false;
    error = errno;
  }
  return ok ? 0 : fail(to_stdout ? "standard output" : options->out, error);
}
