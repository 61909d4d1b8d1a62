#!/usr/bin/env bash
# A variables chart as a user opens it: with the sample sheet open, the X-R chart of the
# current characteristic, opened by its chart button, shows its picture without an error box
# and closes with the window manager.
# usage: grafica.sh <kstr2012> <kstrplanta> <plant-template>
E2E_KSTR2012="$1" E2E_KSTRPLANTA="$2" E2E_PLANTILLA="$3"
source "$(dirname "$0")/lib.sh"

e2e_inicio
e2e_entra_admin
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

# ---- closed by the window manager; the main window takes the keyboard again
e2e_tecla alt+F4                  # the chart has the keyboard
e2e_espera_sin_ventana '^Gráfica de control$'
e2e_espera "the main window to get the keyboard" e2e_principal_con_foco
e2e_sin_mensajes
e2e_cierra
