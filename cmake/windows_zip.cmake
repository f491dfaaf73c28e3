# windows_zip.cmake -- lays out the zip of the Windows programs and packs
# it (cmake -P, from cmake/windows.cmake):
#   NAME/README.txt (the keys, and how to make a set) and NAME/LICENSE,
#   which travels with every copy
#   NAME/animN/animN.exe, the pictures (*.img) of animN's sample set and
#   pictool.exe, so that "pictool check animN ." works in the folder the
#   program's message names
#   NAME/anim.exe, which plays the four folders beside it
# A program plays the pictures of the folder it starts in, which is the
# folder of the .exe when it is double-clicked.
set(stage ${ZIP}.stage)
file(REMOVE_RECURSE ${stage})
file(MAKE_DIRECTORY ${stage}/${NAME})
file(COPY ${KEYS} ${LICENSE} ${PROGRAMS}/anim.exe DESTINATION ${stage}/${NAME})
foreach(n 1 2 3 4)
  set(folder ${stage}/${NAME}/anim${n})
  file(MAKE_DIRECTORY ${folder})
  file(COPY ${PROGRAMS}/anim${n}.exe ${PROGRAMS}/pictool.exe DESTINATION ${folder})
  file(GLOB pictures ${SAMPLES}/anim${n}/*.img)
  file(COPY ${pictures} DESTINATION ${folder})
endforeach()
file(REMOVE ${ZIP})
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${ZIP} --format=zip ${NAME}
                WORKING_DIRECTORY ${stage} RESULT_VARIABLE failed)
file(REMOVE_RECURSE ${stage})
if(failed)
  message(FATAL_ERROR "could not pack ${ZIP}")
endif()
