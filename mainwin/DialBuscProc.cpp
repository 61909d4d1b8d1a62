#include "mainwin/DialBuscProc.h"

#include "core/db/Conexion.h"
#include "platform/ErrorVB.h"
#include "platform/ado/Recordset.h"

namespace kstr {

PlantillaBusqueda PlantillaDe(int k, const ColCarac* c, const QString& tipoCnx) {
    auto entre = [](const QString& t, int desdeFin) { return PlantillaBusqueda{t, int(t.size()) - desdeFin}; };
    switch (k) {
    case 0: return entre("N like ", 0);
    case 1: return entre(tipoCnx == kJet4 ? "Fecha >= #yyyy-mm-dd#" : "Fecha >= 'yyyy-mm-dd'", 11);
    case 2: return entre("Turno like ''", 1);
    case 3: return entre("Operador like '%%'", 2);
    case 4: return entre("Bitacora like '%%'", 2);
    case 5: return entre("Flags like ", 0);
    default: break;
    }
    if (!c) return {};
    if (c->Anali == "D" || c->Anali == "L") return entre(c->Clave + " like '%%'", 2);
    return entre(c->Clave + " = ", 0);
}

bool BuscaEnHoja(ado::Recordset& rs, const QString& condicion, Sentido s) {
    QVariant marca;
    try {
        marca = rs.Bookmark();
        const QString vuelta = "N=" + QString::number(rs.Value("N").toLongLong());
        bool hallada;
        switch (s) {
        case Sentido::Primero:
            rs.MoveFirst();
            hallada = rs.Find(condicion);
            break;
        case Sentido::Anterior: hallada = rs.Find(condicion, 1, false); break;
        case Sentido::Siguiente:
        default: hallada = rs.Find(condicion, 1, true); break;
        }
        if (!hallada) {
            rs.MoveFirst();
            rs.Find(vuelta);
        }
        return true;
    } catch (const ErrorVB&) {
        try {
            if (marca.isValid()) rs.SetBookmark(marca);
        } catch (const ErrorVB&) {
        }
        return false;
    }
}

}  // namespace kstr
