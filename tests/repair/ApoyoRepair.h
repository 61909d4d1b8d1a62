#pragma once
// A plant for the repair tool: the shipped settings, a KTDirec.ZUL of kind Jet on the plant
// folder, the sample catalog with a database password kept in KSTRPASS.ZUL, and a context
// answered from a script on a clock that stands still.
#include "acquisition/ApoyoEstacion.h"   // Lineas, Bytes
#include "core/db/ArchivoClave.h"
#include "core/db/ClaveUsuario.h"
#include "core/db/PlantaEjemplo.h"
#include "platform/ClaveHash.h"
#include "platform/Texto.h"
#include "repair/RepairProc.h"
#include "support/ConsultaPrueba.h"
#include "support/Planta.h"

#include <QDir>
#include <QFile>
#include <csignal>
#include <functional>
#include <memory>
#include <sys/wait.h>
#include <unistd.h>

namespace kstr::test {

class RelojQuieto : public Reloj {
public:
    QDateTime t = QDateTime(QDate(2026, 3, 9), QTime(14, 5, 7));
    double SegundosDelDia() const override { return t.time().msecsSinceStartOfDay() / 1000.0; }
    QDateTime Ahora() const override { return t; }
    void Pausa(double, bool) override {}
};

struct PlantaRepair {
    inline static const QString kClave = "Clave-7";

    PlantaRepair() {
        CosteHashReducido(true);
        EscribeDirec(kJet4);
        GrabaArchivoClave(p.Zul() + "KSTRPASS.ZUL", kClave);
        CreaPlantaEjemplo(RutaConf(), p.Ruta("KSTRWORK.MDB"), kClave, HashClaveInicial("admin-123"));
        QDir().mkpath(p.Ruta("Datos"));
        NuevoContexto();
    }
    void EscribeDirec(const QString& tipo, const QString& primero = "[IMAGE]") {
        p.Escribe("ZUL/KTDirec.ZUL", Lineas({primero, p.Dir() + "Image/", tipo, p.Dir(), p.Dir() + "Datos/",
                                             "[SQLSERVER]", "SERVER", "KSTR2012", "kestrion", "yyyy-mm-dd"}));
    }
    // A fresh run state, as the program has when it starts; false when the start-up refused.
    void NuevoContexto() {
        ui.Limpia();
        ctx = std::make_unique<ReparaContexto>(ui);
        ctx->RelojPropio = &reloj;
        proc = std::make_unique<RepairProc>(*ctx);
    }
    RepairProc::Arranque Carga() {
        NuevoContexto();
        return proc->Carga(p.Dir());
    }
    QString RutaConf() const { return p.Ruta("KSTR2012.MDB"); }
    QString Zul() const { return p.Zul(); }
    QString Cadena(const QString& clave = kClave) const {
        return "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + RutaConf() + ";Jet OLEDB:Database Password=" + clave + ";";
    }
    QString T69(int i) const { return ctx->Lang.T(i, 69); }

    PlantaTemporal p;
    InteraccionGuion ui;
    RelojQuieto reloj;
    std::unique_ptr<ReparaContexto> ctx;
    std::unique_ptr<RepairProc> proc;
};

// Runs `accion` in a child process with a progress sink that kills it at its text number
// `paso` (0: killed `microsegundos` after its start); true when it was killed.
inline bool MataHijo(const std::function<void(const RepairProc::Aviso&)>& accion, int paso, int microsegundos) {
    const pid_t hijo = ::fork();
    if (hijo == 0) {
        int n = 0;
        accion([&](const QString&) {
            if (++n == paso) ::raise(SIGKILL);
        });
        ::_exit(0);
    }
    if (paso == 0) {
        ::usleep(useconds_t(microsegundos));
        ::kill(hijo, SIGKILL);
    }
    int estado = 0;
    ::waitpid(hijo, &estado, 0);
    return WIFSIGNALED(estado);
}

// Every row of the sixteen configuration tables, table by table in a fixed order.
inline QStringList Contenido(const QString& cadena) {
    ado::Connection c;
    c.Open(cadena);
    QStringList r;
    for (const QString& t : TablasReconstruccion()) {
        r << "== " + t;
        QStringList filas = FilasTexto(c, "SELECT * FROM " + t);
        filas.sort();
        r << filas;
    }
    return r;
}

}  // namespace kstr::test
