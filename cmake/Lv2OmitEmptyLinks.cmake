# Run after the framework has written the LV2 bundle's Turtle files (cmake -Dbundle=... -P this).
# The framework always describes the maker's homepage and e-mail, as links even when they are not
# set; an empty link (<>) resolves to the .ttl file itself, which hosts then show as the author's
# e-mail and homepage. Links that are not set are left out.
file(GLOB turtle_files "${bundle}/*.ttl")
foreach(turtle_file IN LISTS turtle_files)
    file(READ "${turtle_file}" turtle)
    string(REGEX REPLACE "[ \t]*foaf:(homepage|mbox) <> ;\n" "" without_empty_links "${turtle}")
    if(NOT without_empty_links STREQUAL turtle)
        file(WRITE "${turtle_file}" "${without_empty_links}")
    endif()
endforeach()
