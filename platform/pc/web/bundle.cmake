# bundle.cmake -- one script made of several: the scripts of PARTS, in
# order, in one closure of their own, after the script BEFORE (if any),
# which stays outside it.
#
# usage: cmake -DOUT=FILE -DPARTS=A.js,B.js [-DBEFORE=GLUE.js] -P bundle.cmake
string(REPLACE "," ";" PARTS "${PARTS}")
set(text "")
if(BEFORE)
  file(READ ${BEFORE} text)
  string(APPEND text "\n")
endif()
string(APPEND text "'use strict';\n(function () {\n")
foreach(part ${PARTS})
  file(READ ${part} part_text)
  string(APPEND text "${part_text}\n")
endforeach()
string(APPEND text "})();\n")
file(WRITE ${OUT}.part "${text}")
file(RENAME ${OUT}.part ${OUT})
