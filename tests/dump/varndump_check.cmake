# CTest helpers that run `varndump --check` over compiled script files, so
# that every compilation a test produces is also checked byte by byte.
#
#   add_varndump_check(NAME <test> DIR <dir>)
#     checks the compiled files already in <dir> (for example a golden case's
#     expected/ folder).
#   add_varndump_compile_check(NAME <test> DIR <dir> SCRIPT <file> [ARGS <arg>...])
#     compiles <file> with varnc in a fresh copy of <dir>, then checks what it
#     wrote; fails when varnc wrote no compiled files.

function(add_varndump_check)
  cmake_parse_arguments(C "" "NAME;DIR" "" ${ARGN})
  add_test(NAME ${C_NAME} COMMAND $<TARGET_FILE:varndump> --check ${C_DIR})
endfunction()

function(add_varndump_compile_check)
  cmake_parse_arguments(C "" "NAME;DIR;SCRIPT" "ARGS" ${ARGN})
  add_test(NAME ${C_NAME}
           COMMAND ${PROJECT_SOURCE_DIR}/tests/dump/compile_and_check.sh
                   $<TARGET_FILE:varnc> $<TARGET_FILE:varndump> ${C_DIR} ${C_SCRIPT} ${C_ARGS})
endfunction()
