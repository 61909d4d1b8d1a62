/*
 * Creates the two sample databases in a temporary plant folder, then fills the connection settings
 * that open them.
 */
#include "support/CatalogoPrueba.h"

#include "core/db/ClaveUsuario.h"
#include "core/db/PlantaEjemplo.h"

#include <QDir>

namespace kstr::test {

CatalogoPrueba::CatalogoPrueba(const QString& claveBD, const QString& claveAdmin) {
    CosteHashReducido(true);
    CreaPlantaEjemplo(RutaConf(), RutaWork(), claveBD, HashClaveInicial(claveAdmin));
    QDir().mkpath(p_.Ruta("Datos"));
    c_.ClaveBD = claveBD;
    c_.DirConf = p_.Dir();
    c_.DirDatos = p_.Ruta("Datos/");
    c_.DirImagen = p_.Ruta("Image/");
    // ConnStr takes the password from c_, so ClaveBD must be set before these strings are built.
    c_.StrCnxConf = ConnStr(c_, kJet4, RutaConf());
    c_.StrCnxWork = ConnStr(c_, kJet4, RutaWork());
}

}  // namespace kstr::test
