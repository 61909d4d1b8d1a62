#pragma once
// A record-set filter that lasts for one scope: set when made, removed when the scope is left
// on any path (a return, an exception), so a record set shared by several routines never keeps
// a filter one of them forgot.
#include "platform/ado/Recordset.h"

namespace kstr::ado {

class FiltroAcotado {
public:
    FiltroAcotado(Recordset& rs, const QString& criterio) : rs_(rs) { rs_.SetFilter(criterio); }
    ~FiltroAcotado() {
        try {
            if (rs_.IsOpen()) rs_.SetFilter(QString());
        } catch (...) {
            // Removing a filter fails only on a record set that is being closed.
        }
    }
    FiltroAcotado(const FiltroAcotado&) = delete;
    FiltroAcotado& operator=(const FiltroAcotado&) = delete;

private:
    Recordset& rs_;
};

}  // namespace kstr::ado
