#!/usr/bin/env bash
# The pre-control and three-way charts as a user opens them: with the sample sheet open and
# the newest samples of DIAM above its upper specification limit, the pre-control chart
# opened by its button brings up the logbook of its newest pair by itself; the note typed
# there and the window closed, the sheet holds the note in that pair's second sample. The
# three-way chart opened by its button shows its picture and its print button writes a PDF
# into the plant's exchange folder; the program closes without an error box.
# usage: tresvias-precontrol.sh <kstr2012> <kstrplanta> <plant-template>
E2E_KSTR2012="$1" E2E_KSTRPLANTA="$2" E2E_PLANTILLA="$3"
source "$(dirname "$0")/lib.sh"

prepara() {
  # The last three samples: on the target, then twice above the upper limit (10.05), so the
  # newest pair alarms whether the slice holds an even or an odd number of samples.
  local ultimo
  ultimo=$(e2e_sql "$E2E_HOJA" "SELECT MAX(N) FROM Datos")
  [ -n "$ultimo" ] || e2e_falla "the sample sheet has no rows"
  e2e_sql "$E2E_HOJA" "UPDATE Datos SET DIAM = 10.0 WHERE N = $((ultimo - 2));
                        UPDATE Datos SET DIAM = 10.2 WHERE N >= $((ultimo - 1))"
}
hay_pdf() { compgen -G "$E2E_PLANTA/CCC/*.pdf" >/dev/null; }

e2e_inicio
e2e_entra_admin prepara
e2e_abre_hoja_muestra
notas=$(e2e_sql "$E2E_HOJA" "SELECT count(*) FROM Datos WHERE BITACORA LIKE '%@DIAM%'")
e2e_igual 0 "$notas" "the sample sheet has no entry of DIAM"

# ---- the pre-control chart (button 9): its newest pair alarms, the logbook opens by itself
e2e_abre_grafica 9 '^Alarma del punto [0-9]+$'
par=$(xdotool getwindowname "$E2E_VENTANA" | grep -o '[0-9]*$')
e2e_foto precontrol-bitacora
e2e_teclea "paro por precontrol"
e2e_tecla Escape                  # closing confirms the entry
e2e_espera_sin_ventana '^Alarma del punto'
e2e_espera_ventana '^Gráfica de precontrol$'
precontrol=$E2E_VENTANA
e2e_espera "the pre-control chart to be drawn" e2e_imagen_quieta "$precontrol"
e2e_sin_mensajes
e2e_foto precontrol
colores=$(e2e_colores "$precontrol")
[ "$colores" -gt 10 ] || e2e_falla "the pre-control chart shows $colores colours only"
e2e_log "ok: the pre-control chart of $par pairs shows $colores colours"
e2e_tecla alt+F4
e2e_espera_sin_ventana '^Gráfica de precontrol$'

# ---- the three-way chart (button 4), printed by its fifth button
e2e_espera "the main window to get the keyboard" e2e_principal_con_foco
e2e_abre_grafica 4 '^Gráfica de tres vías$'
tresvias=$E2E_VENTANA
e2e_espera "the three-way chart to be drawn" e2e_imagen_quieta "$tresvias"
e2e_sin_mensajes
e2e_foto tresvias
colores=$(e2e_colores "$tresvias")
[ "$colores" -gt 20 ] || e2e_falla "the three-way chart shows $colores colours only"
hay_pdf && e2e_falla "a PDF stands in CCC before printing"
alto=$(xwininfo -id "$tresvias" | awk '/Height:/ {print $2}')
e2e_clic_en 189 $((alto - 52))
e2e_espera "the printed chart" hay_pdf
e2e_espera "the program to settle" e2e_ociosa
# A box telling where the file went is answered; any other leaves the road failed below.
if e2e_hay_mensaje; then e2e_mensaje; e2e_tecla Return; e2e_espera_sin_ventana '^kstr2012$'; fi
pdf=$(compgen -G "$E2E_PLANTA/CCC/*.pdf" | head -1)
e2e_espera_archivo "$pdf"
[ "$(head -c 5 "$pdf")" = "%PDF-" ] || e2e_falla "$pdf is not a PDF"
e2e_log "ok: the three-way chart printed into $(basename "$pdf")"
E2E_VENTANA=$tresvias
e2e_espera "the three-way chart to get the keyboard" e2e_tiene_foco
e2e_tecla alt+F4
e2e_espera_sin_ventana '^Gráfica de tres vías$'
e2e_sin_mensajes
e2e_cierra

# ---- the entry in the row of the pair's second sample, and in the change log
fila=$(e2e_sql "$E2E_HOJA" "SELECT N FROM Datos WHERE BITACORA LIKE '%@DIAM %'")
e2e_igual "@DIAM paro por precontrol" "$(e2e_sql "$E2E_HOJA" "SELECT BITACORA FROM Datos WHERE N = $fila")" \
  "the row's BITACORA"
ultimo=$(e2e_sql "$E2E_HOJA" "SELECT MAX(N) FROM Datos")
[ "$fila" -ge $((ultimo - 1)) ] || e2e_falla "the entry went to sample $fila, not to the newest pair"
e2e_igual 1 "$(e2e_sql "$E2E_HOJA" "SELECT count(*) FROM Log WHERE ACCION LIKE '%N=$fila BITACORA%'")" \
  "the change log holds the new entry"
