# Checks where 'cmake --install' puts the two bundles, the renderer and the Python package, as users
# run it: without a prefix into the folders of the user who installs (HOME when installing, not when
# configuring; the package in the user's site-packages); with a prefix, whatever its value
# (/usr/local, CMake's own default, included), into <prefix>/lib/vst3, <prefix>/lib/lv2, <prefix>/bin
# and <prefix>/lib/python3.X/dist-packages; folders given when configuring are kept. Run with cmake
# -P, given MOVANTA_SOURCE_DIR, MOVANTA_BUILD_DIR (a built Movanta), WORK_DIR, WITH_RENDERER (whether
# that build has the tools) and WITH_PYTHON (whether it has the Python module).
#
# DESTDIR keeps the system-wide cases inside WORK_DIR: every install lands under one sandbox, and
# exactly where it should.

cmake_minimum_required(VERSION 3.22)

file(REMOVE_RECURSE "${WORK_DIR}")
set(sandbox "${WORK_DIR}/sandbox")

# Runs an install into a fresh sandbox and checks that the bundles are exactly at INSTALLED
# (paths relative to the sandbox). HOME and DESTDIR are relative to the sandbox (HOME UNSET
# removes it); RELATIVE_HOME is a HOME given as it is, with the install run inside the sandbox;
# PREFIX may start with SANDBOX, the sandbox; FAILS_WITH is a message the install must give.
function(expect_install description build_dir)
    cmake_parse_arguments(PARSE_ARGV 2 arg "" "HOME;RELATIVE_HOME;PREFIX;DESTDIR;FAILS_WITH" "INSTALLED")
    file(REMOVE_RECURSE "${sandbox}")
    file(MAKE_DIRECTORY "${sandbox}")

    set(environment "DESTDIR=")
    if(arg_DESTDIR)
        set(environment "DESTDIR=${sandbox}/${arg_DESTDIR}")
    endif()
    if(arg_HOME STREQUAL "UNSET")
        list(APPEND environment --unset=HOME)
    elseif(arg_RELATIVE_HOME)
        list(APPEND environment "HOME=${arg_RELATIVE_HOME}")
    else()
        list(APPEND environment "HOME=${sandbox}/${arg_HOME}")
    endif()
    set(prefix_arguments "")
    if(DEFINED arg_PREFIX)
        string(REPLACE "SANDBOX" "${sandbox}" prefix "${arg_PREFIX}")
        set(prefix_arguments --prefix "${prefix}")
    endif()

    execute_process(COMMAND "${CMAKE_COMMAND}" -E env ${environment}
                            "${CMAKE_COMMAND}" --install "${build_dir}" ${prefix_arguments}
                    WORKING_DIRECTORY "${sandbox}" RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(arg_FAILS_WITH)
        if(result EQUAL 0 OR NOT output MATCHES "${arg_FAILS_WITH}")
            message(SEND_ERROR "${description}: the install should fail with '${arg_FAILS_WITH}':\n${output}")
        endif()
    elseif(NOT result EQUAL 0)
        message(SEND_ERROR "${description}: the install failed:\n${output}")
    endif()

    file(GLOB_RECURSE installed LIST_DIRECTORIES true RELATIVE "${sandbox}" "${sandbox}/*")
    # List commands would take square brackets in a name for grouping: they are compared as ( and ).
    string(REPLACE "[" "(" installed "${installed}")
    string(REPLACE "]" ")" installed "${installed}")
    # The package's folder and the extension's name carry the interpreter's version.
    string(REGEX REPLACE "python3\\.[0-9]+/" "python3.X/" installed "${installed}")
    string(REGEX REPLACE "_movanta\\.[^/;]*\\.so" "_movanta.so" installed "${installed}")
    list(FILTER installed INCLUDE REGEX "(Movanta\\.(vst3|lv2)|bin/movanta-render|movanta/(__init__\\.py|_movanta\\.so))$")
    set(expected ${arg_INSTALLED})
    list(SORT installed)
    list(SORT expected)
    if(NOT "${installed}" STREQUAL "${expected}")
        message(SEND_ERROR "${description}:\n  expected: ${expected}\n  installed: ${installed}")
    else()
        message(STATUS "${description}: ${installed}")
    endif()
endfunction()

# The real build, configured with CMake's default prefix; with the tools, the renderer goes beside
# the bundles, in the user's ~/.local/bin or under <prefix>/bin.
set(home_renderer "")
set(other_renderer "")
set(usr_local_renderer "")
set(opt_renderer "")
if(WITH_RENDERER)
    set(home_renderer home/.local/bin/movanta-render)
    set(other_renderer other/.local/bin/movanta-render)
    set(usr_local_renderer dest/usr/local/bin/movanta-render)
    set(opt_renderer opt/bin/movanta-render)
endif()
# and the Python package goes where Debian's interpreter reads packages.
foreach(place IN ITEMS home other usr_local opt)
    set(${place}_python "")
endforeach()
if(WITH_PYTHON)
    foreach(file IN ITEMS __init__.py _movanta.so)
        list(APPEND home_python home/.local/lib/python3.X/site-packages/movanta/${file})
        list(APPEND other_python other/.local/lib/python3.X/site-packages/movanta/${file})
        list(APPEND usr_local_python dest/usr/local/lib/python3.X/dist-packages/movanta/${file})
        list(APPEND opt_python opt/lib/python3.X/dist-packages/movanta/${file})
    endforeach()
endif()
expect_install("no prefix" "${MOVANTA_BUILD_DIR}" HOME home
               INSTALLED home/.vst3/Movanta.vst3 home/.lv2/Movanta.lv2 ${home_renderer} ${home_python})
expect_install("no prefix, another HOME than the configuring user's" "${MOVANTA_BUILD_DIR}" HOME other
               INSTALLED other/.vst3/Movanta.vst3 other/.lv2/Movanta.lv2 ${other_renderer} ${other_python})
expect_install("--prefix /usr/local, the default's own value" "${MOVANTA_BUILD_DIR}"
               HOME home PREFIX /usr/local DESTDIR dest
               INSTALLED dest/usr/local/lib/vst3/Movanta.vst3 dest/usr/local/lib/lv2/Movanta.lv2 ${usr_local_renderer}
                         ${usr_local_python})
expect_install("--prefix elsewhere" "${MOVANTA_BUILD_DIR}" HOME home PREFIX SANDBOX/opt
               INSTALLED opt/lib/vst3/Movanta.vst3 opt/lib/lv2/Movanta.lv2 ${opt_renderer} ${opt_python})
expect_install("no prefix and no HOME" "${MOVANTA_BUILD_DIR}" HOME UNSET FAILS_WITH "HOME is not set")
expect_install("no prefix and a relative HOME" "${MOVANTA_BUILD_DIR}" RELATIVE_HOME rel/h
               FAILS_WITH "HOME \\('rel/h'\\) is not an absolute path")

# The stand-in, for choices made when configuring.
function(configure_stand_in name)
    execute_process(COMMAND "${CMAKE_COMMAND}" -S "${MOVANTA_SOURCE_DIR}/tests/install"
                            -B "${WORK_DIR}/builds/${name}" "-DMOVANTA_SOURCE_DIR=${MOVANTA_SOURCE_DIR}" ${ARGN}
                    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "configuring the stand-in '${name}' failed:\n${output}")
    endif()
endfunction()

configure_stand_in(given-usr-local -DCMAKE_INSTALL_PREFIX=/usr/local)
expect_install("-DCMAKE_INSTALL_PREFIX=/usr/local when configuring" "${WORK_DIR}/builds/given-usr-local"
               HOME home DESTDIR dest
               INSTALLED dest/usr/local/lib/vst3/Movanta.vst3 dest/usr/local/lib/lv2/Movanta.lv2)

# CMake's default prefix, then the same value given when configuring that build folder again:
# only a value on the command line counts as given, and it stays given.
configure_stand_in(reconfigured)
configure_stand_in(reconfigured)
expect_install("a default prefix, configured again" "${WORK_DIR}/builds/reconfigured" HOME home
               INSTALLED home/.vst3/Movanta.vst3 home/.lv2/Movanta.lv2)
configure_stand_in(reconfigured -DCMAKE_INSTALL_PREFIX=/usr/local)
expect_install("a default prefix, configured again with -DCMAKE_INSTALL_PREFIX=/usr/local"
               "${WORK_DIR}/builds/reconfigured" HOME home DESTDIR dest
               INSTALLED dest/usr/local/lib/vst3/Movanta.vst3 dest/usr/local/lib/lv2/Movanta.lv2)
configure_stand_in(reconfigured)
expect_install("-DCMAKE_INSTALL_PREFIX=/usr/local given, configured again without it"
               "${WORK_DIR}/builds/reconfigured" HOME home DESTDIR dest
               INSTALLED dest/usr/local/lib/vst3/Movanta.vst3 dest/usr/local/lib/lv2/Movanta.lv2)

# Folders whose names CMake code would read as syntax or as a variable are taken as they are. (An
# initial cache carries them: a list of arguments would split them at their brackets.)
file(WRITE "${WORK_DIR}/literal-folders.cmake"
     "set(MOVANTA_VST3_INSTALL_DIR [===[${sandbox}/v \"q]]]===] CACHE PATH \"\")\n"
     "set(MOVANTA_LV2_INSTALL_DIR [===[${sandbox}/\${HOME}x]===] CACHE PATH \"\")\n")
configure_stand_in(literal-folders -C "${WORK_DIR}/literal-folders.cmake")
expect_install("given folders with a quote, brackets and \${HOME}" "${WORK_DIR}/builds/literal-folders"
               HOME home INSTALLED "v \"q))/Movanta.vst3" "\${HOME}x/Movanta.lv2")

configure_stand_in(given-folder "-DMOVANTA_VST3_INSTALL_DIR=${sandbox}/mine")
expect_install("-DMOVANTA_VST3_INSTALL_DIR when configuring" "${WORK_DIR}/builds/given-folder" HOME home
               INSTALLED mine/Movanta.vst3 home/.lv2/Movanta.lv2)
expect_install("-DMOVANTA_VST3_INSTALL_DIR when configuring, then a prefix" "${WORK_DIR}/builds/given-folder"
               HOME home PREFIX SANDBOX/opt INSTALLED opt/lib/vst3/Movanta.vst3 opt/lib/lv2/Movanta.lv2)

# A build folder configured before the folders were resolved when installing: its cache holds the
# configuring user's folders with their old description.
file(WRITE "${WORK_DIR}/old-cache.cmake"
     "set(MOVANTA_VST3_INSTALL_DIR \"/home/configurer/.vst3\" CACHE PATH \"Where 'cmake --install' puts Movanta.vst3 when no prefix is given (Linux hosts scan ~/.vst3)\")\n"
     "set(MOVANTA_LV2_INSTALL_DIR \"/home/configurer/.lv2\" CACHE PATH \"Where 'cmake --install' puts Movanta.lv2 when no prefix is given (Linux hosts scan ~/.lv2)\")\n")
set(ENV{HOME} /home/configurer)
configure_stand_in(old-folder -C "${WORK_DIR}/old-cache.cmake")
expect_install("a build folder configured before, installed by another user" "${WORK_DIR}/builds/old-folder"
               HOME home INSTALLED home/.vst3/Movanta.vst3 home/.lv2/Movanta.lv2)
