# Writes the dynamic list of what the results window's module takes from the
# program: every symbol the module leaves undefined, without its version.
# Symbols the program does not define (the libraries') are ignored by the
# linker. Rewritten only when it changes, so the program is relinked only then.
# Usage: cmake -DNM=nm -DMODULE=FILE -DLIST=FILE -P results_module_imports.cmake
execute_process(COMMAND ${NM} -D --undefined-only --format=posix ${MODULE}
  OUTPUT_VARIABLE undefined RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cannot list the symbols of ${MODULE}")
endif()
string(REGEX MATCHALL "[^\n ]+ U" entries "${undefined}")
set(list "{\n")
foreach(entry IN LISTS entries)
  string(REGEX REPLACE " U$" "" symbol "${entry}")
  string(REGEX REPLACE "@.*$" "" symbol "${symbol}")
  string(APPEND list "  ${symbol};\n")
endforeach()
string(APPEND list "};\n")
file(WRITE ${LIST}.new "${list}")
file(COPY_FILE ${LIST}.new ${LIST} ONLY_IF_DIFFERENT)
file(REMOVE ${LIST}.new)
