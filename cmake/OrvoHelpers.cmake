# Shared build rules for every subsystem of the suite.

set(ORVO_CMAKE_DIR ${CMAKE_CURRENT_LIST_DIR})
include(GenerateExportHeader)

set(ORVO_WARNINGS -Wall -Wextra)
set(ORVO_SANITIZER_FLAGS -fsanitize=address,undefined -fno-omit-frame-pointer)

# Test binaries are optimised for debugging: code generation is most of their compile
# time, and they need no speed (the benchmarks keep the build's optimisation). A test whose
# flags or macros would make the compiler pass over the shared precompiled header fails
# to build instead of quietly compiling everything again.
set(ORVO_TEST_FLAGS -Og $<$<CXX_COMPILER_ID:GNU>:-Werror=invalid-pch>)

# Apply the suite's warnings (and sanitizers when asked) to one of our own targets.
function(orvo_target_defaults target)
  target_compile_options(${target} PRIVATE ${ORVO_WARNINGS})
  if(ORVO_SANITIZE)
    target_compile_options(${target} PRIVATE ${ORVO_SANITIZER_FLAGS})
    target_link_options(${target} PRIVATE ${ORVO_SANITIZER_FLAGS})
  endif()
endfunction()

# The suite's version, as its files carry it.
set(ORVO_FILE_VERSION 3.1.0.0)

# orvo_version_marker(<target> <description>)
# Linux files have no version resources: each program and library of the suite carries one
# marker text "ORVO-VERSION <a>.<b>.<c>.<d> <description>", which the desktop's version
# sheet reads. Shared libraries made with orvo_add_shared_library get theirs from its
# DESCRIPTION (else their name); programs and plug-ins call this with their description.
function(orvo_version_marker target description)
  set(file ${CMAKE_CURRENT_BINARY_DIR}/${target}_version_marker.cpp)
  file(CONFIGURE OUTPUT ${file} CONTENT
    "[[gnu::used]] static const char kVersionMarker[] = \"ORVO-VERSION ${ORVO_FILE_VERSION} ${description}\";\n")
  target_sources(${target} PRIVATE ${file})
  set_source_files_properties(${file} PROPERTIES SKIP_PRECOMPILE_HEADERS ON SKIP_AUTOGEN ON)
endfunction()

# orvo_check_headers(<target> [INCLUDE_DIR <dir>] [HEADERS <files...>])
# Compiles each public header of <target> in a translation unit of its own, included
# twice, with what <target> gives its users: a header that needs an include it does not
# make, or has no include guard, breaks the build. The headers are the given ones, or
# every .h under INCLUDE_DIR (default include/ next to the calling CMakeLists.txt). Part
# of the normal build (ORVO_CHECK_HEADERS); the target check-headers builds only these.
# orvo_verify_header_checks() at the end of the configuration makes sure that no public
# header of the tree is left out.
function(orvo_check_headers target)
  cmake_parse_arguments(H "" "INCLUDE_DIR" "HEADERS" ${ARGN})
  if(NOT ORVO_CHECK_HEADERS)
    return()
  endif()
  if(NOT H_INCLUDE_DIR)
    set(H_INCLUDE_DIR include)
  endif()
  get_filename_component(root ${H_INCLUDE_DIR} ABSOLUTE)
  if(NOT H_HEADERS)
    file(GLOB_RECURSE H_HEADERS CONFIGURE_DEPENDS ${root}/*.h)
  endif()
  set(sources "")
  foreach(header IN LISTS H_HEADERS)
    get_filename_component(header ${header} ABSOLUTE)
    set_property(GLOBAL APPEND PROPERTY ORVO_CHECKED_HEADERS ${header})
    file(RELATIVE_PATH name ${root} ${header})
    string(MAKE_C_IDENTIFIER ${name} id)
    set(tu ${CMAKE_CURRENT_BINARY_DIR}/header_check/${target}/${id}.cpp)
    file(CONFIGURE OUTPUT ${tu} CONTENT "#include \"${name}\"\n#include \"${name}\"\n")
    list(APPEND sources ${tu})
  endforeach()
  set(check ${target}_header_check)
  add_library(${check} OBJECT ${sources})
  set_target_properties(${check} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
  target_link_libraries(${check} PRIVATE ${target})
  orvo_target_defaults(${check})
  if(NOT TARGET check-headers)
    add_custom_target(check-headers)
  endif()
  add_dependencies(check-headers ${check})
endfunction()

# orvo_verify_header_checks(<folders...>)
# Stops the configuration when a header in an include/ folder below the given folders is
# not compiled on its own by some orvo_check_headers (or orvo_add_shared_library) call.
function(orvo_verify_header_checks)
  if(NOT ORVO_CHECK_HEADERS)
    return()
  endif()
  get_property(checked GLOBAL PROPERTY ORVO_CHECKED_HEADERS)
  set(missing "")
  foreach(dir IN LISTS ARGN)
    file(GLOB_RECURSE headers CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.h)
    foreach(header IN LISTS headers)
      if(header MATCHES "/include/" AND NOT header IN_LIST checked)
        list(APPEND missing ${header})
      endif()
    endforeach()
  endforeach()
  if(missing)
    list(JOIN missing "\n  " text)
    message(FATAL_ERROR "Public headers that no orvo_check_headers call compiles on their own "
                        "(see cmake/OrvoHelpers.cmake):\n  ${text}")
  endif()
endfunction()

# orvo_add_shared_library(NAME <target> HEADER_DIR <dir> SOURCES <files...>
#                         [LIBS <PUBLIC|PRIVATE libs...>] [HEADERS <public headers...>]
#                         [PCH core|widgets|none] [INCLUDE_DIR <dir>]
#                         [DESCRIPTION <text>])
# A shared library that plug-ins and programs link, built the one way:
# - its code is compiled once, as the object set <target>_objects, with hidden symbols;
#   the shared library is made of those objects and exports only what its public
#   headers mark with the generated macro;
# - <HEADER_DIR>/<name>_export.h defines <NAME>_EXPORT (name = target without "orvo_",
#   e.g. orvo_platform_core gives platform/platform_core_export.h and
#   PLATFORM_CORE_EXPORT); public headers include it and mark each class, function and
#   variable that code outside the library may use;
# - Orvo::<name> is the shared library, Orvo::<name>_objects the object set for a test
#   that reaches internals (such a test must not also load the shared library, or the
#   process would hold two copies of the library's state).
# - each public header is compiled on its own (orvo_check_headers);
# - its sources get the shared precompiled Qt headers (orvo_add_pch_hosts): widgets when
#   Qt6::Widgets is among its LIBS, else core; PCH none for a library without Qt;
# - its version marker carries DESCRIPTION, the text the version sheet shows (default:
#   the target's name).
# The public headers are in include/ next to the CMakeLists.txt (or INCLUDE_DIR); HEADERS
# names them when the folder holds the headers of more than one library.
function(orvo_add_shared_library)
  cmake_parse_arguments(L "" "NAME;HEADER_DIR;PCH;INCLUDE_DIR;DESCRIPTION" "SOURCES;LIBS;HEADERS" ${ARGN})
  if(NOT L_DESCRIPTION)
    set(L_DESCRIPTION ${L_NAME})
  endif()
  if(NOT L_PCH AND "Qt6::Widgets" IN_LIST L_LIBS)
    set(L_PCH widgets)
  elseif(NOT L_PCH)
    set(L_PCH core)
  endif()
  if(NOT L_INCLUDE_DIR)
    set(L_INCLUDE_DIR include)
  endif()
  get_filename_component(includedir ${L_INCLUDE_DIR} ABSOLUTE)
  string(REGEX REPLACE "^orvo_" "" name ${L_NAME})
  string(TOUPPER ${name} base)
  set(objects ${L_NAME}_objects)
  set(exportdir ${CMAKE_CURRENT_BINARY_DIR}/export)

  add_library(${objects} OBJECT ${L_SOURCES})
  add_library(Orvo::${name}_objects ALIAS ${objects})
  add_library(${L_NAME} SHARED $<TARGET_OBJECTS:${objects}>)
  add_library(Orvo::${name} ALIAS ${L_NAME})
  orvo_version_marker(${L_NAME} "${L_DESCRIPTION}")
  set_target_properties(${L_NAME} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
  set_target_properties(${objects} PROPERTIES
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON POSITION_INDEPENDENT_CODE ON)
  target_compile_definitions(${objects} PRIVATE ${L_NAME}_EXPORTS)
  if(NOT L_PCH STREQUAL "none" AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_precompile_headers(${objects} REUSE_FROM orvo_lib_pch_${L_PCH})
    target_compile_options(${objects} PRIVATE -Werror=invalid-pch)
  endif()
  foreach(target ${objects} ${L_NAME})
    target_include_directories(${target} PUBLIC ${includedir} ${exportdir})
    target_link_libraries(${target} ${L_LIBS})
    orvo_target_defaults(${target})
  endforeach()
  generate_export_header(${L_NAME} BASE_NAME ${base}
    EXPORT_FILE_NAME ${exportdir}/${L_HEADER_DIR}/${name}_export.h)
  orvo_check_headers(${L_NAME} INCLUDE_DIR ${includedir} HEADERS ${L_HEADERS})
endfunction()

# orvo_check_subdirs(<folders...>)
# Stops the configuration when a folder below the current one has a CMakeLists.txt but is
# not among the given folders (the ones the caller adds). A folder without a
# CMakeLists.txt of its own (conduits/, addons/) is looked into one level deeper.
function(orvo_check_subdirs)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
       ${CMAKE_CURRENT_SOURCE_DIR}/*)
  set(found "")
  foreach(child IN LISTS children)
    if(NOT IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} OR child MATCHES "^(\\.|build)")
      continue()
    endif()
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      list(APPEND found ${child})
    else()
      file(GLOB nested RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
           ${CMAKE_CURRENT_SOURCE_DIR}/${child}/*/CMakeLists.txt)
      foreach(file IN LISTS nested)
        get_filename_component(folder ${file} DIRECTORY)
        list(APPEND found ${folder})
      endforeach()
    endif()
  endforeach()
  foreach(folder IN LISTS found)
    if(NOT folder IN_LIST ARGN)
      message(FATAL_ERROR "${CMAKE_CURRENT_SOURCE_DIR}/${folder} has a CMakeLists.txt but is "
                          "not in the list of folders of ${CMAKE_CURRENT_LIST_FILE}: add it there")
    endif()
  endforeach()
endfunction()

# orvo_add_pch_hosts()
# The precompiled headers, each compiled once for the whole tree and reused by every
# target of its kind (the compiler takes a precompiled header only when the flags and
# macros it was made with match, so each host carries the same defaults as its users):
# - orvo_test_pch_core / orvo_test_pch_gui for the test binaries (orvo_add_test): test
#   framework, Qt Core and standard library, plus Qt Gui and Widgets for widget tests;
# - orvo_lib_pch_core / orvo_lib_pch_widgets for the shared libraries
#   (orvo_add_shared_library, GCC builds): Qt Core and standard library, plus Qt Gui
#   and Widgets.
# Called once from the top-level CMakeLists.txt.
function(orvo_add_pch_hosts)
  foreach(kind core gui)
    set(host orvo_test_pch_${kind})
    add_library(${host} OBJECT ${ORVO_CMAKE_DIR}/pch/host.cpp)
    orvo_target_defaults(${host})
    target_compile_options(${host} PRIVATE ${ORVO_TEST_FLAGS})
    target_link_libraries(${host} PRIVATE GTest::gtest GTest::gmock Qt6::Core)
    if(kind STREQUAL "gui")
      target_link_libraries(${host} PRIVATE Qt6::Widgets)
    endif()
    target_precompile_headers(${host} PRIVATE ${ORVO_CMAKE_DIR}/pch/test_${kind}.h)
  endforeach()
  foreach(kind core widgets)
    set(host orvo_lib_pch_${kind})
    add_library(${host} OBJECT ${ORVO_CMAKE_DIR}/pch/host.cpp)
    set_target_properties(${host} PROPERTIES
      CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON POSITION_INDEPENDENT_CODE ON)
    orvo_target_defaults(${host})
    target_link_libraries(${host} PRIVATE Qt6::Core)
    if(kind STREQUAL "widgets")
      target_link_libraries(${host} PRIVATE Qt6::Widgets)
    endif()
    target_precompile_headers(${host} PRIVATE ${ORVO_CMAKE_DIR}/pch/lib_${kind}.h)
  endforeach()
endfunction()

# orvo_plugin_exports(<target> <names...>)
# A plug-in, lib<target>.so, loaded by path: it exports its extern "C" entry points and
# nothing else (its version marker is no symbol). The linker's export list keeps every
# other symbol local (type information the compiler makes visible for Qt types included,
# and classes marked for export in a library whose objects the plug-in is built from),
# and the test <target>_exports checks the exports against the names.
function(orvo_plugin_exports target)
  set_target_properties(${target} PROPERTIES PREFIX "lib" SUFFIX ".so"
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  list(JOIN ARGN "; " names)
  set(script ${CMAKE_CURRENT_BINARY_DIR}/${target}.exports)
  file(WRITE ${script} "{\n  global: ${names};\n  local: *;\n};\n")
  target_link_options(${target} PRIVATE -Wl,--version-script=${script} -Wl,--no-undefined)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${script})
  add_test(NAME ${target}_exports COMMAND sh ${ORVO_CMAKE_DIR}/check_exports.sh $<TARGET_FILE:${target}> ${ARGN})
endfunction()

# orvo_add_conduit_plugin(NAME <name> DESCRIPTION <text> SOURCES <files...> LIBS <libs...>
#                         EXPORTS <names...>)
# A conduit plug-in, lib<name>.so, loaded by path, exporting only its entry points.
function(orvo_add_conduit_plugin)
  cmake_parse_arguments(P "" "NAME;DESCRIPTION" "SOURCES;LIBS;EXPORTS" ${ARGN})
  add_library(${P_NAME} MODULE ${P_SOURCES})
  orvo_version_marker(${P_NAME} "${P_DESCRIPTION}")
  target_link_libraries(${P_NAME} PRIVATE ${P_LIBS})
  orvo_plugin_exports(${P_NAME} ${P_EXPORTS})
  orvo_target_defaults(${P_NAME})
endfunction()

# orvo_add_test(NAME <name> SOURCES <files...> LIBS <libs...> [GUI])
# A GoogleTest binary run by ctest. GUI tests run on the offscreen platform and get a
# QApplication from the shared test main; the others a QCoreApplication.
function(orvo_add_test)
  cmake_parse_arguments(T "GUI" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  orvo_target_defaults(${T_NAME})
  target_compile_options(${T_NAME} PRIVATE ${ORVO_TEST_FLAGS})
  if(T_GUI)
    target_link_libraries(${T_NAME} PRIVATE Orvo::testmain_gui)
    target_precompile_headers(${T_NAME} REUSE_FROM orvo_test_pch_gui)
  else()
    target_link_libraries(${T_NAME} PRIVATE Orvo::testmain)
    target_precompile_headers(${T_NAME} REUSE_FROM orvo_test_pch_core)
  endif()
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock)
  set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  add_test(NAME ${T_NAME} COMMAND ${T_NAME})
  set_tests_properties(${T_NAME} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ORVO_TEST_ARTIFACTS=${CMAKE_BINARY_DIR}/test-artifacts;ORVO_BIN_DIR=${CMAKE_BINARY_DIR}/bin;ORVO_LIB_DIR=${CMAKE_BINARY_DIR}/lib"
    TIMEOUT 300)
endfunction()

# orvo_add_fuzz_target(NAME <name> SOURCES <files...> LIBS <libs...> [CORPUS <dir>])
# With ORVO_FUZZ (clang) this is a libFuzzer binary. In the normal build the same
# LLVMFuzzerTestOneInput is linked to a replay driver that feeds it the corpus and a
# fixed series of pseudo-random mutations, and runs as a ctest, so that the entry point
# is exercised on every test run even without clang.
function(orvo_add_fuzz_target)
  cmake_parse_arguments(F "" "NAME;CORPUS" "SOURCES;LIBS" ${ARGN})
  add_executable(${F_NAME} ${F_SOURCES})
  target_link_libraries(${F_NAME} PRIVATE ${F_LIBS})
  set_target_properties(${F_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  if(ORVO_FUZZ)
    target_compile_options(${F_NAME} PRIVATE -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all)
    target_link_options(${F_NAME} PRIVATE -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all)
    if(NOT TARGET fuzz-all)
      add_custom_target(fuzz-all)
    endif()
    add_dependencies(fuzz-all ${F_NAME})
    # A short run on every test pass; ORVO_FUZZ_SECONDS sets its length.
    if(NOT DEFINED ENV{ORVO_FUZZ_SECONDS})
      set(seconds 20)
    else()
      set(seconds $ENV{ORVO_FUZZ_SECONDS})
    endif()
    set(work ${CMAKE_BINARY_DIR}/fuzz-corpus/${F_NAME})
    file(MAKE_DIRECTORY ${work})
    add_test(NAME ${F_NAME} COMMAND ${F_NAME} -max_total_time=${seconds} -rss_limit_mb=2048 ${work} ${F_CORPUS})
    set_tests_properties(${F_NAME} PROPERTIES LABELS fuzz TIMEOUT 600)
  else()
    target_link_libraries(${F_NAME} PRIVATE Orvo::fuzz_replay)
    orvo_target_defaults(${F_NAME})
    add_test(NAME ${F_NAME} COMMAND ${F_NAME} ${F_CORPUS})
    set_tests_properties(${F_NAME} PROPERTIES TIMEOUT 300)
  endif()
endfunction()

# orvo_add_benchmark(NAME <name> SOURCES <files...> LIBS <libs...>)
function(orvo_add_benchmark)
  cmake_parse_arguments(B "" "NAME" "SOURCES;LIBS" ${ARGN})
  if(NOT ORVO_BENCHMARKS)
    return()
  endif()
  add_executable(${B_NAME} ${B_SOURCES})
  orvo_target_defaults(${B_NAME})
  target_link_libraries(${B_NAME} PRIVATE ${B_LIBS} benchmark::benchmark)
  set_target_properties(${B_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()
