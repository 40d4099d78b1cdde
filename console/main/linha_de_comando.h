// The console's command line, read before anything else: --help and --version print and
// end the program without opening a window (and without a display); --pasta-do-programa,
// which the menu entry passes, starts the console in its program folder.
#pragma once

namespace belmora {

// The exit status when an option asked the program to end after printing (0), -1 when the
// console should start. Options of Qt itself (-platform ...) are left to the application.
// `pastaDoPrograma` (when given) tells whether --pasta-do-programa was given.
int OpcoesDaLinhaDeComando(int argc, char** argv, bool* pastaDoPrograma = nullptr);

}  // namespace belmora
