# Checks one built binary for the framework's assertion logging: where it is compiled in, every
# failing framework assertion formats a message and writes it out, on whatever thread it is on
# (the audio thread included), so binaries that ship must not carry it. The framework's logger
# starts each message with "JUCE Assertion failure", a text in the binary only where assertions log.
# A tree built to log them (the sanitizer trees) must show the text, so that the check is known to
# see it.
#
#   cmake -DBINARY=<file> -DEXPECT_LOGGING=<ON|OFF> -P AssertionLoggingCheck.cmake
if(NOT EXISTS "${BINARY}")
    message(FATAL_ERROR "Not built: ${BINARY}")
endif()

file(STRINGS "${BINARY}" logText LIMIT_COUNT 1 REGEX "JUCE Assertion failure")

if(EXPECT_LOGGING AND NOT logText)
    message(FATAL_ERROR "${BINARY} was built to log framework assertions, but carries no assertion message")
elseif(NOT EXPECT_LOGGING AND logText)
    message(FATAL_ERROR "${BINARY} logs framework assertions: it carries \"${logText}\"")
endif()
