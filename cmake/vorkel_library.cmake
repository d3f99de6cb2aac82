# One definition block for the project's shared libraries:
#
#   vorkel_add_shared_library(<target> ALIAS <ns::name> INCLUDE_DIR <dir>
#     EXPORT_MACRO <NAME_API> EXPORT_HEADER <path under the generated include dir>
#     VERSION <x.y.z> SOVERSION <n> [EXPORT_NAME <name>] [WINDOWS_NAME <name>]
#     [WINDOWS_SUFFIX <.DLL>] SOURCES <source>...)
#
# It makes the library with its alias, its public include folders (the source
# folder and the generated one), its export header (GenerateExportHeader:
# dllexport while the library is built, dllimport for its users on Windows,
# default visibility elsewhere, the rest hidden), a versioned soname on Linux
# and its file name on Windows, and installs the export header.
include(GenerateExportHeader)

function(vorkel_add_shared_library target)
  cmake_parse_arguments(arg "" "ALIAS;INCLUDE_DIR;EXPORT_MACRO;EXPORT_HEADER;VERSION;SOVERSION;EXPORT_NAME;WINDOWS_NAME;WINDOWS_SUFFIX;CUSTOM_EXPORT_CONTENT"
    "SOURCES" ${ARGN})
  add_library(${target} SHARED ${arg_SOURCES})
  add_library(${arg_ALIAS} ALIAS ${target})

  set(generated ${PROJECT_BINARY_DIR}/generated/include)
  set(custom "")
  if(arg_CUSTOM_EXPORT_CONTENT)
    set(custom CUSTOM_CONTENT_FROM_VARIABLE ${arg_CUSTOM_EXPORT_CONTENT})
  endif()
  generate_export_header(${target} EXPORT_MACRO_NAME ${arg_EXPORT_MACRO}
    EXPORT_FILE_NAME ${generated}/${arg_EXPORT_HEADER} ${custom})
  get_filename_component(header_dir ${arg_EXPORT_HEADER} DIRECTORY)
  install(FILES ${generated}/${arg_EXPORT_HEADER} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/${header_dir})

  target_include_directories(${target} PUBLIC
    $<BUILD_INTERFACE:${arg_INCLUDE_DIR}>
    $<BUILD_INTERFACE:${generated}>
    $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
  target_compile_features(${target} PUBLIC cxx_std_17)
  target_link_libraries(${target} PRIVATE $<BUILD_INTERFACE:vorkel_warnings>)
  if(arg_EXPORT_NAME)
    set_target_properties(${target} PROPERTIES EXPORT_NAME ${arg_EXPORT_NAME})
  endif()
  if(WIN32)
    set_target_properties(${target} PROPERTIES PREFIX "")
    if(arg_WINDOWS_NAME)
      set_target_properties(${target} PROPERTIES OUTPUT_NAME ${arg_WINDOWS_NAME})
    endif()
    if(arg_WINDOWS_SUFFIX)
      set_target_properties(${target} PROPERTIES SUFFIX ${arg_WINDOWS_SUFFIX})
    endif()
  else()
    set_target_properties(${target} PROPERTIES VERSION ${arg_VERSION} SOVERSION ${arg_SOVERSION})
  endif()
endfunction()
