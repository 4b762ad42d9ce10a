# One manual page set as plain ASCII text, without the terminal's bold and
# underline overstrikes, with Windows line ends so that any editor shows it.
#   cmake -DGROFF=... -DPAGE=page.1 -DTEXT=page.txt -P page_as_text.cmake

execute_process(COMMAND ${GROFF} -man -Tascii -P-cbou ${PAGE} OUTPUT_VARIABLE text
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "groff failed on ${PAGE}")
endif()
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${TEXT} "${text}")
