/*
 * Walks the configuration database KSTR2012.MDB by format, product and machine and works on the
 * sheet file that each combination names. MDBData renumbers a sheet that exists through
 * RenumeraHojaKvert, or else builds it from its legacy file through ExportarMDBData; CorrigeFechas
 * exchanges day and month in sheets that exist. An import fills a hidden work file, which takes
 * the final name after the commit, and the legacy files are renamed last. New sheets start as
 * copies of a password-bearing model kept for the life of the process, and Entorno carries the
 * settings the sheet routines ask for.
 */
#include "converter/legacy/KvertDatos.h"

#include "converter/legacy/ConverProc.h"
#include "converter/schema/CamposFormato.h"
#include "converter/schema/ConexionesKvert.h"
#include "core/base/Rutinas.h"
#include "core/db/Dialecto.h"
#include "core/db/Esquema.h"
#include "core/sheet/HojaDatos.h"
#include "core/sheet/ImportaLegado.h"
#include "platform/ErrorVB.h"
#include "platform/Texto.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Error.h"
#include "platform/ado/Recordset.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>
#include <optional>

namespace kstr {

namespace {

const QString kUsuarioKvert = "KVERT2012";

QString Ahora() { return QTime::currentTime().toString("hh:mm:ss"); }

// What the core's sheet routines need of the converter: the kind, the password, the folder.
struct Entorno {
    // The environment `e` holds pointers to `lang` and `c` of this same object, so a copied
    // Entorno would still point into the original. Build one per call and pass `e` by reference.
    explicit Entorno(const EntradaDatosKvert& d) {
        lang.Dimensiona(1, 0, 0);
        c.TipoCnx = kJet4;
        c.ClaveBD = d.clave;
        c.DirDatos = Slash(d.carpeta);
        e.ui = d.ui;
        e.Lang = &lang;
        e.Cnx = &c;
        e.DirPrograma = d.dirPrograma;
        e.Usuario = kUsuarioKvert;
        e.Dat.ui = d.ui;
        e.Dat.Lang = &lang;
    }
    // Declared before `e` so that they are destroyed after it, since `e` points to both.
    TablaIdioma lang;
    ConexionRec c;
    EntornoHoja e;
};

void Muestra(const std::function<void(const QString&)>& f, const QString& t) {
    if (f) f(t);
}
void Eventos(const EntradaDatosKvert& e) {
    if (e.eventos) e.eventos();
}

// The work file of a new sheet: hidden beside it, never taken for a sheet by a run.
QString Trabajo(const QString& archD) {
    // For "/plant/A1.mdb" this gives "/plant/.A1.mdb.importa". Staying in the same folder makes
    // the closing rename a change of name and not a copy across volumes.
    const QFileInfo f(archD);
    return f.path() + "/." + f.fileName() + ".importa";
}

// The sheet model of `e` holding the database password `clave`, made once per model file and
// password for the program's run, in a private temporary folder: every new sheet starts as a
// copy of it, so the password's deliberately slow hash is computed once, not once per sheet.
QString ModeloConClave(const EntornoHoja& e, const QString& clave) {
    static QTemporaryDir carpeta;
    static QHash<QString, QString> hechos;
    // The key joins path, size, modification time and password, so a changed model file or another
    // password leads to a new copy. It is empty while the model file does not exist.
    auto llave = [&] {
        const QFileInfo fi(BuscaArchivo(e.DirPrograma + "MDBBASICA.MDB"));
        return fi.exists() ? fi.absoluteFilePath() + "|" + QString::number(fi.size()) + "|" +
                                 fi.lastModified().toString(Qt::ISODateWithMs) + "|" + clave
                           : QString();
    };
    // The copy must also still be on disk. An unknown key yields an empty path, which does not
    // exist, and so falls through to the building below.
    if (const QString k = llave(); !k.isEmpty() && QFileInfo::exists(hechos.value(k))) return hechos.value(k);
    if (!carpeta.isValid()) throw ErrorVB(err::AccesoDenegado, "Path/File access error: no temporary folder", "Kvert2012");
    // Names follow the number of finished copies: modelo0.mdb, then modelo1.mdb. An attempt that
    // throws is not entered in the table, so the next one gets the same name, and its leftover has
    // to be deleted first.
    const QString r = carpeta.path() + "/modelo" + QString::number(hechos.size()) + ".mdb";
    BorraHoja(r);
    CopiaModelo(r, e);
    ado::Connection c;
    // The fresh copy is opened without a password, and only then is the password put on the file.
    c.Open(ConnStrJET(r, QString()));
    c.PonClaveArchivo(clave);
    c.Close();
    // The key is computed again because CopiaModelo may have made the model file just now, in
    // which case the first key was empty.
    hechos.insert(llave(), r);
    return r;
}

// A new sheet file `destino` from the model, with the run's password.
void CopiaModeloConClave(const QString& destino, const EntornoHoja& e, const QString& clave) {
    // Without a password there is no slow hash to save, so the model is copied directly.
    if (clave.isEmpty()) return CopiaModelo(destino, e);
    const QString modelo = ModeloConClave(e, clave);
    // Tested apart from the copy so that a missing folder raises its own error number, which
    // ExportarMDBData reports together with the target path.
    if (!QFileInfo(destino).dir().exists()) throw ErrorVB(err::RutaNoEncontrada, "Path not found", "Kvert2012");
    if (!QFile::copy(modelo, destino)) throw ErrorVB(err::AccesoDenegado, "Path/File access error", "Kvert2012");
    QFile f(destino);
    // QFile::copy carries the permissions of its source over, so a read-only model would otherwise
    // give a sheet its owner cannot write.
    f.setPermissions(f.permissions() | QFileDevice::WriteOwner | QFileDevice::ReadOwner);
}

// The header's last record number, as the run reads it before an import: 0 when the first
// six characters are no number.
long RegistrosCabecera(const QString& ruta) {
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly)) return 0;
    // Of the twelve bytes read only the first six count: "    42" gives 42, while "-5" or "12a"
    // gives 0. Six digits make 999999 the largest answer, so the conversion cannot overflow.
    const QByteArray r = f.read(12).left(6).trimmed();
    if (r.isEmpty()) return 0;
    for (char c : r)
        if (c < '0' || c > '9') return 0;
    return r.toLong();
}

}  // namespace

bool RenumeraHojaKvert(const EntradaDatosKvert& d, const QString& archivo) {
    Entorno en(d);
    OpcionesRenumera o;
    o.copia = "[DatosRenum2]";
    o.indices = OpcionesRenumera::Indices::PKeyFecha;
    // The callback captures locals by reference and is valid only during this call. It needs
    // `d.reporte` to be set.
    o.informe = [&](const QString& lugar, const ErrorVB& x, const QString&) {
        d.reporte->Error(TextoError(lugar, x), QString(), "Exit Sub");
    };
    return RenumeraIndexa(ConnStrJET(archivo, d.clave), "Datos", en.e, o);
}

bool ExportarMDBData(const EntradaDatosKvert& d, EstadoHoja& h, const QString& archD, const QString& oldArchD,
                     const QString& oldArchB) {
    const QString lugar = "Conver. ExportarMDBData(" + archD + ")";
    const QString trabajo = Trabajo(archD);
    Entorno en(d);
    // `r` and `buffer` live outside the try block so that the handlers can still name the record
    // being worked on. Before the loop starts they are 0 and empty.
    long r = 0;
    QByteArray buffer;
    bool creado = false;
    ado::Connection cnx;
    auto bloqueFila = [&](const ErrorVB& x, const QString& accion) {
        d.reporte->Error(TextoError(lugar, x, oldArchD), "Row " + QString::number(r) + "\r\n" + Desde1252(buffer), accion);
    };
    // Shared by the early returns and the handlers. `creado` tells DeshazHoja whether this call
    // has reached the making of the work file.
    auto deshaz = [&] { DeshazHoja(cnx, trabajo, creado); };
    try {
        // Held in an optional so that the legacy file can be let go before it is renamed, and
        // built inside the try so that a failure to open it is reported like the others.
        std::optional<DatosLegado> datos(std::in_place, BuscaArchivo(oldArchD), en.e.Dat);
        // Nothing has been made yet, so there is nothing to undo, and the report gets no entry.
        if (datos->Registros() <= 0) return false;
        Muestra(d.lblFile, archD);
        Eventos(d);
        if (!QFileInfo(archD).dir().exists()) throw ErrorVB(err::RutaNoEncontrada, "Path not found", "Kvert2012");
        // Clears what an interrupted run may have left under the work name.
        BorraHoja(trabajo);
        // Set before the copy, so that a copy that fails halfway is undone as well.
        creado = true;
        CopiaModeloConClave(trabajo, en.e, d.clave);

        // The format's columns, added with the converter's types; failures go into the report.
        UbicaHoja(h, en.c, h.Formato, h.Maquina, h.Producto);
        // From here the sheet state and the connection string mean the work file, not `archD`, so
        // the columns are added to the file that is about to be filled.
        h.RutaHoja = trabajo;
        en.c.StrCnxDatos = ConnStrJET(trabajo, d.clave);
        OpcionesEstructura oe;
        // The run covers many sheets, so the structure check neither asks the user nor compacts,
        // and its messages go to the report.
        oe.pregunta = false;
        oe.compacta = false;
        oe.lugar = "Conver. VerifyStructOK.";
        oe.noNumerico = "Field has non-numeric data";
        oe.informe = [&](const QString& t) { d.reporte->Error(t, QString(), kAccionExitSub); };
        if (!VerifyStructOK(trabajo, h, cnx, en.e, oe)) {
            deshaz();
            return false;
        }
        PunteroOcupado ocupado(*d.ui);
        // Without a known layout the fields cannot be located in a record, so the import stops
        // before reading one.
        if (datos->Diseno() == DisenoLegado::Ninguno)
            throw ErrorVB(err::TipoNoCoincide, "The data file's version tag '" + datos->Etiqueta() + "' has no known layout",
                          "Kvert2012");
        datos->Prepara(ReglaLimpia::ClaveCatalogo);
        // Checked before the loop, because slots reaching beyond the record length would take
        // values from outside the record.
        if (datos->Desborda())
            throw ErrorVB(err::FinDeArchivo,
                          "The data file's slots run past its records (record length " + QString::number(datos->Largo()) + ")",
                          "Kvert2012");
        std::optional<ArchivoDat> notas;
        long numNotas = 0;
        // The notes file is optional: without it `notas` stays empty and the rows go in without a
        // note.
        if (QFileInfo(BuscaArchivo(oldArchB)).isFile()) {
            notas.emplace(OpenDat(BuscaArchivo(oldArchB), en.e.Dat));
            numNotas = long(ValCampo(notas->Lee(1, 5)));
        }
        if (!OpenDBOK(ConnStrJET(trabajo, d.clave), cnx, *d.ui, *d.reporte)) {
            deshaz();
            return false;
        }
        // The insert is built from the columns `Datos` really has, so it must come after
        // VerifyStructOK has added those of the format.
        const auto ins = datos->Inserta("[Datos]", cnx.Columnas("Datos"), true);
        const DisenoLegado diseno = datos->Diseno();
        const bool diario = diseno != DisenoLegado::A;
        const long total = datos->Registros();
        // One transaction spans all the rows. An error leaves through the handlers, which undo the
        // work file, so a partly filled sheet never gets the final name.
        cnx.BeginTrans();
        // Data begins at record 2. With a total of 1 the loop does not run and the sheet is made
        // without rows.
        for (r = 2; r <= total; ++r) {
            if (d.registro) d.registro(r);
            // The countdown is refreshed every 500 records and at the last: for 1200 records it
            // shows 700 at 500, 200 at 1000 and 0 at 1200. Layout A shows none.
            if (diario && (r % 500 == 0 || r == total)) {
                Muestra(d.lblRegs, QString::number(total - r));
                Eventos(d);
            }
            buffer = datos->Registro(r);
            const QDateTime fecha = datos->Fecha(buffer);
            // A record without a valid date is reported and skipped, and the import goes on with
            // the next one.
            if (!fecha.isValid()) {
                bloqueFila(ErrorVB(err::TipoNoCoincide, "Type mismatch: the record holds no valid date", "Kvert2012"),
                           "Resume Next");
                continue;
            }
            const long n = datos->Nota(buffer);
            QVariant nota;
            // A note number outside 1 to `numNotas`, or one that yields no text, leaves the note
            // null. The row is still written.
            if (notas && n >= 1 && n <= numNotas)
                if (const auto t = datos->TextoNota(*notas, n)) nota = *t;
            QStringList malas;
            // `malas` collects the columns whose value is no number. Each gets its own report
            // entry, and the row is inserted all the same with the values returned here.
            const QVariantList v = datos->Valores(ins, buffer, {fecha, datos->Turno(buffer), datos->Operador(buffer), nota, 0}, malas);
            for (const QString& c : malas)
                bloqueFila(ErrorVB(err::TipoNoCoincide, "Type mismatch: the value is no number for " + c, "Kvert2012"),
                           "Resume Next");
            cnx.Execute(ins.sql, v);
        }
        // The order matters: commit, close the sheet, let go of the legacy files, rename the work
        // file, and only then rename the legacy ones. Until the sheet has its final name the old
        // data keeps its own, so a failed import can be run again.
        cnx.CommitTrans();
        cnx.Close();
        datos.reset();
        notas.reset();
        // QFile::rename does not overwrite, so a file already standing at `archD` makes this fail
        // and is left as it was.
        if (!QFile::rename(trabajo, archD)) throw ErrorVB(err::AccesoDenegado, "Path/File access error", "Kvert2012");
        // The work name is gone now, so a later failure must not treat the sheet as unfinished.
        creado = false;
        RenombraLegado(oldArchD, oldArchB, diseno);
        return true;
    } catch (const ErrorInformado&) {
        // This kind of error is undone without a further report entry, unlike the one below.
        deshaz();
        return false;
    } catch (const ErrorVB& x) {
        deshaz();
        // A missing folder adds the target path and a parameter error adds the advice to repair
        // the file. The rest go through bloqueFila, which attaches the record number and the
        // record's text.
        const long n = x.Numero();
        if (n == err::RutaNoEncontrada) {
            d.reporte->Error(TextoError(lugar, x, oldArchD) + "\n" + archD, QString(), kAccionExitSub);
        } else if (n == ado::err::PocosParametros) {
            d.reporte->Error(TextoError(lugar, x, oldArchD) + "\nRepare " + archD + " con REPAIR.EXE", QString(),
                             kAccionExitSub);
        } else {
            bloqueFila(x, "Exit Sub");
        }
        return false;
    }
}

CuentaDatos MDBData(const EntradaDatosKvert& d, bool huerfanos) {
    CuentaDatos k;
    const QString carpeta = Slash(d.carpeta);
    const QString lugar = huerfanos ? "Conver. cmdMDBData2_Click()" : "Conver. cmdMDBData_Click()";
    if (!huerfanos) d.reporte->Progreso("MigrarMDBData Started");
    ado::Connection conf;
    try {
        // Leaving here returns `completa` false, as the handler below does, so the caller can tell
        // a broken run from a finished one.
        if (!OpenDBOK(ConnStrJET(carpeta + "KSTR2012.MDB", d.clave), conf, *d.ui, *d.reporte)) return k;
        ConexionRec c;
        c.DirDatos = carpeta;
        QStringList formatos;
        {
            // The keys are read into a list and the recordset goes out of scope before the sheets
            // are worked on. The product and machine lists are read the same way.
            ado::Recordset rs;
            rs.Open("Select FRMCLAVE from FRM Order by FRMCLAVE", conf);
            for (; !rs.Eof(); rs.MoveNext()) formatos << rs.Value(0).toString().trimmed();
        }
        for (const QString& f : formatos) {
            EstadoHoja h;
            // The columns depend on the format alone and are shared by its products and machines.
            // Only their `Anali` is set anew for each sheet to be imported.
            h.Columnas = CamposFormato(conf, f);
            QStringList productos;
            {
                ado::Recordset rs;
                rs.Open("Select FXPPRODU from FXP where FXPFORMA=? and FXPPRODU<>'***' order by FXPPRODU", conf, {f});
                for (; !rs.Eof(); rs.MoveNext()) productos << rs.Value(0).toString().trimmed();
            }
            for (const QString& p : productos) {
                QStringList maquinas;
                {
                    ado::Recordset rs;
                    if (huerfanos) rs.Open("Select MAQCLAVE from MAQ where MAQCLAVE<>'***' order by MAQCLAVE", conf);
                    else rs.Open("Select PXMMAQUI from PXM where PXMPRODU=? and PXMMAQUI<>'***' order by PXMMAQUI", conf, {p});
                    for (; !rs.Eof(); rs.MoveNext()) maquinas << rs.Value(0).toString().trimmed();
                }
                for (const QString& m : maquinas) {
                    if (d.claves) d.claves(f, p, m);
                    // Counted before the name check, so combinations that cannot have a file are
                    // part of the total.
                    ++k.configurados;
                    const auto cuenta = [&] {
                        Muestra(d.lblCuantos, huerfanos ? QString::number(k.configurados)
                                                        : QString::number(k.procesados) + "/" +
                                                              QString::number(k.configurados));
                        Eventos(d);
                    };
                    cuenta();
                    // A key that cannot name a folder or file names no sheet.
                    if (!ClaveEsNombre(f) || !ClaveEsNombre(m) || !ClaveEsNombre(p)) continue;
                    const QString hoja = BuscaArchivo(ArchivoHoja(c, f, m, p));
                    const QString viejoD = BuscaArchivo(ArchivoLegado(c, f, m, p, 'd'));
                    // An existing sheet takes precedence: it is renumbered, and a legacy file
                    // beside it is not imported.
                    if (QFileInfo(hoja).isFile()) {
                        if (!huerfanos) Muestra(d.lblFile, hoja);
                        Eventos(d);
                        RenumeraHojaKvert(d, hoja);
                        if (!huerfanos) ++k.procesados;
                    } else if (QFileInfo(viejoD).isFile() && RegistrosCabecera(viejoD) > 1 && h.NumColumnas() > 0) {
                        // Reached only when the header gives more than one record, since the first
                        // holds no data row, and when the format has columns. The columns count
                        // from 1, and `Anali` is looked up for this product and machine.
                        for (int i = 1; i <= h.NumColumnas(); ++i)
                            h.Columnas[size_t(i)].Anali = AnalisisCxp(conf, p, m, h.Columnas[size_t(i)].Clave);
                        h.Formato = f, h.Maquina = m, h.Producto = p;
                        ExportarMDBData(d, h, ArchivoHoja(c, f, m, p), viejoD, ArchivoLegado(c, f, m, p, 'b'));
                        if (!huerfanos) ++k.procesados;
                    }
                    if (!huerfanos) cuenta();
                }
                Eventos(d);
            }
        }
        conf.Close();
    } catch (const ErrorVB& x) {
        conf.Close();
        d.ui->Mensaje(TextoError(lugar, x), mb::Exclamation);
        return k;
    }
    Muestra(d.lblFile, Ahora() + " FIN");
    Muestra(d.lblRegs, QString());
    k.completa = true;
    if (!huerfanos) {
        d.reporte->Progreso("MigrarMDBData Finished");
        d.reporte->Escribe(QString::number(k.procesados) + " files processed of " + QString::number(k.configurados) +
                           " configured.\r\n");
        d.ui->Mensaje(MensajeFinal(true, d.reporte->Ruta()), mb::Information);
    }
    return k;
}

long CorrigeFechas(const EntradaDatosKvert& d) {
    long cuenta = 0;
    const QString carpeta = Slash(d.carpeta);
    ado::Connection conf;
    try {
        if (!OpenDBOK(ConnStrJET(carpeta + "KSTR2012.MDB", d.clave), conf, *d.ui, *d.reporte)) return cuenta;
        ConexionRec c;
        c.DirDatos = carpeta;
        QStringList formatos, maquinas;
        {
            ado::Recordset rs;
            rs.Open("Select FRMCLAVE from FRM Order by FRMCLAVE", conf);
            for (; !rs.Eof(); rs.MoveNext()) formatos << rs.Value(0).toString().trimmed();
            ado::Recordset rm;
            rm.Open("Select MAQCLAVE from MAQ order by MAQCLAVE", conf);
            for (; !rm.Eof(); rm.MoveNext()) maquinas << rm.Value(0).toString().trimmed();
        }
        // The limit is compared with the date as stored, before the exchange, so a corrected date
        // may fall earlier: 3 May 2012 becomes 5 March 2012.
        const QDateTime desde(QDate(2012, 4, 1), QTime(0, 0));
        for (const QString& f : formatos) {
            QStringList productos;
            {
                ado::Recordset rs;
                // Unlike MDBData, this keeps the generic product '***', as the machine query above
                // keeps the generic machine.
                rs.Open("Select FXPPRODU from FXP where FXPFORMA=? order by FXPPRODU", conf, {f});
                for (; !rs.Eof(); rs.MoveNext()) productos << rs.Value(0).toString().trimmed();
            }
            for (const QString& p : productos) {
                for (const QString& m : maquinas) {
                    if (d.claves) d.claves(f, p, m);
                    ++cuenta;
                    Muestra(d.lblCuantos, QString::number(cuenta));
                    Eventos(d);
                    if (!ClaveEsNombre(f) || !ClaveEsNombre(m) || !ClaveEsNombre(p)) continue;
                    const QString hoja = ArchivoHoja(c, f, m, p);
                    if (!QFileInfo(hoja).isFile()) continue;
                    ado::Connection s;
                    // A sheet that does not open is passed over, and the run goes on with the
                    // next.
                    if (!OpenDBOK(ConnStrJET(hoja, d.clave), s, *d.ui, *d.reporte)) continue;
                    const bool hayLog = s.ExisteTabla("Log");
                    if (hayLog) {
                        ado::Recordset rs;
                        // Exchanging twice restores the old date: 5 April becomes 4 May, and a
                        // second pass would turn it back. The mark is what keeps a repeated run
                        // from doing so.
                        rs.Open("SELECT count(*) FROM [Log] WHERE ACCION=?", s, {kMarcaFechas});
                        if (rs.Value(0).toLongLong() > 0) continue;
                    }
                    s.BeginTrans();
                    try {
                        // The changes are gathered first and written after the recordset is gone,
                        // so no update disturbs the rows still being read.
                        std::vector<std::pair<QVariant, QDateTime>> cambios;
                        {
                            ado::Recordset rs;
                            rs.Open("SELECT N, FECHA FROM [Datos] WHERE FECHA >= ?", s, {desde});
                            for (; !rs.Eof(); rs.MoveNext()) {
                                const QDateTime t = rs.Value(1).toDateTime();
                                const QDate f0 = t.date();
                                // A day above 12 cannot be a month, and equal numbers would change
                                // nothing. An invalid date gives 0 for both and is skipped as
                                // equal.
                                if (f0.day() > 12 || f0.month() > 12 || f0.day() == f0.month()) continue;
                                // 4 September 2012 becomes 9 April 2012. Both numbers are 12 or
                                // less here, so the new date always exists.
                                cambios.push_back({rs.Value(0), QDateTime(QDate(f0.year(), f0.day(), f0.month()), t.time())});
                            }
                        }
                        for (const auto& [n, t] : cambios) s.Execute("UPDATE [Datos] SET FECHA=? WHERE N=?", {t, n});
                        // Table, mark and corrected rows share the transaction, so a sheet cannot
                        // end up corrected but unmarked. The mark is written even when no row
                        // needed a change.
                        if (!hayLog) s.Execute(SentenciaCreaLog(kJet4, "[Log]"));
                        s.Execute("INSERT INTO [Log] (Fecha, Usuario, Accion) VALUES (?, ?, ?)",
                                  {QDateTime::currentDateTime(), kUsuarioKvert.left(10), kMarcaFechas});
                        s.CommitTrans();
                    } catch (...) {
                        // Rethrown after the rollback, so an ErrorVB ends the whole run with a
                        // message. Sheets committed earlier carry their mark and are skipped when
                        // the run is repeated.
                        if (s.EnTransaccion()) s.RollbackTrans();
                        throw;
                    }
                }
                Eventos(d);
            }
        }
        conf.Close();
    } catch (const ErrorVB& x) {
        conf.Close();
        d.ui->Mensaje(TextoError("Conver. CorrigeFecha_Click()", x), mb::Exclamation);
        return cuenta;
    }
    Muestra(d.lblFile, Ahora() + " FIN");
    Muestra(d.lblRegs, QString());
    return cuenta;
}

}  // namespace kstr
