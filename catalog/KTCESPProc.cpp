/*
 * Supplies the limit history window with its SQL, defaults, column layout and row checks, as
 * functions without state. Consulta and Parametros belong together, three placeholders for three
 * keys, and the fields selected are the ones Columna, RevisaClave and SinFecha look for. The
 * checks report by return value; showing the warnings and stopping the write is left to the
 * caller.
 */
#include "catalog/KTCESPProc.h"

#include "core/settings/Idioma.h"

#include <QDateTime>

namespace kstr::ktcesp {

namespace {

// The numbers after the width are the table and the item of the caption: ESPFECHA uses table 75,
// item 1. Where a suffix shows a number it repeats the longest input, so the two change together.
const ColumnaEsp kColumnas[] = {
    {"ESPMAQUI", 1050, 0, 18, " (8)", 8},  {"ESPPRODU", 1800, 0, 19, " (16)", 16},
    {"ESPCARAC", 1200, 0, 21, " (8)", 8},  {"ESPFECHA", 1800, 75, 1, " (24)", 24},
    {"ESPLINFE", 1200, 75, 2, "", 9},      {"ESPLMEDE", 1200, 75, 3, "", 9},
    {"ESPLSUPE", 1200, 75, 4, "", 9},      {"ESPLINFN", 1200, 75, 5, "", 9},
    {"ESPLMEDN", 1200, 75, 6, "", 9},      {"ESPLSUPN", 1200, 75, 7, "", 9},
};

}  // namespace

QString Consulta() {
    return "SELECT ESPMAQUI, ESPPRODU, ESPCARAC, ESPFECHA, ESPLINFE, ESPLMEDE, ESPLSUPE, ESPLINFN, ESPLMEDN, ESPLSUPN "
           "FROM ESP WHERE RTRIM(ESPMAQUI) = ? AND RTRIM(ESPPRODU) = ? AND RTRIM(ESPCARAC) = ? "
           "ORDER BY ESPMAQUI, ESPPRODU, ESPCARAC, ESPFECHA ASC";
}

QVariantList Parametros(const QString& maquina, const QString& proceso, const QString& caracteristica) {
    return {maquina.trimmed(), proceso.trimmed(), caracteristica.trimmed()};
}

std::vector<std::pair<QString, QVariant>> ValoresNuevos(const QString& maquina, const QString& proceso,
                                                        const QString& caracteristica) {
    return {{"ESPMAQUI", maquina.trimmed()}, {"ESPPRODU", proceso.trimmed()}, {"ESPCARAC", caracteristica.trimmed()},
            {"ESPLINFE", 0.0},  {"ESPLMEDE", 0.5}, {"ESPLSUPE", 1.0},
            {"ESPLINFN", 0.0},  {"ESPLMEDN", 0.5}, {"ESPLSUPN", 1.0}};
}

const ColumnaEsp* Columna(const QString& campo) {
    for (const ColumnaEsp& c : kColumnas)
        if (campo.compare(QString::fromLatin1(c.campo), Qt::CaseInsensitive) == 0) return &c;
    return nullptr;
}

Revision RevisaClave(const QString& campo, const QString& valor, const TablaIdioma& lang) {
    Revision r{valor, {}};
    const QString c = campo.toUpper();
    const bool caracteristica = c == "ESPCARAC";
    if (!caracteristica && c != "ESPMAQUI" && c != "ESPPRODU") return r;
    if (!caracteristica && valor == "***") return r;
    const QString permitidos = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789#$%&_") + (caracteristica ? ":" : "-");
    // The value is rebuilt from the accepted characters and can end up empty. For ESPMAQUI, M1a
    // gives M1 and one warning that shows M1[a].
    r.valor.clear();
    for (qsizetype i = 0; i < valor.size(); ++i) {
        const QChar x = valor[i];
        if (permitidos.contains(x)) {
            r.valor += x;
            continue;
        }
        r.avisos << valor.left(i) + "[" + x + "]" + valor.mid(i + 1) + "\n\n(ASCII " + QString::number(x.unicode()) +
                        ") " + lang.T(66, 44) + " " + valor + "\n\n" + lang.T(77, 44) + " " + permitidos;
    }
    return r;
}

bool SinFecha(const QVariantMap& fila) {
    for (auto it = fila.cbegin(); it != fila.cend(); ++it)
        if (it.key().compare("ESPFECHA", Qt::CaseInsensitive) == 0) {
            const QVariant& v = it.value();
            if (v.isNull() || !v.isValid()) return true;
            // A date still held as text counts as missing when it is blank.
            if (v.typeId() == QMetaType::QString) return v.toString().trimmed().isEmpty();
            return false;
        }
    // A row that lacks the field altogether counts as undated too, which is how ValoresNuevos
    // leaves it.
    return true;
}

}  // namespace kstr::ktcesp
