#!/usr/bin/env bash
# The window menu as a user meets it: with the sample sheet open and the X-R chart behind the
# main window (a click on the main window brought it to the front), "Mosaico" puts the chart
# in the lower half of the screen in front of the main window, "Cascada" steps it down from
# the corner in front of it, and closing the chart leaves the main window as it was: on the
# whole work area, maximised, all the time.
# usage: ventanas.sh <kstr2012> <kstrplanta> <plant-template>
E2E_KSTR2012="$1" E2E_KSTRPLANTA="$2" E2E_PLANTILLA="$3"
source "$(dirname "$0")/lib.sh"

# Window $1 stands above window $2 in the window manager's stacking order.
encima() {
  local i=0 a=-1 b=-1 w
  for w in $(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //; s/,/ /g'); do
    [ $((w)) = "$1" ] && a=$i
    [ $((w)) = "$2" ] && b=$i
    i=$((i + 1))
  done
  [ "$b" -ge 0 ] && [ "$a" -gt "$b" ]
}
maximizada() { xprop -id "$1" _NET_WM_STATE | grep -q _NET_WM_STATE_MAXIMIZED_VERT; }
arriba() { xwininfo -id "$1" | awk '/Absolute upper-left Y/ {print $4}'; }
izquierda() { xwininfo -id "$1" | awk '/Absolute upper-left X/ {print $4}'; }
en_mitad_inferior() { [ "$(arriba "$1")" -ge 500 ]; }
en_esquina() { [ "$(arriba "$1")" -lt 100 ] && [ "$(izquierda "$1")" -lt 60 ]; }
principal_igual() {
  e2e_igual "$geometria" "$(e2e_geometria "$E2E_PRINCIPAL")" "$1: the main window keeps its place and size"
  maximizada "$E2E_PRINCIPAL" || e2e_falla "$1: the main window is no longer maximised"
}

e2e_inicio
e2e_entra_admin
e2e_abre_hoja_muestra
e2e_tecla Right                   # LARGO: a chart without an alarm to answer
e2e_abre_grafica 1 '^Gráfica de control$'
grafica=$E2E_VENTANA
e2e_espera "the chart to be drawn" e2e_imagen_quieta "$grafica"
e2e_sin_mensajes

# ---- a click on the main window's footer brings it in front of the chart
e2e_clic 400 955
e2e_espera "the main window to have the keyboard" e2e_principal_con_foco
e2e_espera "the main window in front of the chart" encima "$E2E_PRINCIPAL" "$grafica"
maximizada "$E2E_PRINCIPAL" || e2e_falla "the main window is not maximised"
geometria=$(e2e_geometria "$E2E_PRINCIPAL")
e2e_foto principal-delante

# ---- "Mosaico": the chart fills the lower half, in front; the main window stays
e2e_menu_letra 8 m
e2e_espera "the chart in the lower half" en_mitad_inferior "$grafica"
e2e_espera "the chart in front of the main window" encima "$grafica" "$E2E_PRINCIPAL"
e2e_espera "the tiled windows to settle" e2e_imagen_quieta root
principal_igual "tiled"
e2e_sin_mensajes
e2e_foto mosaico

# ---- "Cascada": the chart steps down from the corner, in front; the main window stays
e2e_menu_letra 8 c
e2e_espera "the chart in the corner" en_esquina "$grafica"
e2e_espera "the chart in front of the main window" encima "$grafica" "$E2E_PRINCIPAL"
e2e_espera "the cascaded windows to settle" e2e_imagen_quieta root
principal_igual "cascaded"
e2e_sin_mensajes
e2e_foto cascada

# ---- the chart closed: the main window is as it was
xdotool windowactivate --sync "$grafica" key alt+F4
e2e_espera_sin_ventana '^Gráfica de control$'
e2e_espera "the main window to get the keyboard" e2e_principal_con_foco
principal_igual "the chart closed"
e2e_sin_mensajes
e2e_foto cerrada
e2e_cierra
