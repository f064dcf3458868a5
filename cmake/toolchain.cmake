# Compiler cache and warning policy shared by every target.
find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
    # Precompiled headers defeat ccache unless it may ignore their time stamps and defines.
    set(CMAKE_CXX_COMPILER_LAUNCHER
        ${CMAKE_COMMAND} -E env
        CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
        ${CCACHE_PROGRAM})
endif()

# Unity builds: each target compiles its files in batches merged into one translation unit, which
# parses the Qt and standard headers once per batch instead of once per file (about a third of
# the compile time). A batch lives within one target, so a layer still sees only its own include
# tree. File-local names must therefore be unique within a library or test program, and no .cpp
# may leave a `using namespace` or a macro behind for the files merged after it.
option(VAMU_UNITY "Compile each target's files in merged batches" ON)
set(VAMU_UNITY_BATCH_SIZE 16 CACHE STRING "Files per merged batch (0: the whole target)")
set(CMAKE_UNITY_BUILD ${VAMU_UNITY})
set(CMAKE_UNITY_BUILD_BATCH_SIZE ${VAMU_UNITY_BATCH_SIZE})

# lld links the test programs about three times faster than the system's default linker, and
# links are a tenth of a cold build.
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld VAMU_HAVE_LLD)
if(VAMU_HAVE_LLD)
    add_link_options(-fuse-ld=lld)
endif()

# Sanitizers for every file of every target, such as "address;undefined". Any report fails.
# Null-reference reports can be suppressed (cmake/ubsan.supp: Qt hands private signal
# arguments over as null references); every other one stops the program where it happens.
set(VAMU_SANITIZE "" CACHE STRING "Sanitizers for every target, such as address;undefined")
if(VAMU_SANITIZE)
    list(JOIN VAMU_SANITIZE "," sanitizers)
    add_compile_options(-fsanitize=${sanitizers} -fno-sanitize-recover=all
        -fno-omit-frame-pointer)
    if("undefined" IN_LIST VAMU_SANITIZE)
        add_compile_options(-fsanitize-recover=null)
    endif()
    add_link_options(-fsanitize=${sanitizers})
endif()
set(VAMU_SANITIZER_OPTIONS
    "ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1"
    "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:suppressions=${PROJECT_SOURCE_DIR}/cmake/ubsan.supp")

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
# GCC warns when a type in a header holds one from an anonymous namespace, since every file
# including the header would see a different type. A unity batch includes each .cpp as if it were
# a header, so every coroutine frame holding a file-local type set it off; the .cpp files are still
# compiled once each, and a build with VAMU_UNITY off keeps the check for real headers.
# Merged batches also let GCC inline across what were separate files, and its flow analysis then
# reports "may be used uninitialized" for plain values built field by field (a roadmap filled in
# before it is moved into a list). Clang's uninitialised-use warnings and the sanitizers still
# watch for the real thing in the checked build.
if(VAMU_UNITY AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(vamu_warnings INTERFACE -Wno-subobject-linkage -Wno-maybe-uninitialized)
endif()
# GCC 12 moves the rarely taken paths of a function (a throw among them) into a separate cold
# part, and in a coroutine resumed after a co_await the exception tables of that part do not
# lead to the coroutine's own handlers: an error raised there (a holder released while it
# waited) ends the process instead of reaching the catch around it. No such split under GCC.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(vamu_warnings INTERFACE -fno-reorder-blocks-and-partition)
endif()
target_compile_definitions(vamu_warnings INTERFACE
    QT_NO_KEYWORDS QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII QT_NO_URL_CAST_FROM_STRING
    QT_USE_QSTRINGBUILDER
    $<$<NOT:$<CONFIG:Debug>>:VAMU_RELEASE_BUILD>)

# One precompiled header of Qt and standard headers. GCC's is about 130 MB and takes seconds to
# build, so under GCC every target reuses one copy: the targets differ only in include folders and
# in macros the header never reads, and -Winvalid-pch with -Werror stops the build should that
# ever change. Clang refuses a header built under other macro definitions, so there each target
# builds its own, much smaller, copy.
function(vamu_use_pch target)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        if(NOT TARGET vamu_pch)
            add_library(vamu_pch OBJECT ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
            target_link_libraries(vamu_pch PRIVATE Qt6::Core QCoro6::Core vamu_warnings)
            target_precompile_headers(vamu_pch PRIVATE ${PROJECT_SOURCE_DIR}/cmake/pch.h)
        endif()
        target_precompile_headers(${target} REUSE_FROM vamu_pch)
    elseif(NOT (VAMU_UNITY AND VAMU_UNITY_BATCH_SIZE EQUAL 0))
        # With the whole target in one batch the header would serve one file: building it costs
        # more than it saves.
        target_precompile_headers(${target} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/pch.h)
    endif()
    # Each file includes its own header's meta-object code, so what moc leaves for its catch-all
    # file is empty; loading the precompiled header would be all the work of compiling it.
    get_target_property(binary_dir ${target} BINARY_DIR)
    set_source_files_properties(${binary_dir}/${target}_autogen/mocs_compilation.cpp
        TARGET_DIRECTORY ${target} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
endfunction()
