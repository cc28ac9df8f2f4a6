# Runs the administration tool as a user would: help, command line mistakes, a
# demonstration installation into a fresh folder with the data that comes with the
# program, and the status check.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
set(ENV{ZEDO_CONFIG_DIR} "${WORK}/config")
foreach(args "--help" "import;--help" "demo;--help" "install;--help" "status;--help"
             "generate;--help" "lists;--help" "register-lists;--help")
  execute_process(COMMAND ${ADMIN} ${args} RESULT_VARIABLE rc OUTPUT_VARIABLE out)
  if(NOT rc EQUAL 0 OR NOT out MATCHES "zedo-admin")
    message(FATAL_ERROR "zedo-admin ${args}: exit ${rc}: ${out}")
  endif()
endforeach()

# Mistakes on the command line: exit 2 and a word on what was wrong.
foreach(case "frobnicate|неизвестная команда frobnicate"
             "status;--bogus|неизвестный параметр --bogus"
             "import;OKVED|import ожидает ТАБЛИЦА ФАЙЛ..."
             "lists|lists ожидает ПАПКА"
             "generate;--rows;many;--out;${WORK}/big.csv|generate ожидает"
             "demo;--demo-dir;${WORK}/no-demo|не найдена: ${WORK}/no-demo")
  string(REPLACE "|" ";" parts "${case}")
  list(POP_BACK parts expected)
  execute_process(COMMAND ${ADMIN} ${parts} RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
  if(NOT rc EQUAL 2 OR NOT err MATCHES "${expected}")
    message(FATAL_ERROR "zedo-admin ${parts}: exit ${rc}, expected 2: ${err}")
  endif()
endforeach()
execute_process(COMMAND ${ADMIN} RESULT_VARIABLE rc OUTPUT_VARIABLE out)
if(NOT rc EQUAL 2 OR NOT out MATCHES "install")
  message(FATAL_ERROR "zedo-admin without a command: exit ${rc}: ${out}")
endif()

# A help folder without its start page is refused before anything is written.
file(MAKE_DIRECTORY "${WORK}/empty-help")
set(ENV{ZEDO_CONFIG_DIR} "${WORK}/config-refused")
execute_process(COMMAND ${ADMIN} install --help-dir "${WORK}/empty-help"
                        --data-dir "${WORK}/data-refused"
                RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT rc EQUAL 1 OR NOT err MATCHES "empty-help")
  message(FATAL_ERROR "install from an empty help folder: exit ${rc}: ${err}")
endif()
if(EXISTS "${WORK}/config-refused/ZEDO.ini" OR EXISTS "${WORK}/data-refused")
  message(FATAL_ERROR "a refused install wrote files")
endif()
set(ENV{ZEDO_CONFIG_DIR} "${WORK}/config")

execute_process(COMMAND ${ADMIN} status RESULT_VARIABLE rc OUTPUT_QUIET)
if(rc EQUAL 0)
  message(FATAL_ERROR "status reports an installation in an empty folder")
endif()
# No --demo-dir nor --help-dir: the data beside the program (<build>/share/zedo).
execute_process(COMMAND ${ADMIN} demo --data-dir "${WORK}/data"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "demo failed: ${out}${err}")
endif()
if(NOT EXISTS "${WORK}/data/help/index.html")
  message(FATAL_ERROR "demo did not install the help pages")
endif()
execute_process(COMMAND ${ADMIN} status RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "status does not see the demonstration installation")
endif()
execute_process(COMMAND ${ADMIN} import OKVED "${WORK}/none.csv" --data-dir "${WORK}/data"
                RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
if(rc EQUAL 0 OR NOT err MATCHES "none.csv")
  message(FATAL_ERROR "a bad import is not reported: ${err}")
endif()

# A failed import leaves the installed database and documentation page as they were.
set(db "${WORK}/data/classifiers/OKVED.db")
set(page "${WORK}/data/docs/OKVED.html")
file(SHA256 "${db}" db_before)
file(SHA256 "${page}" page_before)
execute_process(COMMAND ${ADMIN} import OKVED "${DEMO}/OKVED.csv" --doc "${WORK}/none.html"
                        --data-dir "${WORK}/data"
                RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
if(rc EQUAL 0 OR NOT err MATCHES "none.html")
  message(FATAL_ERROR "an import with a missing page is not refused: ${err}")
endif()
file(SHA256 "${db}" db_after)
if(NOT EXISTS "${page}")
  message(FATAL_ERROR "a refused import deleted the documentation page")
endif()
file(SHA256 "${page}" page_after)
if(NOT db_after STREQUAL db_before OR NOT page_after STREQUAL page_before)
  message(FATAL_ERROR "a refused import changed the installed files")
endif()

# status names a classifier whose database is gone and fails.
file(RENAME "${db}" "${db}.away")
execute_process(COMMAND ${ADMIN} status RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_QUIET)
file(RENAME "${db}.away" "${db}")
if(rc EQUAL 0 OR NOT out MATCHES "OKVED: ПОВРЕЖДЕНА")
  message(FATAL_ERROR "status does not report a missing database: ${out}")
endif()
execute_process(COMMAND ${ADMIN} status RESULT_VARIABLE rc OUTPUT_VARIABLE out)
if(NOT rc EQUAL 0 OR NOT out MATCHES "OKVED: в порядке")
  message(FATAL_ERROR "status after the database is back: ${out}")
endif()
