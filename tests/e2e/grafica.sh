#!/usr/bin/env bash
# A variables chart as a user opens it: with the sample sheet open, the X-R chart of the
# current characteristic, opened by its chart button, shows its picture without an error box
# below the main window's menu bar and selection band, and comes to the front with the keyboard over the maximised main window each time it is
# asked for again (chart button, chart menu, from minimised); it closes with the window
# manager. Five charts printed on pages of four cells: the full page is a dated PDF file of
# its own in CCC/ as soon as its last cell is printed, told by a timed message; the fifth
# chart's page is written when the program quits; an earlier file is left as it was.
# usage: grafica.sh <kstr2012> <kstrplanta> <plant-template>
E2E_KSTR2012="$1" E2E_KSTRPLANTA="$2" E2E_PLANTILLA="$3"
source "$(dirname "$0")/lib.sh"

e2e_inicio
command -v pdfinfo >/dev/null || e2e_falla "pdfinfo is missing: run scripts/setup.sh"
# The plant prints four charts on a page (2 x 2 cells, the page ended after its last cell),
# and CCC/ already holds a printed file of an earlier version.
cuatro_celdas() {
  printf '%s\r\n' 4 -1 50 0 50 0 1 50 0 50 50 1 50 50 50 0 1 50 50 50 50 1 0 0 -1 >"$E2E_PLANTA/ZUL/KTIMPRE.ZUL"
  mkdir -p "$E2E_PLANTA/CCC"
  printf 'anterior' >"$E2E_PLANTA/CCC/Graficas.pdf"
}
e2e_entra_admin cuatro_celdas
e2e_abre_hoja_muestra

# ---- the X-R chart (button 1) on DIAM, the current column
e2e_abre_grafica 1 '^Gráfica de control$'
grafica=$E2E_VENTANA
e2e_espera "the chart to be drawn" e2e_imagen_quieta "$grafica"
e2e_sin_mensajes
e2e_foto grafica
# The page is drawn: header, two plots, points and limits in many colours, not a plain area.
colores=$(e2e_colores "$grafica")
[ "$colores" -gt 20 ] || e2e_falla "the chart shows $colores colours only"
e2e_log "ok: the chart shows $colores colours"
# It opens below the main window's menu bar and selection band (the grid starts 76 pixels
# into the main window), at the main window's left.
y_de() { xwininfo -id "$1" | awk '/Absolute upper-left Y:/ {print $4}'; }
x_de() { xwininfo -id "$1" | awk '/Absolute upper-left X:/ {print $4}'; }
bajo_barras=$(( $(y_de "$E2E_PRINCIPAL") + 76 ))
[ "$(y_de "$grafica")" -ge "$bajo_barras" ] ||
  e2e_falla "the chart's top $(y_de "$grafica") covers the main window's bars (they end at $bajo_barras)"
[ "$(x_de "$grafica")" -le $(( $(x_de "$E2E_PRINCIPAL") + 10 )) ] || e2e_falla "the chart is not at the main window's left"
e2e_log "ok: the chart opens below the main window's menu and selection band"

# ---- in front with the keyboard each time it is asked for, over the maximised main window
xprop -id "$E2E_PRINCIPAL" _NET_WM_STATE | grep -q _NET_WM_STATE_MAXIMIZED_HORZ ||
  e2e_falla "the main window is not maximised"
al_frente() { E2E_VENTANA=$grafica; e2e_tiene_foco && e2e_encima "$grafica" "$E2E_PRINCIPAL"; }
detras() { e2e_principal_con_foco && e2e_encima "$E2E_PRINCIPAL" "$grafica"; }
# A click on the sheet's DIAM column puts the main window over the chart.
a_la_hoja() {
  e2e_clic 380 700
  e2e_espera "the main window over the chart" detras
}
ancho=$(xwininfo -id "$E2E_PRINCIPAL" | awk '/Width:/ {print $2}')
boton_xr() { e2e_clic $((ancho - 81)) $((70 + 37)); }
a_la_hoja
boton_xr
e2e_espera "the chart in front again by its button" al_frente
e2e_log "ok: the chart button brings the open chart to the front"
a_la_hoja
e2e_menu 2 1                      # Gráficas, its first entry: the X-R chart
e2e_espera "the chart in front again by the chart menu" al_frente
e2e_log "ok: the chart menu brings the open chart to the front"
xdotool windowminimize --sync "$grafica"
e2e_espera "the main window to get the keyboard" e2e_principal_con_foco
boton_xr
e2e_espera "the minimised chart in front again by its button" al_frente
e2e_log "ok: a minimised chart comes back to the front"
e2e_espera "the chart to be drawn" e2e_imagen_quieta "$grafica"
e2e_sin_mensajes

# ---- closed by the window manager; the main window takes the keyboard again
e2e_tecla alt+F4                  # the chart has the keyboard
e2e_espera_sin_ventana '^Gráfica de control$'
e2e_espera "the main window to get the keyboard" e2e_principal_con_foco
e2e_sin_mensajes

# ---- five prints by the chart's print button, the fifth of its buttons
e2e_abre_grafica 1 '^Gráfica de control$'
grafica=$E2E_VENTANA
e2e_espera "the chart to be drawn" e2e_imagen_quieta "$grafica"
alto=$(xwininfo -id "$grafica" | awk '/Height:/ {print $2}')
impresos() { ls "$E2E_PLANTA"/CCC/Graficas_*.pdf 2>/dev/null || true; }
paginas() { pdfinfo "$1" 2>/dev/null | awk '/^Pages:/ {print $2}'; }
for i in 1 2 3 4; do e2e_clic_en 189 $((alto - 52)); done
e2e_mensaje                       # the full page's file, told
e2e_espera "the timed message to go by itself" e2e_no_hay_ventana '^kstr2012$'
primero=$(impresos)
[ "$(wc -l <<<"$primero")" -eq 1 ] && [ -n "$primero" ] || e2e_falla "after four prints: [$primero]"
e2e_igual 1 "$(paginas "$primero")" "the full page is a file of one page"
E2E_VENTANA=$grafica
e2e_espera "the chart to get the keyboard again" e2e_tiene_foco
e2e_clic_en 189 $((alto - 52))
otro() { segundo=$(impresos | grep -v -x -F "$primero" || true); [ -n "$segundo" ]; }
e2e_espera "the fifth print to begin a new file" otro
e2e_espera "the fifth print" e2e_ociosa
e2e_sin_mensajes
[ "$(wc -l <<<"$segundo")" -eq 1 ] || e2e_falla "after five prints: [$(impresos)]"
e2e_igual "" "$(paginas "$segundo")" "the fifth chart's page is under way, its file not yet written"

# ---- an ordinary quit with the chart open: the page under way is written and told
e2e_cierra
e2e_igual "$(printf '%s\n%s' "$primero" "$segundo" | sort)" "$(impresos | sort)" "the printed files after the quit"
e2e_igual 1 "$(paginas "$segundo")" "the page under way survives the quit"
e2e_igual 1 "$(paginas "$primero")" "the first file is left as it was"
e2e_igual anterior "$(cat "$E2E_PLANTA/CCC/Graficas.pdf")" "the earlier file is left as it was"
pdftoppm -r 40 -png "$primero" "$E2E_ARTEFACTOS/impreso-1" 2>/dev/null || true
pdftoppm -r 40 -png "$segundo" "$E2E_ARTEFACTOS/impreso-2" 2>/dev/null || true
