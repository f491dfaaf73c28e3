# com.cmake -- building .COM programs with the machine's own g++ -m16: each
# C++ source goes through dos/cc16, an assembly source through as, and ld lays the
# objects out with dos/com.ld.
set(DOS_DIR ${PROJECT_SOURCE_DIR}/dos)
set(DOS_OBJECT_DIR ${PROJECT_BINARY_DIR}/dos16)

# The 16-bit code comes from GNU g++ whatever compiles the rest: clang takes
# -m16, but not the options of cc16 that keep the string instructions and the
# loops as the DOS code needs them.  With another host compiler, the g++ on
# the path.
if(NOT ANIM_DOS_CXX AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set(ANIM_DOS_CXX ${CMAKE_CXX_COMPILER} CACHE FILEPATH "The g++ that compiles the DOS programs")
endif()
find_program(ANIM_DOS_CXX g++ DOC "The g++ that compiles the DOS programs")
# Warnings are errors in the 16-bit code as in the rest (ANIM_WERROR).
set(DOS_CXX_OPTIONS)
if(ANIM_WERROR)
  set(DOS_CXX_OPTIONS -Werror)
endif()

# The 16-bit object of a source, compiled in the calling directory.
function(dos_compile out_var source)
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${source})
  set(object ${DOS_OBJECT_DIR}/${rel}.o)
  get_filename_component(object_dir ${object} DIRECTORY)
  if(source MATCHES "\\.s$")
    add_custom_command(OUTPUT ${object}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${object_dir}
      COMMAND as --32 --fatal-warnings -o ${object} ${source}
      DEPENDS ${source} VERBATIM)
  else()
    add_custom_command(OUTPUT ${object}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${object_dir}
      COMMAND ${DOS_DIR}/cc16 ${ANIM_DOS_CXX} ${source} ${object} ${PROJECT_SOURCE_DIR} ${DOS_CXX_OPTIONS}
      DEPENDS ${source} ${DOS_DIR}/cc16 DEPFILE ${object}.d VERBATIM)
  endif()
  set(${out_var} ${object} PARENT_SCOPE)
endfunction()

# Links objects into output (a .COM file), keeping the ELF beside it for
# its symbols.
function(dos_link output)
  set(elf ${output}.elf)
  add_custom_command(OUTPUT ${output}
    COMMAND ld -m elf_i386 -nostdlib --no-warn-rwx-segments -T ${DOS_DIR}/com.ld -o ${elf} ${ARGN}
    COMMAND objcopy -O binary ${elf} ${output}
    DEPENDS ${ARGN} ${DOS_DIR}/com.ld VERBATIM)
endfunction()

# The sources of the DOS backend (platform/dos with platform/common), and
# the paths of their objects, which dos/ compiles.
anim_sources_of(DOS_BACKEND_SOURCES platform_dos platform_common)
set(DOS_BACKEND_OBJECTS)
foreach(source ${DOS_BACKEND_SOURCES})
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${source})
  list(APPEND DOS_BACKEND_OBJECTS ${DOS_OBJECT_DIR}/${rel}.o)
endforeach()
