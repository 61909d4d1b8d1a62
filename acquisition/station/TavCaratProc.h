#pragma once
// The station's start-up without its window: fills the station settings from the suite's
// settings files (database password, connection settings, company, installation, language
// table, shifts), makes Qt's own texts follow the language, refuses to run beside another
// instance on the same plant folder, and reads the splash picture of the current language.
#include "acquisition/station/TavContexto.h"

#include <QImage>
#include <QString>

namespace kstr {

class InstanciaUnica;

// What another program built on this start-up does otherwise.
struct VarianteArranque {
    // A stem of the configuration database preferred to BaseConf when its file lies in the
    // configuration folder (embedded kind); BaseConf is then left empty on a server kind.
    QString BaseAlterna;
    QString AvisoCaracter = "Character [%1] is not allowed";   // of the password file
    QString AvisoOtraInstancia = "The station is already running on this plant folder.";
    // A language file without the byte-order mark ends the program too (after its message).
    bool IdiomaObligatorio = false;
};

class TavCaratProc {
public:
    explicit TavCaratProc(TavContexto& ctx) : ctx_(ctx) {}

    // The start-up steps in order, the settings read before the instance check (`instancia`
    // may be null: no check). False when the station is to end, after its message; Estado()
    // then holds the exit status.
    bool Carga(const QString& dirPrograma, InstanciaUnica* instancia, const VarianteArranque& variante = {});
    int Estado() const { return estado_; }
    // The splash picture; a null image when the plant has none for the current language.
    const QImage& Portada() const { return portada_; }

private:
    void LeeConexion(const VarianteArranque& v);
    bool Fin(int estado) { estado_ = estado; return false; }

    TavContexto& ctx_;
    QImage portada_;
    int estado_ = salidaTav::Normal;
};

}  // namespace kstr
