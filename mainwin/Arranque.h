#pragma once
// What the start form does, without its window: fixes the folders, reads the settings every
// later window needs (company, installation, language table, database password, connection
// settings, shifts, document folders), writes the first-run defaults, asks when another
// instance runs, and dispatches the command-line modes.
#include "mainwin/Contexto.h"
#include "core/base/Reloj.h"
#include "platform/TraduccionQt.h"

#include <QImage>
#include <QString>

namespace kstr {

class InstanciaUnica;

// Exit statuses of the main program.
namespace salida {
constexpr int Normal = 0;       // the user ended it (or a mode finished)
constexpr int Error = 1;        // ended after an error message
constexpr int SinVentana = 2;   // the window asked for is not in this build
// Property of the main window holding the exit status when it closes after an error.
inline constexpr char kPropiedad[] = "estadoSalida";
}  // namespace salida

enum class ModoComando { Normal, Configurador, Bitacoras, Defectos, Habilidad };

// Mode of field 1 of the command line (trimmed, upper case); anything else is Normal.
ModoComando ModoDeComando(const QStringList& argumentos);


class Arranque {
public:
    explicit Arranque(KstrContexto& ctx) : Arranque(ctx, ctx.Hora()) {}
    Arranque(KstrContexto& ctx, Reloj& reloj) : ctx_(ctx), reloj_(reloj) {}

    // The start-up sequence, the second-instance question included (`instancia` may be
    // null: no question). False when the program is to end; Estado() then holds the exit
    // status, the message having been shown.
    bool Carga(const QString& dirPrograma, InstanciaUnica* instancia);
    // The splash picture read by Carga.
    const QImage& Portada() const { return portada_; }

    // Runs a command-line mode. Answers -1 for the normal start (nothing done), else the exit
    // status once the mode has ended.
    int Despacha(ModoComando modo);
    // Reports that `ventana` is not in this build; answers the exit status for it.
    int NoEnEstaVersion(const QString& ventana);

    int Estado() const { return estado_; }

    // Text i of table t, or `porDefecto` when the language file lacks it (files copied from an
    // older installation).
    QString TextoO(int item, int tabla, const QString& porDefecto) const;

private:
    void PrimeraVez();
    void LeeConexion();
    bool Fin(int estado) { estado_ = estado; return false; }

    KstrContexto& ctx_;
    Reloj& reloj_;
    QImage portada_;
    int estado_ = salida::Normal;
};

}  // namespace kstr
