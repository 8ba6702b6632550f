#!/usr/bin/env bash
# Installs the Debian packages a group of jobs needs, when they are missing.
# Usage: scripts/install-deps.sh GROUP...   (groups: build, sanitizers, clang, fuzz, mingw, windows, preview, bench, web)
# As root it uses apt-get; otherwise it only reports what is missing. With CI=true a
# missing package is an error, never a silent skip.
set -euo pipefail

packages_for() {
  case "$1" in
    build) echo "cmake ninja-build g++ libgtest-dev libgmock-dev binutils" ;;
    sanitizers) echo "g++ libgcc-12-dev" ;;
    clang) echo "clang" ;;
    fuzz) echo "clang libclang-rt-14-dev" ;;
    mingw) echo "g++-mingw-w64-i686-win32 g++-mingw-w64-x86-64-win32" ;;
    windows) echo "g++-mingw-w64-i686-win32 g++-mingw-w64-x86-64-win32 wine wine32:i386 wine64" ;;
    preview) echo "libcli11-dev python3" ;;
    bench) echo "libbenchmark-dev libembree-dev" ;;
    web) echo "emscripten python3 chromium chromium-driver python3-selenium" ;;
    *) echo "install-deps: unknown group '$1'" >&2; exit 2 ;;
  esac
}

wanted=()
for group in "$@"; do
  for p in $(packages_for "$group"); do wanted+=("$p"); done
done

missing=()
for p in "${wanted[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "install-deps: missing packages: ${missing[*]} (run as root, or install them with apt-get)" >&2
  exit 1
fi

for p in "${missing[@]}"; do
  if [[ "$p" == *:i386 ]] && ! dpkg --print-foreign-architectures | grep -qx i386; then
    dpkg --add-architecture i386
  fi
done
export DEBIAN_FRONTEND=noninteractive
apt-get update -q
# wine is installed as Debian means it to be, recommended packages included: a headless
# wineboot is only known to work that way.
recommends=--no-install-recommends
for group in "$@"; do
  [ "$group" = windows ] && recommends=
done
apt-get install -y -q $recommends "${missing[@]}"
