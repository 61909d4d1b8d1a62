#!/usr/bin/env bash
# The capability summary as a user opens it: with the sample sheet open, chart 19 of the chart
# menu opens the summary window modally without an error box; its "?" button opens its options,
# where the first period is set by keys to the sample sheet's weeks and the dialog accepted
# with Return; the page is drawn again, a click on the left bar of that period opens the list
# of the characteristics counted in the segment, and the print button prints the page into a
# PDF file of CCC/, told by a timed message, whose text holds the title and the class labels.
# The window closes and the main window has its sheet again.
# usage: habilidad-colectivo.sh <kstr2012> <kstrplanta> <plant-template>
E2E_KSTR2012="$1" E2E_KSTRPLANTA="$2" E2E_PLANTILLA="$3"
source "$(dirname "$0")/lib.sh"

e2e_inicio
command -v pdftotext >/dev/null || e2e_falla "pdftotext is missing: run scripts/setup.sh"
# The data selection ends today (item 13 of SELEDATA.ZUL), where the sample sheet ends.
hoy() { sed -i "13s/.*/$(date +%Y-%m-%d) 00:00:00\r/" "$E2E_PLANTA/ZUL/SELEDATA.ZUL"; }
e2e_entra_admin hoy
e2e_abre_hoja_muestra

# ---- chart 19 from the chart menu
e2e_menu 2 19
e2e_espera_ventana '^Habilidad Colectivo$'
sumario=$E2E_VENTANA
e2e_espera "the summary to be drawn" e2e_imagen_quieta "$sumario"
e2e_sin_mensajes
e2e_foto habilidad-colectivo

# ---- its options: "?" is the second button along the bottom edge
alto=$(xwininfo -id "$sumario" | awk '/Height:/ {print $2}')
ancho=$(xwininfo -id "$sumario" | awk '/Width:/ {print $2}')
E2E_VENTANA=$sumario
e2e_clic_en 63 $((alto - 52))
e2e_espera_otra '^Habilidad Colectivo$' "$sumario"
dialogo=$E2E_VENTANA
e2e_foto opciones-habilidad
# The first period's start has the keyboard: its day, month and year digits are typed (a
# full section moves on to the next). The sample sheet holds the four weeks before today,
# the period's end.
desde=$(date -d '-35 days' +%-d/%m/%Y)
hasta=$(date +%-d/%m/%Y)
e2e_teclea "$(date -d '-35 days' +%d%m%Y)"
e2e_foto opciones-habilidad-periodo
e2e_tecla Return
e2e_espera_sin_ventana_id "$dialogo"
E2E_VENTANA=$sumario
e2e_espera "the summary to get the keyboard" e2e_tiene_foco
e2e_espera "the summary to be drawn again" e2e_imagen_quieta "$sumario"
e2e_sin_mensajes
e2e_foto habilidad-colectivo-periodo

# ---- a click near the bottom of period 1's left bar (page 163, 300) lists its segment
e2e_clic_en $((163 * (ancho - 15) / 640)) $((300 * (alto - 64) / 480))
e2e_espera_ventana "^Desde: $desde Hasta: $hasta\\. Cp "
lista=$E2E_VENTANA
e2e_foto habilidad-lista
e2e_tecla Escape
e2e_espera_sin_ventana_id "$lista"

# ---- printed by the fifth button: one chart a page, the page ended, its file told
impresos() { ls "$E2E_PLANTA"/CCC/Graficas_*.pdf 2>/dev/null || true; }
E2E_VENTANA=$sumario
e2e_espera "the summary to get the keyboard" e2e_tiene_foco
e2e_clic_en 189 $((alto - 52))
e2e_mensaje
e2e_espera "the timed message to go by itself" e2e_no_hay_ventana '^kstr2012$'
archivo=$(impresos)
[ "$(wc -l <<<"$archivo")" -eq 1 ] && [ -n "$archivo" ] || e2e_falla "after the print: [$archivo]"
texto=$(pdftotext -layout "$archivo" - 2>/dev/null)
printf '%s\n' "$texto" >"$E2E_ARTEFACTOS/habilidad-colectivo.txt"
for t in 'Habilidad Colectivo' 'Cpk' '1.33 o más' '1.00 a 1.33' '0.67 a 1.00' '0 a 0.67' 'Menor que 0' 'Pocos datos' 'Total'; do
  grep -qF -- "$t" <<<"$texto" || e2e_falla "the printed page lacks [$t]"
  e2e_log "ok: the printed page shows [$t]"
done
pdftoppm -r 50 -png "$archivo" "$E2E_ARTEFACTOS/habilidad-impreso" 2>/dev/null || true

# ---- closed by the window manager; the main window opens its sheet again
E2E_VENTANA=$sumario
e2e_espera "the summary to get the keyboard" e2e_tiene_foco
e2e_tecla alt+F4
e2e_espera_sin_ventana_id "$sumario"
e2e_espera "the main window" e2e_principal
e2e_sin_mensajes
e2e_foto habilidad-cerrada
