#include "console/console_output.h"
#include "console/plain_output.h"
#include "console/terminal_output.h"

#include <string>
#include <string_view>
#include <utility>

#include "console/standard_output.h"
#include "platform/terminal.h"
#include "run/environment_variable.h"

namespace fm {

bool uses_terminal_mode(const OutputEnvironment& environment) {
  bool forced = !environment.force_color.empty() && environment.force_color != "0";
  return forced || (environment.is_terminal && environment.term != "dumb");
}

std::unique_ptr<ConsoleOutput> make_standard_output(StandardOutput& device) {
  const std::string term = environment_variable("TERM").value_or("");
  const std::string force_color = environment_variable("FORCE_COLOR").value_or("");
  OutputEnvironment output{
      .is_terminal = standard_output_is_terminal(), .term = term, .force_color = force_color};
  bool raw_cp437 = locale_is_cp437();
  ByteSink sink = [&device](std::string_view bytes) { device.write(bytes); };
  std::unique_ptr<ConsoleOutput> chosen;
  if (!uses_terminal_mode(output)) {
    chosen = make_plain_output(raw_cp437, std::move(sink));
  } else {
    TerminalSettings settings;
    settings.colour = environment_variable("NO_COLOR").value_or("").empty();
    settings.raw_cp437 = raw_cp437;
    chosen = make_terminal_output(settings, std::move(sink));
  }
  return chosen;
}

OutputBuffer::OutputBuffer(ByteSink sink) : sink_(std::move(sink)) {}

void OutputBuffer::append(std::string_view bytes) {
  bytes_.append(bytes);
  flush_when_full();
}

void OutputBuffer::append(char byte) {
  bytes_.push_back(byte);
  flush_when_full();
}

void OutputBuffer::flush() {
  if (bytes_.empty()) {
    return;
  }
  if (sink_) {
    sink_(bytes_);
  }
  bytes_.clear();
}

void OutputBuffer::flush_when_full() {
  if (!deferred_ && full()) {
    flush();
  }
}

}  // namespace fm
