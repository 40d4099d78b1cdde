#!/usr/bin/env bash
# Installs the Debian packages that building and testing Tarvo and Belmora need.
# Idempotent: when everything is already there it prints nothing and returns at once, and
# needs no privilege. Installing needs root or sudo; without either it names the missing
# packages and the command to run as root, and fails.
set -euo pipefail

# make is what CMake's default generator runs: an integrator's own project against the
# installed library is built so (tests/instalacao).
PACKAGES=(
  g++ clang clang-format cmake ninja-build make pkg-config
  libgtest-dev libgmock-dev
  qt6-base-dev libqt6sql6-ibase
  firebird3.0-server-core firebird-dev firebird3.0-utils
  libssl-dev
  xvfb xauth
  valgrind
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  # sudo must be usable without a prompt: a user who has the program but not the right to use it
  # (or whose sudo asks for a password on no terminal) gets the same message as one without it.
  if command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
    SUDO="sudo -n"
  else
    {
      echo "setup: missing packages: ${missing[*]}"
      echo "setup: installing them needs root, or sudo usable without a password; run as root:"
      echo "  apt-get update && apt-get install --no-install-recommends ${missing[*]}"
    } >&2
    exit 1
  fi
fi
# Installing on a fresh machine takes a few minutes: each step says what it is doing.
echo "setup: installing ${#missing[@]} packages: ${missing[*]}"
echo "setup: reading the package lists (apt-get update)..."
$SUDO apt-get update -qq
echo "setup: downloading and installing (a few minutes on a fresh machine)..."
# Of apt-get's lines, one per package downloaded ("Get:n url suite arch package ...") and one
# per package set up ("Setting up package (version) ...").
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends \
  -o Dpkg::Progress-Fancy=0 "${missing[@]}" |
  while IFS= read -r linha; do
    read -r -a campo <<<"$linha"
    case "$linha" in
      Get:*) echo "setup:   downloaded ${campo[4]:-}" ;;
      "Setting up "*) echo "setup:   set up ${campo[2]:-}" ;;
    esac
  done
echo "setup: done"
