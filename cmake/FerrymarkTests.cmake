# add_qt_test(NAME <name> SOURCES <files...> LIBS <targets...>)
# Builds one QtTest executable and registers it with CTest. Widget tests run
# on the offscreen platform; every test knows where tests/data lives.
function(add_qt_test)
    cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS" ${ARGN})
    add_executable(${T_NAME} ${T_SOURCES})
    target_link_libraries(${T_NAME} PRIVATE ferrymark_flags Qt6::Test ${T_LIBS})
    target_compile_definitions(${T_NAME} PRIVATE
        FERRYMARK_TEST_DATA="${CMAKE_SOURCE_DIR}/tests/data")
    add_test(NAME ${T_NAME} COMMAND ${T_NAME})
    set_tests_properties(${T_NAME} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8"
        TIMEOUT 300)
endfunction()
