/*
 * Copies an old configuration database table by table into the 2012 layout. Ejecuta opens the old
 * source, then Abre the target, runs Copia for the catalog tables, lets Derechos rewrite the users
 * just copied, and closes the target. Versions 2001 to 2008 also get the tables ESP and AXC seeded
 * or copied inside that run, while version 1.5 has its new data filled in and its invalid keys
 * corrected after the close. Statements run through Paso, and `ultima_` is set to a readable form
 * of many of them beforehand.
 */
#include "converter/legacy/KvertMdb.h"

#include "converter/legacy/DerechosLegado.h"
#include "converter/legacy/FuenteLegado.h"
#include "core/db/ClaveUsuario.h"
#include "platform/ado/Recordset.h"

#include <QDateTime>
#include <QHash>
#include <map>

namespace kstr {

namespace {

// ESP and AXC are left out because their treatment depends on the old version; Ejecuta deals with
// them after these.
const QStringList kTablas = {"CAR", "CXF", "CXP", "EST", "EXU", "FRM", "FXP", "INS",
                             "MAQ", "MXE", "PRO", "PXM", "TEX", "USU"};

// The key columns that must all be given for an old row to be copied.
QStringList ClavesDe(const QString& t, bool version15) {
    static const std::map<QString, QStringList> m = {
        {"CAR", {"CARCLAVE"}},  {"EST", {"ESTCLAVE"}}, {"FRM", {"FRMCLAVE"}}, {"INS", {"INSCLAVE"}},
        {"MAQ", {"MAQCLAVE"}},  {"PRO", {"PROCLAVE"}}, {"TEX", {"TEXCLAVE"}}, {"USU", {"USUCLAVE"}},
        {"AXC", {"AXCTABLA", "AXCCLAVE"}},   {"CXF", {"CXFFORMA", "CXFCARAC"}},
        {"EXU", {"EXUUSUAR", "EXUESTAC"}},   {"FXP", {"FXPPRODU", "FXPFORMA"}},
        {"MXE", {"MXEESTAC", "MXEMAQUI"}},   {"PXM", {"PXMMAQUI", "PXMPRODU"}},
        {"CXP", {"CXPMAQUI", "CXPPRODU", "CXPCARAC"}}, {"ESP", {"ESPMAQUI", "ESPPRODU", "ESPCARAC"}}};
    // The 1.5 table gives no machine, and Copia fills that column with "***", so only product and
    // characteristic have to be given. A table without an entry gets an empty list, and then no
    // row is refused for its keys.
    if (t == "CXP" && version15) return {"CXPPRODU", "CXPCARAC"};
    const auto it = m.find(t);
    return it == m.end() ? QStringList() : it->second;
}

bool Vacio(const QVariant& v) { return v.isNull() || v.toString().trimmed().isEmpty(); }

// One class serves both upgrades. `version15` selects the run's name, the error numbers that count
// as recoverable, and the steps that differ.
class CorridaMdb : public CorridaKvert {
public:
    CorridaMdb(const EntradaKvert& e, bool version15)
        : CorridaKvert(e, version15 ? "Kvert15a12" : "Kvert01_08a12",
                       version15 ? Recuperable15 : Recuperable01_08),
          v15_(version15) {}

    FinKvert Ejecuta() {
        const double v = e_.VersionAnterior;
        if (!v15_) e_.reporte->Progreso("Kvert01_08a12 Starting");
        return Corre([&] {
            // 1.5 and 2001 carry no database password; the later ones the legacy one.
            try {
                fuente_ = AbreFuenteLegado(e_.txtVerAnt.trimmed(), v >= 2002 ? e_.claveLegado : QString());
            } catch (const ErrorVB& er) {
                Falla(er);
            }
            // Every table, the rights and the history in one transaction on the work copy.
            Abre();
            for (const QString& t : kTablas) Copia(t);
            // Must follow the copying, because it reads the users and their old rights from the
            // USU rows that Copia has just written.
            Derechos();
            if (!v15_) {
                if (v <= 2005) {
                    Avisa(HoraProgreso() + " Actualizando ESP");
                    ultima_ = "Delete * from ESP";
                    Paso([&] {
                        // Up to 2005 the table is emptied and seeded with entries dated 1 January
                        // 2000; for a later version its rows are copied like the others. `ultima_`
                        // gets the statement with its value written out, while the one executed
                        // takes the date as a parameter.
                        cnx_.Execute("DELETE FROM ESP");
                        ultima_ = SQLTablaESP();
                        cnx_.Execute(SQLTablaESP("?"), {QDateTime(QDate(2000, 1, 1), QTime(0, 0))});
                    });
                } else {
                    Copia("ESP");
                    Copia("AXC");
                }
            }
            // The two 1.5 steps below are given the work file by its path and not this connection,
            // so the connection is closed first.
            Cierra();
            fuente_.reset();
            if (v15_) {
                Paso([&] { RellenaNuevos(Trabajo(), e_.claveLegado, e_.progreso); });
                Paso([&] {
                    const QStringList choques = CorrigeInvalidos(Trabajo(), e_.claveLegado, e_.progreso);
                    // Key clashes are gathered into one report entry marked to resume, so they do
                    // not end the run.
                    if (!choques.isEmpty())
                        Registra(ErrorVB(err::SinNumero,
                                         "No se renombró ninguna clave de característica: " + choques.join(" "),
                                         "CorrigeInvalidos"),
                                 kAccionResumeNext);
                });
            }
        });
    }

private:
    // Version 1.5 also accepts a locked object and an operation that is not permitted; the later
    // versions accept only the duplicate value and the unspecified failure.
    static bool Recuperable15(long n) {
        return n == ado::err::ValorDuplicado || n == ado::err::FalloNoEspecificado || n == ado::err::Bloqueado ||
               n == ado::err::OperacionNoPermitida;
    }
    static bool Recuperable01_08(long n) { return n == ado::err::ValorDuplicado || n == ado::err::FalloNoEspecificado; }

    void Copia(const QString& t) {
        Avisa(HoraProgreso() + " Actualizando " + t);
        if (!fuente_->TieneTabla(t))
            Falla(ErrorVB(ado::err::ObjetoNoExiste,
                          "La base de datos " + fuente_->Ruta() + " no tiene la tabla " + t + ".", Nombre()));
        // The 2012 columns the old table also has, and where each stands in the old rows.
        const auto viejas = fuente_->Columnas(t);
        // Column positions are stored under upper-case names, so old and new columns match
        // whatever their case.
        QHash<QString, int> indice;
        for (int i = 0; i < int(viejas.size()); ++i) indice.insert(viejas[size_t(i)].nombre.toUpper(), i);
        QStringList columnas;
        std::vector<int> desde;
        for (const auto& c : cnx_.Columnas(t)) {
            // For the 1.5 CXP table the machine column is included even without a source. Its
            // position -1 tells the row loop to write "***".
            const bool maquina15 = v15_ && t == "CXP" && c.nombre.compare("CXPMAQUI", Qt::CaseInsensitive) == 0;
            const auto it = indice.find(c.nombre.toUpper());
            if (!maquina15 && it == indice.end()) continue;
            columnas << c.nombre;
            desde.push_back(maquina15 ? -1 : it.value());
        }
        const int contra = int(columnas.indexOf("USUCONTR"));
        std::vector<int> claves;
        // A key column absent from the copied ones gives -1, and the row loop then refuses every
        // row of that table.
        for (const QString& k : ClavesDe(t, v15_)) claves.push_back(int(columnas.indexOf(k)));

        if (t == "INS") {
            // INS is not emptied like the others. Later versions remove just the rows to be
            // replaced, while 1.5 adds its rows to those the target already has.
            if (!v15_) MezclaInstrumentos(indice.value("INSCLAVE", -1));
        } else {
            ultima_ = "Delete * from " + t;
            Paso([&] { cnx_.Execute("DELETE FROM [" + t + "]"); });
        }
        ultima_ = "Insert into " + t + " Select * from " + t + " in '" + fuente_->Ruta() + "'";
        QStringList marcas;
        for (qsizetype i = 0; i < columnas.size(); ++i) marcas << "?";
        const QString sql =
            "INSERT INTO [" + t + "] ([" + columnas.join("], [") + "]) VALUES (" + marcas.join(", ") + ")";
        // Each insert has its own Paso inside the one around the reading, so a failed row is dealt
        // with at that row.
        Paso([&] {
            fuente_->Filas(t, [&](const QVariantList& vieja) {
                QVariantList v;
                v.reserve(columnas.size());
                // `desde` runs parallel to `columnas`: with positions -1, 0, 1 an old row (P, C)
                // becomes ("***", P, C).
                for (int i : desde) v << (i < 0 ? QVariant(QString("***")) : vieja.value(i));
                for (int k : claves)
                    if (k < 0 || Vacio(v.value(k))) return;
                // Comes after the key check, so only passwords of rows that will be copied are
                // hashed, and the old text does not reach the target.
                if (contra >= 0) v[contra] = HashClaveInicial(v[contra].toString());
                Paso([&] { cnx_.Execute(sql, v); });
            });
        });
    }

    // The target keeps its instrument connections but those whose key holds "CH" or "LL"
    // (case aside) and those the old database has too, which the old rows then replace.
    void MezclaInstrumentos(int columnaClave) {
        ultima_ = "Delete * from INS where (INSCLAVE like '%CH%' or INSCLAVE like '%LL%');";
        Paso([&] { cnx_.Execute("DELETE FROM INS WHERE INSCLAVE LIKE '%CH%' OR INSCLAVE LIKE '%LL%'"); });
        ultima_ = "Delete * from INS as X where exists (Select * from INS in '" + fuente_->Ruta() +
                  "' where INS.INSCLAVE=X.INSCLAVE);";
        // If the old table has no key column there is nothing to compare, and only the deletion
        // above applies.
        if (columnaClave < 0) return;
        Paso([&] {
            fuente_->Filas("INS", [&](const QVariantList& vieja) {
                // Works key by key, ahead of the inserts in Copia, so the old row does not collide
                // with the target's own.
                cnx_.Execute("DELETE FROM INS WHERE INSCLAVE = ?", {vieja.value(columnaClave)});
            });
        });
    }

    void Derechos() {
        struct Usuario {
            QString clave, grafi, poder;
        };
        // The users are read completely before the first update, so no recordset on USU is open
        // while its rows change.
        std::vector<Usuario> usuarios;
        Paso([&] {
            ado::Recordset rs;
            rs.Open("SELECT USUCLAVE, USUGRAFI, USUPODER FROM USU", cnx_);
            for (; !rs.Eof(); rs.MoveNext())
                usuarios.push_back({rs.Value(0).toString(), rs.Value(1).toString(), rs.Value(2).toString()});
        });
        const QDateTime inicio(QDate(2011, 8, 8), QTime(0, 0));
        for (const Usuario& u : usuarios) {
            const DerechosNuevos d = DerechosDeVersion(e_.VersionAnterior, u.grafi, u.poder);
            QStringList sets;
            QVariantList v;
            // Adds a column and its value together, so placeholders and parameters keep the same
            // order. The user key goes in last because the WHERE clause holds the last
            // placeholder.
            auto pon = [&](const char* c, const QVariant& x) {
                sets << QString(c) + " = ?";
                v << x;
            };
            if (d.USUGRAFI) pon("USUGRAFI", *d.USUGRAFI);
            if (d.USUREPOR) pon("USUREPOR", *d.USUREPOR);
            if (d.USUPODER) pon("USUPODER", *d.USUPODER);
            if (d.reinicia) {
                pon("USUSSTAT", QString("0"));
                pon("USUBEGIN", inicio);
                pon("USUPROFI", QString(""));
            }
            if (d.reinicia || d.soloTwmod) pon("USUTWMOD", 0);
            v << u.clave;
            Paso([&] { cnx_.Execute("UPDATE USU SET " + sets.join(", ") + " WHERE USUCLAVE = ?", v); });
        }
    }

    bool v15_;
    std::unique_ptr<FuenteLegado> fuente_;
};

}  // namespace

FinKvert Kvert15a12(const EntradaKvert& e) {
    // The caller's entry is constant, so the version is set on a copy, which lives until the run
    // has returned.
    EntradaKvert x = e;
    x.VersionAnterior = 1.5;
    return CorridaMdb(x, true).Ejecuta();
}

FinKvert Kvert01_08a12(const EntradaKvert& e) { return CorridaMdb(e, false).Ejecuta(); }

}  // namespace kstr
