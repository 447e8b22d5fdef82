# KELVARA_SANITIZE: every target built with AddressSanitizer and
# UndefinedBehaviorSanitizer, a report ending the process (scripts/sanitize.sh).
option(KELVARA_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(KELVARA_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# GCC 12 reports a null load on OffDesign's thread_local call counters where
# there is none; that one check is left out there.
function(kelvara_sanitizer_exceptions name)
  if(KELVARA_SANITIZE AND name MATCHES "^OffDesign")
    target_compile_options(${name} PRIVATE -fno-sanitize=null)
  endif()
endfunction()

# kelvara_library(NAME SOURCES ... DEPS ...)
# A static library for one engineering folder. Headers are included by folder,
# e.g. #include "CO2Properties/CO2.hpp", so the include root is the source root.
function(kelvara_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  if(NOT ARG_SOURCES)
    # A folder with headers only so far.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS} fmt::fmt nlohmann_json::nlohmann_json Threads::Threads)
    return()
  endif()
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} fmt::fmt nlohmann_json::nlohmann_json Threads::Threads)
  kelvara_sanitizer_exceptions(${name})
endfunction()

# kelvara_test(NAME SOURCES ... DEPS ...)
# A GoogleTest binary registered with CTest, one test per case.
function(kelvara_test name)
  if(NOT KELVARA_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;ENV" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE KELVARA_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  kelvara_sanitizer_exceptions(${name})
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 120
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;${ARG_ENV}")
endfunction()

# kelvara_benchmark(NAME SOURCES ... DEPS ...): built, never run by CI.
function(kelvara_benchmark name)
  if(NOT KELVARA_BUILD_BENCH)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark benchmark::benchmark_main)
endfunction()
