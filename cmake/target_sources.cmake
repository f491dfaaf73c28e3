# The sources of targets, for the builds that compile them with a compiler
# of their own (the DOS programs, the browser version) rather than as the
# targets themselves.

# anim_sources_of(OUT_VAR target...): the absolute paths of the SOURCES of
# the targets, in order; a relative source is taken from its target's
# SOURCE_DIR, a generated one is absolute already.
function(anim_sources_of out_var)
  set(all)
  foreach(target ${ARGN})
    get_target_property(sources ${target} SOURCES)
    if(NOT sources)
      continue()
    endif()
    get_target_property(dir ${target} SOURCE_DIR)
    foreach(source ${sources})
      if(source MATCHES "\\$<")
        message(FATAL_ERROR "anim_sources_of: ${target} has a source given by a generator expression (${source}), which is only known at build time")
      endif()
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${dir} NORMALIZE)
      list(APPEND all ${source})
    endforeach()
  endforeach()
  set(${out_var} ${all} PARENT_SCOPE)
endfunction()
