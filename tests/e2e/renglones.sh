#!/usr/bin/env bash
# Rows as a user adds and deletes them: with the sample sheet open, "Insertar Renglón" of the
# rows menu adds the number of rows typed to Datos; "Borrar Renglones" with a range from N to
# N, after its question, takes those rows out of Datos, copies them into the audit table and
# writes the deletion in the change log, and the program closes without an error box.
# usage: renglones.sh <kstr2012> <kstrplanta> <plant-template>
E2E_KSTR2012="$1" E2E_KSTRPLANTA="$2" E2E_PLANTILLA="$3"
source "$(dirname "$0")/lib.sh"

e2e_inicio
cuenta_inicial() { filas=$(e2e_sql "$E2E_HOJA" "SELECT count(*) FROM Datos"); }
e2e_entra_admin cuenta_inicial
[ "$filas" -gt 20 ] || e2e_falla "the sample sheet holds $filas rows"
e2e_abre_hoja_muestra
cuenta="SELECT count(*) FROM Datos"
# The rows menu (seventh of the bar) and its entry by its underlined letter.
menu_renglon() { e2e_menu_letra 7 "$1"; }
# Just opened, the sheet leaves the rows menu's delete and insert greyed; a click on a row of
# the grid (row 327, column DIAM) makes it the current row.
e2e_clic 400 185

# ---- "Insertar Renglón": three rows more
menu_renglon i
e2e_espera_ventana '^Insertar renglones$'
e2e_tecla ctrl+a
e2e_teclea 3
e2e_foto insertar
e2e_tecla Return
e2e_espera_sin_ventana '^Insertar renglones$'
e2e_sin_mensajes
e2e_espera_sql "$E2E_HOJA" "$cuenta" $((filas + 3))

# ---- "Borrar Renglones": rows 10 to 14, renumbering unticked so the gap stays where it was
menu_renglon b
e2e_espera_ventana '^Borrar renglones$'
e2e_tecla ctrl+a
e2e_teclea 10
e2e_tecla Tab ctrl+a
e2e_teclea 14
e2e_tecla Tab Tab space           # past the filter to "Renumerar"
e2e_foto borrar
e2e_tecla Return
e2e_mensaje                       # "5 renglones serán borrados ..."
e2e_foto pregunta
e2e_tecla Return
e2e_espera_sin_ventana '^Borrar renglones$'
e2e_sin_mensajes
e2e_espera_sql "$E2E_HOJA" "$cuenta" $((filas + 3 - 5))
e2e_foto borrado

e2e_cierra
e2e_sin_mensajes
e2e_igual 0 "$(e2e_sql "$E2E_HOJA" "SELECT count(*) FROM Datos WHERE N BETWEEN 10 AND 14")" "rows 10 to 14 are gone"
e2e_igual "10 11 12 13 14" "$(e2e_sql "$E2E_HOJA" "SELECT N FROM Audit ORDER BY N" | xargs)" "the audit copy of the rows"
e2e_igual 1 "$(e2e_sql "$E2E_HOJA" "SELECT count(*) FROM Log WHERE ACCION = '5 renglones borrados N=10-14' AND USUARIO = 'ADMIN'")" \
  "the change log holds the deletion"
