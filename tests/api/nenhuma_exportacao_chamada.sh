#!/bin/bash
# Usage: nenhuma_exportacao_chamada.sh <c++> <readelf> <version script of libtarvo.so> <objects of the library...>
# Inside the library no step calls an export. An export is a C symbol under its own name (the
# library's internal functions are C++ names in namespaces), so a call to one, or its address
# taken, is a relocation against that name in an object of the library. Lists each one
# ("object: export") and fails when there is any.
# A probe that calls an export from another file and from its own file must be caught first,
# so that a compiler that stopped leaving such calls visible fails this check instead of
# passing it.
set -uo pipefail
cxx=$1 readelf=$2 mapa=$3
shift 3
pasta=$(mktemp -d "${TMPDIR:-/tmp}/tarvo-chamadas-XXXXXX")
trap 'rm -rf "$pasta"' EXIT

# The exports: the global names of the version script ("name;"), one per line.
grep -oE '[A-Za-z_][A-Za-z0-9_]*;' "$mapa" | tr -d ';' >"$pasta/nomes"
[ "$(wc -l <"$pasta/nomes")" -gt 200 ] || { echo "no export list in $mapa" >&2; exit 1; }

# Every relocation against an export's name outside the debugging and unwinding tables.
chamadas() {
  "$readelf" -rW "$@" | awk -v objeto="${1##*/}" 'FNR == NR { nome[$1]; next }
    /^File: / { arquivo = $2; sub(".*/", "", arquivo) }
    FNR == 1 && !/^File: / { arquivo = objeto }
    /^Relocation section/ { secao = $3 }
    NF >= 5 && ($5 in nome) && secao !~ /debug|eh_frame/ { print arquivo ": " $5 }' "$pasta/nomes" - | sort -u
}

cat >"$pasta/sonda.cpp" <<'FIM'
#define EXPORTA extern "C" __attribute__((visibility("default")))
EXPORTA int Tarvo_AbreCupom(const char*) { return 1; }
extern "C" int Kelt_EnviaBuffer(const char*);
EXPORTA int Tarvo_CancelaCupom() { return Tarvo_AbreCupom("") + Kelt_EnviaBuffer(""); }
FIM
"$cxx" -std=c++20 -O2 -fPIC -fvisibility=hidden -c "$pasta/sonda.cpp" -o "$pasta/sonda.o" || exit 1
sonda=$(chamadas "$pasta/sonda.o")
if [ "$sonda" != $'sonda.o: Kelt_EnviaBuffer\nsonda.o: Tarvo_AbreCupom' ]; then
  echo "the probe's calls were not seen: [$sonda]" >&2
  exit 1
fi

[ $# -gt 20 ] || { echo "only $# objects given" >&2; exit 1; }
encontradas=$(chamadas "$@")
if [ -n "$encontradas" ]; then
  echo "exports called from inside the library:"
  echo "$encontradas"
  exit 1
fi
echo "no export called from inside the library ($# objects)"
