# 'cmake --install build' puts a plug-in bundle into the user's own plug-in folder, where hosts find
# it without root. A prefix given at configure time (-DCMAKE_INSTALL_PREFIX) or at install time
# (--prefix), whatever its value, means a system or packaged install instead: the bundle goes under
# <prefix>/lib, where hosts look for system-wide plug-ins. Whose folder and which prefix are known
# only when the install runs (HOME is that of the user who installs), so the choice is made there.
#
# Included right after project(): CMake says whether it chose the prefix itself only during the
# first configure, so that is remembered at once, before anything else can fail.
if(NOT DEFINED CACHE{MOVANTA_UNSET_INSTALL_PREFIX})
    if(CMAKE_INSTALL_PREFIX_INITIALIZED_TO_DEFAULT)
        set(MOVANTA_UNSET_INSTALL_PREFIX "${CMAKE_INSTALL_PREFIX}" CACHE INTERNAL "The install prefix CMake chose itself")
    else()
        set(MOVANTA_UNSET_INSTALL_PREFIX "" CACHE INTERNAL "The install prefix CMake chose itself")
    endif()
endif()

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

# folder_variable names the cache entry of a folder given when configuring; empty, the bundle goes
# to ~/<home_subfolder> of the user who installs.
function(movanta_install_bundle bundle folder_variable home_subfolder prefix_subfolder)
    set(user_folder "${${folder_variable}}")
    # 'cmake --install --prefix' (and 'cmake -DCMAKE_INSTALL_PREFIX=... -P cmake_install.cmake')
    # pass the prefix as a cache entry; the prefix of the configure is a plain variable.
    install(CODE "
        if(DEFINED CACHE{CMAKE_INSTALL_PREFIX} OR NOT \"\${CMAKE_INSTALL_PREFIX}\" STREQUAL \"${MOVANTA_UNSET_INSTALL_PREFIX}\")
            set(movanta_bundle_folder \"\${CMAKE_INSTALL_PREFIX}/${prefix_subfolder}\")
        elseif(NOT \"${user_folder}\" STREQUAL \"\")
            set(movanta_bundle_folder \"${user_folder}\")
        elseif(\"\$ENV{HOME}\" STREQUAL \"\")
            message(FATAL_ERROR \"HOME is not set, so ~/${home_subfolder} is unknown: give --prefix, or -D${folder_variable}=... when configuring\")
        else()
            set(movanta_bundle_folder \"\$ENV{HOME}/${home_subfolder}\")
        endif()
        file(INSTALL DESTINATION \"\${movanta_bundle_folder}\" TYPE DIRECTORY FILES \"${bundle}\" USE_SOURCE_PERMISSIONS)
    ")
endfunction()
