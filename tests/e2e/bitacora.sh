#!/usr/bin/env bash
# The logbook as a user reaches it: with the sample sheet and its X-R chart open, a click on a
# point of the chart opens the logbook of that point's last sample; the note typed there and
# the window closed, the sheet file holds the note as the characteristic's entry in that
# row's BITACORA and the change in its change log, and the program closes without an error box.
# usage: bitacora.sh <kstr2012> <kstrplanta> <plant-template>
E2E_KSTR2012="$1" E2E_KSTRPLANTA="$2" E2E_PLANTILLA="$3"
source "$(dirname "$0")/lib.sh"

e2e_inicio
e2e_entra_admin
e2e_abre_hoja_muestra
notas=$(e2e_sql "$E2E_HOJA" "SELECT count(*) FROM Datos WHERE BITACORA LIKE '%@DIAM%'")
e2e_igual 0 "$notas" "the sample sheet has no entry of DIAM"

e2e_abre_grafica 1 '^Gráfica de control$'
grafica=$E2E_VENTANA
e2e_espera "the chart to be drawn" e2e_imagen_quieta "$grafica"
e2e_sin_mensajes

# ---- a point in the middle of the upper plot (the plot spans the page from 60 to 502 of
# its 640 units, the window shows the whole page)
ancho=$(xwininfo -id "$grafica" | awk '/Width:/ {print $2}')
alto=$(xwininfo -id "$grafica" | awk '/Height:/ {print $2}')
xdotool mousemove --window "$grafica" --sync $((ancho * 45 / 100)) $((alto * 28 / 100)) click 1
e2e_espera_ventana '^Alarma del punto [0-9]+$'
punto=$(xdotool getwindowname "$E2E_VENTANA" | grep -o '[0-9]*$')
e2e_foto bitacora
e2e_teclea "ajuste de herramienta (inserto nuevo)"
e2e_tecla Escape                  # closing confirms the entry
e2e_espera_sin_ventana '^Alarma del punto'
e2e_espera_ventana '^Gráfica de control$'
e2e_sin_mensajes

# ---- the entry in the row of the point's last sample (subgroups of 5) and in the log
fila=$(e2e_sql "$E2E_HOJA" "SELECT N FROM Datos WHERE BITACORA LIKE '%@DIAM %'")
e2e_igual $((punto * 5)) "$fila" "the entry is in the last sample of point $punto"
e2e_igual "@DIAM ajuste de herramienta (inserto nuevo)" \
  "$(e2e_sql "$E2E_HOJA" "SELECT BITACORA FROM Datos WHERE N = $fila")" "the row's BITACORA"
e2e_igual 1 "$(e2e_sql "$E2E_HOJA" "SELECT count(*) FROM Log WHERE ACCION LIKE '%N=$fila BITACORA%' AND USUARIO = 'ADMIN'")" \
  "the change log holds the new entry"

e2e_tecla alt+F4
e2e_espera_sin_ventana '^Gráfica de control$'
e2e_sin_mensajes
e2e_cierra                        # the sheet closes on a stored row: no error box
