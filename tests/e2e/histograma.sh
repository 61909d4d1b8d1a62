#!/usr/bin/env bash
# The histogram of a characteristic as a user opens it: with the sample sheet open, chart 14
# of the chart menu opens the histogram and capability page of the current characteristic
# without an error box; its "?" button opens the histogram options, where the sigma
# multiplier (2) and the overall basis are set by keys and the dialog accepted with Return;
# the page is drawn again and printed by its print button into a PDF file of CCC/, told by a
# timed message, whose text holds the page title and the index labels of the new basis and
# multiplier. The window closes.
# usage: histograma.sh <kstr2012> <kstrplanta> <plant-template>
E2E_KSTR2012="$1" E2E_KSTRPLANTA="$2" E2E_PLANTILLA="$3"
source "$(dirname "$0")/lib.sh"

e2e_inicio
command -v pdftotext >/dev/null || e2e_falla "pdftotext is missing: run scripts/setup.sh"
e2e_entra_admin
e2e_abre_hoja_muestra

# ---- chart 14 from the chart menu, on DIAM, the current column
e2e_menu 2 14
e2e_espera_ventana '^Histograma y habilidad'
histo=$E2E_VENTANA
e2e_espera "the histogram to be drawn" e2e_imagen_quieta "$histo"
e2e_sin_mensajes
e2e_foto histograma
colores=$(e2e_colores "$histo")
[ "$colores" -gt 20 ] || e2e_falla "the histogram shows $colores colours only"
e2e_log "ok: the histogram shows $colores colours"

# ---- its options: "?" is the second button along the bottom edge
alto=$(xwininfo -id "$histo" | awk '/Height:/ {print $2}')
E2E_VENTANA=$histo
e2e_clic_en 63 $((alto - 52))
e2e_espera_ventana '^Configurar histograma$'
e2e_foto opciones-histograma
# The subgroup size has the keyboard; Tab to the sigma multiplier (its text selected), then
# to the basis, whose second choice is taken with the arrow; Return accepts.
e2e_tecla Tab
e2e_teclea 2
e2e_tecla Tab Down Return
e2e_espera_sin_ventana '^Configurar histograma$'
E2E_VENTANA=$histo
e2e_espera "the histogram to get the keyboard" e2e_tiene_foco
e2e_espera "the histogram to be drawn again" e2e_imagen_quieta "$histo"
e2e_sin_mensajes
e2e_foto histograma-pp

# ---- printed by the fifth button: one chart a page, the page ended, its file told
impresos() { ls "$E2E_PLANTA"/CCC/Graficas_*.pdf 2>/dev/null || true; }
e2e_clic_en 189 $((alto - 52))
e2e_mensaje
e2e_espera "the timed message to go by itself" e2e_no_hay_ventana '^kstr2012$'
archivo=$(impresos)
[ "$(wc -l <<<"$archivo")" -eq 1 ] && [ -n "$archivo" ] || e2e_falla "after the print: [$archivo]"
texto=$(pdftotext -layout "$archivo" - 2>/dev/null)
printf '%s\n' "$texto" >"$E2E_ARTEFACTOS/histograma.txt"
for t in 'Histograma y habilidad (distribución normal)' 'Pp (T/4s)' 'Ppk (Z/2)' 'Fuera'; do
  grep -qF -- "$t" <<<"$texto" || e2e_falla "the printed page lacks [$t]"
  e2e_log "ok: the printed page shows [$t]"
done
pdftoppm -r 50 -png "$archivo" "$E2E_ARTEFACTOS/histograma-impreso" 2>/dev/null || true

# ---- closed by the window manager
E2E_VENTANA=$histo
e2e_espera "the histogram to get the keyboard" e2e_tiene_foco
e2e_tecla alt+F4
e2e_espera_sin_ventana '^Histograma y habilidad'
e2e_sin_mensajes
