# Sourced by the build scripts: the compiler cache every build of this checkout shares.
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/movanta-ccache}"
# Paths inside the checkout are hashed relative to it, so that the build trees and other clones
# share their entries.
export CCACHE_BASEDIR="$PWD"
