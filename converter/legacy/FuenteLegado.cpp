#include "converter/legacy/FuenteLegado.h"

#include "converter/schema/ConexionesKvert.h"
#include "platform/ErrorVB.h"
#include "platform/Texto.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"

#include <QFile>
#include <QFileInfo>

namespace kstr {

bool FuenteLegado::TieneTabla(const QString& tabla) {
    for (const QString& t : Tablas())
        if (t.compare(tabla, Qt::CaseInsensitive) == 0) return true;
    return false;
}

namespace {

// An old database kept as a file of the embedded engine, read through the database layer.
// Reading writes nothing into the file (its journal mode is set when it is made).
class FuenteEmbebida : public FuenteLegado {
public:
    FuenteEmbebida(const QString& ruta, const QString& clave) : ruta_(ruta) { cnx_.Open(ConnStrJET(ruta, clave)); }
    const QString& Ruta() const override { return ruta_; }
    QStringList Tablas() override { return cnx_.Tablas(); }
    std::vector<ado::InfoColumna> Columnas(const QString& tabla) override { return cnx_.Columnas(tabla); }
    void Filas(const QString& tabla, const std::function<void(const QVariantList&)>& fila) override {
        ado::Recordset rs;
        rs.Open("SELECT * FROM [" + tabla + "]", cnx_);
        const int n = rs.FieldCount();
        QVariantList v;
        for (; !rs.Eof(); rs.MoveNext()) {
            v.clear();
            for (int i = 0; i < n; ++i) v << rs.Value(i);
            fila(v);
        }
    }

private:
    QString ruta_;
    ado::Connection cnx_;
};

}  // namespace

std::unique_ptr<FuenteLegado> AbreFuenteLegado(const QString& ruta, const QString& clave) {
    const QString r = BuscaArchivo(ruta);
    QFile f(r);
    if (!QFileInfo(r).isFile() || !f.open(QIODevice::ReadOnly))
        throw ErrorVB(err::ArchivoNoEncontrado, "No se encontró " + ruta, "AbreFuenteLegado");
    const QByteArray cabecera = f.read(16);
    f.close();
    if (cabecera == QByteArray("SQLite format 3", 16)) return std::make_unique<FuenteEmbebida>(r, clave);
    throw ErrorVB(ado::err::FormatoNoReconocido, "No se puede leer " + ruta + ": no es una base de datos que el convertidor lea.",
                  "AbreFuenteLegado");
}

}  // namespace kstr
