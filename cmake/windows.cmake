# The Windows programs, cross-built by the normal build wherever Debian's
# mingw-w64 is installed: the same project configured again
# in windows/ of the build tree with the toolchain of cmake/mingw-w64.cmake,
# so that the programs are made of the very targets the Linux ones are.
# Then the zip for users: each program in a folder with its sample set, so
# that a double-click plays it, and the keys in a text beside them.
#
# Sets ANIM_WINDOWS_PROGRAMS (the folder of the .exe files) when they are
# built, for the tests.
unset(ANIM_WINDOWS_PROGRAMS)
if(NOT ANIM_WINDOWS)
  message(STATUS "ANIM_WINDOWS is off: the Windows programs are not built")
  return()
endif()
if(ANIM_SANITIZE OR ANIM_FUZZ)
  # The sanitizers do not cross; the sanitized tree tests the Linux build.
  return()
endif()
find_program(ANIM_MINGW_CXX NAMES x86_64-w64-mingw32-g++-win32 x86_64-w64-mingw32-g++)
if(NOT ANIM_MINGW_CXX)
  message(STATUS "No mingw-w64 compiler (mingw-w64): the Windows programs are not built")
  return()
endif()

include(ExternalProject)
set(windows_build ${PROJECT_BINARY_DIR}/windows)
set(windows_programs ${windows_build}/pictool.exe)
foreach(n "" 1 2 3 4)
  list(APPEND windows_programs ${windows_build}/anim${n}.exe)
endforeach()
ExternalProject_Add(windows_programs
  SOURCE_DIR ${PROJECT_SOURCE_DIR}
  BINARY_DIR ${windows_build}
  # Made small: the programs are statically linked, five of them and a
  # picture tool in every folder of the zip; the scaler is fast whatever.
  CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/mingw-w64.cmake
             -DCMAKE_BUILD_TYPE=MinSizeRel
             -DANIM_WERROR=${ANIM_WERROR}
             -DANIM_TESTS=${ANIM_TESTS}
             -DANIM_FONT_DIR=${ANIM_FONT_DIR}
             -DANIM_PC_FONT_GEN=$<TARGET_FILE:pc_font_gen>
             -DANIM_ICO_GEN=$<TARGET_FILE:ico_gen>
  BUILD_ALWAYS ON
  BUILD_BYPRODUCTS ${windows_programs}
  INSTALL_COMMAND ""
  DEPENDS pc_font_gen ico_gen
  # The sub-build's output goes to the console as it comes.
  USES_TERMINAL_CONFIGURE ON
  USES_TERMINAL_BUILD ON)
set(ANIM_WINDOWS_PROGRAMS ${windows_build})

# The zip: anim-VERSION-windows/animN/animN.exe with the pictures of its
# sample set and pictool.exe, anim.exe beside those folders, README.txt and
# the LICENSE.
set(zip ${PROJECT_BINARY_DIR}/anim-${PROJECT_VERSION}-windows.zip)
add_custom_command(OUTPUT ${zip}
  COMMAND ${CMAKE_COMMAND} -DPROGRAMS=${windows_build} -DSAMPLES=${PROJECT_BINARY_DIR}/samples
          -DKEYS=${PROJECT_SOURCE_DIR}/platform/pc/win32/README.txt -DLICENSE=${PROJECT_SOURCE_DIR}/LICENSE
          -DNAME=anim-${PROJECT_VERSION}-windows
          -DZIP=${zip} -P ${PROJECT_SOURCE_DIR}/cmake/windows_zip.cmake
  DEPENDS windows_programs ${windows_programs} sample_pictures ${PROJECT_SOURCE_DIR}/platform/pc/win32/README.txt
          ${PROJECT_SOURCE_DIR}/LICENSE
          ${PROJECT_SOURCE_DIR}/cmake/windows_zip.cmake ${PROJECT_BINARY_DIR}/samples/rendered
  COMMENT "Packing the Windows programs with their samples")
add_custom_target(windows_zip ALL DEPENDS ${zip})
