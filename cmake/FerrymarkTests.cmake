# add_qt_test(NAME <name> SOURCES <files...> LIBS <targets...>)
# tests/CMakeLists.txt calls it for every tests/tst_*.cpp and tests/gui/tst_*.cpp.
# Builds one QtTest executable and registers it with CTest. Widget tests run
# on the offscreen platform; every test knows where tests/data lives.
function(add_qt_test)
    cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS" ${ARGN})
    # A test added by name is not added again by the directory globs.
    if(TARGET ${T_NAME})
        return()
    endif()
    add_executable(${T_NAME} ${T_SOURCES})
    target_link_libraries(${T_NAME} PRIVATE ferrymark_flags Qt6::Test ${T_LIBS})
    target_compile_definitions(${T_NAME} PRIVATE
        FERRYMARK_TEST_DATA="${CMAKE_SOURCE_DIR}/tests/data")
    add_test(NAME ${T_NAME} COMMAND ${T_NAME})
    set_tests_properties(${T_NAME} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8"
        TIMEOUT 300)
endfunction()
