#!/bin/bash
# Usage: caminho_com_espaco.sh <source> <cc>
# The sanitizers' options that scripts/test.sh gives the AddressSanitizer run, for a checkout
# whose path holds blanks and an accent: a program built with the sanitizers starts, and the
# leak suppressions are read from that path (a leak listed there is not reported, the same
# leak without the entry is).
set -euo pipefail
fonte=$1 cc=$2
raiz=$(mktemp -d "${TMPDIR:-/tmp}/tarvo-espaco-XXXXXX")
trap 'rm -rf "$raiz"' EXIT
falha() { echo "caminho com espaço: $*" >&2; exit 1; }

cat >"$raiz/vaza.c" <<'FIM'
#include <stdlib.h>
void* volatile guardado;
__attribute__((noinline)) void vaza_de_proposito(void) {
    guardado = malloc(64);
    guardado = 0;
}
int main(void) {
    vaza_de_proposito();
    return 0;
}
FIM
"$cc" -O0 -g -fsanitize=address,undefined -fno-omit-frame-pointer "$raiz/vaza.c" -o "$raiz/vaza"

. "$fonte/scripts/common.sh"
for caso in "com a entrada|leak:vaza_de_proposito|0" "sem a entrada||1"; do
  IFS='|' read -r nome entrada vaza <<<"$caso"
  checkout="$raiz/um checkout/com espaço $nome"
  mkdir -p "$checkout/scripts"
  { cat "$fonte/scripts/lsan.supp"; echo "$entrada"; } >"$checkout/scripts/lsan.supp"
  obtido=0
  (opcoes_dos_sanitizadores "$checkout" && exec "$raiz/vaza") >"$raiz/saida" 2>&1 || obtido=1
  grep -q "expected '='" "$raiz/saida" && falha "$nome: the options stop the program at its start"
  [ "$obtido" = "$vaza" ] || { cat "$raiz/saida" >&2; falha "$nome: exit $obtido"; }
  [ "$vaza" = 0 ] || grep -q "vaza_de_proposito" "$raiz/saida" || { cat "$raiz/saida" >&2; falha "$nome: no leak report"; }
done
echo "caminho com espaço: ok"
