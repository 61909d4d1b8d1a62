#include "tests/converter/datos/ArchivosDatPrueba.h"

#include "converter/schema/ConexionesKvert.h"
#include "core/db/Conexion.h"
#include "core/db/Esquema.h"
#include "platform/ErrorVB.h"
#include "platform/ado/Connection.h"
#include "platform/Texto.h"

#include <QFile>

namespace kstr::prueba {

ArchivoDatPrueba::ArchivoDatPrueba(const QString& tabla) : tabla_(*TablaDatDe(tabla)) {}

ArchivoDatPrueba& ArchivoDatPrueba::Registro(const CamposDat& campos, char estado) {
    QByteArray r(tabla_.largo, ' ');
    r[0] = estado;
    // Fields are written in the sources as UTF-8 and stored as the old files stored them.
    for (const auto& [desde, texto] : campos) {
        const QByteArray bytes = A1252(QString::fromUtf8(texto));
        r.replace(desde, bytes.size(), bytes);
    }
    r.truncate(tabla_.largo);
    registros_.push_back(r);
    return *this;
}

QByteArray ArchivoDatPrueba::Bytes(const QByteArray& cabecera, int sobran) const {
    QByteArray cab(tabla_.largo, ' ');
    const QByteArray n = cabecera.isNull() ? QByteArray::number(qlonglong(registros_.size() + 1)).rightJustified(6, ' ')
                                           : cabecera;
    cab.replace(0, n.size(), n);
    cab.truncate(tabla_.largo);
    QByteArray r = cab;
    for (const auto& reg : registros_) r += reg;
    for (int i = 0; i < sobran; ++i) r += QByteArray(tabla_.largo, ' ');
    return r;
}

void ArchivoDatPrueba::Graba(const QString& carpeta, const QByteArray& cabecera, int sobran) const {
    QFile f(carpeta + "/KT" + tabla_.codigo + ".DAT");
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) throw ErrorVB(75, "cannot write " + f.fileName());
    f.write(Bytes(cabecera, sobran));
}

QByteArray Num(double v, int ancho) { return QByteArray::number(v, 'g', 12).rightJustified(ancho, ' '); }

CamposDat Usuario(const QByteArray& clave, const QByteArray& nombre, const QByteArray& contra,
                  const QByteArray& graficas, const QByteArray& derechos) {
    return {{1, clave}, {7, nombre}, {37, contra}, {43, graficas.leftJustified(25, 'N')},
            {68, derechos.leftJustified(10, 'N')}};
}

CamposDat Caracteristica(const QByteArray& producto, const QByteArray& carac, char analisis, char critica,
                         double lsupe, double linfe, char captura, const QByteArray& formula) {
    CamposDat c = {{1, producto},
                   {11, carac},
                   {17, QByteArray(1, analisis)},
                   {18, QByteArray(1, critica)},
                   {19, Num(12, 9)},
                   {28, Num(10, 9)},
                   {37, Num(8, 9)},
                   {46, Num(lsupe, 9)},
                   {55, Num(linfe, 9)},
                   {64, Num(99, 9)},
                   {73, Num(-99, 9)},
                   {82, Num(5, 6)},
                   {88, Num(25, 3)},
                   {91, Num(1.5, 5)},
                   {96, Num(2, 1)},
                   {97, QByteArray(1, captura)},
                   {138, "2"},
                   {139, "MIT01"},
                   {145, "01"},
                   {148, "B"},
                   {149, "X"},
                   {150, "N"},
                   {151, "AVISO1"},
                   {187, "INFO1"}};
    if (!formula.isEmpty()) c.push_back({98, formula});
    return c;
}

void EscribeCatalogoEjemplo(const QString& carpeta) {
    ArchivoDatPrueba("USU")
        .Registro(Usuario("JUAN", "Juan Pérez", "secret", "SSNNNNNNNNNNNNNNSNNNNNNNN", "SSSSSSSSSS"))
        .Registro(Usuario("ANA", "Ana Ruiz", "", "NNNNNNNNNNNNNNNNNNNNNNNNN", "SNNNNNNNNN"))
        .Registro(Usuario("BORRA", "Borrado", "x", "S", "S"), 'B')
        .Graba(carpeta);
    ArchivoDatPrueba("EST").Registro({{1, "E1"}, {3, "Linea uno"}, {33, "Line one"}}).Graba(carpeta);
    ArchivoDatPrueba("MAQ")
        .Registro({{1, "M1"}, {9, "Torno"}, {39, "P1"}, {49, "F1"}, {55, "JUAN"}, {73, "Lathe"}})
        .Registro({{1, "M2"}, {9, "Prensa"}, {73, "Press"}})
        .Graba(carpeta);
    ArchivoDatPrueba("PRO")
        .Registro({{1, "P1"}, {11, "Eje"}, {51, "Shaft"}})
        .Registro({{1, "P2"}, {11, "Tapa"}, {51, "Lid"}})
        .Registro({{1, "P3"}, {11, "Aro"}, {51, "Ring"}})
        .Graba(carpeta);
    ArchivoDatPrueba("FRM").Registro({{1, "F1"}, {7, "Control"}, {37, "Check"}}).Graba(carpeta);
    ArchivoDatPrueba("CAR")
        .Registro({{1, "N"}, {7, "Muestras"}, {47, "u"}, {52, "Samples"}})
        .Registro({{1, "DIAM.E"}, {7, "Diámetro exterior"}, {47, "mm"}, {52, "Outer diameter"}})
        .Registro({{1, "PESO"}, {7, "Peso"}, {47, "g"}, {52, "Weight"}})
        .Graba(carpeta);
    ArchivoDatPrueba("EXU").Registro({{1, "JUAN"}, {7, "E1"}}).Graba(carpeta);
    ArchivoDatPrueba("MXE").Registro({{1, "E1"}, {3, "M1"}}).Registro({{1, "E1"}, {3, "M2"}}).Graba(carpeta);
    ArchivoDatPrueba("PXM").Registro({{1, "M1"}, {9, "P1"}}).Registro({{1, "M2"}, {9, "P2"}}).Graba(carpeta);
    ArchivoDatPrueba("FXP").Registro({{1, "P1"}, {11, "F1"}}).Registro({{1, "P2"}, {11, "F1"}}).Graba(carpeta);
    ArchivoDatPrueba("CXF")
        .Registro({{1, "F1"}, {7, "N"}, {13, "  1"}})
        .Registro({{1, "F1"}, {7, "DIAM.E"}, {13, "  2"}})
        .Registro({{1, "F1"}, {7, "PESO"}, {13, "  3"}})
        .Graba(carpeta);
    ArchivoDatPrueba("CXP")
        .Registro(Caracteristica("P1", "N", 'V', 'S', 4, 2, 'L'))
        .Registro(Caracteristica("P1", "DIAM.E", 'V', 's', 0, 2, 'A', "c1,c5,smin"))
        .Registro(Caracteristica("P1", "PESO", 'A', 'N', 4, 0, 'M', "A,SMAX"))
        .Registro(Caracteristica("P2", "PESO", 'V', 'S', 0, 0, 'M', "a,b,x"))
        .Registro(Caracteristica("P3", "PESO", 'V', 'S', -1.5, -3, 'M', "A,B,SMAX,SMIN"))
        .Graba(carpeta);
    ArchivoDatPrueba("INS")
        .Registro({{1, "MIT01"},
                   {9, "Calibre digital"},
                   {49, "9600"},
                   {54, "N"},
                   {55, "8"},
                   {56, "1"},
                   {57, " 13"},
                   {60, " 2048"},
                   {65, "  1"},
                   {68, "  0"},
                   {71, "s"}})
        .Graba(carpeta);
    QByteArray lineas;
    for (int j = 1; j <= 20; ++j) lineas += (j == 1 ? QByteArray("Revise la pieza") : QByteArray()).leftJustified(64, ' ');
    ArchivoDatPrueba("TEX").Registro({{1, "AVISO1"}, {13, lineas}}).Graba(carpeta);
}

void EscribeCatalogoSintetico(const QString& carpeta, int nCxp) {
    const int nCar = 20;
    const int nPro = std::max(1, nCxp / nCar);
    ArchivoDatPrueba car("CAR");
    for (int c = 0; c < nCar; ++c) car.Registro({{1, "C" + QByteArray::number(c)}, {7, "Carac"}});
    car.Graba(carpeta);
    ArchivoDatPrueba pro("PRO");
    for (int p = 0; p < nPro; ++p) pro.Registro({{1, "P" + QByteArray::number(p)}, {11, "Producto"}});
    pro.Graba(carpeta);
    ArchivoDatPrueba cxp("CXP");
    for (int i = 0; i < nCxp; ++i)
        cxp.Registro(Caracteristica("P" + QByteArray::number(i / nCar), "C" + QByteArray::number(i % nCar), 'V', 'S',
                                    4 + i % 3, i % 2 ? 0 : 2, 'M'));
    cxp.Graba(carpeta);
    ArchivoDatPrueba("USU").Registro(Usuario("JUAN", "Juan", "", "S", "S")).Graba(carpeta);
    ArchivoDatPrueba("MAQ").Registro({{1, "M1"}, {9, "Torno"}}).Graba(carpeta);
}

void EscribeBaseVieja(const QString& ruta, const QString& clave) {
    ado::CreaBaseArchivo(ruta, clave);
    ado::Connection c;
    c.Open(ConnStrJET(ruta, clave));
    for (const char* t : {"CAR", "CXF", "EST", "EXU", "FRM", "FXP", "MAQ", "MXE", "PRO", "PXM", "TEX", "ESP", "AXC"})
        c.Execute(SentenciaCreacion(kJet4, *TablaDelModelo(t)));
    c.Execute("CREATE TABLE USU (USUCLAVE TEXT(8), USUDESCR TEXT(40), USUCONTR TEXT(20), USUGRAFI TEXT(50),"
              " USUPODER TEXT(20))");
    c.Execute("CREATE TABLE INS (INSCLAVE TEXT(8), INSDESCR TEXT(50))");
    c.Execute("CREATE TABLE CXP (CXPMAQUI TEXT(8), CXPPRODU TEXT(16), CXPCARAC TEXT(8), CXPLINFE DOUBLE,"
              " CXPLSUPE DOUBLE, CXPANALI TEXT(1))");
    c.Execute("INSERT INTO USU VALUES ('JUAN', 'Juan Pérez', 'clave1', ?, '000101')", {QString(20, '1')});
    c.Execute("INSERT INTO USU VALUES ('NULO', 'Sin derechos', '', NULL, NULL)");
    c.Execute("INSERT INTO USU VALUES ('', 'Sin clave', '', '1', '1')");
    c.Execute("INSERT INTO USU VALUES (NULL, 'Clave nula', '', '1', '1')");
    c.Execute("INSERT INTO INS VALUES ('OLD', 'Vieja')");
    c.Execute("INSERT INTO INS VALUES ('NEW', 'Nueva')");
    c.Execute("INSERT INTO PRO (PROCLAVE, PRODESC1) VALUES ('P1', 'Ñandú')");
    c.Execute("INSERT INTO PRO (PROCLAVE) VALUES ('  ')");
    c.Execute("INSERT INTO CXP VALUES ('M1', 'P1', 'DIAM', 2, 4, 'V')");
    c.Execute("INSERT INTO CXP VALUES ('M1', 'P1', 'PESO', 0, 4, 'V')");
    c.Execute("INSERT INTO CXP VALUES ('', 'P1', 'ALTO', 0, 4, 'V')");
    c.Execute("INSERT INTO ESP (ESPMAQUI, ESPPRODU, ESPCARAC, ESPFECHA, ESPLINFE) VALUES ('M1', 'P1', 'DIAM', "
              "'2007-05-01 00:00:00', 1)");
    c.Execute("INSERT INTO AXC (AXCTABLA, AXCCLAVE, AXCDESC1) VALUES ('DEFECTO', 'RAYA', 'Raya')");
}

}  // namespace kstr::prueba
