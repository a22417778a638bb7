# Runs addon-host once and checks its exit status, standard output and error.
# -DHOST=<addon-host> -DARGS=<arguments separated by |> -DEXIT=<status>
# [-DWORKDIR=<dir>] [-DSTDOUT_FILE=<exact expected output>] [-DSTDOUT_REGEX=...]
# [-DSTDERR_REGEX=...]; without STDERR_REGEX standard error must be empty.
string(REPLACE "|" ";" args "${ARGS}")
if(NOT WORKDIR)
  set(WORKDIR ".")
endif()
execute_process(COMMAND "${HOST}" ${args}
  WORKING_DIRECTORY "${WORKDIR}"
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)

set(failures "")
if(NOT status STREQUAL EXIT)
  string(APPEND failures "exit status ${status}, expected ${EXIT}\n")
endif()
if(STDOUT_FILE)
  file(READ "${STDOUT_FILE}" expected)
  if(NOT out STREQUAL expected)
    string(APPEND failures "standard output differs from ${STDOUT_FILE}\n")
  endif()
endif()
if(STDOUT_REGEX AND NOT out MATCHES "${STDOUT_REGEX}")
  string(APPEND failures "standard output does not match: ${STDOUT_REGEX}\n")
endif()
if(STDERR_REGEX)
  if(NOT err MATCHES "${STDERR_REGEX}")
    string(APPEND failures "standard error does not match: ${STDERR_REGEX}\n")
  endif()
elseif(NOT err STREQUAL "")
  string(APPEND failures "unexpected standard error\n")
endif()

if(failures)
  message(FATAL_ERROR "${failures}--- standard output ---\n${out}--- standard error ---\n${err}")
endif()
