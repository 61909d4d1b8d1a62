#pragma once
// The text certificate, without widgets: a template of plain lines (a header declaring the
// user variables, then the body) turned into report lines in the suite's markup. "&nn" takes
// user variable nn; "@" codes take the selection's keys and descriptions, a column's catalog
// data and statistics, or a field of the current record; a line beginning with "|", or the
// line after "[REPEAT", is written once per record; "[ALARM=expression]" rules, evaluated by
// the suite's own evaluator over the statistics, forbid printing when they hold. Nothing of
// a template is run as code.
#include "core/sheet/EstadoHoja.h"
#include "core/stats/Estimadores.h"
#include "reports/InformeLibro.h"

#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <vector>

namespace kstr::cert {

inline constexpr int kMaxVariables = 120;

// Every TAB of `linea` as seven blanks.
QString SpacexTab(const QString& linea);
// Whether `linea` is a comment ("REM" in any case at its start).
bool EsComentario(const QString& linea);

struct Encabezado {
    QStringList Nombres;   // variables 1..n
    int Cuerpo = 0;        // index of the first body line
};
// The header of `lineas` (TABs already blanks). Throws ErrorVB 13 when the count line has no
// leading number, 9 when it declares more than kMaxVariables or more names than lines follow.
Encabezado LeeEncabezado(const QStringList& lineas);
// A template file's lines (Windows-1252, CR LF or LF) with TABs as blanks; ErrorVB 53/75
// when it cannot be read.
QStringList LeePlantilla(const QString& ruta);

// One characteristic of the sheet as the certificate shows it.
struct ColumnaCert {
    ColCarac Col;                 // Clave, Desc, Unidad, Ancho/Largo, FmtDato, Decim, Anali
    double Lse = 0, Lme = 0, Lie = 0;   // in force at the end of the data selection
    ResultadoHabilidad H;         // kinds "V" and "A" only
    int Ancho() const;            // the report width: 9, 14 or 30
    QString Formato() const;      // the display format
};

// The records of the data selection, walked from the first.
class RegistrosCert {
public:
    virtual ~RegistrosCert() = default;
    virtual void Primero() = 0;
    virtual bool Fin() const = 0;
    virtual void Siguiente() = 0;
    // Field of the current record: 0 Operador, -1 Turno, -2/-3 Fecha, -4 N, 1.. column k.
    virtual QVariant Campo(int k) const = 0;
};

struct FuenteCert {
    SeleccionLibro Seleccion;
    std::vector<ColumnaCert> Columnas = std::vector<ColumnaCert>(1);   // 1..n; 0 unused
    QStringList Valores;          // user variables 1..n (entry 0 is variable 1)
    RegistrosCert* Registros = nullptr;
    // A column number beyond the sheet's columns in `linea` (the caller tells the user).
    std::function<void(int numero, const QString& linea)> ColumnaInvalida;
    // An alarm that holds: the expression as written and with its values.
    std::function<void(const QString& expresion, const QString& conValores)> Alarma;
    int NumColumnas() const { return int(Columnas.size()) - 1; }
};

struct ResultadoCert {
    QStringList Lineas;
    bool Alarma = false;
};

// The certificate of the body of `lineas` (from Encabezado::Cuerpo). Throws ErrorVB: 3021
// naming the line when a record code is read after a repeat has run through the records,
// 1002 naming the line when an alarm rule does not evaluate or names an unknown code; the
// caller shows nothing of a certificate that threw.
ResultadoCert CertiProc(const QStringList& lineas, const FuenteCert& f);

// The value of an alarm expression's codes replaced (plain numbers, "." decimal point);
// throws ErrorVB 1002 for an unknown code or an empty value.
QString ValoresAlarma(const QString& expresion, const FuenteCert& f);
// Whether the alarm `expresion` (codes already replaced) holds: any value but 0; overflow
// and division by zero do not hold. Throws ErrorVB 1002 when it does not evaluate.
bool AlarmaSostiene(const QString& conValores);

// ---- the certificate window's work ----

// The templates of `dirCCC`: every "*.txt", then every "*.xls" and "*.xlsx", names in any case.
QStringList ListaPlantillas(const QString& dirCCC);
// Whether a template is a workbook (its name ends in "XLS" or "XLSX", in any case), and a
// legacy binary one (".xls"), which the workbook layer cannot read.
bool EsLibro(const QString& plantilla);
bool EsLibroBinario(const QString& plantilla);
// The proposed name of a filled workbook: `dirCCC` + the template's name without its
// extension + "/" + `producto` + "_" + yymmdd_hhnn + the template's extension.
QString NombrePropuesto(const QString& dirCCC, const QString& plantilla, const QString& producto,
                        const QDateTime& ahora);
// Adds to CERTIFI of the work database `cnx` a row (ARCH the trimmed template, CONC and Text
// the name) for each variable of `nombres` that has none; existing rows are kept. Answers
// the rows added. Errors reach the caller.
int AgregaVariables(ado::Connection& cnx, const QString& plantilla, const QStringList& nombres);
// The template's values: CONC -> Text of its rows.
QHash<QString, QString> ValoresGuardados(ado::Connection& cnx, const QString& plantilla);

// The sheet's columns with the statistics of kinds "V" and "A" over the rows of `rsDatos` and
// the tolerance limits in force at `fin`; the record set is left on its first row.
std::vector<ColumnaCert> ColumnasCert(const EstadoHoja& h, ado::Recordset& rsDatos, const QDateTime& fin,
                                      const EntornoDat& e);

// The records of an analysis query read "*" of a sheet.
class RegistrosRecordset : public RegistrosCert {
public:
    RegistrosRecordset(ado::Recordset& rs, const EstadoHoja& h);
    void Primero() override;
    bool Fin() const override;
    void Siguiente() override;
    QVariant Campo(int k) const override;

private:
    ado::Recordset& rs_;
    std::vector<int> indices_;   // field index of columns 1..; then Operador, Turno, Fecha, N
};

// The text certificate's file: `dirDatos` + the trimmed user key + the seconds since midnight.
QString ArchivoCert(const QString& dirDatos, const QString& usuario, double segundos);

}  // namespace kstr::cert
