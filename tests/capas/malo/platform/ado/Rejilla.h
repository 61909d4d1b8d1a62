#pragma once
#include "platform/widgets/grid/DBGrid.h"
#include <QtPrintSupport/QPrinter>
