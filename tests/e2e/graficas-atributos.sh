#!/usr/bin/env bash
# The attribute and max-min charts as a user opens them: with the sample sheet open, a click
# on a cell of RAYAS (scratched parts, a count) makes it the current column; its p chart,
# opened by its chart button, shows the sample weeks by day; a click on a point opens the
# logbook of that day's samples, and the note typed there goes to the day's first sample; the
# chart's print button writes the chart into the plant's PDF, whose text holds the chart's
# title and the period heading. Back on DIAM, the max-min chart opened by its button prints
# its own title and heading too, and the program closes without an error box.
# usage: graficas-atributos.sh <kstr2012> <kstrplanta> <plant-template>
E2E_KSTR2012="$1" E2E_KSTRPLANTA="$2" E2E_PLANTILLA="$3"
source "$(dirname "$0")/lib.sh"

e2e_inicio
e2e_entra_admin
e2e_abre_hoja_muestra

pdf="$E2E_PLANTA/CCC/Graficas.pdf"
# The PDF's text, with the ligatures some fonts draw ("ﬁ") written out.
texto_pdf() { pdftotext -q "$pdf" - 2>/dev/null | sed 's/ﬁ/fi/g; s/ﬂ/fl/g'; }
pdf_dice() { local t; t=$(texto_pdf) || return 1; grep -qF "$1" <<<"$t" && grep -qF "$2" <<<"$t"; }
# The chart window's picture spans its width less 15 pixels and its height less 64, and shows
# the whole 640 x 480 page; the buttons run along the bottom edge, print the fifth.
tamano() {
  ancho=$(xwininfo -id "$1" | awk '/Width:/ {print $2}')
  alto=$(xwininfo -id "$1" | awk '/Height:/ {print $2}')
}
imprime() {
  tamano "$1"
  E2E_VENTANA=$1
  rm -f "$pdf"
  e2e_clic_en 189 $((alto - 52))
  e2e_espera "the chart's PDF to hold '$2' and '$3'" pdf_dice "$2" "$3"
  cp "$pdf" "$E2E_ARTEFACTOS/$4.pdf"
  e2e_log "ok: the PDF holds '$2' and '$3'"
}

# ---- RAYAS the current column: a click on its cell of a row in the grid
e2e_clic 616 185

# ---- the p chart (button 10) of RAYAS, by day
abre() {   # abre BUTTON TITLE PICTURE: the chart opened by its button, drawn in many colours
  e2e_abre_grafica "$1" "$2"
  grafica=$E2E_VENTANA
  e2e_espera "the chart to be drawn" e2e_imagen_quieta "$grafica"
  e2e_sin_mensajes
  e2e_foto "$3"
  colores=$(e2e_colores "$grafica")
  [ "$colores" -gt 20 ] || e2e_falla "chart $1 shows $colores colours only"
}
abre 10 '^Gráfica de atributos$' grafica-p

# ---- a click on the 12th of the 24 days opens the logbook of that day
tamano "$grafica"
x=$(( (68 * 48 + 548 * 23) * (ancho - 15) / (640 * 48) ))
e2e_clic_en "$x" $(( 230 * (alto - 64) / 480 ))
e2e_espera_ventana '^Alarma del punto [0-9]+$'
punto=$(xdotool getwindowname "$E2E_VENTANA" | grep -o '[0-9]*$')
e2e_igual 12 "$punto" "the point clicked"
e2e_foto bitacora
e2e_teclea "rayas por el molde (revisado)"
e2e_tecla Escape                  # closing confirms the entry
e2e_espera_sin_ventana '^Alarma del punto'
e2e_espera "the chart to get the keyboard again" e2e_hay_ventana '^Gráfica de atributos$'
e2e_sin_mensajes

# ---- printed: the PDF holds the chart's title and the period heading
imprime "$grafica" "Gráfica p (fracción defectuosa)" "Día" grafica-p
e2e_sin_mensajes
E2E_VENTANA=$grafica
e2e_tecla alt+F4
e2e_espera_sin_ventana '^Gráfica de atributos$'
e2e_espera "the main window to get the keyboard" e2e_principal_con_foco

# ---- DIAM the current column; its max-min chart (button 8), drawn and printed
e2e_clic 400 185
abre 8 '^Gráfica de máximos y mínimos$' grafica-maxmin
imprime "$grafica" "Gráfica de máximos y mínimos" "Día" grafica-maxmin
e2e_sin_mensajes
E2E_VENTANA=$grafica
e2e_tecla alt+F4
e2e_espera_sin_ventana '^Gráfica de máximos y mínimos$'
e2e_espera "the main window to get the keyboard" e2e_principal_con_foco
e2e_sin_mensajes
e2e_cierra

# ---- the entry in the first sample of the 12th day (fifteen samples a day)
fila=$(( 15 * 11 + 1 ))
e2e_igual "@RAYAS rayas por el molde (revisado)" \
  "$(e2e_sql "$E2E_HOJA" "SELECT BITACORA FROM Datos WHERE N = $fila")" "the BITACORA of sample $fila"
e2e_igual 1 "$(e2e_sql "$E2E_HOJA" "SELECT count(*) FROM Datos WHERE BITACORA LIKE '%@RAYAS%'")" "one entry of RAYAS"
