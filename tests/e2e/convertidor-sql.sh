#!/usr/bin/env bash
# The converter's page "MDB <--> SQL" on a real display with real input: the sample plant's
# configuration database and sheet moved to a server (the SQLite ODBC driver standing in for
# it, a folder as the server, each catalog a file). The page chosen by a click, the provider,
# server and password typed, the options ticked, "Convertir"; the date question and the two
# "Create New Database?" answered; the closing message; the server rows equal the local ones.
# usage: convertidor-sql.sh <kstr2012> <kstrplanta> <plant-template> <Kvert2012>
E2E_KSTR2012="$1" E2E_KSTRPLANTA="$2" E2E_PLANTILLA="$3" E2E_KVERT2012="$4"
source "$(dirname "$0")/lib.sh"

e2e_inicio
odbcinst -q -d -n SQLite3 >/dev/null 2>&1 || e2e_falla "the SQLite ODBC driver is not installed: run scripts/setup.sh"
planta="$E2E_RAIZ/convertidor-sql"
servidor="$E2E_RAIZ/servidor-sql"
mkdir -p "$servidor"
e2e_planta_nueva "$planta"
# The local files without a database password, so the page's password box stays empty.
for f in "$planta/KSTR2012.MDB" "$planta/F1/M1/P1.mdb"; do e2e_sql "$f" "DROP TABLE IF EXISTS __kstr_acceso"; done
printf '[SQLSERVER]=SQLite3\r\n' >"$planta/ZUL/KTOdbc.ZUL"

e2e_arranca_convertidor "$planta"
e2e_espera_ventana '^Kestrion\. Convertidor a v\.'
ventana=$E2E_VENTANA
e2e_foto sql-inicio
e2e_clic_en 232 23
e2e_foto sql-pagina
# The provider typed into its box, the server (the folder) and the password.
e2e_clic_en 560 85
e2e_tecla ctrl+a
e2e_teclea "SQLSERVER"
e2e_clic_en 592 113
e2e_tecla ctrl+a
e2e_teclea "$servidor"
e2e_clic_en 592 169
e2e_teclea "pw"
# "de MDB a SQL", "Migrar Configuración", "Migrar Datos Muestrales".
e2e_clic_en 41 294
e2e_clic_en 157 294
e2e_clic_en 157 320
e2e_foto sql-llena
# "Convertir": the dates confirmed, the two catalogs made.
e2e_clic_en 194 412
e2e_espera_ventana '^Migración de MDB a SQL$'
e2e_foto sql-fechas
e2e_tecla Return
e2e_espera_sin_ventana '^Migración de MDB a SQL$'
for paso in catalogo catalogo-datos; do
  e2e_mensaje
  e2e_foto "sql-$paso"
  E2E_VENTANA=$E2E_MENSAJE
  e2e_tecla Return
  e2e_espera_sin_ventana '^Kvert2012$'
done
e2e_mensaje
e2e_foto sql-final
E2E_VENTANA=$E2E_MENSAJE
e2e_tecla Return
e2e_espera_sin_ventana '^Kvert2012$'
E2E_VENTANA=$ventana
e2e_foto sql-despues
e2e_sin_mensajes
e2e_cierra

# Every configuration table and the sheet's rows on the server as they are locally (the
# driver keeps date-times with their milliseconds).
filas() { e2e_sql "$1" "$2" | sed 's/ \([0-9][0-9]:[0-9][0-9]:[0-9][0-9]\)\.000/ \1/g' | md5sum; }
for t in AXC CAR CXF CXP ESP EST EXU FRM FXP INS MAQ MXE PRO PXM TEX USU; do
  e2e_igual "$(filas "$planta/KSTR2012.MDB" "SELECT * FROM $t ORDER BY 1, 2, 3")" \
    "$(filas "$servidor/KSTR2012" "SELECT * FROM $t ORDER BY 1, 2, 3")" "table $t on the server"
done
local_n=$(e2e_sql "$planta/F1/M1/P1.mdb" "SELECT count(*) FROM Datos")
[ "$local_n" -gt 0 ] || e2e_falla "the sample sheet is empty"
e2e_igual "$local_n" "$(e2e_sql "$servidor/KSTR2012DATA" "SELECT count(*) FROM Datos_F1_M1_P1")" "the sheet's rows on the server"
e2e_igual "$(filas "$planta/F1/M1/P1.mdb" "SELECT FECHA, TURNO, OPERADOR, BITACORA FROM Datos ORDER BY FECHA, N")" \
  "$(filas "$servidor/KSTR2012DATA" "SELECT FECHA, TURNO, OPERADOR, BITACORA FROM Datos_F1_M1_P1 ORDER BY N")" \
  "the sheet's rows in date order"
grep -q $'^MigrarMDBaSQL Finished\r$' "$planta/KvertReport.txt" || e2e_falla "the report has no end block"
if grep -q 'Action:' "$planta/KvertReport.txt"; then e2e_falla "the report holds a failure: $(cat "$planta/KvertReport.txt")"; fi
e2e_log "passed"
