# page_file.cmake -- one of the page's own files (its HTML, its style) as
# the page serves it: without the comments of a style sheet and without
# the indentation of its lines, which the browser does not need, as the
# scripts go out minified.  The page's <pre> elements are filled by its
# script, so no text of the file keeps its leading spaces.
#
# usage: cmake -DIN=FILE -DOUT=FILE -P page_file.cmake
file(READ ${IN} text)
if(IN MATCHES "\\.css$")
  string(REGEX REPLACE "/\\*([^*]|\\*+[^*/])*\\*+/" "" text "${text}")
endif()
string(REGEX REPLACE "\n[ \t]+" "\n" text "${text}")
string(REGEX REPLACE "\n\n+" "\n" text "${text}")
string(REGEX REPLACE "^\n" "" text "${text}")
file(WRITE ${OUT}.part "${text}")
file(RENAME ${OUT}.part ${OUT})
