/*
 * Walks the sheets that both the catalog and the scope lists name, format by format, then product,
 * then machine, and hands each one that opens with the expected structure to the visitor. Every
 * format gets its own connection record, sheet state and data connection, so a failure in one can
 * be reported through `falla` while the walk goes on with the next.
 */
#include "core/sheet/RecorridoAlcance.h"

#include "core/base/Rutinas.h"
#include "core/db/BaseDatos.h"
#include "core/db/LecturaCatalogo.h"
#include "core/sheet/AlmacenHoja.h"
#include "core/sheet/ColumnaCarac.h"
#include "core/sheet/HistoriaLimites.h"
#include "core/sheet/HojaDatos.h"
#include "platform/Texto.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Error.h"
#include "platform/ado/Recordset.h"

#include <QFileInfo>
#include <vector>

namespace kstr {

// A list of one entry is replaced as well, even when that entry differs from `actual`; two or more
// are left alone.
void AjustaAlcance(QStringList& lista, const QString& actual) {
    if (lista.size() <= 1) lista = QStringList{actual.trimmed()};
}

// Numeric types are converted directly, without a detour through text that could cost digits;
// other types, null included, are read from their text by ValNum.
double NumeroValor(const QVariant& v) {
    if (v.metaType() == QMetaType::fromType<double>()) return *static_cast<const double*>(v.constData());
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Float: return v.toDouble();
    default: return ValNum(v.toString());
    }
}

namespace {

// Runs one step; a missing name or a null passes the step over, anything else reaches the
// caller.
template <class F>
void Paso(F&& f) {
    try {
        f();
    } catch (const ado::ErrorSinColumna&) {
    } catch (const ado::ErrorNulo&) {
    }
}

// One format's walk on its own records.
struct Recorrido {
    const AlcanceRecorrido& a;
    VisitaAlcance& v;
    ResultadoRecorrido& r;
    QString formato;
    ConexionRec cnx;
    EntornoHoja eh;
    EstadoHoja hoja;
    ado::Connection datos;

    Recorrido(const AlcanceRecorrido& al, VisitaAlcance& vi, ResultadoRecorrido& re, const QString& f)
        : a(al), v(vi), r(re), formato(f), cnx(*al.Hoja.Cnx), eh(al.Hoja) {
        // `eh` was copied from the caller and still points to the caller's record; from here on
        // the helpers work on this walk's own. A copied Recorrido would keep pointing into the
        // first one.
        eh.Cnx = &cnx;
    }

    void Avance(const QString& t) const {
        if (a.Avance) a.Avance(t);
    }

    // Keys of `sql` (one bound key) kept by the scope list: trimmed, case aside; the key as the
    // catalog holds it (for the next query).
    QStringList EnAlcance(const QString& sql, const QString& clave, const QStringList& alcance) {
        QStringList r;
        ado::Recordset rs;
        rs.Open(sql, *eh.CnxConf, {clave});
        for (; !rs.Eof(); rs.MoveNext()) {
            Paso([&] {
                const QString k = TextoCampo(ado::Requerido(rs.Value(0), rs.Fields(0).Name()));
                for (const QString& x : alcance)
                    if (x.trimmed().compare(k, Qt::CaseInsensitive) == 0) {
                        r << k;
                        // Leaves just this row's step, so a key listed twice in the scope is taken
                        // once. The result follows the order of the query, and an empty scope list
                        // gives none.
                        return;
                    }
            });
        }
        return r;
    }

    void Corre() {
        const int n = LeeColumnasFormato(hoja, formato, eh);
        // A refusal by the visitor ends the format normally, so FinFormato is still called for it.
        if (!v.Formato(formato, hoja, n)) return;
        for (const QString& p : EnAlcance("Select FXPPRODU from FXP where FXPFORMA=? order by FXPPRODU", formato, a.Productos)) {
            v.Producto(p.toUpper());
            // The query takes `p` as the catalog holds it, while the visitor and the sheet get it
            // in capitals. A null or missing column inside one sheet skips that sheet alone.
            for (const QString& m : EnAlcance("Select PXMMAQUI from PXM where PXMPRODU=? order by PXMMAQUI", p, a.Maquinas))
                Paso([&] { Hoja(m.toUpper(), p.toUpper()); });
        }
    }

    void Hoja(const QString& maquina, const QString& producto) {
        Avance(eh.T(23, 0) + ".. " + formato + "\\" + maquina + "\\" + producto);
        const bool jet = cnx.TipoCnx == kJet4;
        if (jet && !(ClaveEsNombre(formato) && ClaveEsNombre(maquina) && ClaveEsNombre(producto))) return;
        UbicaHoja(hoja, cnx, formato, maquina, producto);
        // For this kind the sheet is a file, whose path UbicaHoja must have set by now. Other
        // kinds go straight on, and OpenDBOK decides.
        if (jet && !QFileInfo::exists(BuscaArchivo(hoja.RutaHoja))) return;   // no sheet: nothing to read
        LeeTablaSpecsDeUnaVez(hoja, maquina, producto, false, eh);
        CargaCaracDeUnaVez(hoja, producto, maquina, eh);
        if (!OpenDBOK(cnx.StrCnxDatos, datos, cnx, *eh.ui, *eh.Lang)) return;
        // `datos` serves one sheet after another, so it is closed on every way out, throws
        // included. The visitor may have closed it already, hence the test.
        struct Cierre {
            ado::Connection& c;
            ~Cierre() {
                if (c.IsOpen()) c.Close();
            }
        } cierre{datos};
        if (!EstructuraEnOrden(datos, hoja)) {
            v.Desigual(hoja.RutaHoja);
            return;
        }
        // Counted before the visit: a sheet whose visit throws is included, one with another
        // structure is not.
        ++r.Hojas;
        HojaRecorrida h{formato, maquina, producto, hoja, cnx, datos};
        v.Hoja(h);
    }
};

}  // namespace

ResultadoRecorrido RecorreAlcance(const AlcanceRecorrido& a, VisitaAlcance& v,
                                  const std::function<void(const QString&, const std::exception&)>& falla) {
    ResultadoRecorrido r;
    for (const QString& f : a.Formatos) {
        const QString clave = f.trimmed();
        bool existe = false;
        Paso([&] {
            ado::Recordset rs;
            rs.Open("Select FRMCLAVE from FRM where FRMCLAVE=?", *a.Hoja.CnxConf, {clave});
            existe = !rs.Eof();
        });
        if (!existe) continue;
        // Counts formats found in the catalog, also those whose walk then fails or is refused.
        ++r.Formatos;
        Recorrido w(a, v, r, clave);
        try {
            w.Corre();
            v.FinFormato(clave);
        } catch (const std::exception& x) {
            // The guard in Hoja exists only after OpenDBOK has returned; this covers a throw
            // before that. Without `falla` the exception ends the whole walk.
            if (w.datos.IsOpen()) w.datos.Close();
            if (!falla) throw;
            falla(clave, x);
        }
    }
    // The empty text tells the progress display that the walk is over; it is not sent when an
    // exception leaves the function.
    if (a.Avance) a.Avance(QString());
    return r;
}

}  // namespace kstr
