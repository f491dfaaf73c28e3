# trim_page.cmake -- copies one of the page's own files (FROM, to TO)
# without what the browser never needs of it: the indentation of its lines
# and, in a style sheet, its comments.  Neither file has text whose
# leading spaces show (no <pre> with content, no white-space: pre).
file(READ ${FROM} text)
string(REGEX REPLACE "\n[ \t]+" "\n" text "${text}")
if(FROM MATCHES "\\.css$")
  string(REGEX REPLACE "/\\*([^*]|\\*+[^*/])*\\*+/\n?" "" text "${text}")
endif()
file(WRITE ${TO} "${text}")
