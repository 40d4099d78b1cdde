#!/bin/bash
# Usage: familia_sem_corpo.sh <c++> <platform library> <objects of the library...>
# Links the library's objects as libtarvo.so is linked (every symbol defined), leaving out the
# one that holds the numeric-code printers' subtotal. The family table of the export list
# declares that body, so the link must fail and name it.
set -uo pipefail
cxx=$1 plataforma=$2
shift 2
objetos=()
for o in "$@"; do
  case "$o" in
    */protocols/numerico/consultas.cpp.o) ;;
    *) objetos+=("$o") ;;
  esac
done
[ ${#objetos[@]} -lt $# ] || { echo "the numeric-code object is not among the objects" >&2; exit 1; }
saida=$(mktemp -d "${TMPDIR:-/tmp}/tarvo-sem-corpo-XXXXXX")
trap 'rm -rf "$saida"' EXIT
"$cxx" -shared -o "$saida/libtarvo.so" "${objetos[@]}" "$plataforma" -ldl -lpthread -Wl,--no-undefined 2>&1
echo "link status: $?"
