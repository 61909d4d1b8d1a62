#include "reports/CertiProcExcel.h"

#include "platform/Interaccion.h"
#include "platform/office/Libro.h"
#include "reports/Certifi.h"

#include <QComboBox>

namespace kstr {

QStringList VariablesLibro(const QString& ruta) {
    office::Libro libro(ruta);
    QStringList r;
    for (const office::NombreDefinido& n : libro.Nombres())
        if (n.Nombre.startsWith("VU_")) r << n.Nombre.mid(3);
    return r;
}

void CertificadoLibro(Certifi& w) { w.AvisaLibro(); }

}  // namespace kstr
