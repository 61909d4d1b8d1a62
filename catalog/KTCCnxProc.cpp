/*
 * Holds what the connection grid needs to know about the INS fields, as one constant table and a
 * few functions without state. Columna looks a field up in that table, and ValoresNuevos fills a
 * new row with values that the lists there must offer. The sort clause and the query are joined as
 * plain text, so a clause has to bring its own leading blank.
 */
#include "catalog/KTCCnxProc.h"

#include "core/settings/Idioma.h"

#include <algorithm>

namespace kstr::ktccnx {

namespace {

// Stored value and shown text are the same string, so a speed is kept as the text "9600", not as a
// number.
std::vector<Ofrecido> Iguales(std::initializer_list<const char*> v) {
    std::vector<Ofrecido> r;
    for (const char* x : v) r.push_back({QString::fromLatin1(x), QString::fromLatin1(x)});
    return r;
}

// The caption items follow the texts that name each column (the acquisition station's list
// of connections shows the same items).
const std::vector<ColumnaCnx>& Columnas() {
    // Built once and kept until the program ends, because Columna hands out pointers into it. A
    // list pairs what is stored with what is shown: INSTERMI stores "10" and shows "10 LineFeed".
    // INSHNDSH is the one list whose stored values are numbers.
    static const std::vector<ColumnaCnx> c = {
        {"INSCLAVE", 1, " (8)", 1050, 8, false, Celda::Texto, {}},
        {"INSDESCR", 2, " (40)", 3900, 40, false, Celda::Texto, {}},
        {"INSTIPOC", 3, " (6)", 1500, 6, true, Celda::Lista,
         {{"RS-232", "RS-232 Serial"}, {"TCP/IP", "TCP/IP Ethernet"}}},
        {"INSBAUDI", 4, " (6)", 900, 6, true, Celda::Lista,
         Iguales({"150", "300", "600", "1200", "2400", "4800", "9600", "19200", "38400", "57600", "115200"})},
        {"INSPARID", 5, " (1)", 750, 1, true, Celda::Lista,
         {{"N", "None"}, {"E", "Even"}, {"O", "Odd"}, {"M", "Mark"}, {"S", "Space"}}},
        {"INSBDATO", 6, " (1)", 750, 1, true, Celda::Lista, Iguales({"7", "8"})},
        {"INSBPARO", 7, " (1)", 750, 1, true, Celda::Lista, Iguales({"1", "2"})},
        {"INSHNDSH", 8, " (1)", 1050, 1, true, Celda::Lista,
         {{0, "None"}, {1, "XOn/XOff"}, {2, "Cts/Rts"}, {3, "Both"}}},
        {"INSDTRA", 9, "", 690, 2, true, Celda::Casilla, {}},
        {"INSRTSA", 10, "", 690, 2, true, Celda::Casilla, {}},
        {"INSCINIC", 11, " (30)", 1800, 30, false, Celda::Texto, {}},
        {"INSCDATO", 12, " (30)", 1800, 30, false, Celda::Texto, {}},
        {"INSBUFFE", 13, " (5)", 900, 5, true, Celda::Texto, {}},
        {"INSRCVTH", 14, " (5)", 750, 5, true, Celda::Texto, {}},
        {"INSRMTIP", 15, " (15)", 1500, 15, true, Celda::Texto, {}},
        {"INSTCPPR", 16, " (6)", 750, 6, true, Celda::Texto, {}},
        {"INSINICI", 17, " (5)", 750, 5, true, Celda::Texto, {}},
        {"INSTERMI", 18, " (3)", 1350, 3, true, Celda::Lista,
         {{"3", "03 EndOfText"}, {"10", "10 LineFeed"}, {"13", "13 CarReturn"}}},
        {"INSTABLA", 19, " (4000)", 5100, 4000, false, Celda::Texto, {}},
    };
    return c;
}

const QString kPermitidos = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_");

}  // namespace

QString OrdenInicial() { return QStringLiteral(" order by INSCLAVE ASC"); }

QString Consulta(const QString& orden) { return "Select * from INS" + orden; }

const ColumnaCnx* Columna(const QString& campo) {
    // Letter case is ignored, so the match holds however the database spells its field names.
    for (const ColumnaCnx& c : Columnas())
        if (campo.compare(c.campo, Qt::CaseInsensitive) == 0) return &c;
    return nullptr;
}

std::vector<std::pair<QString, QVariant>> ValoresNuevos() {
    // The list fields use stored values from Columnas(), in the same type: "N" for INSPARID, text
    // "8" for INSBDATO, number 1 for INSHNDSH. Change both places together.
    return {{"INSDESCR", ".."},      {"INSTIPOC", "RS-232"}, {"INSBAUDI", "9600"},     {"INSPARID", "N"},
            {"INSBDATO", "8"},       {"INSBPARO", "1"},      {"INSHNDSH", 1},          {"INSDTRA", true},
            {"INSRTSA", true},       {"INSCINIC", ""},       {"INSCDATO", ""},         {"INSBUFFE", "1024"},
            {"INSRCVTH", "1"},       {"INSRMTIP", "127.0.0.1"}, {"INSTCPPR", "1007"}, {"INSINICI", "1"},
            {"INSTERMI", "10"},      {"INSTABLA", "No"}};
}

std::optional<QString> RevisaClave(const QString& clave, const TablaIdioma& lang) {
    // The first refused character ends the check: "A.1" gives "[ . ] (46)", the text and the key.
    // The hyphen is tested apart because kPermitidos lacks it.
    for (const QChar c : clave)
        if (!kPermitidos.contains(c.toUpper()) && c != '-')
            return "[ " + QString(c) + " ] (" + QString::number(c.unicode()) + ") " + lang.T(20, 61) + " " + clave;
    // A key of blanks has already been refused above for its first blank, so in effect this
    // catches the empty key.
    if (clave.trimmed().isEmpty()) return lang.T(67, 44);
    return std::nullopt;
}

std::pair<double, double> TamanoGrid(double ancho, double alto) {
    // A window of 10860 by 5715 twips gives a grid of 10605 by 4605; one 200 twips wide gives 0,
    // not -55.
    return {std::max(0.0, ancho - 255), std::max(0.0, alto - 1110)};
}

}  // namespace kstr::ktccnx
