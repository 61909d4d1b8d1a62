#!/usr/bin/env bash
# The converter's page "MDB Data" on a real display with real input: the page chosen by a
# click, the password typed, "Convertir", the closing message; the legacy files of two
# machines became sheets and carry their new extensions, the existing sheet of a third was
# renumbered, and the report counts the three sheets.
# usage: convertidor-datos.sh <kstr2012> <kstrplanta> <plant-template> <Kvert2012> <kvert-datos>
E2E_KSTR2012="$1" E2E_KSTRPLANTA="$2" E2E_PLANTILLA="$3" E2E_KVERT2012="$4" KVERT_DATOS="$5"
source "$(dirname "$0")/lib.sh"

e2e_inicio
carpeta="$E2E_RAIZ/convertidor-datos"
clave="HOJAS-2012"
"$KVERT_DATOS" --hojas "$carpeta" "$clave" || e2e_falla "the fixture was not written"

e2e_arranca_convertidor "$carpeta"
e2e_espera_ventana '^Kestrion\. Convertidor a v\.'
ventana=$E2E_VENTANA
e2e_foto inicio
# The tab "MDB Data", the password box, "Convertir".
e2e_clic_en 135 23
e2e_foto pagina
e2e_clic_en 320 112
e2e_teclea "$clave"
e2e_foto clave
e2e_clic_en 370 284
e2e_mensaje
e2e_foto final
e2e_tecla Return
e2e_espera_sin_ventana '^Kvert2012$'
E2E_VENTANA=$ventana
e2e_foto despues
e2e_sin_mensajes
e2e_cierra

listado() { (cd "$carpeta/F1/$1" && ls -A | sort | tr '\n' ' '); }
e2e_igual "P1.11B P1.11D P1.mdb " "$(listado M1)" "the 011 files of M1"
e2e_igual "P1.15B P1.15D P1.mdb " "$(listado M2)" "the 015 files of M2"
e2e_igual "P1.mdb " "$(listado M3)" "the existing sheet of M3"
e2e_igual "2012-04-05 10:30:00|ANA   |(revisado)|10.5|L-1" \
  "$(e2e_sql "$carpeta/F1/M1/P1.mdb" "SELECT FECHA, OPERADOR, BITACORA, PESO, LOTE FROM Datos ORDER BY N LIMIT 1")" \
  "the first 011 sample"
e2e_igual "1,2,3|cambio de turno" \
  "$(e2e_sql "$carpeta/F1/M2/P1.mdb" "SELECT group_concat(TURNO), max(BITACORA) FROM (SELECT TURNO, BITACORA FROM Datos ORDER BY N)")" \
  "the 015 shifts and logbook"
e2e_igual "1|a,2|b,3|c" \
  "$(e2e_sql "$carpeta/F1/M3/P1.mdb" "SELECT group_concat(N || '|' || OPERADOR) FROM (SELECT N, OPERADOR FROM Datos ORDER BY N)")" \
  "the renumbered sheet"
grep -q $'^3 files processed of 3 configured.\r$' "$carpeta/KvertReport.txt" || e2e_falla "the report does not count the three sheets"
grep -q $'^MigrarMDBData Finished\r$' "$carpeta/KvertReport.txt" || e2e_falla "the report has no end block"
if grep -q "$clave" "$carpeta/KvertReport.txt"; then e2e_falla "the report holds the password"; fi
e2e_log "passed"
