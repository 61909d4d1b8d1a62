#!/usr/bin/env bash
# The back-up as a user makes it: with the sample sheet open, the "Datos" menu's back-up entry
# opens its dialog; the last row and the target folder typed and "Aceptar" pressed, the folder
# holds a sheet file F1/M1/P1.mdb with as many rows as the sheet, and no error box shows.
# usage: copia-respaldo.sh <kstr2012> <kstrplanta> <plant-template>
E2E_KSTR2012="$1" E2E_KSTRPLANTA="$2" E2E_PLANTILLA="$3"
source "$(dirname "$0")/lib.sh"

cuenta_filas() {
  filas=$(e2e_sql "$E2E_HOJA" "SELECT count(*) FROM Datos")
  ultima=$(e2e_sql "$E2E_HOJA" "SELECT max(N) FROM Datos")
}
e2e_inicio
e2e_entra_admin cuenta_filas       # counted before the program has the sheet open
[ "$filas" -gt 0 ] || e2e_falla "the sample sheet has no rows"
e2e_abre_hoja_muestra

# ---- "Datos" is the sixth menu of the bar, the back-up its first enabled entry (the export
# one waits for a window of its own)
carpeta="$E2E_RAIZ/respaldos"
e2e_menu 6 1
e2e_espera_ventana '^Respaldo de la Hoja de Datos$'
e2e_sin_mensajes
# the first field (from N) has the keyboard and reads 1; the grid stands on its new row, so
# "Hasta N" reads 0: the last N is typed there, then the target folder
e2e_tecla Tab ctrl+a
e2e_teclea "$ultima"
e2e_tecla Tab ctrl+a
e2e_teclea "$carpeta"
e2e_foto respaldo
e2e_tecla Return
e2e_espera_sin_ventana '^Respaldo de la Hoja de Datos$'
e2e_espera_principal
e2e_sin_mensajes

respaldo="$carpeta/F1/M1/P1.mdb"
e2e_espera_archivo "$respaldo"
e2e_igual "$filas" "$(e2e_sql "$respaldo" "SELECT count(*) FROM Datos")" "the back-up holds the sheet's rows"
e2e_foto despues-respaldo
e2e_cierra
