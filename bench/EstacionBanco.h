#pragma once
// A plant for the station's benchmarks in a temporary folder: the shipped settings, an empty
// configuration database and an empty acquisition configuration database named first in
// TavDirec.ZUL, and a station context answered from a script.
#include "acquisition/station/TavContexto.h"
#include "core/db/Esquema.h"
#include "core/settings/InitIdioma.h"
#include "platform/Texto.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace kstr::banco {

struct PlantaEstacion {
    PlantaEstacion() : ctx(ui) {
        const QString raiz = dir.path() + "/";
        QDir().mkpath(raiz + "ZUL");
        for (const QString& f : QDir(QString(KSTR_PLANT_TEMPLATE) + "/ZUL").entryList(QDir::Files))
            QFile::copy(QString(KSTR_PLANT_TEMPLATE) + "/ZUL/" + f, raiz + "ZUL/" + f);
        tav = raiz + "TavConf2012.mdb";
        GrabaArchivo(raiz + "ZUL/TavDirec.ZUL", A1252(tav + "\r\n"));
        CreaBaseAdquisicion(tav, QString());
        CreaBaseConfiguracion(raiz + "KSTR2012.MDB", QString());
        ctx.Dir.DirPrograma = raiz;
        ctx.Dir.DirParam = raiz + "ZUL/";
        ctx.Cnx.StrCnxConf = ConnStr(ctx.Cnx, kJet4, raiz + "KSTR2012.MDB");
        ctx.EnArranque = false;
        InitIdioma(ctx.Dir.DirParam, "KT", ctx.Lang, ui);
    }
    QTemporaryDir dir;
    InteraccionGuion ui;
    TavContexto ctx;
    QString tav;   // the acquisition configuration database
};

}  // namespace kstr::banco
