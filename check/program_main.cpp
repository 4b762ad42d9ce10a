#include "program_main.h"

#include "console/console_output.h"
#include "console/standard_output.h"
#include "platform/process_setup.h"
#include "platform/terminal.h"

namespace fm {

std::optional<int> start_program(const ProgramDescription& program, int argc,
                                 const char* const* argv, HomeLook look) {
  if (const Status prepared = prepare_process(); !prepared) {
    return report_failure(program.name, prepared.error());
  }
  const std::optional<OptionAnswer> answer = answer_option(argc, argv, program, look);
  if (!answer) {
    return std::nullopt;
  }
  return finish_run(program.name, {}, write_standard_output(answer->text)) == 0
             ? answer->exit_status
             : 1;
}

int run_on_console(const ProgramDescription& program,
                   const std::function<RunFailures(Console& console)>& work) {
  StandardOutput standard_output;
  Console console(make_standard_output(standard_output));
  const RunFailures failures = work(console);
  console.finish();
  return finish_run(program.name, failures, standard_output.status());
}

}  // namespace fm
