#!/usr/bin/env bash
# Installs the Debian packages a group of jobs needs, when they are missing.
# Usage: scripts/install-deps.sh GROUP...
#   groups: build, clang, fuzz, mingw, wine, preview, bench, web, docs, python
# No package is in two groups: a job names every group it needs (the clang fuzzer: clang
# fuzz; the Windows tests: mingw wine). As root it uses apt-get; otherwise it only reports
# what is missing. With CI=true a missing package is an error, never a silent skip.
#
# The same lists hold on Debian 12 and 13: a package whose name carries a compiler's
# version (clang's runtime) is chosen by asking apt which version the release's default
# compiler is, and a name that one release has and the other does not is asked for the
# same way. apt and dpkg may be busy with another installer: then this waits for their
# lock, up to ten minutes, instead of failing.
set -euo pipefail

lock_wait_seconds=600

# The version in a package's dependency on NAME-<version>, as the installed package or,
# failing that, apt's lists state it: `clang` depends on clang-14 on Debian 12 and on
# clang-19 on Debian 13.
default_version_of() {
  local name=$1 depends
  depends=$(dpkg-query -W -f='${Depends}' "$name" 2>/dev/null || true)
  if [ -z "$depends" ]; then
    depends=$(apt-cache show --no-all-versions "$name" 2>/dev/null | sed -n 's/^Depends: //p' | head -n 1)
  fi
  { grep -oE "(^|[ ,])$name-[0-9]+([ ,(]|$)" <<<"$depends" | grep -oE '[0-9]+' | head -n 1; } || true
}

# True when apt (or dpkg) knows a package of this name.
known_package() {
  dpkg-query -W "$1" >/dev/null 2>&1 || apt-cache show --no-all-versions "$1" >/dev/null 2>&1
}

packages_for() {
  case "$1" in
    # Every configure with tests: the compiler (whose own sanitizer runtimes come with it,
    # libgcc-<version>-dev), CMake, Ninja, GoogleTest, binutils (objdump, strip, readelf),
    # pkg-config for the install test and python3 for the tests' scripts (the check of the
    # layers, the preview's tests).
    build) echo "cmake ninja-build g++ libgtest-dev libgmock-dev binutils pkgconf python3" ;;
    clang) echo "clang" ;;
    # clang's fuzzer and sanitizer runtimes, for the release's clang (the clang group).
    fuzz)
      local v
      v=$(default_version_of clang)
      [ -n "$v" ] || { echo "install-deps: apt knows no version of clang (run apt-get update?)" >&2; exit 1; }
      echo "libclang-rt-$v-dev" ;;
    mingw) echo "g++-mingw-w64-i686-win32 g++-mingw-w64-x86-64-win32" ;;
    wine)
      echo "wine wine32:i386"
      # Debian 12 puts the 64-bit loader in wine64; Debian 13's wine has it too, as long
      # as the release still ships that package.
      if known_package wine64; then echo wine64; fi ;;
    # tolix-preview's command line, and {fmt}, header-only, for the numbers of every build of
    # the tools' kit (the native tools, the Python package's bench, the page).
    preview) echo "libcli11-dev libfmt-dev" ;;
    bench) echo "libbenchmark-dev libembree-dev" ;;
    # selenium reaches chromedriver at "localhost", which a minimal Debian 12 without
    # /etc/hosts cannot resolve: libnss-myhostname resolves it there. python3-selenium brings
    # the python3 the page's tests run with.
    web) echo "emscripten chromium chromium-driver python3-selenium libnss-myhostname" ;;
    # The guide in HTML: Debian's Markdown module for its own python3.
    docs) echo "python3-markdown" ;;
    # import tolix: the extension for Debian's python3 (its headers, pybind11), numpy, pytest,
    # venv with its bundled pip, into which the tests install the wheel, and matplotlib, which
    # the examples draw their sweep and tolerance study with.
    python) echo "python3-dev python3-venv python3-numpy python3-pytest pybind11-dev python3-pybind11 python3-matplotlib" ;;
    *) echo "install-deps: unknown group '$1'" >&2; exit 2 ;;
  esac
}

# apt-get, waiting while another installer holds the dpkg or apt lock.
apt_get() {
  local deadline=$((SECONDS + lock_wait_seconds)) log
  log=$(mktemp)
  while true; do
    if apt-get -o DPkg::Lock::Timeout="$lock_wait_seconds" "$@" 2>"$log"; then
      cat "$log" >&2
      rm -f "$log"
      return 0
    fi
    if grep -qE 'Could not get lock|Unable to lock|Unable to acquire' "$log" && [ "$SECONDS" -lt "$deadline" ]; then
      echo "install-deps: another installer holds the apt/dpkg lock; waiting" >&2
      sleep 5
      continue
    fi
    cat "$log" >&2
    rm -f "$log"
    return 1
  done
}

# dpkg --add-architecture, waiting for the dpkg lock the same way.
add_architecture() {
  local deadline=$((SECONDS + lock_wait_seconds))
  until dpkg --add-architecture "$1" 2>/dev/null; do
    if [ "$SECONDS" -ge "$deadline" ]; then
      dpkg --add-architecture "$1"
      return
    fi
    echo "install-deps: waiting for the dpkg lock to add the $1 architecture" >&2
    sleep 5
  done
}

wanted=()
for group in "$@"; do
  list=$(packages_for "$group")
  for p in $list; do wanted+=("$p"); done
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
    add_architecture i386
  fi
done
export DEBIAN_FRONTEND=noninteractive
apt_get update -q
# wine is installed as Debian means it to be, recommended packages included: a headless
# wineboot is only known to work that way.
recommends=--no-install-recommends
for group in "$@"; do
  [ "$group" = wine ] && recommends=
done
apt_get install -y -q $recommends "${missing[@]}"
