# Sourced by the build scripts: the compiler cache every build of this checkout shares.
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/movanta-ccache}"
# Paths inside the checkout are hashed relative to it, so that the build trees and other clones
# share their entries.
export CCACHE_BASEDIR="$PWD"
# The framework's core module expands __DATE__ and __TIME__ (for Time::getCompilationDate, which
# Movanta never shows): without this, ccache never reuses that module, one of the longest to
# compile.
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-time_macros}"
