#pragma once
#include "core/output/ObjSalida.h"
#include "platform/Texto.h"
#include <QImage>
#include <QPdfWriter>
#include "Vecino.h"
