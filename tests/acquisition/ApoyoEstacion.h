#pragma once
// A temporary plant for the station: the shipped settings files, a KTDirec.ZUL of kind Jet on
// the plant folder with an empty configuration database, and a station context answered from a
// script.
#include "acquisition/station/TavContexto.h"
#include "core/db/Esquema.h"
#include "core/settings/InitIdioma.h"
#include "platform/ClaveHash.h"
#include "platform/Texto.h"
#include "support/Planta.h"

#include <QFile>

namespace kstr::test {

inline QByteArray Lineas(const QStringList& l) { return A1252(l.join("\r\n") + "\r\n"); }

inline QByteArray Bytes(const QString& ruta) {
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct PlantaEstacion {
    PlantaEstacion() {
        CosteHashReducido(true);
        p.Escribe("ZUL/KTDirec.ZUL", Lineas({"[IMAGE]", p.Dir() + "Image/", "[JET4]", p.Dir(), p.Dir(), "[SQLSERVER]",
                                             "SERVER", "KSTR2012", "kestrion", "yyyy-mm-dd"}));
        p.Escribe("ZUL/TavDirec.ZUL", Lineas({p.Dir() + "TavConf2012.mdb"}));
        // The settings a start fills, for tests that do not run the start.
        ctx.Dir.DirPrograma = p.Dir();
        ctx.Dir.DirParam = p.Zul();
        ctx.Cnx.DirConf = ctx.Cnx.DirDatos = p.Dir();
        // The plant's configuration database, empty, with an empty database password.
        CreaBaseConfiguracion(p.Ruta("KSTR2012.MDB"), QString());
        ctx.Cnx.TipoCnx = kJet4;
        ctx.Cnx.StrCnxConf = ConnStr(ctx.Cnx, kJet4, p.Ruta("KSTR2012.MDB"));
        InteraccionGuion g;
        InitIdioma(p.Zul(), "KT", ctx.Lang, g);
    }
    QString Zul() const { return p.Zul(); }
    QString Ruta(const QString& rel) const { return p.Ruta(rel); }

    PlantaTemporal p;
    InteraccionGuion ui;
    TavContexto ctx{ui};
};

}  // namespace kstr::test
