# add_qt_test(NAME <name> SOURCES <files...> LIBS <targets...>)
# Builds one QtTest executable and registers it with CTest. Widget tests run
# on the offscreen platform; every test knows where tests/data lives.
# The user's folders of a test run: a test that forgets to name its data
# folder writes into the build folder, never into the user's shop, config or log.
set(FERRYMARK_TEST_HOME ${CMAKE_BINARY_DIR}/test-home)
set(FERRYMARK_TEST_XDG "XDG_DATA_HOME=${FERRYMARK_TEST_HOME}/data;XDG_CONFIG_HOME=${FERRYMARK_TEST_HOME}/config;XDG_STATE_HOME=${FERRYMARK_TEST_HOME}/state")

function(add_qt_test)
    cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS" ${ARGN})
    add_executable(${T_NAME} ${T_SOURCES})
    target_link_libraries(${T_NAME} PRIVATE ferrymark_flags Qt6::Test ${T_LIBS})
    target_compile_definitions(${T_NAME} PRIVATE
        FERRYMARK_TEST_DATA="${CMAKE_SOURCE_DIR}/tests/data")
    add_test(NAME ${T_NAME} COMMAND ${T_NAME})
    set_tests_properties(${T_NAME} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8;${FERRYMARK_TEST_XDG}"
        TIMEOUT 300)
endfunction()
