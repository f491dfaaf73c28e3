# The browser version, built by the normal build wherever Debian's
# emscripten is installed: the same project configured again in web-build/
# of the build tree with emscripten's own toolchain file, so that the page's
# modules are made of the very targets the programs are, with their options
# and definitions (platform/pc/web).  The page itself lands in web/.
#
# Sets ANIM_WEB_OFFLINE (the page that plays from a file) when it is built,
# for installing.
unset(ANIM_WEB_OFFLINE CACHE)
if(NOT ANIM_WEB)
  message(STATUS "ANIM_WEB is off: the browser version is not built")
  return()
endif()
if(ANIM_SANITIZE OR ANIM_FUZZ)
  # Nothing in it is sanitized, and the browser tests would only repeat
  # themselves.
  return()
endif()
find_program(ANIM_EMCC emcc)
if(NOT ANIM_EMCC)
  message(STATUS "emcc not found: the browser version is not built")
  return()
endif()
# Debian keeps the toolchain file with emscripten's own CMake modules;
# ANIM_EMSCRIPTEN_TOOLCHAIN names another.
find_file(ANIM_EMSCRIPTEN_TOOLCHAIN Emscripten.cmake
  PATHS /usr/share/emscripten/cmake/Modules/Platform /usr/lib/emscripten/cmake/Modules/Platform
  NO_DEFAULT_PATH DOC "emscripten's CMake toolchain file")
if(NOT ANIM_EMSCRIPTEN_TOOLCHAIN)
  message(WARNING "emcc found, but not its toolchain file Emscripten.cmake (ANIM_EMSCRIPTEN_TOOLCHAIN): the browser version is not built")
  return()
endif()
# emcc's optimiser runs on node and needs Debian's acorn, which only a node
# of Debian's own finds by itself.
find_path(ANIM_NODE_MODULES acorn/package.json PATHS /usr/share/nodejs /usr/lib/nodejs NO_DEFAULT_PATH)
if(NOT ANIM_NODE_MODULES)
  message(WARNING "emcc found, but not the node module acorn (Debian's node-acorn): the browser version is not built")
  return()
endif()
# The single page that plays from a file is made on node.
find_program(ANIM_NODE node)
if(NOT ANIM_NODE)
  message(WARNING "no node found: the browser version is built without its single offline page")
endif()
find_program(ANIM_TERSER terser)

include(ExternalProject)
set(web_dir ${PROJECT_BINARY_DIR}/web)
ExternalProject_Add(web_page
  SOURCE_DIR ${PROJECT_SOURCE_DIR}
  BINARY_DIR ${PROJECT_BINARY_DIR}/web-build
  CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${ANIM_EMSCRIPTEN_TOOLCHAIN}
             -DCMAKE_BUILD_TYPE=MinSizeRel
             -DANIM_WERROR=${ANIM_WERROR}
             -DANIM_FONT_DIR=${ANIM_FONT_DIR}
             -DANIM_STB_INCLUDE=${ANIM_STB_INCLUDE}
             -DANIM_NODE_MODULES=${ANIM_NODE_MODULES}
             -DANIM_NODE=${ANIM_NODE}
             -DANIM_TERSER=${ANIM_TERSER}
             -DANIM_PC_FONT_GEN=$<TARGET_FILE:pc_font_gen>
             -DANIM_ICON_GEN=$<TARGET_FILE:icon_gen>
             -DANIM_MENU_PNG=$<TARGET_FILE:menu_png>
             -DANIM_WEB_DIR=${web_dir}
             -DANIM_SAMPLES=${PROJECT_BINARY_DIR}/samples
  BUILD_ALWAYS ON
  BUILD_BYPRODUCTS ${web_dir}/anim.js ${web_dir}/anim.wasm
  INSTALL_COMMAND ""
  DEPENDS pc_font_gen icon_gen menu_png sample_pictures
  USES_TERMINAL_CONFIGURE ON
  USES_TERMINAL_BUILD ON)
if(ANIM_NODE)
  set(ANIM_WEB_OFFLINE ${web_dir}/anim-offline.html CACHE INTERNAL "the page that plays from a file")
endif()
