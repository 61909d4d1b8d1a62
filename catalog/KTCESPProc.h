#pragma once
// What the limit history editor decides without a window: the query of one characteristic's
// ESP rows in date order, the values of a new row, the grid's column layout, the key check of
// a row before it is written, and the refusal of a row without a date.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <utility>
#include <vector>

namespace kstr {

class TablaIdioma;

namespace ktcesp {

// The query of the rows of (machine, product, characteristic), three parameters, oldest first.
QString Consulta();
QVariantList Parametros(const QString& maquina, const QString& proceso, const QString& caracteristica);

// A new row: the three keys and the limits 0.0 / 0.5 / 1.0 for both sets; no date.
std::vector<std::pair<QString, QVariant>> ValoresNuevos(const QString& maquina, const QString& proceso,
                                                        const QString& caracteristica);

struct ColumnaEsp {
    const char* campo;
    double ancho;      // twips
    int tabla, item;   // caption text
    const char* sufijo;
    int largo;         // longest input
};
// The layout of the grid's columns by data field; nullptr for another field.
const ColumnaEsp* Columna(const QString& campo);

struct Revision {
    QString valor;          // the value without the refused characters
    QStringList avisos;     // one warning per refused character, in order
};
// The key check of column `campo` (ESPMAQUI, ESPPRODU or ESPCARAC): letters (upper case
// only), digits and #$%&_, with "-" for the machine and product and ":" for the
// characteristic; "***" passes for the machine and product. Other columns pass unchanged.
Revision RevisaClave(const QString& campo, const QString& valor, const TablaIdioma& lang);

// True when the row (values by field name) has no date: such a row is not written.
bool SinFecha(const QVariantMap& fila);

}  // namespace ktcesp
}  // namespace kstr
