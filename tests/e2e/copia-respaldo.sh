#!/usr/bin/env bash
# The back-up as a user makes it: with the sample sheet open, the "Datos" menu's back-up entry
# opens its dialog; the last row and the target folder typed and "Aceptar" pressed, the folder
# holds a sheet file F1/M1/P1.mdb with as many rows as the sheet. Then the column copy of the
# same menu copies row 1 of DIAM onto DIAM of the sheet itself: the sheet gains a row of that
# date and value, and its change log says so. No error box shows.
# usage: copia-respaldo.sh <kstr2012> <kstrplanta> <plant-template>
E2E_KSTR2012="$1" E2E_KSTRPLANTA="$2" E2E_PLANTILLA="$3"
source "$(dirname "$0")/lib.sh"

cuenta_filas() {
  filas=$(e2e_sql "$E2E_HOJA" "SELECT count(*) FROM Datos")
  ultima=$(e2e_sql "$E2E_HOJA" "SELECT max(N) FROM Datos")
  primera=$(e2e_sql "$E2E_HOJA" "SELECT DIAM FROM Datos WHERE N = 1")
}
e2e_inicio
e2e_entra_admin cuenta_filas       # counted before the program has the sheet open
[ "$filas" -gt 0 ] || e2e_falla "the sample sheet has no rows"
e2e_abre_hoja_muestra

# ---- "Datos" is the sixth menu of the bar, the back-up its entry of the letter R
carpeta="$E2E_RAIZ/respaldos"
e2e_menu_letra 6 r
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

# ---- the column copy, the menu's entry of the letter O, on the current column DIAM: row 1
# copied onto the same column of the same sheet, whose rows of that date all hold DIAM, comes
# as a new row of that date
# The menu as a pop-up of the program (the manager does not frame it); a second opening of
# the bar's menu does not always carry the menu window type, so e2e_menu does not see it.
menu_abierto() {
  local w
  for w in $(xdotool search --onlyvisible --pid "$E2E_PID" 2>/dev/null); do
    xwininfo -id "$w" 2>/dev/null | grep -q 'Override Redirect State: yes' && return 0
  done
  return 1
}
e2e_espera "the main window to have the keyboard" e2e_principal_con_foco
e2e_tecla alt Right Right Right Right Right Down
e2e_espera "the menu to open" menu_abierto
e2e_tecla o
e2e_espera_ventana '^Copiar la columna DIAM$'
e2e_sin_mensajes
e2e_tecla Tab ctrl+a
e2e_teclea 1
e2e_foto copia
e2e_tecla Return
e2e_espera_sin_ventana '^Copiar la columna DIAM$'
e2e_espera_principal
e2e_sin_mensajes
e2e_cierra
e2e_igual $((filas + 1)) "$(e2e_sql "$E2E_HOJA" "SELECT count(*) FROM Datos")" "the copy added one row"
e2e_igual "$primera" "$(e2e_sql "$E2E_HOJA" "SELECT DIAM FROM Datos ORDER BY N DESC LIMIT 1")" \
  "the new row holds row 1's DIAM"
e2e_igual 1 "$(e2e_sql "$E2E_HOJA" "SELECT count(*) FROM Datos d, Datos u WHERE u.N = 1 AND d.N = (SELECT max(N) FROM Datos) AND d.FECHA = u.FECHA")" \
  "the new row has row 1's date"
e2e_igual 1 "$(e2e_sql "$E2E_HOJA" "SELECT count(*) FROM Log WHERE ACCION LIKE '1 valor(es) copiado(s) desde%DIAM N=1-1'")" \
  "the change log holds the copy"
