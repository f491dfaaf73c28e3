# copy_samples.cmake -- the sample pictures of each program into the page's
# samples/ folder: cmake -DFROM=... -DTO=... -P copy_samples.cmake
foreach(n 1 2 3 4)
  file(GLOB pictures ${FROM}/anim${n}/*.img)
  file(REMOVE_RECURSE ${TO}/anim${n})
  file(COPY ${pictures} DESTINATION ${TO}/anim${n})
endforeach()
