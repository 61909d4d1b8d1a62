#pragma once
// The DDE router's reader: for every channel of a clock it asks the item server for the
// channel's item (with capture control only while the control item, the item's name with
// "C" on the topic with "C", is empty), the keys from further items of the same topic where
// the channel names them, hands the value to the window's reading check and then pokes "C"
// into the control item.
#include "platform/dde/Conversacion.h"

namespace kstr {

class TavRuteador;
struct RuteadorContexto;

// Clock `reloj`'s pass in the DDE router's window; each request and poke waits at most
// `msEspera`. The first failure ends the pass: its message (the topics and items of the
// channel) is shown once in a polling run and waits for the user, the failing channel is not
// marked, and the clock is shown stopped on its button and in the monitor. Answers false
// then: the clock stays off until its button or the start of polling runs it again.
bool LeeRelojDDE(TavRuteador& w, RuteadorContexto& ctx, int reloj, int msEspera = dde::Conversacion::kEsperaMs);

}  // namespace kstr
