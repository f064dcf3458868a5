# Compiler cache and warning policy shared by every target.
find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
    # Precompiled headers defeat ccache unless it may ignore their time stamps and defines.
    set(CMAKE_CXX_COMPILER_LAUNCHER
        ${CMAKE_COMMAND} -E env
        CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
        ${CCACHE_PROGRAM})
endif()

# Sanitizers for every file of every target, such as "address;undefined". Any report fails.
set(VAMU_SANITIZE "" CACHE STRING "Sanitizers for every target, such as address;undefined")
if(VAMU_SANITIZE)
    list(JOIN VAMU_SANITIZE "," sanitizers)
    add_compile_options(-fsanitize=${sanitizers} -fno-sanitize-recover=all -fno-omit-frame-pointer)
    add_link_options(-fsanitize=${sanitizers})
endif()

# Coverage for libFuzzer in every file, and the fuzz targets (Clang only).
option(VAMU_FUZZ "Build the libFuzzer targets under fuzz/" OFF)
if(VAMU_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "VAMU_FUZZ needs Clang")
    endif()
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()

add_library(vamu_warnings INTERFACE)
target_compile_options(vamu_warnings INTERFACE
    -Wall -Wextra -Wpedantic -Werror -Wno-missing-field-initializers)
target_compile_definitions(vamu_warnings INTERFACE
    QT_NO_KEYWORDS QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII QT_NO_URL_CAST_FROM_STRING
    QT_USE_QSTRINGBUILDER
    $<$<NOT:$<CONFIG:Debug>>:VAMU_RELEASE_BUILD>)

# One precompiled header of Qt and standard headers; every target reuses its own copy.
function(vamu_use_pch target)
    target_precompile_headers(${target} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/pch.h)
endfunction()
