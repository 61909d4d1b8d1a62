#pragma once
// The compliance indices of the customer report, without widgets: per format, product and
// period the tests of the critical characteristics and the nonconforming ones among them,
// weighted by the products' tonnage shares, and the lines of the format's section.
#include "reports/RTonelajeProc.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>
#include <vector>

namespace kstr::cli {

// Which limits judge a value: "de Control" or "Especificación".
enum class LimitesIndice { Control, Especificacion };

// Whether the value of a characteristic of analysis kind `anali` and limit kind `limite` is
// nonconforming against the lower and upper limit: kind "D" when its text begins with "R" or
// "r"; kinds "V" and "A" outside the control limits, or outside the specification limits the
// limit kind names (B both, S upper, I lower, any other none). A value on a limit conforms.
bool NoConforme(const QString& anali, const QString& limite, LimitesIndice l, const QVariant& valor, double inferior,
                double superior);
// Whether the row's log text withdraws the value of `clave`: "@" + key + " <RA>" or " <ME>".
bool Retirado(const QVariant& bitacora, const QString& clave);
// Whether a characteristic counts in the indices: kind V, A or D and criticality 3 or more.
bool Critica(const QString& anali, int criti);

// The legacy half-year counts of a format: per product, conforming and total tests of January
// to June 2006.
struct LegadoSemestre {
    struct Cuenta {
        double Conformes = 0, Total = 0;
    };
    QHash<QString, Cuenta> Productos;
};
// The file `<format>ENEJUN06.TXT`: items separated by commas or line ends (quotes removed), a
// product key followed by two numbers, up to the item "FIN". Nothing when the file does not
// exist; ErrorVB 62 naming the file and the line when it is damaged (a count that is not a
// number, or no "FIN").
std::optional<LegadoSemestre> LeeLegado(const QString& ruta);
// The periods whose start is not after 30 June 2006 00:00:00 take the legacy counts.
bool PeriodoLegado(const Ventana& v);
// The first instant the sheets are read from in such a period: 1 July 2006.
QDateTime InicioTrasLegado();

// The counts of one product by period 1..P and taken characteristic 1..C.
class CuentaIndices {
public:
    void Prepara(int periodos, int caracteristicas);
    void Prueba(int p, int c, bool noConforme);
    double Pruebas(int p, int c) const;
    double NoConformes(int p, int c) const;
    bool HayPruebas() const { return hay_; }
    int Caracteristicas() const { return pruebas_.empty() ? 0 : int(pruebas_[0].size()) - 1; }

private:
    std::vector<std::vector<double>> pruebas_, noConf_;
    bool hay_ = false;
};

// The format's totals by period 1..P.
struct TotalesIndices {
    std::vector<double> Pruebas, NoConformes, Ponderado;
    explicit TotalesIndices(int periodos = 0)
        : Pruebas(size_t(periodos + 1)), NoConformes(size_t(periodos + 1)), Ponderado(size_t(periodos + 1)) {}
};

// What the heading needs.
struct TextosIndices {
    QString Formato, Descripcion, Filtro, Columnas;
    bool Mensual = false;
};
QStringList EncabezadoIndices(const TextosIndices& x, const std::vector<Ventana>& periodos);

// The line of one product, adding to the format's totals; the tonnage warnings of its periods
// are appended to `avisos`. `legado` holds the half-year counts of the format (null without
// the file); `conLegado[p]` says whether period p takes them.
QString LineaProducto(const QString& clave, const QString& descripcion, const CuentaIndices& c,
                      const LegadoSemestre* legado, const std::vector<bool>& conLegado, const TablaTonelaje& t,
                      TotalesIndices& tot, QStringList& avisos);

// The end of the section: totals, the global and weighted indices and the logbook lines.
QStringList CierreIndices(const TotalesIndices& tot, const QStringList& bitacora, bool mensual);

// The logbook line of a row of period 1.
QString LineaBitacora(const QString& maquina, const QString& producto, const QVariant& codigo, const QVariant& caduci,
                      const QVariant& bitacora);

// One run of the report over the formats of the scope.
struct PedidoIndices {
    QStringList Formatos, Maquinas, Productos;   // the scope, already adjusted
    std::vector<Ventana> Periodos;               // 5 weekly, 4 monthly
    bool Mensual = false;
    bool Caducidad = false;                      // periods on CADUCI instead of Fecha
    LimitesIndice Limites = LimitesIndice::Control;
    int Idioma = 1;                              // report language
    QString DirDatos;                            // where the legacy half-year files live
    QString Lugar = QStringLiteral("RIndices");   // the window named in messages
};
struct ResultadoIndices {
    QStringList Lineas;     // the sections, "&" between them
    QStringList Avisos;     // the tonnage warnings, one line each
    bool HayFormato = false;
};
// Every format of the scope in list order (a key without format row is passed over). A format
// without columns is warned about and its section has no product lines; a failure is told as
// `Lugar` + ". HabiliProcDeta." and ends that format's section.
ResultadoIndices HabiliProc(const EntornoCliente& e, const PedidoIndices& p, const TablaTonelaje& t);

}  // namespace kstr::cli
