#!/usr/bin/env bash
# The compliance report and the customer letter of the Brevia profile on a real display: with
# the sample sheet open, the customer entries of the report menu; the compliance window gets
# its start date by keys and its machine scope by clicks (every machine), Preparar fills the
# compliance table and the preview shows the period line and the rows sorted by
# characteristic; printed to a PDF named in the file dialog, pdftotext finds the all-machines
# rows. Then the letter: a fixture template of the customer folder, its save name typed in
# the prompt; openpyxl reads a "_M" and a "_R" count from the saved letter.
# usage: informe-cumplen.sh <kstr2012> <kstrplanta> <plant-template>
E2E_KSTR2012="$1" E2E_KSTRPLANTA="$2" E2E_PLANTILLA="$3"
source "$(dirname "$0")/lib.sh"

e2e_inicio
command -v pdftotext >/dev/null || e2e_falla "pdftotext is missing: run scripts/setup.sh"
/usr/bin/python3 -c 'import openpyxl' 2>/dev/null || e2e_falla "python3-openpyxl is missing: run scripts/setup.sh"
brevia() { sed -i 's/^PerfilCliente=.*/PerfilCliente=Brevia\r/' "$E2E_PLANTA/ZUL/KTInstal.ZUL"; }
e2e_entra_admin brevia
e2e_abre_hoja_muestra

# ---- Reportes (the third menu): the compliance report is its last entry
e2e_abre_menu 3 e2e_menu_abierto
e2e_tecla Up Return
e2e_espera_ventana 'Cumplimiento$'
cumplen=$E2E_VENTANA
e2e_sin_mensajes
e2e_foto cumplen-ventana

# The start picker has the keyboard on its day: day, month and year typed (a full section
# moves on to the next); the sample sheet holds the four weeks before this one.
e2e_teclea "$(date -d '-35 days' +%d%m%Y)"
# The machine scope: its button, then every machine of the list.
E2E_VENTANA=$cumplen
e2e_clic_en 68 166
e2e_espera "the scope list" e2e_hay_otra '.' "$cumplen" "$E2E_PRINCIPAL"
sel=$E2E_VENTANA
e2e_espera "the scope list to settle" e2e_quieta
e2e_foto cumplen-alcance
# "Todo" and "Aceptar" stand at the list's foot, right.
ancho=$(xwininfo -id "$sel" | awk '/Width:/ {print $2}')
alto=$(xwininfo -id "$sel" | awk '/Height:/ {print $2}')
E2E_VENTANA=$sel
e2e_clic_en $((ancho - 138)) $((alto - 23))
e2e_espera "the list to settle" e2e_ociosa
e2e_clic_en $((ancho - 53)) $((alto - 23))
e2e_espera_sin_ventana_id "$sel"
E2E_VENTANA=$cumplen
e2e_espera "the compliance window to get the keyboard" e2e_tiene_foco
e2e_espera "the compliance window to settle" e2e_ociosa
e2e_foto cumplen-elegido
grep -q . <<<"$(xwininfo -id "$cumplen")" || e2e_falla "the compliance window is gone"

# ---- Preparar, at the window's foot, right: the preview of the same caption
ancho=$(xwininfo -id "$cumplen" | awk '/Width:/ {print $2}')
alto=$(xwininfo -id "$cumplen" | awk '/Height:/ {print $2}')
e2e_clic_en $((ancho - 52)) $((alto - 43))
e2e_espera_otra 'Cumplimiento$' "$cumplen"
preview=$E2E_VENTANA
e2e_espera "the preview to settle" e2e_ociosa
e2e_sin_mensajes
e2e_foto cumplen-vista

# ---- print: Imprimir holds the keyboard; the file dialog takes the PDF's path
pdf="$E2E_RAIZ/cumplimiento.pdf"
e2e_tecla space
e2e_espera_otra '.' "$cumplen" "$preview" "$E2E_PRINCIPAL"
e2e_tecla ctrl+a
e2e_teclea "$pdf"
e2e_tecla Return
e2e_espera_archivo "$pdf"
E2E_VENTANA=$preview
e2e_espera "the preview to settle" e2e_ociosa
e2e_sin_mensajes
texto=$(pdftotext -layout "$pdf" - 2>/dev/null)
printf '%s\n' "$texto" >"$E2E_ARTEFACTOS/cumplimiento.txt"
desde=$(date -d '-35 days' +%d)
grep -qE "Desde: 0*${desde#0}-[a-z]+-[0-9]{4} +00:00:00 Hasta: " <<<"$texto" || e2e_falla "the PDF lacks the period line: $texto"
e2e_log "ok: the PDF shows the period line"
grep -qF "TODAS LAS MAQUINAS" <<<"$texto" || e2e_falla "the PDF lacks the all-machines rows: $texto"
e2e_log "ok: the PDF shows the all-machines rows"
# Within the machine's group the characteristics come in their order.
orden=$(grep -oE '0[1-4] (Diámetro|Largo|Peso|Piezas rayadas)' <<<"$texto" | head -4 | cut -c1-2 | tr -d '\n')
[ "$orden" = 01020304 ] || e2e_falla "the rows are not sorted by characteristic: [$orden]"
e2e_log "ok: the rows are sorted by characteristic"
xdotool windowactivate --sync "$preview" key alt+F4
e2e_espera_sin_ventana_id "$preview"
xdotool windowactivate --sync "$cumplen" key alt+F4
e2e_espera_sin_ventana_id "$cumplen"
e2e_espera "the sheet to have the keyboard again" e2e_principal_con_foco
e2e_espera "the sheet's samples on screen" e2e_hoja_vista
e2e_sin_mensajes

# ---- the letter: a template of the customer folder with a user variable and two counts
mkdir -p "$E2E_PLANTA/Brevia"
/usr/bin/python3 - "$E2E_PLANTA/Brevia/CARTA.xlsx" <<'FIN'
import sys
from openpyxl import Workbook
from openpyxl.workbook.defined_name import DefinedName
wb = Workbook(); h = wb.active; h.title = 'Carta'
for n, ref in [('VU_Cliente', 'Carta!$B$1'), ('P1_DIAM_M', 'Carta!$B$2'), ('P1_DIAM_R', 'Carta!$B$3')]:
    d = DefinedName(n, attr_text=ref)
    wb.defined_names.append(d) if hasattr(wb.defined_names, 'append') else wb.defined_names.__setitem__(n, d)
wb.save(sys.argv[1])
FIN
suma=$(sha256sum <"$E2E_PLANTA/Brevia/CARTA.xlsx")
e2e_abre_menu 3 e2e_menu_abierto
e2e_tecla Up Up Return
e2e_espera_ventana '^Carta de Calidad$'
carta=$E2E_VENTANA
e2e_sin_mensajes
e2e_teclea "$(date -d '-35 days' +%d%m%Y)"
e2e_foto carta-ventana
# The template list stands above the grid: opened by a click, its one template chosen.
E2E_VENTANA=$carta
e2e_clic_en 220 323
e2e_espera_lista
e2e_tecla Down Return
e2e_espera_sin_lista
E2E_VENTANA=$carta
e2e_espera "the template to be read" e2e_ociosa
e2e_sin_mensajes
e2e_foto carta-plantilla
# Preparar, at the foot, right; the save prompt proposes Brevia/Cartas/Carta_yymmdd.xlsx.
ancho=$(xwininfo -id "$carta" | awk '/Width:/ {print $2}')
alto=$(xwininfo -id "$carta" | awk '/Height:/ {print $2}')
e2e_clic_en $((ancho - 81)) $((alto - 43))
e2e_espera_otra '^Carta de Calidad$' "$carta"
pregunta=$E2E_VENTANA
e2e_foto carta-nombre
salida="$E2E_PLANTA/Brevia/Cartas/Carta_e2e.xlsx"
e2e_tecla ctrl+a
e2e_teclea "$salida"
e2e_tecla Return
e2e_espera_sin_ventana_id "$pregunta"
e2e_espera_archivo "$salida"
E2E_VENTANA=$carta
e2e_espera "the letter to be written" e2e_ociosa
e2e_sin_mensajes
e2e_foto carta-hecha
cuentas=$(/usr/bin/python3 - "$salida" <<'FIN'
import sys
from openpyxl import load_workbook
h = load_workbook(sys.argv[1])['Carta']
print(h['B1'].value, h['B2'].value, h['B3'].value)
FIN
)
read -r cliente m r <<<"$cuentas"
[ "$cliente" = Cliente ] || e2e_falla "the letter's user variable: [$cuentas]"
[[ "$m" =~ ^[0-9]+$ && "$r" =~ ^[0-9]+$ ]] && [ "$m" -gt 0 ] && [ "$r" -le "$m" ] ||
  e2e_falla "the letter's counts: [$cuentas]"
e2e_log "ok: the letter counts $m values of DIAM, $r outside the control limits"
[ "$(sha256sum <"$E2E_PLANTA/Brevia/CARTA.xlsx")" = "$suma" ] || e2e_falla "the template was changed"
xdotool windowactivate --sync "$carta" key alt+F4
e2e_espera_sin_ventana_id "$carta"
e2e_sin_mensajes
