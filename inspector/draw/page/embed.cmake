# Writes the C++ source of the page's fixed text (OUTPUT, html_assets.cpp, declared by html_assets.h) at build
# time: page.html with each "/*@include FILE@*/" replaced by that file of this
# folder (a script without its lines of comment alone), split at "@data@" into
# the text before the grid's data and the text after it. Run as
#   cmake -DOUTPUT=html_assets.cpp -P embed.cmake
cmake_minimum_required(VERSION 3.25)

set(here ${CMAKE_CURRENT_LIST_DIR})
file(READ ${here}/page.html page)
string(REGEX MATCHALL "/\\*@include [A-Za-z0-9_.-]+@\\*/" includes "${page}")
foreach(marker IN LISTS includes)
  string(REGEX REPLACE "^/\\*@include (.+)@\\*/$" "\\1" name "${marker}")
  file(READ ${here}/${name} text)
  if(name MATCHES "\\.js$")
    # The scripts' lines of comment alone are for their readers here, not the
    # page's: a fifth of its bytes.
    string(REGEX REPLACE "\n[ \t]*//[^\n]*" "" text "\n${text}")
    string(SUBSTRING "${text}" 1 -1 text)
  endif()
  string(REPLACE "${marker}" "${text}" page "${page}")
endforeach()

string(FIND "${page}" "@data@" at)
if(at LESS 0)
  message(FATAL_ERROR "page.html: no @data@ marker")
endif()
string(SUBSTRING "${page}" 0 ${at} head)
math(EXPR after "${at} + 6")
string(SUBSTRING "${page}" ${after} -1 tail)

# Raw string literals in pieces well under the 64 KiB a compiler must accept.
set(delimiter "vorkel_page")
if(page MATCHES "\\)${delimiter}\"")
  message(FATAL_ERROR "page.html: the text holds the literal's delimiter )${delimiter}\"")
endif()
function(pieces text out_var)
  string(LENGTH "${text}" length)
  set(code "")
  set(from 0)
  while(from LESS length)
    string(SUBSTRING "${text}" ${from} 16000 piece)
    string(APPEND code "    out << R\"${delimiter}(${piece})${delimiter}\";\n")
    math(EXPR from "${from} + 16000")
  endwhile()
  set(${out_var} "${code}" PARENT_SCOPE)
endfunction()
pieces("${head}" head_code)
pieces("${tail}" tail_code)

file(CONFIGURE OUTPUT ${OUTPUT} @ONLY CONTENT
"// Generated from inspector/draw/page by embed.cmake: do not edit.
#include \"draw/html_assets.h\"

namespace vorkel::inspector::page_assets {

void write_head(std::ostream& out)
{
@head_code@}

void write_tail(std::ostream& out)
{
@tail_code@}

} // namespace vorkel::inspector::page_assets
")
