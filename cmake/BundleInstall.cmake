# 'cmake --install build' puts a plug-in bundle into the user's own plug-in folder, where hosts find
# it without root. A prefix given on a command line, when configuring (-DCMAKE_INSTALL_PREFIX) or
# when installing (--prefix), whatever its value, means a system or packaged install instead: the
# bundle goes under <prefix>/lib, where hosts look for system-wide plug-ins. Whose folder and which
# prefix are known only when the install runs (HOME is that of the user who installs), so the
# choice is made there.
#
# Included before project(): CMake marks an entry given with -D on this configure's command line
# only until project() describes the prefix anew, so that is noted at once. Right after project(),
# movanta_remember_install_prefix() keeps what it means.
get_property(movanta_prefix_help CACHE CMAKE_INSTALL_PREFIX PROPERTY HELPSTRING)
if(movanta_prefix_help STREQUAL "No help, variable specified on the command line.")
    set(movanta_install_prefix_given_now TRUE)
else()
    set(movanta_install_prefix_given_now FALSE)
endif()
unset(movanta_prefix_help)

# The prefix CMake chose itself, or empty once one was given: a configure where CMake chooses it
# (the first, or one after -UCMAKE_INSTALL_PREFIX) remembers the default; one whose command line
# gives it, even with the default's own value, forgets it; any other configure keeps what was
# remembered, since a plain reconfigure cannot tell a default from a given value.
macro(movanta_remember_install_prefix)
    if(CMAKE_INSTALL_PREFIX_INITIALIZED_TO_DEFAULT)
        set(MOVANTA_UNSET_INSTALL_PREFIX "${CMAKE_INSTALL_PREFIX}" CACHE INTERNAL "The install prefix CMake chose itself")
    elseif(movanta_install_prefix_given_now OR NOT DEFINED CACHE{MOVANTA_UNSET_INSTALL_PREFIX})
        set(MOVANTA_UNSET_INSTALL_PREFIX "" CACHE INTERNAL "The install prefix CMake chose itself")
    endif()
endmacro()

# Build folders configured before the user's folders were resolved at install time hold the
# configuring user's folders in MOVANTA_VST3_INSTALL_DIR and MOVANTA_LV2_INSTALL_DIR, as if given:
# those old defaults (recognised by their old description) go back to empty.
foreach(format IN ITEMS vst3 lv2)
    string(TOUPPER "${format}" format_name)
    set(folder_variable "MOVANTA_${format_name}_INSTALL_DIR")
    get_property(description CACHE ${folder_variable} PROPERTY HELPSTRING)
    if(description MATCHES "\\(Linux hosts scan ~/\\.${format}\\)$"
       AND "$CACHE{${folder_variable}}" STREQUAL "$ENV{HOME}/.${format}")
        set_property(CACHE ${folder_variable} PROPERTY VALUE "")
        set_property(CACHE ${folder_variable} PROPERTY HELPSTRING
                     "Where 'cmake --install' puts the bundle when no prefix is given; empty: the installing user's ~/.${format}")
    endif()
endforeach()

# The text as a bracket argument for generated CMake code, so that the code takes it literally:
# quotes, semicolons, backslashes and ${...} stay what they are. The brackets get enough '='
# that the text cannot close them.
function(movanta_literal output text)
    set(equals "")
    while(text MATCHES "]${equals}]")
        string(APPEND equals "=")
    endwhile()
    set(${output} "[${equals}[${text}]${equals}]" PARENT_SCOPE)
endfunction()

# folder_variable names the cache entry of a folder given when configuring; empty, the bundle goes
# to ~/<home_subfolder> of the user who installs. A program (the renderer) is placed by the same
# rule, so that it lands beside the bundles: `type` is DIRECTORY for a bundle, PROGRAM for a program.
function(movanta_install_bundle bundle folder_variable home_subfolder prefix_subfolder)
    movanta_install_beside_bundles("${bundle}" ${folder_variable} ${home_subfolder} ${prefix_subfolder} DIRECTORY)
endfunction()

function(movanta_install_beside_bundles bundle folder_variable home_subfolder prefix_subfolder type)
    movanta_literal(bundle_literal "${bundle}")
    movanta_literal(user_folder_literal "${${folder_variable}}")
    movanta_literal(unset_prefix_literal "${MOVANTA_UNSET_INSTALL_PREFIX}")
    # 'cmake --install --prefix' (and 'cmake -DCMAKE_INSTALL_PREFIX=... -P cmake_install.cmake')
    # pass the prefix as a cache entry; the prefix of the configure is a plain variable.
    install(CODE "
        set(movanta_bundle ${bundle_literal})
        set(movanta_user_folder ${user_folder_literal})
        set(movanta_unset_prefix ${unset_prefix_literal})
        if(DEFINED CACHE{CMAKE_INSTALL_PREFIX} OR NOT \"\${CMAKE_INSTALL_PREFIX}\" STREQUAL \"\${movanta_unset_prefix}\")
            set(movanta_bundle_folder \"\${CMAKE_INSTALL_PREFIX}/${prefix_subfolder}\")
        elseif(NOT \"\${movanta_user_folder}\" STREQUAL \"\")
            set(movanta_bundle_folder \"\${movanta_user_folder}\")
        elseif(\"\$ENV{HOME}\" STREQUAL \"\")
            message(FATAL_ERROR \"HOME is not set, so ~/${home_subfolder} is unknown: give --prefix, or -D${folder_variable}=... when configuring\")
        elseif(NOT IS_ABSOLUTE \"\$ENV{HOME}\")
            message(FATAL_ERROR \"HOME ('\$ENV{HOME}') is not an absolute path, so ~/${home_subfolder} is unknown: give --prefix, or -D${folder_variable}=... when configuring\")
        else()
            set(movanta_bundle_folder \"\$ENV{HOME}/${home_subfolder}\")
        endif()
        file(INSTALL DESTINATION \"\${movanta_bundle_folder}\" TYPE ${type} FILES \"\${movanta_bundle}\" USE_SOURCE_PERMISSIONS)
    ")
endfunction()
