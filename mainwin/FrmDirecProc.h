#pragma once
// What the database connection dialog computes, without widgets: reading KTDirec.ZUL into the
// connection settings and the dialog's boxes, and testing and accepting what the boxes hold.
#include "core/db/Conexion.h"
#include "core/settings/Idioma.h"
#include "platform/Interaccion.h"

#include <QString>

namespace kstr {

struct CajasDirec {
    QString tipo = kJet4;   // kind of the selected option
    QString config, muestral, imagen;
    QString dsn, catalogo, usuario, fecha;
    bool predeterminar = true;
};

// Reads every item of `dirParam` + "KTDirec.ZUL" into `c` and answers the boxes' contents.
// A missing or malformed file is shown through `ui` and leaves `c` as it was.
CajasDirec CargaDirec(ConexionRec& c, const QString& dirParam, Interaccion& ui);

// Tests the boxes and, when all is well, sets the connection settings of `c` (and rewrites
// KTDirec.ZUL when `predeterminar`); true when the dialog may close. A refused folder, a
// missing configuration database or a refused server login are shown through `ui` and change
// nothing. `baseConf` is the configuration database's name without extension. The boxes get
// the normalised folders (trimmed, ending in "/").
bool AceptaDirec(CajasDirec& k, ConexionRec& c, const QString& dirParam, const QString& baseConf, Interaccion& ui,
                 const TablaIdioma& lang);

}  // namespace kstr
