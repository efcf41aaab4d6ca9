# Checks that one built binary carries a text exactly where a build option compiles in the code
# behind it. Binaries that ship carry neither of the two texts checked:
# - "JUCE Assertion failure", the start of every message the framework's assertion logging writes:
#   where it is compiled in, every failing framework assertion formats a message and writes it out
#   on whatever thread it is on, the audio thread included;
# - the type name of the framework's VST3 hosting format, which a binary's type information keeps
#   even when stripped: where the plug-in's framework holds hosting, for test trees only.
# A tree built with the option must show the text, so that the check is known to see it.
#
#   cmake -DBINARY=<file> -DTEXT=<text> -DEXPECT_TEXT=<ON|OFF> -DOPTION=<option name>
#         -P BuildOptionTextCheck.cmake
if(NOT EXISTS "${BINARY}")
    message(FATAL_ERROR "Not built: ${BINARY}")
endif()

file(STRINGS "${BINARY}" found LIMIT_COUNT 1 REGEX "${TEXT}")

if(EXPECT_TEXT AND NOT found)
    message(FATAL_ERROR "${BINARY} was built with ${OPTION}, but does not carry \"${TEXT}\"")
elseif(NOT EXPECT_TEXT AND found)
    message(FATAL_ERROR "${BINARY} was built without ${OPTION}, but carries \"${found}\"")
endif()
