#!/usr/bin/env bash
# Sets up a fresh machine, builds everything and runs every test twice: once in a normal
# build, with the stand-ins of an installed copy on the loader's search path as after a system
# install, and once built with AddressSanitizer and UndefinedBehaviorSanitizer; then the tests
# of several threads (named Fios, and the console's fiscal-file workers, GeracaoFios) once
# more, built with ThreadSanitizer (library and those tests only, without Qt). Warnings
# are errors here (and so in CI), not in a release build.
#
# TARVO_JOBS sets how many compilers and tests run at once (default: the number of cores);
# on a machine busy with other work, fewer.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh

# Every C and C++ source follows .clang-format (clang-format -i on a file puts it right).
find bench cmake components console driver examples platform tests tools \
  -type f \( -name '*.c' -o -name '*.cpp' -o -name '*.h' \) -print0 |
  xargs -0 clang-format --dry-run --Werror

. scripts/common.sh
jobs=$(tarefas)
tmp=$(mktemp -d "${TMPDIR:-/tmp}/tarvo-test-XXXXXX")
trap 'rm -rf "$tmp"' EXIT
pasta_de_execucao_qt "$tmp"

constroi() {
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja -DTARVO_WERROR=ON "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
}
testa() {
  (cd "$1" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$jobs")
}

constroi build
# The suite as on a machine where the library was installed into a system prefix (the
# README's install into /usr/local, then ldconfig): the installed stand-ins are on the
# loader's search path, and a test that expects one to be missing must not find them.
cmake --install build --prefix "$tmp/prefixo" --strip >/dev/null
mkdir "$tmp/carregador"
for s in libleitura.so libato17.so libinpout32.so; do
  cp "$(find "$tmp/prefixo" -name "$s" -type f)" "$tmp/carregador/"
done
LD_LIBRARY_PATH="$tmp/carregador${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}" testa build

# Leaks are reported; those of the outside libraries listed in lsan.supp are not ours.
(
  opcoes_dos_sanitizadores "$PWD"
  constroi build-asan -DCMAKE_BUILD_TYPE=Debug -DTARVO_SANITIZE=ON
  testa build-asan
)

cmake -S . -B build-tsan -G Ninja -DTARVO_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARVO_QT=OFF -DTARVO_TSAN=ON >/dev/null
cmake --build build-tsan -j "$jobs" --target e2e_fios_test geracao_fios_test
(cd build-tsan && TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 ctest --output-on-failure -R '^(Fios|GeracaoFios)\.')
