# 'cmake --install build' puts a plug-in bundle into the user's own plug-in folder, where hosts find
# it without root. A prefix given at configure time (-DCMAKE_INSTALL_PREFIX) or at install time
# (--prefix) means a system or packaged install instead: the bundle goes under <prefix>/lib, where
# hosts look for system-wide plug-ins. Which one applies is known only when the install runs, so
# the choice is made there.
#
# CMake says whether it chose the prefix itself only on the first configure, so that is remembered.
# A build folder configured before this rule treats CMake's default, /usr/local, as not given.
if(NOT DEFINED CACHE{MOVANTA_UNSET_INSTALL_PREFIX})
    if(CMAKE_INSTALL_PREFIX_INITIALIZED_TO_DEFAULT OR CMAKE_INSTALL_PREFIX STREQUAL "/usr/local")
        set(MOVANTA_UNSET_INSTALL_PREFIX "${CMAKE_INSTALL_PREFIX}" CACHE INTERNAL "The install prefix CMake chose itself")
    else()
        set(MOVANTA_UNSET_INSTALL_PREFIX "" CACHE INTERNAL "The install prefix CMake chose itself")
    endif()
endif()

function(movanta_install_bundle bundle user_folder prefix_subfolder)
    install(CODE "
        if(\"\${CMAKE_INSTALL_PREFIX}\" STREQUAL \"${MOVANTA_UNSET_INSTALL_PREFIX}\")
            set(movanta_bundle_folder \"${user_folder}\")
        else()
            set(movanta_bundle_folder \"\${CMAKE_INSTALL_PREFIX}/${prefix_subfolder}\")
        endif()
        file(INSTALL DESTINATION \"\${movanta_bundle_folder}\" TYPE DIRECTORY FILES \"${bundle}\" USE_SOURCE_PERMISSIONS)
    ")
endfunction()
