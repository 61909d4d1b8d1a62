#include "mainwin/Contexto.h"
