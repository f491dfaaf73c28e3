# The toolchain of the DOS programs: the machine's own GNU g++ making 16-bit
# code (g++ -m16) through dos/cc16, GNU as for the assembly, and ld laying
# the objects out as a .COM file with dos/com.ld.
#   cmake -S . -B build-dos -DCMAKE_TOOLCHAIN_FILE=cmake/dos-com.cmake
# The normal build does this itself where its g++ makes 16-bit code
# (dos/CMakeLists.txt); CMAKE_CXX_COMPILER names another g++.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR i386)
set(ANIM_DOS_COM ON)
cmake_path(ABSOLUTE_PATH CMAKE_CURRENT_LIST_DIR NORMALIZE OUTPUT_VARIABLE anim_top)
cmake_path(GET anim_top PARENT_PATH anim_top)
set(ANIM_DOS_DIR ${anim_top}/dos)

# GNU g++ whatever compiles the rest: clang takes -m16, but not the options
# that keep the string instructions and the loops as the DOS code needs them.
if(NOT CMAKE_CXX_COMPILER)
  find_program(CMAKE_CXX_COMPILER g++ REQUIRED)
endif()
find_program(CMAKE_ASM_COMPILER as REQUIRED)
find_program(ANIM_DOS_LD ld REQUIRED)
find_program(ANIM_DOS_OBJCOPY objcopy REQUIRED)

# Freestanding code for the 386 and up, small, with no hidden calls into a
# run-time the programs do not have; the memory functions the compiler
# calls are the DOS backend's own.
set(CMAKE_CXX_FLAGS_INIT "-m16 -march=i386 -ffreestanding -fno-exceptions -fno-rtti -fno-pic -fno-pie -Os \
-fno-asynchronous-unwind-tables -fno-stack-protector -fno-threadsafe-statics -fno-use-cxa-atexit \
-mstringop-strategy=loop -fno-tree-loop-distribute-patterns --param=min-pagesize=0 -fno-common")
set(CMAKE_CXX_COMPILE_OBJECT "${ANIM_DOS_DIR}/cc16 <CMAKE_CXX_COMPILER> <DEFINES> <INCLUDES> <FLAGS> -o <OBJECT> -c <SOURCE>")
set(CMAKE_ASM_COMPILE_OBJECT "<CMAKE_ASM_COMPILER> --32 --fatal-warnings -o <OBJECT> <SOURCE>")
# The ELF beside the .COM file keeps its symbols.
set(CMAKE_CXX_LINK_EXECUTABLE
  "${ANIM_DOS_LD} -m elf_i386 -nostdlib --no-warn-rwx-segments -T ${ANIM_DOS_DIR}/com.ld <LINK_FLAGS> -o <TARGET>.elf <OBJECTS> --start-group <LINK_LIBRARIES> --end-group"
  "${ANIM_DOS_OBJCOPY} -O binary <TARGET>.elf <TARGET>")
# Nothing here links a program of the host's kind.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
