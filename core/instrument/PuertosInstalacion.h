#pragma once
// Which device a serial port number opens, for every program of the plant: the COMn lines of
// ZUL/KTInstal.ZUL; a port without its line opens /dev/ttyS<n-1>.
#include "core/settings/Registros.h"

namespace kstr {

// Makes the serial-port controls of this process open the devices `inst` names.
void AplicaPuertosSerie(const InstalacionRec& inst);

}  // namespace kstr
