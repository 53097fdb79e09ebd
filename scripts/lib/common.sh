# Sourced by every script.
set -euo pipefail
root=$(readlink -f "$(dirname "${BASH_SOURCE[0]}")/../..")
build=$root/build
# What takes minutes to make and is the same for every checkout: the emulator and a pristine Wine prefix.
cache=${PORTWRIGHT_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/portwright}

fail() {
  echo "$(basename "$0"): $*" >&2
  exit 1
}
