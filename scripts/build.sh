#!/usr/bin/env bash
# Installs what is missing, configures and builds into build/ (or $BUILD_DIR),
# on JOBS cores (all of them unless told).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/deps.sh"
build="${BUILD_DIR:-$root/build}"
jobs="${JOBS:-$(nproc)}"
# ccache (when installed): the cache lives outside the clone, and paths under
# the clone are hashed relative to it, so every clone on this machine shares it.
export CCACHE_DIR="${CCACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/ccache}"
export CCACHE_BASEDIR="$root"
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros}"
# Files built with the tests' precompiled header are keyed on the checksum of
# its sources (cmake/pch_compile.sh), not on the header's own bytes.
export CCACHE_PCH_EXTSUM="${CCACHE_PCH_EXTSUM:-true}"
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-10G}"
# Warnings are errors in every build of these scripts (the game's, run.sh's,
# and the tests', test.sh's): one set of flags serves both, so neither
# recompiles what the other compiled nor misses the other's cache entries.
# The tree builds with none under the project's g++.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVEXO_WERROR=ON "$@"
# VEXO_BUILD_TARGETS="NAME..." builds only those targets and what they need
# (run.sh: the game and its data package); everything otherwise.
targets=()
for target in ${VEXO_BUILD_TARGETS:-}; do
  targets+=(--target "$target")
done
cmake --build "$build" -j "$jobs" "${targets[@]}"
