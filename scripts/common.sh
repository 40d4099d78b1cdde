# What the scripts share (sourced; it defines functions and runs nothing).

# How many compilers and tests run at once: TARVO_JOBS, else the number of cores.
tarefas() {
  local n=${TARVO_JOBS:-$(nproc)}
  case "$n" in
    '' | *[!0-9]* | 0)
      echo "$(basename "$0" .sh): TARVO_JOBS must be a positive number, not '$n'" >&2
      return 2
      ;;
  esac
  echo "$n"
}

# The build runs Qt programs (the console's picture generator, each Qt test program listing
# its tests). Outside a desktop session (a root shell, CI) Qt warns at each that
# XDG_RUNTIME_DIR is not set: a private folder under the given one stands for the session's.
pasta_de_execucao_qt() {
  if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
    mkdir -m 0700 "$1/xdg-runtime"
    export XDG_RUNTIME_DIR="$1/xdg-runtime"
  fi
}

# The sanitizers' options for the checkout at the given path. The leak suppressions' path is
# quoted: unquoted, a path with a blank ends the option there, and every test program stops
# at its start ("expected '='").
opcoes_dos_sanitizadores() {
  local aspas='"'
  case "$1" in *'"'*) aspas="'" ;; esac
  export ASAN_OPTIONS=abort_on_error=1
  export LSAN_OPTIONS="suppressions=$aspas$1/scripts/lsan.supp$aspas"
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
}
