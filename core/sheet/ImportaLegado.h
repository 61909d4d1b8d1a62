#pragma once
// Creation of a new embedded sheet from the model file, filled from the sheet's legacy
// record files (a data file ".d..." and its log-note file ".b...") when they are present.
#include "core/sheet/EstadoHoja.h"

namespace kstr {

namespace ado {
class Connection;
}

// The record layouts of legacy data files, chosen by the version tag of their header.
enum class DisenoLegado { Ninguno, A, B, C };
DisenoLegado DisenoDe(const QString& etiqueta);

// Makes the sheet database `destino` (which should not exist: an existing one is only
// checked, never replaced) as a copy of the model DirPrograma + "MDBBASICA.MDB" (made when
// missing), sets its columns with VerifyStructOK, and imports the records of `archivoDatos`
// and `archivoBitacora` when the data file exists and the user agrees. The import is one
// transaction: a failure removes the new file and is reported, and the legacy files are
// renamed (".11D"/".11B" or ".15D"/".15B") only after a complete import. Values and rows that
// cannot be read are skipped, counted, and reported once at the end. True when the sheet
// exists afterwards with the format's columns. Expects e.Cnx->StrCnxDatos and h (tables and
// column records) set for `destino`; uses e.ui, e.Lang, e.Dat, e.DirPrograma, e.BaseConf.
bool Version2012OK(const QString& destino, const QString& archivoDatos, const QString& archivoBitacora, EstadoHoja& h,
                   ado::Connection& cnxDatos, const EntornoHoja& e);

// Record length of an open legacy data file of layout B, from its header.
int LonRegD(const ArchivoDat& f);

// The legacy file's name once imported: the first ".D" (".B") of its file name, in any case,
// becomes `nuevo` (".11D", ".15B" ...); the path unchanged when there is none.
QString NombreImportado(const QString& ruta, const QString& viejo, const QString& nuevo);

}  // namespace kstr
