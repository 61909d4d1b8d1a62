#pragma once
// A sample catalog in a temporary plant folder (KSTR2012.MDB and KSTRWORK.MDB), as the run
// command prepares it: administrator ADMIN, station E1, machines M1 and M2 (and "***"),
// products P1 and P2 (and "***"), format F1 with DIAM, LARGO, PESO (variables) and RAYAS
// (attribute), every link row in place.
#include "core/db/Conexion.h"
#include "support/Planta.h"

#include <QString>

namespace kstr::test {

class CatalogoPrueba {
public:
    // `claveBD` is the database password of both files; `claveAdmin` the administrator's.
    explicit CatalogoPrueba(const QString& claveBD = QString(), const QString& claveAdmin = "admin-123");
    const PlantaTemporal& Planta() const { return p_; }
    QString RutaConf() const { return p_.Ruta("KSTR2012.MDB"); }
    QString RutaWork() const { return p_.Ruta("KSTRWORK.MDB"); }
    // Connection settings of the plant ([JET4], folders, strings built).
    const ConexionRec& Cnx() const { return c_; }

private:
    PlantaTemporal p_;
    ConexionRec c_;
};

}  // namespace kstr::test
