#!/usr/bin/env bash
# Quality certificates on a real display: with the sample sheet open, Reportes > Certificados
# lists the templates of CCC/; a text template is chosen by its first letter, its variable
# Cliente typed into the grid, and Return on the template list prepares the certificate: the
# preview shows it, its print button (all pages ticked) writes a PDF named in the file dialog,
# and pdftotext finds the typed value and the mean. An alarm template: the warning is shown
# and the preview's print button is off. A workbook template, saved under its proposed name:
# openpyxl reads the mean and the user variable from the copy.
# usage: certificado.sh <kstr2012> <kstrplanta> <plant-template>
E2E_KSTR2012="$1" E2E_KSTRPLANTA="$2" E2E_PLANTILLA="$3"
source "$(dirname "$0")/lib.sh"

e2e_inicio
command -v pdftotext >/dev/null || e2e_falla "pdftotext is missing: run scripts/setup.sh"
/usr/bin/python3 -c 'import openpyxl' 2>/dev/null || e2e_falla "python3-openpyxl is missing: run scripts/setup.sh"
e2e_abridor_grabador "$E2E_RAIZ/abiertos.txt"

e2e_entra_admin
e2e_abre_hoja_muestra
ccc="$E2E_PLANTA/CCC"
mkdir -p "$ccc"
printf 'REM certificado de prueba\r\n1\r\nCliente\r\nCERTIFICADO DE CALIDAD\r\nCliente: &01\r\nProducto: @CP\r\nMedia @CC01: @AV01\r\n' >"$ccc/cert.txt"
printf '0\r\nCon alarma @AV01\r\n[ALARM=@AV01>0]\r\n' >"$ccc/zalarma.txt"
/usr/bin/python3 - "$ccc/Libro.xlsx" <<'FIN'
import sys
from openpyxl import Workbook
from openpyxl.workbook.defined_name import DefinedName
wb = Workbook(); h = wb.active; h.title = 'Cert'
for n, ref in [('CP', 'Cert!$B$1'), ('AV_DIAM', 'Cert!$B$2'), ('VU_Lote', 'Cert!$B$3'), ('VR_FECHA', 'Cert!$A$10')]:
    d = DefinedName(n, attr_text=ref)
    wb.defined_names.append(d) if hasattr(wb.defined_names, 'append') else wb.defined_names.__setitem__(n, d)
wb.save(sys.argv[1])
FIN
suma=$(sha256sum <"$ccc/Libro.xlsx")

# ---- Reportes (the third menu) > Certificados
e2e_menu_letra 3 c
e2e_espera_ventana '^Certificados de calidad\.'
cert=$E2E_VENTANA
e2e_espera "the certificate window to have the keyboard" e2e_tiene_foco
e2e_tecla c                      # cert.txt
e2e_espera "the template to be read" e2e_ociosa
e2e_sin_mensajes
e2e_tecla Tab                    # the grid, on the value column
e2e_teclea "Acme Metales"
e2e_tecla Return
e2e_espera "the grid to settle" e2e_ociosa
e2e_foto certificado-variables
# The window's layout is fixed on a plant's fonts: Preparar stands right of the grid's foot.
E2E_VENTANA=$cert
e2e_clic_en 372 277
e2e_espera_otra '^Certificados de calidad\.' "$cert"
preview=$E2E_VENTANA
e2e_espera "the preview to settle" e2e_ociosa
e2e_sin_mensajes
e2e_foto certificado-vista
pdf="$E2E_RAIZ/certificado.pdf"
E2E_VENTANA=$preview
e2e_clic_en 60 226               # Imprime, under the page settings
e2e_espera_otra '^Certificados de calidad\.' "$cert" "$preview"
e2e_tecla ctrl+a
e2e_teclea "$pdf"
e2e_tecla Return
e2e_espera_archivo "$pdf"
e2e_espera "the preview to settle" e2e_ociosa
e2e_sin_mensajes
texto=$(pdftotext -layout "$pdf" - 2>/dev/null)
printf '%s\n' "$texto" >"$E2E_ARTEFACTOS/certificado.txt"
grep -qF "Cliente: Acme Metales" <<<"$texto" || e2e_falla "the PDF lacks the typed value: $texto"
grep -qE "Media DIAM +: +[0-9]+\.[0-9]+" <<<"$texto" || e2e_falla "the PDF lacks the mean: $texto"
e2e_log "ok: the PDF shows the typed value and the mean"
xdotool windowactivate --sync "$preview" key alt+F4
e2e_espera_sin_ventana_id "$preview"

# ---- the alarm template: the warning, then a preview whose print button is off
E2E_VENTANA=$cert
e2e_espera "the certificate window to have the keyboard" e2e_tiene_foco
e2e_clic_en 251 23               # the template list opens
e2e_espera "the list to open" e2e_ociosa
e2e_tecla z Return
e2e_clic_en 372 277
e2e_mensaje
e2e_tecla Return
e2e_espera_otra '^Certificados de calidad\.' "$cert"
preview=$E2E_VENTANA
e2e_espera "the preview to settle" e2e_ociosa
e2e_foto certificado-alarma
pdf2="$E2E_RAIZ/alarma.pdf"
E2E_VENTANA=$preview
e2e_clic_en 60 226               # Imprime is off: the click does nothing
e2e_espera "the preview to settle" e2e_ociosa
[ -e "$pdf2" ] && e2e_falla "an alarm certificate was printed"
ls "$E2E_RAIZ"/*.pdf | grep -qv certificado.pdf && e2e_falla "a PDF was written for the alarm certificate"
e2e_log "ok: the alarm certificate cannot be printed"
xdotool windowactivate --sync "$preview" key alt+F4
e2e_espera_sin_ventana_id "$preview"

# ---- the workbook template, saved under its proposed name
E2E_VENTANA=$cert
e2e_espera "the certificate window to have the keyboard" e2e_tiene_foco
e2e_clic_en 251 23
e2e_espera "the list to open" e2e_ociosa
e2e_tecla L Return
e2e_espera "the workbook to be read" e2e_ociosa
e2e_sin_mensajes
e2e_tecla Tab
e2e_teclea "L-2024"
e2e_tecla Return
e2e_espera "the grid to settle" e2e_ociosa
E2E_VENTANA=$cert
e2e_clic_en 18 305               # the save box ticked
e2e_foto certificado-libro
e2e_clic_en 372 277
guardado() { ls "$ccc"/Libro/P1_*.xlsx >/dev/null 2>&1; }
e2e_espera "the filled workbook saved" guardado
e2e_sin_mensajes
salida=$(ls "$ccc"/Libro/P1_*.xlsx)
leido=$(/usr/bin/python3 - "$salida" <<'FIN'
import sys
from openpyxl import load_workbook
h = load_workbook(sys.argv[1])['Cert']
print(h['B1'].value, round(float(h['B2'].value), 6), h['B3'].value, h['A10'].number_format)
FIN
) || e2e_falla "openpyxl could not read $salida"
e2e_log "workbook: $leido"
read -r producto media lote formato <<<"$leido"
[ "$producto" = P1 ] || e2e_falla "CP holds [$producto]"
[ "$lote" = L-2024 ] || e2e_falla "VU_Lote holds [$lote]"
[ "$formato" = yyyy-mm-d ] || e2e_falla "the dates are shown as [$formato]"
[ "$(sha256sum <"$ccc/Libro.xlsx")" = "$suma" ] || e2e_falla "the template was changed"

E2E_VENTANA=$cert
e2e_tecla Escape
e2e_espera_sin_ventana_id "$cert"
e2e_sin_mensajes
e2e_espera "the main window" e2e_principal
e2e_cierra
