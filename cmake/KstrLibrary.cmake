# Moc runs again when a globbed folder gains or loses a file: the file list is written to a
# file the autogen step depends on (otherwise a new Q_OBJECT header is missed after a merge).
function(_kstr_autogen_on_new_files target srcs)
  set(lista ${CMAKE_CURRENT_BINARY_DIR}/${target}_sources.txt)
  string(REPLACE ";" "\n" contenido "${srcs}")
  set(anterior "")
  if(EXISTS ${lista})
    file(READ ${lista} anterior)
  endif()
  if(NOT anterior STREQUAL contenido)
    file(WRITE ${lista} "${contenido}")
    file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp)
  endif()
endfunction()

# kstr_library(<name> DEPENDS <libs...>)
# One static library per folder, made of every source file in it and its sub-folders, less
# the sub-folders that are libraries of their own (they hold a CMakeLists.txt).
function(kstr_library name)
  cmake_parse_arguments(K "" "" "DEPENDS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  file(GLOB_RECURSE listas CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  foreach(lista ${listas})
    get_filename_component(sub ${lista} DIRECTORY)
    list(FILTER srcs EXCLUDE REGEX "^${sub}/")
  endforeach()
  add_library(${name} STATIC ${srcs})
  _kstr_autogen_on_new_files(${name} "${srcs}")
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${K_DEPENDS})
endfunction()

# kstr_test(<folder> DEPENDS <libs...>)
# One GoogleTest executable per library folder, run with the offscreen platform.
function(kstr_test folder)
  cmake_parse_arguments(K "" "" "DEPENDS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  file(GLOB_RECURSE listas CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  foreach(lista ${listas})
    get_filename_component(sub ${lista} DIRECTORY)
    list(FILTER srcs EXCLUDE REGEX "^${sub}/")
  endforeach()
  string(REPLACE "/" "_" tname "test_${folder}")
  add_executable(${tname} ${srcs} ${PROJECT_SOURCE_DIR}/tests/support/TestMain.cpp)
  _kstr_autogen_on_new_files(${tname} "${srcs}")
  target_include_directories(${tname} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${tname} PRIVATE ${K_DEPENDS} kstr_testsupport GTest::gtest GTest::gmock Qt6::Test)
  target_compile_definitions(${tname} PRIVATE
      KSTR_SOURCE_DIR="${PROJECT_SOURCE_DIR}" KSTR_BUILD_DIR="${PROJECT_BINARY_DIR}")
  gtest_discover_tests(${tname}
      PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;KSTR_ARTIFACTS=${PROJECT_BINARY_DIR}/artifacts"
      DISCOVERY_TIMEOUT 60)
endfunction()
