#!/usr/bin/env bash
# The Excel and DDE routers read for real on the sample plant: each started by its button,
# its first clock's button clicked; the value reaches the data sheet and the monitor, and the
# mark "C" the workbook's control sheet (checked with openpyxl) or the item server. Then the
# item server is stopped: the DDE router tells it in a box that waits and shows its clock
# stopped, and its start button runs it again.
# usage: ruteadores-lectura.sh <kstr2012> <kstrplanta> <plant-template> <TAV2012> <TavExcel2012> <TavDDE2012> <dde-items>
E2E_KSTR2012="$1" E2E_KSTRPLANTA="$2" E2E_PLANTILLA="$3" E2E_TAV2012="$4"
excel="$5" dde="$6" items="$7"
source "$(dirname "$0")/lib.sh"
command -v /usr/bin/python3 >/dev/null && /usr/bin/python3 -c 'import openpyxl' 2>/dev/null ||
  { e2e_log "python3-openpyxl is missing"; exit 77; }

e2e_inicio
planta="$E2E_RAIZ/planta"
e2e_planta_estacion "$planta"
"$E2E_KSTRPLANTA" --canales "$planta" >/dev/null
tav="$planta/TavConf2012.mdb"
hoja="$planta/F1/M1/P1.mdb"
[ -f "$hoja" ] || e2e_falla "the sample plant has no sheet F1/M1/P1"
antes=$(e2e_sql "$hoja" "SELECT COUNT(*) FROM Datos")

# The sample channels with capture control; the Excel one names Lecturas.xlsx, a workbook of
# the plant folder.
libro="$planta/Lecturas.xlsx"
/usr/bin/python3 - "$libro" <<'PY'
import sys
from openpyxl import Workbook
from openpyxl.styles import Font
wb = Workbook()
h = wb.active
h.title = 'Hoja1'
h['A1'] = 'Diámetro'; h['A1'].font = Font(bold=True)
h['B2'] = 12.345; h['B2'].number_format = '0.00'
wb.create_sheet('Hoja1_C')
wb.save(sys.argv[1])
PY
e2e_sql "$tav" "UPDATE XLSCONFI SET CoCap = 1; UPDATE DDECONFI SET CoCap = 1"

# Polling on (the start button at the top right), the first clock's button (top left), the
# monitor page (the second tab).
lee() {   # lee PHOTO
  e2e_clic_en "$(( $(e2e_geometria "$E2E_VENTANA" | sed 's/x.*//') - 250 ))" 20
  e2e_clic_en 28 20
  e2e_clic_en 95 52
  e2e_foto "$1"
}

e2e_arranca_ruteador "$excel" "$planta"
e2e_espera_portada
e2e_espera_ventana '^Ruteador Excel -> Kestrion'
lee excel-lectura
e2e_sin_mensajes
e2e_termina
e2e_igual "C|True" "$(/usr/bin/python3 -c '
import sys
from openpyxl import load_workbook
wb = load_workbook(sys.argv[1])
print(str(wb["Hoja1_C"]["B2"].value) + "|" + str(wb["Hoja1"]["A1"].font.bold and wb["Hoja1"]["B2"].value == 12.345))
' "$libro")" "the mark in the workbook, the rest kept"
e2e_igual "1" "$(e2e_sql "$hoja" "SELECT COUNT(*) FROM Datos WHERE DIAM = 12.35")" "the Excel value in the sheet"

# The item server of the sample DDE channel (topic Medidor|Diametro, item R1C1).
export KSTR_DDE="$E2E_RAIZ/dde"
mkdir -p "$KSTR_DDE"
printf 'Diametro\tR1C1\t12.5\nDiametroC\tR1C1C\t\n' >"$E2E_RAIZ/items.txt"
"$items" --app Medidor --items "$E2E_RAIZ/items.txt" >"$E2E_RAIZ/items.out" 2>&1 </dev/null &
servidor=$!
E2E_PIDS+=($servidor)
hay_servidor() { grep -q '^READY' "$E2E_RAIZ/items.out"; }
E2E_PID=$servidor e2e_espera "the item server" hay_servidor

e2e_arranca_ruteador "$dde" "$planta"
e2e_espera_portada
e2e_espera_ventana '^Ruteador DDE -> Kestrion'
ventana=$E2E_VENTANA
lee dde-lectura
e2e_sin_mensajes
marcado() { grep -q "$(printf '^POKE\tDiametroC\tR1C1C\tC$')" "$E2E_RAIZ/items.out"; }
e2e_espera "the mark at the item server" marcado

# The server goes: the clock's button tells it once and leaves the clock stopped.
kill "$servidor"; wait "$servidor" 2>/dev/null || true
printf 'Diametro\tR1C1\t13.5\nDiametroC\tR1C1C\t\n' >"$E2E_RAIZ/items.txt"
e2e_clic_en 28 20
e2e_mensaje
e2e_tecla Return
E2E_VENTANA=$ventana
e2e_espera "the router's window to get the keyboard back" e2e_tiene_foco
e2e_foto dde-reloj-detenido
# The server is back; stop and start polling: the clock reads again.
"$items" --app Medidor --items "$E2E_RAIZ/items.txt" >"$E2E_RAIZ/items.out" 2>&1 </dev/null &
servidor=$!
E2E_PIDS+=($servidor)
E2E_PID=$servidor e2e_espera "the item server" hay_servidor
e2e_clic_en "$(( $(e2e_geometria "$E2E_VENTANA" | sed 's/x.*//') - 250 ))" 20
lee dde-de-nuevo
e2e_sin_mensajes
e2e_espera "the mark at the item server again" marcado
e2e_termina
kill "$servidor"; wait "$servidor" 2>/dev/null || true
e2e_igual "2" "$(e2e_sql "$hoja" "SELECT COUNT(*) FROM Datos WHERE DIAM IN (12.5, 13.5)")" "the DDE values in the sheet"
e2e_igual "$((antes + 3))" "$(e2e_sql "$hoja" "SELECT COUNT(*) FROM Datos")" "the sheet's rows"
e2e_log "passed"
