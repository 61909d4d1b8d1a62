#include "acquisition/station/Tav.h"

#include "core/db/BaseDatos.h"
#include "platform/ErrorVB.h"
#include "platform/Texto.h"
#include "platform/ado/Error.h"

namespace kstr {

namespace {
const QString kLugar = "Module1. OpenDBOK.";
const QString kItemClave = "Jet OLEDB:Database Password";
}  // namespace

bool OpenDBOK(TavContexto& ctx, QString& strCnx, ado::Connection& cnx) {
    Interaccion& ui = *ctx.ui;
    cnx.Close();
    ErrorVB fallo(err::SinNumero, QString());
    try {
        cnx.Open(strCnx);
        return true;
    } catch (const ErrorVB& e) {
        fallo = e;
    } catch (const std::exception& e) {
        fallo = ErrorVB(err::SinNumero, QString::fromUtf8(e.what()), "TAV2012");
    }
    const QString texto = TextoError(kLugar, fallo, MascaraClave(strCnx)) + "\n\n";
    const auto Avisa = [&](const QString& t) {
        if (ctx.SegundosAviso > 0) ui.MensajeTemporal(t, mb::Exclamation, ctx.SegundosAviso);
        else ui.Mensaje(t, mb::Exclamation);
    };
    switch (fallo.Numero()) {
    case ado::err::ClaveIncorrecta:
    case ado::err::ArchivoDanado:
    case ado::err::FormatoNoReconocido: {
        // The core asks for the password or repairs the file that failed, and opens again.
        const bool abierta = OpenDBOK(strCnx, cnx, ctx.Cnx, ui, ctx.Lang);
        if (abierta && fallo.Numero() == ado::err::ClaveIncorrecta) strCnx = PonItemCnx(strCnx, kItemClave, ctx.Cnx.ClaveBD);
        return abierta;
    }
    case ado::err::ProveedorNoCarga: Avisa(texto + ctx.Lang.T(13, 4) + "\n\n"); return false;
    case ado::err::FalloNoEspecificado:
        if (ctx.AlFallarRuta == TavContexto::FalloRuta::Calla) return false;
        ui.Mensaje(texto + "Si la ruta de acceso está equivocada por favor corrijala en el archivo " + ctx.Dir.DirParam +
                       "TavDirec.ZUL\n",
                   mb::Critical);
        if (ctx.EnArranque || ctx.AlFallarRuta == TavContexto::FalloRuta::AvisaTermina)
            throw FinEstacion{salidaTav::Error};
        return false;
    default: Avisa(texto); return false;
    }
}

QString SoloPermitidos(const QString& texto, const QString& permitidos) {
    QString r;
    for (QChar c : texto)
        if (permitidos.contains(c)) r += c;
    return r;
}

QString QuitaAcentos(const QString& texto) {
    // Base letters of codes 192..255; '_' where the code page has no accented letter.
    static const char kBase[] = "AAAAAAACEEEEIIII_NOOOOO__UUUUY__aaaaaaaceeeeiiii_nooooo__uuuuy_y";
    QString r;
    r.reserve(texto.size());
    for (QChar c : texto) {
        if (c.unicode() < 128) {
            r += c;
            continue;
        }
        const QByteArray b = A1252(QString(c));
        const int codigo = b.isEmpty() || b[0] == '?' ? 0 : int(uchar(b[0]));
        r += QChar(codigo >= 192 ? kBase[codigo - 192] : '_');
    }
    return r;
}

}  // namespace kstr
