# Sourced by the build scripts: the compiler cache every build of this checkout shares.
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/movanta-ccache}"
# Paths inside the checkout are hashed relative to it, so that the build trees and other clones
# share their entries.
export CCACHE_BASEDIR="$PWD"
# The framework's core module expands __DATE__ and __TIME__ (for Time::getCompilationDate, which
# Movanta never shows): without time_macros, ccache never reuses that module, one of the longest to
# compile. The test programs compile against precompiled headers, which ccache caches only with
# pch_defines as well: it cannot see through a precompiled header which macros are defined or used.
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros}"
