# Helpers that keep every library and test declared the same way.

# mozaro_add_library(<target> DEPS <targets...>)
# Compiles every .cpp of the calling folder (not its subfolders that have a
# CMakeLists.txt of their own); headers are included as "<lib>/<file>.h" from src/.
function(mozaro_add_library target)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS;EXCLUDE" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  foreach(ex IN LISTS ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "/${ex}$")
  endforeach()
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${target} PUBLIC ${ARG_DEPS} PRIVATE mozaro_warnings ${ARG_PRIVATE_DEPS})
endfunction()

# mozaro_add_gtest(<target> DEPS <targets...>)
# One test executable from every .cpp of the calling folder, registered with CTest
# per test case so failures name the case.
function(mozaro_add_gtest target)
  cmake_parse_arguments(ARG "" "" "DEPS;SOURCES" ${ARGN})
  if(NOT ARG_SOURCES)
    file(GLOB ARG_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} mozaro_test_support GTest::gtest GTest::gtest_main mozaro_warnings)
  target_compile_definitions(${target} PRIVATE
    MOZARO_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data"
    MOZARO_GOLDEN_DIR="${PROJECT_SOURCE_DIR}/tests/golden"
    MOZARO_DATA_DIR="${PROJECT_SOURCE_DIR}/data")
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
