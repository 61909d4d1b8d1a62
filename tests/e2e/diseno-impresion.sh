#!/usr/bin/env bash
# The print layout as a user sets it: from the configuration menu on the sample plant, the
# dialog opens in front on the plant's one cell; two cells chosen by keys show the standard
# arrangement and the sheet with both cells; OK writes KTIMPRE.ZUL with its fifteen values.
# The X-R chart printed twice then fills one sheet: one PDF page with a chart in each half,
# pictured by pdftoppm and kept with the screenshots.
# usage: diseno-impresion.sh <kstr2012> <kstrplanta> <plant-template>
E2E_KSTR2012="$1" E2E_KSTRPLANTA="$2" E2E_PLANTILLA="$3"
source "$(dirname "$0")/lib.sh"

e2e_inicio
command -v pdfinfo >/dev/null && command -v pdftoppm >/dev/null ||
  e2e_falla "pdfinfo or pdftoppm is missing: run scripts/setup.sh"
e2e_entra_admin
e2e_abre_hoja_muestra

# ---- the dialog from Configurar, its third entry
e2e_menu 1 3
e2e_espera_ventana '^Diseño de impresión$'
dialogo=$E2E_VENTANA
e2e_foto diseno-abierto
e2e_sin_mensajes

# ---- two cells by keys: the list has the keyboard when the dialog opens
e2e_tecla Down
e2e_espera "the sheet with two cells" e2e_imagen_quieta "$dialogo"
e2e_foto diseno-dos-celdas
e2e_tecla Return                  # OK is the default button
e2e_espera_sin_ventana '^Diseño de impresión$'
e2e_sin_mensajes
e2e_igual "2 1 50 0 100 0 1 50 50 100 0 1 0 0 -1" "$(tr -d '\r' <"$E2E_PLANTA/ZUL/KTIMPRE.ZUL" | tr '\n' ' ' | sed 's/ $//')" \
  "KTIMPRE.ZUL after OK"

# ---- one chart printed twice: both cells of one sheet
e2e_abre_grafica 1 '^Gráfica de control$'
grafica=$E2E_VENTANA
e2e_espera "the chart to be drawn" e2e_imagen_quieta "$grafica"
alto=$(xwininfo -id "$grafica" | awk '/Height:/ {print $2}')
impresos() { ls "$E2E_PLANTA"/CCC/Graficas_*.pdf 2>/dev/null || true; }
e2e_clic_en 189 $((alto - 52))
e2e_espera "the first print" e2e_ociosa
paginas() { pdfinfo "$1" 2>/dev/null | awk '/^Pages:/ {print $2}'; }
pdf=$(impresos)
[ "$(wc -l <<<"$pdf")" -eq 1 ] || e2e_falla "after the first print: [$pdf]"
e2e_igual "" "$(paginas "$pdf")" "the sheet is under way after the first chart, its file not yet written"
E2E_VENTANA=$grafica
e2e_clic_en 189 $((alto - 52))
e2e_mensaje                       # the full sheet's file, told
e2e_espera "the timed message to go by itself" e2e_no_hay_ventana '^kstr2012$'
pdf=$(impresos)
[ -n "$pdf" ] && [ "$(wc -l <<<"$pdf")" -eq 1 ] || e2e_falla "after two prints: [$pdf]"
e2e_igual "$pdf" "$(impresos)" "both charts in the file begun by the first"
e2e_igual 1 "$(paginas "$pdf")" "two charts on one page"
pdftoppm -r 40 -png "$pdf" "$E2E_ARTEFACTOS/hoja" 2>/dev/null
hoja=$(ls "$E2E_ARTEFACTOS"/hoja*.png | head -1)
# Each half of the sheet holds a chart: many colours in both.
mitad() { convert "$hoja" -gravity "$1" -crop 100%x50%+0+0 +repage -format '%k' info:; }
arriba=$(mitad North) abajo=$(mitad South)
[ "$arriba" -gt 8 ] && [ "$abajo" -gt 8 ] || e2e_falla "the halves of the sheet show $arriba and $abajo colours"
e2e_log "ok: both halves of the sheet hold a chart ($arriba and $abajo colours)"
e2e_cierra
