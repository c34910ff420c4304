# Runs the cross-built Windows programs under Wine. ctest, and test discovery
# at ctest time, start every .exe through the wine64 loader in a Wine prefix
# inside this build folder. The build initialises that prefix once (target
# wine_prefix), so that no test pays for the first start of Wine.
find_program(ONDREL_WINE64 NAMES wine64 PATHS /usr/lib/wine /usr/lib64/wine NO_DEFAULT_PATH)
find_program(ONDREL_WINE64 NAMES wine64)
find_program(ONDREL_WINESERVER NAMES wineserver64 wineserver PATHS /usr/lib/wine /usr/lib64/wine NO_DEFAULT_PATH)
find_program(ONDREL_WINESERVER NAMES wineserver64 wineserver)
if(NOT ONDREL_WINE64 OR NOT ONDREL_WINESERVER)
    message(STATUS "Wine not found: the Windows programs are built but ctest cannot run them")
    return()
endif()

set(ONDREL_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine)
# No debug channels (they would reach the programs' standard error), and no
# offer to install Mono or Gecko into the new prefix.
set(ONDREL_WINE_ENV
    WINEPREFIX=${ONDREL_WINE_PREFIX}
    WINEDEBUG=-all
    WINEDLLOVERRIDES=mscoree,mshtml=)
# wine-run.sh starts a program again when Wine failed to start it at all.
find_program(ONDREL_BASH bash REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_COMMAND} -E env ${ONDREL_WINE_ENV} ${ONDREL_BASH}
                                  ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh ${ONDREL_WINE64})

set(ONDREL_WINE_READY ${ONDREL_WINE_PREFIX}/ondrel-prefix-ready)
add_custom_command(
    OUTPUT ${ONDREL_WINE_READY}
    COMMAND ${CMAKE_COMMAND} -E env ${ONDREL_WINE_ENV} ${ONDREL_WINE64} wineboot --init
    COMMAND ${CMAKE_COMMAND} -E env ${ONDREL_WINE_ENV} ${ONDREL_WINESERVER} --wait
    COMMAND ${CMAKE_COMMAND} -E touch ${ONDREL_WINE_READY}
    COMMENT "Initialising the Wine prefix ${ONDREL_WINE_PREFIX}"
    VERBATIM)
add_custom_target(wine_prefix ALL DEPENDS ${ONDREL_WINE_READY})

# Wine shows the whole Unix file system as drive Z:, so the tests are given
# their files' paths as Z:/... (CreateProcess and LoadLibrary take them so,
# like every other file function).
set(ONDREL_TEST_PATH_PREFIX "Z:")
