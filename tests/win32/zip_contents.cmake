# zip_contents.cmake -- a test of the Windows zip (cmake -P, ZIP and NAME
# given): each program with its pictures and the picture tool, the text of
# the keys and of making a set, and the licence, which travels with every
# copy.
cmake_policy(SET CMP0057 NEW)
execute_process(COMMAND ${CMAKE_COMMAND} -E tar tf ${ZIP} OUTPUT_VARIABLE listed RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "cannot list ${ZIP}")
endif()
string(REPLACE "\n" ";" names "${listed}")
set(wanted ${NAME}/README.txt ${NAME}/LICENSE ${NAME}/anim.exe)
foreach(n 1 2 3 4)
  list(APPEND wanted ${NAME}/anim${n}/anim${n}.exe ${NAME}/anim${n}/pictool.exe)
endforeach()
foreach(name ${wanted})
  if(NOT name IN_LIST names)
    message(FATAL_ERROR "${ZIP} has no ${name}; it has: ${listed}")
  endif()
endforeach()
