#include "mainwin/CapturaDirectaProc.h"

#include "core/base/Rutinas.h"
#include "core/output/Salida.h"
#include "platform/Texto.h"

#include <QRegularExpression>

namespace kstr {

bool EsEquipoIndicador(const QString& equipo) {
    const QString d = equipo.trimmed();
    return d == "MUX10C" || d == "DXDC" || d == "DXDC2" || d == "YP200C" || d.left(4) == "MX8C";
}

QString MuxIndicador(const QString& equipo) {
    const QString d = equipo.trimmed();
    return d.left(4) == "MX8C" ? QStringLiteral("MX8C") : d;
}

int MinimoLecturas(const QString& equipo) {
    const QString d = equipo.trimmed();
    return d.left(4) == "MX8C" || d == "MUX10C" ? 20 : 10;
}

QString TextoMinimoLecturas(int minimo, long n) {
    return QString::fromUtf8("No se alcanzó el mínimo de ") + QString::number(minimo) + " lecturas: " + QString::number(n);
}

std::vector<ResultadoIndicador> ColumnasIndicador(const QString& equipo) {
    using R = ResultadoIndicador;
    const QString d = equipo.trimmed();
    if (d == "MX8C1") return {R::Min};
    if (d == "MX8C2") return {R::Max};
    if (d == "MX8C4") return {R::Rng};
    if (d == "MX8C3A") return {R::Max, R::Min};
    if (d == "MX8C5") return {R::Min, R::Rng};
    if (d == "MX8C6") return {R::Max, R::Rng};
    if (d == "MX8C7") return {R::Min, R::Max, R::Rng};
    if (d == "MX8C7A") return {R::Max, R::Min, R::Rng};
    return {R::Min, R::Max};
}

QString PieIndicador(const ColCarac& c, int p, const QString& textoMulticanal) {
    QString f = " " + c.Equipo.trimmed();
    if (!c.Canal.trimmed().isEmpty()) f += "-" + c.Canal.trimmed();
    f += " COM" + QString::number(p) + ":" + c.Parametros;
    if (c.Multicanal) f += " " + textoMulticanal;
    if (c.TeclaFinal != "RIGHT") f += " {" + c.TeclaFinal.toLower() + "}";
    return f;
}

bool PuertoSirve(const QString& etiqueta, const QString& configuracion, const ColCarac& c) {
    return etiqueta.trimmed().toUpper() == c.Equipo.trimmed().toUpper() &&
           configuracion.trimmed().toUpper() == c.Parametros.trimmed().toUpper();
}

CeldaMovida MueveCelda(int fila, int visibles, int col, int columnas, int dr, int dc) {
    CeldaMovida r{fila, col};
    if (dr != 0 && fila + dr < visibles && fila + dr >= 0) r.fila = fila + dr;
    if (dc == 0) return r;
    if (col + dc < columnas && col + dc >= 0) {
        r.col = col + dc;
    } else if (r.fila < visibles - 1) {
        ++r.fila;
        r.col = 6;
    }
    return r;
}

LecturaColumna RevisaLectura(const ColCarac& c, const QString& valor, Interaccion& ui) {
    LecturaColumna r;
    const bool numerica = c.Anali == "V" || c.Anali == "A";
    const QString v = numerica ? CorrigeDecimal(valor, ui) : valor;
    const double x = ValNum(v);
    const bool dentro = c.LimInfC <= x && x <= c.LimSupC;
    if (numerica) {
        r.acepta = v.contains(QRegularExpression("[0-9]")) && dentro;
        r.texto = FormatoNum(x, c.FmtDato).trimmed();
    } else if (c.Anali == "D") {
        r.acepta = v.trimmed().startsWith('A') || v.trimmed().startsWith('R');
        r.texto = v;
    } else {
        r.acepta = c.Anali != "L" || dentro;
        r.texto = v;
    }
    if (!r.acepta) {
        r.rojoInferior = x < c.LimInfC;
        r.rojoSuperior = x > c.LimSupC;
        r.texto.clear();
    }
    return r;
}

namespace {
// The first item of a sequential text line: up to a comma, or quoted.
QString PrimerItem(const QString& linea) {
    const QString s = linea.trimmed();
    if (s.startsWith('"')) {
        const qsizetype fin = s.indexOf('"', 1);
        return fin < 0 ? s.mid(1) : s.mid(1, fin - 1);
    }
    const qsizetype coma = s.indexOf(',');
    return (coma < 0 ? s : s.left(coma)).trimmed();
}

bool EsNumero(const QString& s) { return s.contains(QRegularExpression("^[+-]?([0-9]+[.,]?[0-9]*|[.,][0-9]+)$")); }
}  // namespace

std::optional<ResultadoVendedor> LeeResultadoVendedor(const QByteArray& contenido) {
    QStringList lineas = Desde1252(contenido).split('\n');
    for (QString& l : lineas) l.remove('\r');
    if (lineas.isEmpty()) return std::nullopt;
    const QString primero = PrimerItem(lineas[0]);
    if (!EsNumero(primero)) return std::nullopt;
    ResultadoVendedor r;
    r.n = long(ValNum(primero));
    if (r.n <= 0) return r;
    QString lectura = lineas.value(1).mid(1, 8);
    if (const qsizetype coma = lectura.indexOf(','); coma >= 0) lectura[coma] = '.';
    r.registro = A1252(QString("%1").arg(r.n, 2, 10, QChar('0')) + lectura + "\n");
    return r;
}

std::optional<double> LeeSegundosVendedor(const QByteArray& contenido) {
    const QString primero = PrimerItem(Desde1252(contenido).split('\n').value(0).remove('\r'));
    if (!EsNumero(primero)) return std::nullopt;
    return ValNum(primero);
}

std::optional<QString> TextoEventoSerie(int p, int evento) {
    const QString puerto = "RS-232:COM" + QString::number(p) + ". ";
    if (evento == 1008) return puerto + "1008:Buffer Desbordado.";
    if (evento == 1 || evento == 2 || (evento >= 3 && evento <= 7)) return std::nullopt;
    if ((evento >= 1001 && evento <= 1004) || evento == 1006 || evento == 1007 || evento == 1009 || evento == 1010)
        return std::nullopt;
    return puerto + QString::number(evento) + ":Unexpected OnComm Event.";
}

}  // namespace kstr
