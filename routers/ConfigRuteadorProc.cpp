/*
 * Supplies the path chooser with its list, its messages and the acceptance of a chosen database.
 * Acceptance resolves the typed text to a path, proves the database by opening both router tables,
 * and only then rewrites TavDirec.ZUL. Whatever fails on the way is thrown to one handler, which
 * shows the refusal and answers false.
 */
#include "routers/ConfigRuteadorProc.h"

#include "acquisition/processing/TavConfigProc.h"
#include "acquisition/station/Tav.h"
#include "core/db/Conexion.h"
#include "platform/ErrorVB.h"
#include "platform/Texto.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"

#include <QFileInfo>

namespace kstr {

namespace {
bool TodasLasEntradas(const RuteadorContexto& ctx) { return ctx.Datos.tipo == TipoRuteador::Excel; }
}  // namespace

QStringList ListaConfRuteador(const RuteadorContexto& ctx) {
    // A limit of 0 stands for no limit here: the Excel router gets the whole list, the other kinds
    // at most kLineasTavDirec entries.
    return LeeTavDirec(ctx.Dir.DirParam + "TavDirec.ZUL", TodasLasEntradas(ctx) ? 0 : kLineasTavDirec);
}

QString RechazoConfRuteador(const RuteadorContexto& ctx) {
    const int item = ctx.Datos.tipo == TipoRuteador::Excel ? 27 : 26;
    return ctx.TextoO(item, ctx.Datos.tablaIdioma, "Esta base de datos no tiene las tablas del ruteador.");
}

void AvisoConfRuteador(RuteadorContexto& ctx, const QString& texto) {
    switch (ctx.Datos.tipo) {
    case TipoRuteador::Excel: ctx.ui->MensajeTemporal(texto, mb::Exclamation, 5); break;
    case TipoRuteador::SQL: ctx.ui->MensajeTemporal(texto, mb::Exclamation, 6); break;
    case TipoRuteador::DDE: ctx.ui->Mensaje(texto, mb::Exclamation); break;
    }
}

bool AceptaConfRuteador(RuteadorContexto& ctx, const QString& texto, const QStringList& lista, QString& ruta) {
    // Set before any check, because the refusal message names this path too.
    ruta = RutaElegida(texto, ctx.Dir.DirPrograma);
    QString cadena = ConnStr(ctx.Cnx, kJet4, ruta);
    try {
        // A path that does not exist is refused here: the opener would end the router for it.
        if (!QFileInfo::exists(BuscaArchivo(ruta))) throw ErrorVB(-1, ruta);
        ado::Connection cnx;
        // A failed open has told its failure already; the check below then fails too.
        if (OpenDBOK(ctx, cadena, cnx)) {
            const ModeloRuteador& m = *ctx.Datos.modelo;
            ado::Recordset relojes, canales;
            // Opening is the whole test: a missing table makes Open throw, and no row is looked
            // at.
            relojes.Open("Select * from [" + m.relojes + "]", cnx);
            canales.Open("Select * from [" + m.canales + "]", cnx);
            relojes.Close();
            canales.Close();
            cnx.Close();
        } else {
            throw ErrorVB(-1, ruta);
        }
        // Still inside the try, so a failure to write the list is answered like a refused
        // database.
        GrabaTavDirec(ctx.Dir.DirParam + "TavDirec.ZUL", LineasTavDirec(ruta, lista, TodasLasEntradas(ctx)));
    } catch (const std::exception&) {
        AvisoConfRuteador(ctx, ruta + "\n\n" + RechazoConfRuteador(ctx));
        return false;
    }
    return true;
}

}  // namespace kstr
