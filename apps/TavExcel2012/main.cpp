// The Excel router: polls its channels and writes their values into the data sheets.
#include "routers/Arranque.h"

int main(int argc, char** argv) { return kstr::ArrancaRuteador(kstr::TipoRuteador::Excel, argc, argv); }
