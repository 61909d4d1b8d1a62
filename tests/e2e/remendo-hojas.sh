#!/usr/bin/env bash
# The repair tool's data-sheet frame on the sample plant with real input: the three scope
# buttons open their lists by clicks, "Todo" and "Aceptar" take every row and the captions
# then show the counts; the sheet repair leaves a backup beside the sample sheet and ends with
# its count, every row kept and numbered in date order; a cut date typed and confirmed from
# the keyboard makes the cut folder with the configuration database and the sheet as it was,
# and the sheet keeps only the rows from that day on.
# usage: remendo-hojas.sh <kstr2012> <kstrplanta> <plant-template> <Remendo2012>
E2E_KSTR2012="$1" E2E_KSTRPLANTA="$2" E2E_PLANTILLA="$3" E2E_REMENDO2012="$4"
source "$(dirname "$0")/lib.sh"

e2e_inicio
planta="$E2E_RAIZ/planta"
e2e_planta_nueva "$planta"
hoja="$planta/F1/M1/P1.mdb"
[ -f "$hoja" ] || e2e_falla "the sample plant has no sheet F1/M1/P1.mdb"
filas() { e2e_sql "$1" "SELECT N, FECHA, TURNO, OPERADOR FROM Datos ORDER BY FECHA, N" | cut -d'|' -f2- | md5sum; }

# ---- the main program's first start writes the settings the tool reads
e2e_arranca "$planta"
e2e_espera_ventana '^ADMIN$'
kill "$E2E_PID"
wait "$E2E_PID" 2>/dev/null || true
total=$(e2e_sql "$hoja" "SELECT count(*) FROM Datos")
antes=$(filas "$hoja")
e2e_log "sample sheet: $total rows"

e2e_arranca_remendo "$planta"
e2e_espera_ventana '^Kestrion v\.1\.0$'
ventana=$E2E_VENTANA
e2e_sin_mensajes
e2e_foto hojas-inicio
# Places inside the window as fractions of its width (its captions name the plant's folders,
# so the width follows the path) and rows from its top.
ancho() { xwininfo -id "$1" | awk '/Width:/ {print $2}'; }
alto() { xwininfo -id "$1" | awk '/Height:/ {print $2}'; }
clic_fraccion() {   # clic_fraccion WINDOW FRACTION-PERCENT Y
  E2E_VENTANA=$1
  e2e_clic_en $(( $(ancho "$1") * $2 / 100 )) "$3"
}

# ---- the three scope buttons by clicks, each list taking every row
elige() {   # elige PERCENT TITLE
  clic_fraccion "$ventana" "$1" 175
  e2e_espera_ventana "$2"
  e2e_foto "lista-$1"
  e2e_clic_en 362 392   # Todo
  e2e_clic_en 448 392   # Aceptar
  e2e_espera_sin_ventana "$2"
  E2E_VENTANA=$ventana
}
elige 20 '^Selección de Formatos$'
elige 50 '^Selección de Máquinas$'
elige 79 '^Selección de Productos$'
e2e_sin_mensajes
e2e_foto hojas-ambito

# ---- the sheet repair: a backup beside the sheet, every row kept, numbered in date order
clic_fraccion "$ventana" 50 203
e2e_mensaje
e2e_foto hojas-reparadas
e2e_tecla Return
e2e_espera_sin_ventana_id "$E2E_MENSAJE"
E2E_VENTANA=$ventana
e2e_igual 1 "$(find "$planta/F1/M1" -name 'P1_BackUp_*.MDB' | wc -l)" "one backup beside the sheet"
e2e_igual "$antes" "$(filas "$hoja")" "every row after the repair"
e2e_igual "$total" "$(e2e_sql "$hoja" "SELECT max(N) FROM Datos")" "N counts the rows"
e2e_igual "0" "$(e2e_sql "$hoja" "SELECT count(*) FROM Datos a JOIN Datos b ON a.N < b.N AND a.FECHA > b.FECHA")" \
  "N in date order"
e2e_igual "ok" "$(e2e_sql "$hoja" "PRAGMA integrity_check")" "the repaired sheet checks sound"

# ---- the cut: a date typed with its time, confirmed with the keyboard
corte=$(e2e_sql "$hoja" "SELECT date(FECHA) FROM Datos ORDER BY FECHA LIMIT 1 OFFSET $((total / 2))")
quedan=$(e2e_sql "$hoja" "SELECT count(*) FROM Datos WHERE FECHA >= '$corte'")
e2e_log "cut on $corte: $quedan rows stay"
clic_fraccion "$ventana" 50 231
e2e_espera_ventana '^Corte de Período$'
e2e_foto hojas-fecha
e2e_tecla ctrl+a
e2e_teclea "$corte 10:30"
e2e_tecla Return
e2e_mensaje
e2e_foto hojas-pregunta
e2e_tecla Return
e2e_mensaje
e2e_foto hojas-cortadas
carpeta=$(find "$planta" -maxdepth 1 -type d -name 'Cut_*' | head -1)
[ -n "$carpeta" ] || e2e_falla "no cut folder"
e2e_tecla Return
e2e_espera_sin_ventana_id "$E2E_MENSAJE"
E2E_VENTANA=$ventana
[ -f "$carpeta/KSTR2012.MDB" ] || e2e_falla "the cut folder lacks KSTR2012.MDB"
e2e_igual "$antes" "$(filas "$carpeta/F1/M1/P1.MDB")" "the cut copy holds every row"
e2e_igual "$quedan" "$(e2e_sql "$hoja" "SELECT count(*) FROM Datos")" "the rows from the cut day on stay"
e2e_igual "0" "$(e2e_sql "$hoja" "SELECT count(*) FROM Datos WHERE FECHA < '$corte'")" "no row before the cut day"
e2e_igual "$quedan" "$(e2e_sql "$hoja" "SELECT max(N) FROM Datos")" "renumbered after the cut"
e2e_foto hojas-fin
