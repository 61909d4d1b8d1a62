#pragma once
// The row and data tools of the main window on the open sheet: deleting and inserting rows,
// renumbering, copying a column into another sheet, backing the sheet up, and the audit-trail
// window. Each is registered as the operation (or window) its menu entry leads to.
#include "core/Contexto.h"

namespace kstr {

class KSTRMain;

// Deletes a block (DialBorr); afterwards renumbers the sheet when asked and the security
// level is below 2.
void MBorrar_Click(KSTRMain& w, KstrContexto& ctx);
void MInsertar_Click(KSTRMain& w, KstrContexto& ctx);
// Renumbers N of the open sheet in time order and rereads the grid (on Sybase after asking,
// then reopening the sheet).
void MOrdenar_Click(KSTRMain& w, KstrContexto& ctx);
void MCopiar_Click(KSTRMain& w, KstrContexto& ctx);
void MRespaldo_Click(KSTRMain& w, KstrContexto& ctx);

// Registers MBorrar, MInsertar, MOrdenar, MCopiar, MRespaldo and the window "Auditoria".
void RegistraHerramientasHoja();
// The names registered, for tests that remove them again.
QStringList NombresHerramientasHoja();

}  // namespace kstr
