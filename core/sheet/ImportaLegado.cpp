/*
 * Turns a fixed-width legacy data file and its note file into rows of a new sheet database. The
 * header's tag picks a layout, and Prepara derives from it the record length and the slot map by
 * which later reads find their values. Version2012OK runs the whole path: ask the user, copy the
 * model, match columns to slots, insert the records with a valid date in one transaction, then
 * rename the sources. Its undo step deletes the sheet only when this run created it, so an
 * existing sheet survives a failure.
 */
#include "core/sheet/ImportaLegado.h"

#include "core/db/BaseDatos.h"
#include "core/db/Dialecto.h"
#include "core/db/Esquema.h"
#include "core/sheet/HojaDatos.h"
#include "core/base/Rutinas.h"
#include "platform/ErrorVB.h"
#include "platform/Texto.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Error.h"

#include <QDir>
#include <algorithm>
#include <QFile>
#include <QFileInfo>
#include <optional>

namespace kstr {

namespace {

constexpr int kEjemplosOmitidos = 10;

struct Medidas {
    int primerDescriptor = 23;
    int paso = 7;
    int anchoValor = 7;
    int largoBitacora = 52;
};

Medidas MedidasDe(DisenoLegado d) {
    switch (d) {
    case DisenoLegado::B: return {25, 7, 7, 1000};
    case DisenoLegado::C: return {25, 8, 8, 72};
    default: return {};
    }
}

// Whole number of a run of digits, or nothing when the run holds anything else.
std::optional<int> Cifras(const QByteArray& r, int desde1, int n) {
    // Blanks and signs are refused too, so " 7" is no number here, and a record too short for the
    // field gives nothing instead of a partial value.
    if (desde1 < 1 || desde1 - 1 + n > r.size()) return std::nullopt;
    int v = 0;
    for (int i = 0; i < n; ++i) {
        const char c = r[desde1 - 1 + i];
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + (c - '0');
    }
    return v;
}

QString Campo(const QByteArray& r, int desde1, int n) {
    if (desde1 < 1 || desde1 > r.size()) return {};
    return Desde1252(r.mid(desde1 - 1, n));
}

// A number as the legacy files write it ("." or "," as decimal point, blanks around).
std::optional<double> Numero(const QString& t) {
    QString s = t.trimmed();
    s.replace(',', '.');
    bool ok = false;
    // With the comma replaced, "1,5" reads as 1.5, while "1,234.5" becomes "1.234.5" and is
    // refused. The isfinite test also drops texts such as "inf" that parse without error.
    const double v = QLocale::c().toDouble(s, &ok);
    if (!ok || !std::isfinite(v)) return std::nullopt;
    return v;
}

void Borra(const QString& ruta) {
    const QString r = BuscaArchivo(ruta);
    QFile::remove(r);
    QFile::remove(r + "-wal");
    QFile::remove(r + "-shm");
    QFile::remove(r + "-journal");
}

// Puts a copy of the model sheet file at `destino`, making the model when it is missing.
void CopiaModelo(const QString& destino, const EntornoHoja& e) {
    QString modelo = BuscaArchivo(e.DirPrograma + "MDBBASICA.MDB");
    if (!QFileInfo::exists(modelo)) CreaModeloHoja(modelo = e.DirPrograma + "MDBBASICA.MDB");
    // The folder is tested first because the caller words its message by the error number.
    // QFile::copy does not overwrite, so an existing destino ends in the access error.
    if (!QFileInfo(destino).dir().exists()) throw ErrorVB(err::RutaNoEncontrada, "Path not found", "kstr");
    if (!QFile::copy(modelo, destino)) throw ErrorVB(err::AccesoDenegado, "Path/File access error", "kstr");
    // QFile::copy carries the model's permissions over; a read-only model would otherwise give a
    // sheet that cannot be filled.
    QFile f(destino);
    f.setPermissions(f.permissions() | QFileDevice::WriteOwner | QFileDevice::ReadOwner);
}

void Renombra(const QString& ruta, const QString& viejo, const QString& nuevo) {
    const QString real = BuscaArchivo(ruta);
    const QString destino = NombreImportado(real, viejo, nuevo);
    if (destino == real || QFileInfo::exists(BuscaArchivo(destino))) return;
    QFile::rename(real, destino);
}

}  // namespace

// An empty tag counts as layout A. An unknown tag gives Ninguno, for which Version2012OK leaves
// the new sheet without rows.
DisenoLegado DisenoDe(const QString& etiqueta) {
    const QString t = etiqueta.trimmed().toUpper();
    if (t.isEmpty() || t == "011" || t == "012") return DisenoLegado::A;
    if (t == "015") return DisenoLegado::B;
    if (t == "KDR") return DisenoLegado::C;
    return DisenoLegado::Ninguno;
}

// Adds up the slot widths from the type digit, the seventh byte of each descriptor. Digits 1, 2, 1
// give 24 + 7 + 14 + 7 = 52, and the two closing bytes make 54.
int LonRegD(const ArchivoDat& f) {
    const int campos = int(ValCampo(f.Lee(7, 3)));
    int a = 24;
    for (int i = 0; i < campos; ++i) {
        const int codigo = int(ValCampo(f.Lee(a + 7, 1)));
        a += codigo <= 1 ? 7 : 7 * codigo;
    }
    return a + 2;
}

// Header bytes 1-6 hold the last record number, 7-9 the slot count and 10-12 the tag. When the
// first field is not all digits the record number stays 0, which Version2012OK treats as a file
// without rows. The path can replace the tag, so the layout is chosen last.
DatosLegado::DatosLegado(const QString& ruta, const EntornoDat& dat) : f_(OpenDat(ruta, dat)) {
    const QByteArray cabecera = f_.Lee(1, 12);
    const QByteArray r = cabecera.left(6).trimmed();
    cabeceraNumerica_ = !r.isEmpty() && std::all_of(r.begin(), r.end(), [](char c) { return c >= '0' && c <= '9'; });
    registros_ = cabeceraNumerica_ ? long(ValCampo(cabecera.left(6))) : 0;
    campos_ = int(ValCampo(cabecera.mid(6, 3)));
    etiqueta_ = Desde1252(cabecera.mid(9, 3)).trimmed();
    if (ruta.toUpper().contains("KALDORINA")) etiqueta_ = "KDR";
    diseno_ = DisenoDe(etiqueta_);
}

// Has to run before Registro or RanuraDe, because largo_ is 0 and ranuras_ is empty until then. In
// layout A with 3 slots the length is 7 * 3 + 24 = 45 and the slots start at 23, 30 and 37; the
// last ends at 43, just before the two closing bytes.
void DatosLegado::Prepara(ReglaLimpia regla) {
    const Medidas m = MedidasDe(diseno_);
    const long largo = diseno_ == DisenoLegado::A   ? 7L * campos_ + 24
                       : diseno_ == DisenoLegado::B ? LonRegD(f_)
                                                    : 8L * campos_ + 26;
    if (largo > 32767) throw ErrorVB(err::Desbordamiento, "Overflow", "kstr");
    largo_ = int(largo);
    ranuras_.clear();
    // The descriptors are in record 1 and start at the same byte as the values of their slots in
    // later records, so p serves for both.
    const QByteArray cab = f_.Registro(1, largo_);
    for (int i = 0, p = m.primerDescriptor; i < campos_; ++i) {
        Ranura d;
        d.byte = p;
        d.clave = AjustaAncho(LimpiaCampo(Campo(cab, p, 6), regla), 6).toUpper();
        const int codigo = int(ValCampo(cab.mid(p - 1 + 6, 1)));
        d.ancho = codigo == 2 ? 14 : m.anchoValor;
        ranuras_.push_back(d);
        p += m.paso + (codigo > 1 ? 7 : 0);
    }
}

int DatosLegado::LargoBitacora() const { return MedidasDe(diseno_).largoBitacora; }

bool DatosLegado::Desborda() const {
    for (const Ranura& s : ranuras_)
        if (s.byte + s.ancho - 1 > largo_ - 2) return true;
    return false;
}

// Keys hold six characters, so a longer name could match the wrong slot; it is refused unless the
// caller asks for the prefix match. The pointer refers into ranuras_ and is invalid after another
// Prepara.
const DatosLegado::Ranura* DatosLegado::RanuraDe(const QString& columna, bool seisPrimeros) const {
    if (columna.size() > 6 && !seisPrimeros) return nullptr;
    const QString clave = AjustaAncho(columna.left(6).toUpper(), 6);
    for (const Ranura& s : ranuras_)
        if (s.clave == clave) return &s;
    return nullptr;
}

// Layout A stores day, month, two-digit year, hour and minute in bytes 1-10, the others a
// four-digit year first in bytes 1-12. The shift, six operator characters and five note digits
// follow directly, so those fields sit two bytes further on outside A.
QDateTime DatosLegado::Fecha(const QByteArray& r) const {
    std::optional<int> dia, mes, anio, hora, minuto;
    if (diseno_ == DisenoLegado::A) {
        dia = Cifras(r, 1, 2), mes = Cifras(r, 3, 2), anio = Cifras(r, 5, 2), hora = Cifras(r, 7, 2), minuto = Cifras(r, 9, 2);
        // Two-digit years below 80 belong to 2000: 79 gives 2079, 80 gives 1980.
        if (anio) anio = *anio < 80 ? 2000 + *anio : 1900 + *anio;
    } else {
        anio = Cifras(r, 1, 4), mes = Cifras(r, 5, 2), dia = Cifras(r, 7, 2), hora = Cifras(r, 9, 2), minuto = Cifras(r, 11, 2);
    }
    if (!dia || !mes || !anio || !hora || !minuto) return {};
    const QDate f(*anio, *mes, *dia);
    const QTime t(*hora, *minuto);
    if (!f.isValid() || !t.isValid()) return {};
    return QDateTime(f, t);
}

int DatosLegado::Turno(const QByteArray& r) const {
    if (diseno_ == DisenoLegado::A) return int(ValCampo(r.mid(10, 1)));
    const char s = r.size() > 12 ? r[12] : ' ';
    return s == 'D' ? 1 : s == 'N' ? 2 : int(ValCampo(r.mid(12, 1)));
}

QString DatosLegado::Operador(const QByteArray& r) const { return Campo(r, diseno_ == DisenoLegado::A ? 12 : 14, 6); }

long DatosLegado::Nota(const QByteArray& r) const { return long(ValCampo(r.mid(diseno_ == DisenoLegado::A ? 17 : 19, 5))); }

QString DatosLegado::Valor(const QByteArray& r, const Ranura& s) const { return Campo(r, s.byte, s.ancho).trimmed(); }

// Layout A marks some notes with a leading asterisk: "*Paro" comes back as "(Paro)". It may return
// an empty text, which the caller drops; the others return nothing for one. In C, k - 2 leaves 70
// characters of the 72.
std::optional<QString> DatosLegado::TextoNota(const ArchivoDat& bitacora, long n) const {
    const int k = LargoBitacora();
    const QByteArray b = bitacora.Registro(n, k);
    if (diseno_ == DisenoLegado::A)
        return b.startsWith('*') ? "(" + Campo(b, 2, 49).trimmed() + ")" : Campo(b, 1, 50).trimmed();
    const QString t = Campo(b, 1, k - 2).trimmed();
    if (t.isEmpty()) return std::nullopt;
    return t;
}

// Only the part after the last slash is searched, so a folder name containing viejo is left alone:
// "a.D/P1.D01" becomes "a.D/P1.11D01".
QString NombreImportado(const QString& ruta, const QString& viejo, const QString& nuevo) {
    const qsizetype barra = ruta.lastIndexOf('/');
    const QString carpeta = ruta.left(barra + 1), nombre = ruta.mid(barra + 1);
    const qsizetype i = nombre.indexOf(viejo, 0, Qt::CaseInsensitive);
    if (i < 0) return ruta;
    return carpeta + nombre.left(i) + nuevo + nombre.mid(i + viejo.size());
}

bool Version2012OK(const QString& destino, const QString& archivoDatos, const QString& archivoBitacora, EstadoHoja& h,
                   ado::Connection& cnx, const EntornoHoja& e) {
    const QString lugar = "Module1. Version2012OK.";
    Interaccion& ui = *e.ui;
    bool creado = false;
    long registro = 0;
    std::optional<PunteroOcupado> ocupado;
    // Rolls back before closing and swallows a rollback failure, so the file is still closed and
    // deleted.
    auto deshaz = [&] {
        if (cnx.IsOpen() && cnx.EnTransaccion()) {
            try {
                cnx.RollbackTrans();
            } catch (...) {
            }
        }
        cnx.Close();
        if (creado) Borra(destino);
    };
    // A new sheet without legacy rows: the model with the format's columns.
    auto vacia = [&]() -> bool {
        CopiaModelo(destino, e);
        // Set only once the copy exists: if CopiaModelo throws, a file already at destino is not
        // deleted, while a later failure removes the copy.
        creado = true;
        if (!VerifyStructOK(destino, false, true, h, cnx, e)) {
            deshaz();
            return false;
        }
        return true;
    };
    try {
        // An existing sheet is never replaced.
        if (QFileInfo::exists(BuscaArchivo(destino))) return VerifyStructOK(destino, false, true, h, cnx, e);
        const QString rutaDatos = BuscaArchivo(archivoDatos);
        if (!QFileInfo(rutaDatos).isFile()) {
            if (ui.Mensaje(destino + "\n\n" + e.T(40, 0), mb::OKCancel | mb::Question) != Respuesta::OK) return false;
            return vacia();
        }
        std::optional<DatosLegado> datos(std::in_place, rutaDatos, e.Dat);
        const long registros = datos->Registros();
        if (registros <= 0) {
            datos.reset();
            return vacia();
        }
        const QString etiqueta = datos->Etiqueta();
        const QString q = archivoDatos + "\n" + archivoBitacora + "\n\n" + e.T(56, 0) + " " + etiqueta + "\n\n" + e.T(57, 0);
        if (ui.Mensaje(q, mb::OKCancel | mb::Question, e.T(5, 0)) != Respuesta::OK) return false;
        if (!vacia()) return false;

        ocupado.emplace(ui);
        const DisenoLegado diseno = datos->Diseno();
        long valoresOmitidos = 0, filasOmitidas = 0;
        QStringList ejemplos;
        if (diseno != DisenoLegado::Ninguno) {
            datos->Prepara(ReglaLimpia::CampoHoja);
            std::optional<ArchivoDat> notas;
            long numNotas = 0;
            const QString rutaNotas = BuscaArchivo(archivoBitacora);
            if (QFileInfo(rutaNotas).isFile()) {
                notas.emplace(OpenDat(rutaNotas, e.Dat));
                numNotas = long(ValCampo(notas->Lee(1, 5)));
            }
            if (!OpenDBOK(e.Cnx->StrCnxDatos, cnx, *e.Cnx, ui, *e.Lang)) {
                deshaz();
                return false;
            }
            // The characteristic columns and where their values stand.
            struct Destino {
                QString nombre;
                bool numerico;
                DatosLegado::Ranura ranura;
            };
            std::vector<Destino> destinos;
            const auto cols = cnx.Columnas(TablaSQLReverse(h.HojaDatos));
            // The first six columns are not matched. A later column without a slot stays out of
            // the INSERT and so gets no imported value.
            for (size_t i = 6; i < cols.size(); ++i) {
                const DatosLegado::Ranura* s = datos->RanuraDe(cols[i].nombre, false);
                if (!s) continue;
                const bool num = cols[i].tipo == ado::adDouble || cols[i].tipo == ado::adSingle ||
                                 cols[i].tipo == ado::adInteger || cols[i].tipo == ado::adSmallInt;
                destinos.push_back({cols[i].nombre, num, *s});
            }
            // destinos fixes one order for the column names, the marks and the values added per
            // row; two entries make seven of each.
            QString sql = "INSERT INTO " + h.HojaDatos + " ([FECHA], [TURNO], [OPERADOR], [BITACORA], [FLAGS]";
            QString marcas = "?, ?, ?, ?, ?";
            for (const auto& d : destinos) sql += ", " + CampoSQL(kJet4, d.nombre), marcas += ", ?";
            sql += ") VALUES (" + marcas + ")";

            cnx.BeginTrans();
            // Record 1 is the header, so a last number of 101 means 100 rows. The counter is
            // declared outside the try so the error message can name the row.
            for (registro = 2; registro <= registros; ++registro) {
                if (e.Avance && registro % 500 == 0) e.Avance(QString::number(registro));
                const QByteArray r = datos->Registro(registro);
                const QDateTime fecha = datos->Fecha(r);
                if (!fecha.isValid()) {
                    ++filasOmitidas;
                    if (ejemplos.size() < kEjemplosOmitidos)
                        ejemplos << "Row " + QString::number(registro) + "\n" + Desde1252(r).trimmed();
                    continue;
                }
                const long indice = datos->Nota(r);
                QVariant nota;
                if (notas && indice >= 1 && indice <= numNotas)
                    if (const auto t = datos->TextoNota(*notas, indice); t && !t->isEmpty()) nota = *t;
                QVariantList v{fecha, datos->Turno(r), datos->Operador(r).trimmed(), nota, 0};
                bool omitido = false;
                for (const auto& d : destinos) {
                    const QString t = datos->Valor(r, d.ranura);
                    // A blank value is stored as null without being counted. An unreadable number
                    // is null too but counted, and its row is still inserted; a row with two of
                    // them adds 2 to the count and at most one sample.
                    if (t.isEmpty()) {
                        v << QVariant();
                    } else if (!d.numerico) {
                        v << t;
                    } else if (auto x = Numero(t)) {
                        v << *x;
                    } else {
                        v << QVariant();
                        ++valoresOmitidos;
                        omitido = true;
                    }
                }
                if (omitido && ejemplos.size() < kEjemplosOmitidos)
                    ejemplos << "Row " + QString::number(registro) + "\n" + Desde1252(r).trimmed();
                cnx.Execute(sql, v);
            }
            cnx.CommitTrans();
            cnx.Close();
            // Both files are released before renaming, since an open file cannot be renamed on
            // some platforms, and renaming waits for the commit so that a failed import can be
            // repeated.
            datos.reset();
            notas.reset();
            const QString sufijo = diseno == DisenoLegado::A ? ".11" : ".15";
            Renombra(archivoDatos, ".D", sufijo + "D");
            Renombra(archivoBitacora, ".B", sufijo + "B");
        }
        datos.reset();
        ocupado.reset();
        ContraPone(destino, *e.Cnx, ui);
        if (valoresOmitidos > 0 || filasOmitidas > 0) {
            QString t = lugar + "\n\n" + archivoDatos + "\n\n";
            if (valoresOmitidos > 0) t += e.T(1, 91) + " " + QString::number(valoresOmitidos) + "\n";
            if (filasOmitidas > 0) t += e.T(2, 91) + " " + QString::number(filasOmitidas) + "\n";
            t += "\n" + ejemplos.join("\n\n");
            ui.Mensaje(t, mb::Exclamation);
        }
        return true;
    } catch (const ErrorInformado&) {
        ocupado.reset();
        deshaz();
        return false;
    } catch (const ErrorVB& x) {
        ocupado.reset();
        // The undo comes before the message, so no half-filled sheet remains while the user reads
        // it.
        deshaz();
        QString t = TextoError(lugar, x);
        const long n = x.Numero();
        if (registro > 0) t += "\n\nRow " + QString::number(registro);
        if (n == err::AccesoDenegado) {
            ui.Mensaje(t + "\n\n" + e.T(21, 4) + "\n" + e.Cnx->DirDatos, mb::Exclamation);
        } else if (n == err::RutaNoEncontrada) {
            ui.Mensaje(t + "\n" + destino, mb::Exclamation);
        } else if (n == ado::err::PocosParametros || n == ado::err::FaltaParametro) {
            ui.Mensaje(t + "\n" + "Repare " + e.BaseConf + ".MDB con REPAIR.EXE", mb::Critical);
        } else {
            ui.Mensaje(t, mb::Critical);
        }
        return false;
    }
}

}  // namespace kstr
