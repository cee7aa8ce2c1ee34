# Helpers that keep every folder's CMakeLists down to one line: a folder is one
# static library made of the sources in it, and its tests are one executable.
#
# Every library is also `velmo::<name>`, the name a game uses both in this tree and,
# through find_package(velmo_shell), against an installed one.

include(GNUInstallDirs)

# Headers install under one folder of their own so that "platform/engine/player.h" keeps
# its path without claiming a generic top-level name in the prefix.
set(SHELL_INCLUDE_SUBDIR velmo_shell)
set(SHELL_EXPORT_SET velmo_shell_targets)

function(shell_warnings target)
  target_compile_options(
    ${target}
    PRIVATE -Wall
            -Wextra
            -Wpedantic
            -Wshadow
            -Wnon-virtual-dtor
            -Wold-style-cast
            -Wcast-align
            -Woverloaded-virtual
            -Wconversion
            # clang's -Wconversion also takes in sign conversions, which g++'s leaves out for
            # C++; keep the two compilers checking the same thing.
            $<$<CXX_COMPILER_ID:Clang>:-Wno-sign-conversion>
            # g++ 12 at -O3 inlines libstdc++'s std::string insert and operator+ and then
            # reports a memcpy overlap that cannot happen, a known false positive of that
            # release line. Only that one warning goes, and only for the compilers that misfire.
            $<$<AND:$<CXX_COMPILER_ID:GNU>,$<VERSION_LESS:$<CXX_COMPILER_VERSION>,13>>:-Wno-restrict>)
  if(SHELL_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# The folder under the project root (src, tests, apps) that a folder's includes start from:
# "#include "platform/engine/player.h"" from anywhere under src/.
function(_shell_include_root out)
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  string(REGEX REPLACE "/.*" "" top "${rel}")
  set(${out} ${top} PARENT_SCOPE)
endfunction()

# shell_library(name [INTERNAL] DEPS a b c): a static library of every .cpp in the calling
# folder (an interface library when the folder holds headers only), with the alias
# velmo::name. Unless INTERNAL, the library and the folder's headers are installed and
# exported in the velmo_shell package; INTERNAL keeps a library in the build tree (the test
# support). Every library asks for C++20 of whatever links it: the headers need it, and a
# game that sets no standard of its own must still compile against them.
function(shell_library name)
  cmake_parse_arguments(ARG "INTERNAL" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  _shell_include_root(top)
  if(sources)
    add_library(${name} STATIC ${sources})
    set(scope PUBLIC)
    shell_warnings(${name})
  else()
    add_library(${name} INTERFACE)
    set(scope INTERFACE)
  endif()
  add_library(velmo::${name} ALIAS ${name})
  target_compile_features(${name} ${scope} cxx_std_20)
  target_include_directories(
    ${name} ${scope} $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/${top}>
    $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}/${SHELL_INCLUDE_SUBDIR}>)
  target_link_libraries(${name} ${scope} ${ARG_DEPS})
  if(ARG_INTERNAL)
    return()
  endif()
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR}/${top} ${CMAKE_CURRENT_SOURCE_DIR})
  # libvelmo_bridge.a, not libbridge.a, in a prefix shared with other packages.
  set_target_properties(${name} PROPERTIES OUTPUT_NAME velmo_${name})
  install(TARGETS ${name} EXPORT ${SHELL_EXPORT_SET} ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
  install(FILES ${headers} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/${SHELL_INCLUDE_SUBDIR}/${rel})
  set_property(GLOBAL APPEND PROPERTY SHELL_EXPORTED_DEPS ${ARG_DEPS})
endfunction()

# shell_tests(name DEPS a b c): one GoogleTest executable of every .cpp in the calling folder.
function(shell_tests name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${name} ${sources})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gmock GTest::gtest_main)
  shell_warnings(${name})
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120)
endfunction()

# shell_subdirectories(): adds every child folder of the calling folder that has a
# CMakeLists.txt, so a new subsystem or test folder needs no edit of its parent.
function(shell_subdirectories)
  file(GLOB children LIST_DIRECTORIES true CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${child} AND EXISTS ${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# shell_warnings_for_folder(): the project's warnings on every target the calling folder
# defines (bench/ and fuzz/, whose programs come from files included by the folder).
function(shell_warnings_for_folder)
  get_property(targets DIRECTORY PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(NOT type STREQUAL "INTERFACE_LIBRARY" AND NOT type STREQUAL "UTILITY")
      shell_warnings(${target})
    endif()
  endforeach()
endfunction()

# How the package configuration finds each outside library that an exported library links.
# A library that is not in this table stops the configure, so the installed package can
# never miss one of its dependencies.
set(_shell_find_fmt::fmt "find_dependency(fmt)")
set(_shell_find_simdjson::simdjson "find_dependency(simdjson)")
set(_shell_find_Threads::Threads "find_dependency(Threads)")
set(_shell_find_CURL::libcurl "find_dependency(CURL)")
set(_shell_find_OpenSSL::Crypto "find_dependency(OpenSSL)")
set(_shell_find_OpenSSL::SSL "find_dependency(OpenSSL)")
set(_shell_find_libzip::zip "find_dependency(libzip)")
set(_shell_find_CLI11::CLI11 "find_dependency(CLI11)")
set(_shell_find_PkgConfig::httplib
    "find_dependency(PkgConfig)\npkg_check_modules(httplib REQUIRED IMPORTED_TARGET cpp-httplib)")
set(_shell_find_shell_asio "find_dependency(Threads)")

# shell_install_package(): after every folder is added, writes and installs the velmo_shell
# package configuration: the exported targets under velmo::, and the find lines of the
# outside libraries they need (fmt, simdjson and Threads always).
function(shell_install_package)
  get_property(deps GLOBAL PROPERTY SHELL_EXPORTED_DEPS)
  set(finds "find_dependency(fmt)" "find_dependency(simdjson)" "find_dependency(Threads)")
  foreach(dep ${deps})
    if(DEFINED _shell_find_${dep})
      list(APPEND finds "${_shell_find_${dep}}")
    elseif(NOT TARGET ${dep})
      message(FATAL_ERROR "velmo_shell: no target ${dep}")
    else()
      get_target_property(imported ${dep} IMPORTED)
      get_target_property(aliased ${dep} ALIASED_TARGET)
      if(imported AND NOT aliased)
        message(FATAL_ERROR "velmo_shell: the package configuration does not know how to find "
                            "${dep}; add it to the table in cmake/ShellTargets.cmake")
      endif()
    endif()
  endforeach()
  list(REMOVE_DUPLICATES finds)
  list(JOIN finds "\n" SHELL_FIND_DEPENDENCIES)

  set(dir ${CMAKE_INSTALL_LIBDIR}/cmake/velmo_shell)
  install(EXPORT ${SHELL_EXPORT_SET} NAMESPACE velmo:: DESTINATION ${dir})
  include(CMakePackageConfigHelpers)
  configure_package_config_file(
    ${PROJECT_SOURCE_DIR}/cmake/velmo_shellConfig.cmake.in
    ${PROJECT_BINARY_DIR}/velmo_shellConfig.cmake INSTALL_DESTINATION ${dir})
  write_basic_package_version_file(${PROJECT_BINARY_DIR}/velmo_shellConfigVersion.cmake
                                   COMPATIBILITY SameMinorVersion)
  install(FILES ${PROJECT_BINARY_DIR}/velmo_shellConfig.cmake
                ${PROJECT_BINARY_DIR}/velmo_shellConfigVersion.cmake DESTINATION ${dir})
endfunction()
