# MOVANTA_SANITIZER=address  -> AddressSanitizer + UndefinedBehaviorSanitizer
# MOVANTA_SANITIZER=thread   -> ThreadSanitizer
# Applied to every target of the build, JUCE included, so reports cover the framework calls too.
set(MOVANTA_SANITIZER "" CACHE STRING "Sanitizer build: empty, 'address' (ASan+UBSan) or 'thread' (TSan)")
set_property(CACHE MOVANTA_SANITIZER PROPERTY STRINGS "" address thread)

if(MOVANTA_SANITIZER STREQUAL "address")
    # Undefined behaviour stays recoverable so that the suppressions file can name framework code;
    # UBSAN_OPTIONS=halt_on_error=1 still stops at every other report.
    set(movanta_sanitizer_flags -fsanitize=address,undefined -fsanitize-recover=undefined -fno-omit-frame-pointer)
    # GCC then checks every memory access through a call into the runtime instead of inline code:
    # the same checks, about a third less time to compile the framework's largest sources, and
    # somewhat slower tests. (Clang has no such parameter.)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        set(movanta_sanitizer_compile_flags --param=asan-instrumentation-with-call-threshold=0)
    endif()
    # Executables are linked at a fixed address. An instrumented program holds millions of
    # relocations (the checks' source locations), and applying them took half of every start of a
    # test program, which the suite starts hundreds of times.
    set(movanta_sanitizer_executable_link_flags -no-pie)
elseif(MOVANTA_SANITIZER STREQUAL "thread")
    set(movanta_sanitizer_flags -fsanitize=thread -fno-omit-frame-pointer)
elseif(MOVANTA_SANITIZER)
    message(FATAL_ERROR "Unknown MOVANTA_SANITIZER '${MOVANTA_SANITIZER}'")
endif()

if(movanta_sanitizer_flags)
    add_compile_options(${movanta_sanitizer_flags} ${movanta_sanitizer_compile_flags})
    add_link_options(${movanta_sanitizer_flags}
                     "$<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:${movanta_sanitizer_executable_link_flags}>")
    # The instrumented binaries are large; LLD, where it is installed, links them in half the time
    # of the default linker. Builds without sanitizers link as they ship.
    include(CheckLinkerFlag)
    check_linker_flag(CXX -fuse-ld=lld MOVANTA_LINKER_LLD)
    if(MOVANTA_LINKER_LLD)
        add_link_options(-fuse-ld=lld)
    endif()
endif()
