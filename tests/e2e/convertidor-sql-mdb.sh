#!/usr/bin/env bash
# The converter brings a server installation back to local files and completes a 2012 server
# catalog, on a real display with real input. The server is the SQLite ODBC driver over a
# folder of catalog files, made from a sample plant: its configuration catalog lacks the
# sixth and seventh language columns, its data catalog holds the sample sheet with a log and
# an audit row. Page "MDB <--> SQL": the new folder, the password, the provider, the server
# and the date format typed, "de SQL a MDB" with both boxes ticked, "Convertir", the dates
# confirmed: KSTR2012.MDB of the new folder holds the server's catalog and F1/M1/P1.mdb its
# rows with the columns of their kinds. Page "SQL": "2012  (SQL Server) ", the server typed,
# "Convertir": the twelve columns are on the server.
# usage: convertidor-sql-mdb.sh <kstr2012> <kstrplanta> <plant-template> <Kvert2012> <kvert-datos>
E2E_KSTR2012="$1" E2E_KSTRPLANTA="$2" E2E_PLANTILLA="$3" E2E_KVERT2012="$4" KVERT_DATOS="$5"
source "$(dirname "$0")/lib.sh"

e2e_inicio
grep -qs '^\[SQLite3\]' /etc/odbcinst.ini || e2e_falla "the SQLite ODBC driver is not installed: run scripts/setup.sh"
planta="$E2E_RAIZ/planta"
servidor="$E2E_RAIZ/servidor"
programa="$E2E_RAIZ/convertidor"
nueva="$E2E_RAIZ/nueva"
mkdir -p "$servidor" "$programa/ZUL" "$nueva"
e2e_planta_nueva "$planta"
printf '[SQLSERVER]=SQLite3\r\n' >"$programa/ZUL/KTOdbc.ZUL"
# An empty 2012 database in the new folder, with the password typed on the page.
"$KVERT_DATOS" "$E2E_RAIZ/viejo" "$nueva/KSTR2012.MDB" HOJA >/dev/null || e2e_falla "the empty database was not written"
/usr/bin/python3 - "$planta" "$servidor" <<'PY' || e2e_falla "the server catalogs were not written"
import sqlite3, sys
planta, srv = sys.argv[1], sys.argv[2]
c = sqlite3.connect(srv + "/KSTR2012")
c.execute("ATTACH ? AS p", (planta + "/KSTR2012.MDB",))
tablas = c.execute("SELECT name, sql FROM p.sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%' "
                   "AND name NOT LIKE '\\_\\_%' ESCAPE '\\'").fetchall()
for nombre, sql in tablas:
    c.execute(sql)
    c.execute('INSERT INTO main."%s" SELECT * FROM p."%s"' % (nombre, nombre))
c.commit()
c.execute("DETACH p")
# A catalog of five languages, and a characteristic without any CXP row.
for t in ["AXC", "CAR", "EST", "FRM", "MAQ", "PRO"]:
    for i in (6, 7):
        c.execute("ALTER TABLE %s DROP COLUMN %sDESC%d" % (t, t, i))
c.execute("DELETE FROM CXP WHERE CXPCARAC = 'RAYAS'")
c.commit()
d = sqlite3.connect(srv + "/KSTR2012DATA")
d.execute("ATTACH ? AS h", (planta + "/F1/M1/P1.mdb",))
sql = d.execute("SELECT sql FROM h.sqlite_master WHERE name = 'Datos'").fetchone()[0]
d.execute(sql.replace("[Datos]", "[Datos_F1_M1_P1]", 1))
d.execute("INSERT INTO main.[Datos_F1_M1_P1] SELECT * FROM h.[Datos]")
d.execute("CREATE TABLE [Log_F1_M1_P1] (FECHA DATETIME NOT NULL, USUARIO NVARCHAR(10) NOT NULL, "
          "ACCION NVARCHAR(250) NOT NULL, RAZON NVARCHAR(250))")
d.execute("INSERT INTO [Log_F1_M1_P1] VALUES ('2026-01-02 03:04:05', 'ADMIN', 'Borrado de O''Brien', NULL)")
d.execute(sql.replace("[Datos]", "[Audit_F1_M1_P1]", 1).replace("CONSTRAINT [PKey_N] PRIMARY KEY AUTOINCREMENT", "NOT NULL"))
d.execute("INSERT INTO [Audit_F1_M1_P1] SELECT * FROM h.[Datos] WHERE N = 7")
d.commit()
PY
filas=$(e2e_sql "$planta/F1/M1/P1.mdb" "SELECT COUNT(*) FROM Datos")

e2e_arranca_convertidor "$programa"
e2e_espera_ventana '^Kestrion\. Convertidor a v\.'
ventana=$E2E_VENTANA
e2e_sin_mensajes

# ---- page "MDB <--> SQL", "de SQL a MDB" into the new folder
e2e_clic_en 232 24
e2e_clic_en 188 89
e2e_tecla ctrl+a
e2e_teclea "$nueva/"
e2e_clic_en 188 217
e2e_teclea HOJA
e2e_clic_en 560 85
e2e_tecla ctrl+a
e2e_teclea SQLSERVER
e2e_clic_en 592 113
e2e_tecla ctrl+a
e2e_teclea "$servidor"
e2e_clic_en 592 225
e2e_tecla ctrl+a
e2e_teclea "yyyy-mm-dd hh:mm:ss"
e2e_clic_en 41 320
e2e_clic_en 157 293
e2e_clic_en 157 319
e2e_foto pagina-migracion
e2e_clic_en 194 412
e2e_espera_ventana '^Migración de SQL Server a MDB$'
e2e_foto fechas
e2e_tecla Return
E2E_VENTANA=$ventana
e2e_espera_archivo "$nueva/F1/M1/P1.mdb"
e2e_espera "the run to end" e2e_ociosa
e2e_sin_mensajes
e2e_foto migrada

e2e_igual "$(e2e_sql "$planta/KSTR2012.MDB" "SELECT group_concat(PROCLAVE) FROM (SELECT PROCLAVE FROM PRO ORDER BY 1)")" \
  "$(e2e_sql "$nueva/KSTR2012.MDB" "SELECT group_concat(PROCLAVE) FROM (SELECT PROCLAVE FROM PRO ORDER BY 1)")" "the products"
e2e_igual "$(( $(e2e_sql "$planta/KSTR2012.MDB" "SELECT COUNT(*) FROM CXP") - 1 ))" \
  "$(e2e_sql "$nueva/KSTR2012.MDB" "SELECT COUNT(*) FROM CXP")" "the characteristic settings (RAYAS has none on the server)"
e2e_igual "$filas" "$(e2e_sql "$nueva/F1/M1/P1.mdb" "SELECT COUNT(*) FROM Datos")" "the samples"
e2e_igual "$(e2e_sql "$planta/F1/M1/P1.mdb" "SELECT FECHA, DIAM FROM Datos ORDER BY N DESC LIMIT 1")" \
  "$(e2e_sql "$nueva/F1/M1/P1.mdb" "SELECT FECHA, DIAM FROM Datos ORDER BY N DESC LIMIT 1")" "the last sample"
e2e_igual "DIAM:DOUBLE,LARGO:DOUBLE,PESO:DOUBLE,RAYAS:TEXT(14)" \
  "$(e2e_sql "$nueva/F1/M1/P1.mdb" "SELECT group_concat(name || ':' || type) FROM pragma_table_info('Datos') WHERE cid > 5")" \
  "the columns of the new sheet by their kinds"
e2e_igual "ADMIN|Borrado de O'Brien" "$(e2e_sql "$nueva/F1/M1/P1.mdb" "SELECT USUARIO, ACCION FROM Log")" "the log"
e2e_igual "7" "$(e2e_sql "$nueva/F1/M1/P1.mdb" "SELECT group_concat(N) FROM Audit")" "the audit trail keeps its numbers"
e2e_igual "" "$(ls "$nueva/F1/M2" 2>/dev/null)" "no file for a sheet the server does not hold"

# ---- page "SQL", "2012  (SQL Server) ": the language columns the catalog lacks
e2e_clic_en 312 24
e2e_clic_en 497 75
e2e_clic_en 596 131
e2e_tecla ctrl+a
e2e_teclea "$servidor"
e2e_foto pagina-sql
e2e_clic_en 198 283
e2e_espera_sql "$servidor/KSTR2012" "SELECT COUNT(*) FROM pragma_table_info('PRO') WHERE name = 'PRODesc7'" 1
e2e_espera "the run to end" e2e_ociosa
e2e_sin_mensajes
e2e_foto actualizada
nuevas=0
for t in AXC CAR EST FRM MAQ PRO; do
  nuevas=$((nuevas + $(e2e_sql "$servidor/KSTR2012" "SELECT COUNT(*) FROM pragma_table_info('$t') WHERE name GLOB '${t}Desc[67]'")))
done
e2e_igual 12 "$nuevas" "the twelve columns"
e2e_igual "NVARCHAR(40)" "$(e2e_sql "$servidor/KSTR2012" "SELECT type FROM pragma_table_info('CAR') WHERE name = 'CARDesc7'")" "their type"
e2e_cierra
grep -q "HOJA" "$programa/KvertReport.txt" 2>/dev/null && e2e_falla "the report holds a password"
e2e_log "passed"
